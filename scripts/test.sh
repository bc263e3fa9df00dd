#!/usr/bin/env bash
# Builds bmpfx and runs every test: the optimised build (with valgrind's
# memcheck over the program), the same suite under AddressSanitizer with
# UndefinedBehaviorSanitizer and LeakSanitizer, and under ThreadSanitizer;
# then the examples against an installed copy; then each fuzz target for a short bounded time on the committed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

BMPFX_WITH_FUZZ=1 BMPFX_WITH_VALGRIND=1 bash scripts/setup.sh
jobs=$(nproc)
for preset in release asan tsan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" >/dev/null
  echo "== $preset tests"
  ctest --preset "$preset" -j"$jobs"
done

echo "== examples: installed package, pkg-config, C11, dlopen, add_subdirectory"
BMPFX_BUILD_DIR=build/release bash examples/run.sh "$(pwd)/build/examples"

echo "== fuzz targets, ${BMPFX_FUZZ_SECONDS:-30} seconds each"
bash scripts/fuzz.sh "${BMPFX_FUZZ_SECONDS:-30}"
