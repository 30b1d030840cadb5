#!/usr/bin/env bash
# Sets up the machine (Debian packages), builds the game and runs it. Extra arguments go to the game;
# without any it opens the game in a window where a display exists, and otherwise the built-in player
# plays five game minutes headless and reports what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
ninja -C build scrapyard
exec ./build/app/scrapyard "$@"
