#!/usr/bin/env bash
# installed_files.sh BUILD_DIR: installs the Windows build into a fresh
# folder and checks that it holds the DLL and its import library, the static
# toolkit, the headers, the program, the CMake package with both targets and
# the pkg-config files.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for file in bin/bmpfx.dll bin/bmpfx.exe lib/libbmpfx.dll.a lib/libbmpfx_toolkit.a \
    include/bmpfx/bmpfx.h include/bmpfx/version.h include/bmpfx/canvas/canvas.h \
    lib/cmake/bmpfx/bmpfxConfig.cmake lib/cmake/bmpfx/bmpfxConfigVersion.cmake \
    lib/cmake/bmpfx/bmpfxTargets.cmake lib/pkgconfig/bmpfx.pc lib/pkgconfig/bmpfx-toolkit.pc; do
  if [ ! -f "$prefix/$file" ]; then
    echo "missing: $file"
    status=1
  fi
done
for target in bmpfx::bmpfx bmpfx::toolkit; do
  if ! grep -q "add_library($target " "$prefix/lib/cmake/bmpfx/bmpfxTargets.cmake"; then
    echo "the CMake package lacks $target"
    status=1
  fi
done
if ! grep -q -- "-lsynchronization" "$prefix/lib/pkgconfig/bmpfx-toolkit.pc"; then
  echo "bmpfx-toolkit.pc lacks the system library of its waits (-lsynchronization)"
  status=1
fi
exit $status
