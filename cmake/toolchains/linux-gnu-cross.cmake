# Shared part of the cross toolchains: Debian's cross compiler for
# BMPFX_CROSS_TRIPLET, its C library under /usr/<triplet>, and qemu-user to run
# what the build makes (tests, test discovery). binfmt_misc is not needed:
# every program starts through the emulator, which finds the target's C
# library through QEMU_LD_PREFIX.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${BMPFX_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BMPFX_CROSS_TRIPLET}-g++)

set(BMPFX_CROSS_SYSROOT /usr/${BMPFX_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${BMPFX_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(BMPFX_QEMU qemu-${BMPFX_QEMU_ARCH} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env QEMU_LD_PREFIX=${BMPFX_CROSS_SYSROOT} ${BMPFX_QEMU})
