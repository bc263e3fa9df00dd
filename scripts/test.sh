#!/usr/bin/env bash
# Builds bmpfx and runs every test: the optimised build (with valgrind's
# memcheck over the program), the same suite under AddressSanitizer with
# UndefinedBehaviorSanitizer and LeakSanitizer, and under ThreadSanitizer;
# then the examples against an installed copy; then the Python package,
# installed into a virtual environment, and its tests; then each fuzz target for a short bounded time on the committed corpus.
#
# With --cross, also the other platforms: the optimised suite again with
# glibc's math variants for processors without AVX2 and FMA; then the cross
# builds and their suites: 64-bit Windows built with MinGW-w64, its tests run
# under wine; Linux aarch64 and armhf, their tests run under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."

cross=0
cross_presets=(windows aarch64 armhf)
for arg in "$@"; do
  case "$arg" in
    --cross) cross=1 ;;
    *) echo "usage: scripts/test.sh [--cross]" >&2; exit 2 ;;
  esac
done

# Each step is announced with "==" and ends with its time, so that a slow
# step shows in the log.
step_name=""
step_start=$SECONDS
step() {
  [ -n "$step_name" ] && echo "   ($step_name: $((SECONDS - step_start)) s)"
  step_name=$1
  step_start=$SECONDS
  [ -n "$step_name" ] && echo "== $step_name"
  return 0
}

step "set-up"
BMPFX_WITH_FUZZ=1 BMPFX_WITH_VALGRIND=1 BMPFX_WITH_CROSS=$cross bash scripts/setup.sh
jobs=$(nproc)
for preset in release asan tsan; do
  step "$preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" >/dev/null
  step "$preset tests"
  ctest --preset "$preset" -j"$jobs"
done

step "examples: installed package, pkg-config, C11, dlopen, add_subdirectory"
BMPFX_BUILD_DIR=build/release bash examples/run.sh "$(pwd)/build/examples"

step "Python package: installed into a fresh venv as the README says, then its tests"
python=/usr/bin/python3   # Debian's interpreter, whose packages the venv sees
venv=build/python-venv
rm -rf "$venv" python/build
"$python" -m venv --system-site-packages "$venv"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs "$venv/bin/pip" install -q --no-build-isolation --no-index ./python
BMPFX_PROGRAM=build/release/bmpfx "$venv/bin/python" -m pytest -q -p no:cacheprovider python/tests

step "fuzz targets, ${BMPFX_FUZZ_SECONDS:-30} seconds each"
bash scripts/fuzz.sh "${BMPFX_FUZZ_SECONDS:-30}"

if [ "$cross" = 1 ]; then
  # glibc picks the variants of its math functions by processor; bmpfx's
  # results must not depend on which one runs.
  step "release tests, glibc without AVX2 and FMA"
  GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA ctest --preset release -j"$jobs"
  # A CMake preset per platform, with its toolchain file in cmake/toolchains/
  # and the emulator that runs its tests as ctest runs them natively.
  for preset in "${cross_presets[@]}"; do
    step "$preset cross build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs" >/dev/null
    step "$preset tests"
    ctest --preset "$preset" -j"$jobs"
  done
  # The examples run the programs they build directly, which only
  # binfmt_misc can hand to qemu.
  for platform in aarch64:aarch64-linux-gnu:qemu-aarch64 armhf:arm-linux-gnueabihf:qemu-arm; do
    IFS=: read -r preset toolchain emulator <<<"$platform"
    if [ -e "/proc/sys/fs/binfmt_misc/$emulator" ]; then
      step "$preset examples"
      QEMU_LD_PREFIX=/usr/$toolchain CC=$toolchain-gcc CXX=$toolchain-g++ \
        CMAKE_TOOLCHAIN_FILE=$(pwd)/cmake/toolchains/$toolchain.cmake \
        BMPFX_BUILD_DIR=build/$preset bash examples/run.sh "$(pwd)/build/examples-$preset"
    else
      step ""
      echo "== $preset examples: skipped, binfmt_misc is absent: $emulator cannot start the programs they build"
    fi
  done
fi
step ""
echo "== all passed in $SECONDS s"
