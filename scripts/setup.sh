#!/usr/bin/env bash
# Installs what building and testing bmpfx needs, where it is missing.
# Debian packages, through apt-get (run as root, or with sudo available).
set -euo pipefail

# doxygen builds the API reference, which the tests check.
packages=(cmake g++ make libgtest-dev libbenchmark-dev binutils pkg-config doxygen)
# The Python package, which the release preset builds and tests.
packages+=(python3-dev python3-venv python3-setuptools python3-pybind11 python3-numpy python3-pil
  python3-pytest python3-distributed python3-mypy)
if [ "${BMPFX_WITH_FUZZ:-0}" = 1 ]; then packages+=(clang libclang-rt-14-dev); fi
if [ "${BMPFX_WITH_VALGRIND:-0}" = 1 ]; then packages+=(valgrind); fi
# The cross builds: Windows through MinGW-w64, its tests under wine; Linux
# aarch64 and armhf through Debian's cross compilers, their tests under
# qemu-user; GoogleTest's source to build it for each. wine64-preloader (only
# suggested by Debian's wine) reserves the addresses Windows programs need
# before anything else lands there: without it, about one program start in
# 2,000 failed ("failed to map the shared user data", CreateProcessW's
# ERROR_INTERNAL_ERROR) where address-space randomisation had put something
# else there first.
if [ "${BMPFX_WITH_CROSS:-0}" = 1 ]; then
  packages+=(g++-mingw-w64-x86-64 wine wine64-preloader g++-aarch64-linux-gnu
    g++-arm-linux-gnueabihf qemu-user googletest)
fi

bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"
