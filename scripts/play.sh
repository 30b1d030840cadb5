#!/usr/bin/env bash
# Sets up the machine (Debian packages), builds the game and runs it. Extra arguments go to the game;
# without any it opens the game in a window where a display exists, and otherwise plays 70 game
# seconds headless and reports what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
ninja -C build scrapyard
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  set -- --headless --seconds 70
fi
exec ./build/app/scrapyard "$@"
