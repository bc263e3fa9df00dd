#!/usr/bin/env bash
# Builds bmpfx and runs the main job on the bundled sample: BMPFun in its
# three modes and BMPNoise, each through the shared library libbmpfx.so.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/demo-build -DCMAKE_BUILD_TYPE=Release -DBMPFX_BUILD_TESTS=OFF \
  -DBMPFX_BUILD_BENCH=OFF >/dev/null
cmake --build build/demo-build --target bmpfx_cli -j"$(nproc)" >/dev/null

out=build/demo
mkdir -p "$out"
sample=samples/sunrise.bmp
bmpfx=build/demo-build/bmpfx
for mode in 0 1 2; do
  "$bmpfx" fun "$sample" "$out/fun-mode$mode.bmp" "$mode"
done
"$bmpfx" noise "$sample" "$out/noise.bmp"

echo "Input:   $sample"
for f in fun-mode0 fun-mode1 fun-mode2 noise; do
  echo "Output:  $out/$f.bmp"
done
