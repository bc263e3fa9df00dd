#!/usr/bin/env bash
# Builds bmpfx, installs it into a fresh prefix and uses it the ways a
# consumer would: the CMake package (find_package), pkg-config, a C11 program,
# a dlopen host and add_subdirectory without GoogleTest or Google Benchmark.
# Every program is run on the bundled sample. Usage: examples/run.sh [WORK-DIR]
# (a fresh temporary folder by default). CC and CXX name other compilers, for
# a cross build with CMAKE_TOOLCHAIN_FILE in the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=${1:-$(mktemp -d)}
mkdir -p "$work"
prefix=$work/prefix
out=$work/out
rm -rf "$prefix" "$out"
mkdir -p "$out"
sample=$root/samples/sunrise.bmp
jobs=$(nproc)
quiet() { "$@" >"$work/last.log" 2>&1 || { cat "$work/last.log"; return 1; }; }

# BMPFX_BUILD_DIR names a finished build to install from instead of a new one.
build=${BMPFX_BUILD_DIR:-}
if [ -z "$build" ]; then
  build=$work/build
  echo "== build"
  quiet cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBMPFX_BUILD_TESTS=OFF -DBMPFX_BUILD_BENCH=OFF
  quiet cmake --build "$build" -j"$jobs"
fi
echo "== install into $prefix"
quiet cmake --install "$build" --prefix "$prefix"
libdir=$(dirname "$(find "$prefix" -name 'libbmpfx.so.0' | head -n1)")
readelf -d "$libdir/libbmpfx.so.0" | grep -q 'Library soname: \[libbmpfx.so.0\]'
echo "SONAME libbmpfx.so.0"

echo "== every installed header compiles alone"
for header in $(cd "$prefix/include" && find bmpfx -name '*.h' | sort); do
  echo "#include <$header>" | "${CXX:-g++}" -std=c++20 -Wall -Wextra -Wpedantic -Werror \
    -I"$prefix/include" -x c++ -fsyntax-only -
done
echo '#include <bmpfx/bmpfx.h>' | "${CC:-gcc}" -std=c11 -Wall -Wextra -Wpedantic -Werror \
  -I"$prefix/include" -x c -fsyntax-only -

echo "== find_package(bmpfx 0.1) consumer, inheriting C++20 from the package"
quiet cmake -S examples/consumer -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix"
quiet cmake --build "$work/consumer" -j"$jobs"
LD_LIBRARY_PATH=$libdir "$work/consumer/consumer" "$sample" "$out"

export PKG_CONFIG_PATH=$libdir/pkgconfig
echo "== pkg-config consumer"
# shellcheck disable=SC2046
"${CXX:-g++}" -std=c++20 examples/consumer/consumer.cpp -o "$work/consumer-pc" \
  $(pkg-config --cflags --libs bmpfx-toolkit bmpfx)
LD_LIBRARY_PATH=$libdir "$work/consumer-pc" "$sample" "$out"

echo "== C11 program"
# shellcheck disable=SC2046
"${CC:-gcc}" -std=c11 -Wall -Wextra -Wpedantic -Werror examples/c11_app.c -o "$work/c11-app" \
  $(pkg-config --cflags --libs bmpfx)
LD_LIBRARY_PATH=$libdir "$work/c11-app" "$sample" "$out"

echo "== dlopen host"
"${CC:-gcc}" -std=c11 -Wall -Wextra -Wpedantic -Werror examples/dlopen_host.c -o "$work/dlopen-host" \
  -I"$prefix/include" -ldl
"$work/dlopen-host" "$libdir/libbmpfx.so.0" "$sample" "$out"

echo "== add_subdirectory without GoogleTest and Google Benchmark"
quiet cmake -S examples/subproject -B "$work/subproject" -DBMPFX_SOURCE_DIR="$root" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
quiet cmake --build "$work/subproject" -j"$jobs" --target consumer
"$work/subproject/consumer" "$sample" "$out"

for f in consumer-rotated consumer-wave c11-polar c11-noise dlopen-sine dlopen-noise; do
  [ -s "$out/$f.bmp" ] || { echo "missing $out/$f.bmp"; exit 1; }
done
# The same export through three hosts gives the same file.
cmp "$out/consumer-wave.bmp" "$out/dlopen-sine.bmp"
echo "examples: all built and ran; outputs in $out"
