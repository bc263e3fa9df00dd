#!/usr/bin/env bash
# Builds the program and the shared library, then runs the main job on the
# bundled sample: BMPFun in its three modes and BMPNoise, each through
# libbmpfx.so. It needs a C++ compiler, CMake and make, and installs only
# those (Debian packages, through apt-get) where they are missing; the tests,
# benchmarks and the Python package are left out of this build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh cmake g++ make

cmake -S . -B build/demo-build -DCMAKE_BUILD_TYPE=Release -DBMPFX_BUILD_TESTS=OFF \
  -DBMPFX_BUILD_BENCH=OFF -DBMPFX_BUILD_PYTHON=OFF >/dev/null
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
