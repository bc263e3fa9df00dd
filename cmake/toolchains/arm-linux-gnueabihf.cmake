# Linux on 32-bit ARM with hardware floating point (armhf): cmake --preset armhf
# (needs g++-arm-linux-gnueabihf and qemu-user).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(BMPFX_CROSS_TRIPLET arm-linux-gnueabihf)
set(BMPFX_QEMU_ARCH arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
