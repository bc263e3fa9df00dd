# Linux on 64-bit ARM: cmake --preset aarch64 (needs g++-aarch64-linux-gnu and qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BMPFX_CROSS_TRIPLET aarch64-linux-gnu)
set(BMPFX_QEMU_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
