# 64-bit Windows: cmake --preset windows (needs g++-mingw-w64-x86-64 and wine).
# The -posix compilers are the ones whose libstdc++ has std::thread and
# std::mutex. libstdc++, libgcc and winpthread are linked statically, so the
# DLL and the programs need nothing beside them but the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BMPFX_CROSS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BMPFX_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BMPFX_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BMPFX_CROSS_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BMPFX_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# What the build makes runs under wine, in a prefix of its own inside the
# build tree, with wine's own messages off so they never mix with a program's.
# The tests share one wine server for the whole run (BMPFX_WINE_SERVER, a
# CTest fixture in tests/CMakeLists.txt).
find_program(BMPFX_WINE wine REQUIRED)
find_program(BMPFX_WINESERVER wineserver REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${BMPFX_WINE}
    ${BMPFX_WINESERVER} ${CMAKE_BINARY_DIR}/wine-prefix)
set(BMPFX_WINE_SERVER
    ${CMAKE_CURRENT_LIST_DIR}/wine-server.sh ${BMPFX_WINESERVER} ${CMAKE_BINARY_DIR}/wine-prefix)
