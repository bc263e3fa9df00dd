#!/usr/bin/env bash
# Builds bmpfx and runs its tests, in two tiers.
#
#   scripts/test.sh        the developer's loop: the optimised build and its
#                          suite (the Python package's tests included), then
#                          the same suite under AddressSanitizer with
#                          UndefinedBehaviorSanitizer and LeakSanitizer.
#   scripts/test.sh --all  everything (.ci/run runs this; --cross is the same):
#                          the loop, then valgrind's memcheck over the program,
#                          the programs that run threads under ThreadSanitizer,
#                          the examples against an installed copy, the Python
#                          package installed into a fresh venv, each fuzz
#                          target for a short bounded time on the committed
#                          corpus, the suite again with glibc's math variants
#                          for processors without AVX2 and FMA, and the other
#                          platforms: 64-bit Windows built with MinGW-w64, its
#                          tests under wine; Linux aarch64 and armhf, their
#                          tests under qemu-user. The ThreadSanitizer and cross
#                          builds take only the test programs whose results can
#                          differ there (BMPFX_TEST_ONLY in CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")/.."

all=0
for arg in "$@"; do
  case "$arg" in
    --all | --cross) all=1 ;;
    -h | --help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: scripts/test.sh [--all]" >&2; exit 2 ;;
  esac
done

# Each step is announced with "==" and ends with its time, so that a slow
# step shows in the log (bench/platforms.sh reads these lines).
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
BMPFX_WITH_FUZZ=$all BMPFX_WITH_VALGRIND=$all BMPFX_WITH_CROSS=$all bash scripts/setup.sh
jobs=$(nproc)
# No test waits on the clock, so one that runs this long is stuck.
timeout="--timeout 900"
build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$jobs" >/dev/null
}

# valgrind's run over the program (label "valgrind") takes most of the
# optimised suite's time; the loop leaves it to --all.
for preset in release asan; do
  step "$preset build"
  build "$preset"
  step "$preset tests"
  ctest --preset "$preset" -j"$jobs" $timeout -LE valgrind
done

if [ "$all" = 1 ]; then
  step "valgrind memcheck over the program"
  ctest --preset release $timeout -L valgrind --no-tests=error

  step "tsan build (the programs that run threads)"
  build tsan
  step "tsan tests"
  # The corpus replays run on one thread; the address sanitizer's suite has them.
  ctest --preset tsan -j"$jobs" $timeout -E _corpus_replay

  step "examples: installed package, pkg-config, C11, dlopen, add_subdirectory"
  BMPFX_BUILD_DIR=build/release bash examples/run.sh "$(pwd)/build/examples"

  step "Python package: installed into a fresh venv as the README says, then its tests"
  venv=build/python-venv
  rm -rf "$venv" python/build
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs bash scripts/python-install.sh "$venv"
  BMPFX_PROGRAM=build/release/bmpfx "$venv/bin/python" -m pytest -q -p no:cacheprovider python/tests

  step "fuzz targets, ${BMPFX_FUZZ_SECONDS:-30} seconds each"
  bash scripts/fuzz.sh "${BMPFX_FUZZ_SECONDS:-30}"

  # glibc picks the variants of its math functions by processor; bmpfx's
  # results must not depend on which one runs.
  step "release tests, glibc without AVX2 and FMA"
  GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA ctest --preset release -j"$jobs" $timeout -LE valgrind

  # A CMake preset per platform, with its toolchain file in cmake/toolchains/
  # and the emulator that runs its tests as ctest runs them natively.
  for preset in windows aarch64 armhf; do
    step "$preset cross build"
    build "$preset"
    step "$preset tests"
    ctest --preset "$preset" -j"$jobs" $timeout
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
