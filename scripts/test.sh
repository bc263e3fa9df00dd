#!/usr/bin/env bash
# Builds bmpfx and runs every test: the optimised build, then the same suite
# under AddressSanitizer with UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" >/dev/null
  echo "== $preset tests"
  ctest --preset "$preset" -j"$jobs"
done
