# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads variant, which
# has std::thread and std::mutex); the programs run under wine.
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKULMO_PURE_ONLY=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KULMO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KULMO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KULMO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KULMO_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KULMO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each program one .exe with the C++ runtime and winpthreads inside: no DLLs to place beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
