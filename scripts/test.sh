#!/usr/bin/env bash
# Sets up the machine (Debian packages), checks the layers, builds everything and runs every test.
#   SCRAPYARD_SANITIZE=1  builds with clang, ASan+UBSan and warnings as errors into build-asan instead
#                         of build, so the two builds together see both compilers' warnings
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-layers.sh

jobs=$(nproc 2>/dev/null || echo 2)
if [ "${SCRAPYARD_SANITIZE:-0}" = "1" ]; then
  dir=build-asan
  cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DSCRAPYARD_SANITIZE=ON -DSCRAPYARD_WERROR=ON -DSCRAPYARD_BENCH=OFF >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=build
  cmake -S . -B "$dir" -G Ninja >/dev/null
fi
ninja -C "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
