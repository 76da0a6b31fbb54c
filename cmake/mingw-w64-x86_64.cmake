# Cross build of tiletune.exe for 64-bit Windows with MinGW-w64 on Debian
# (packages g++-mingw-w64-x86-64 and mingw-w64):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTILETUNE_TESTS=OFF
#   cmake --build build-windows -j2 --target tiletune
#
# The executable is linked statically (libgcc, libstdc++ and winpthread), so
# it needs no DLL beyond those every Windows has. The compile flags, among
# them -ffp-contract=off, come from CMakeLists.txt as for any other build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TILETUNE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TILETUNE_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TILETUNE_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${TILETUNE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TILETUNE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
