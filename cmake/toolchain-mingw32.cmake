# Cross-build for 32-bit x86 Windows with MinGW-w64 (Debian packages
# g++-mingw-w64-i686 and mingw-w64). Everything is linked statically, so the
# one quorvik.exe runs on a Windows machine with nothing else installed.
#
#   cmake -S . -B build/windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
#     -DQUORVIK_TESTS=OFF -DQUORVIK_BENCH=OFF

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(QUORVIK_MINGW_PREFIX i686-w64-mingw32)
# The "posix" flavour of the compiler has the complete C++ thread library
# (std::mutex, std::call_once, ...); its winpthreads runtime is linked in
# statically like the rest.
find_program(CMAKE_C_COMPILER NAMES ${QUORVIK_MINGW_PREFIX}-gcc-posix ${QUORVIK_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QUORVIK_MINGW_PREFIX}-g++-posix ${QUORVIK_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QUORVIK_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVIK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 and later; UNICODE so that every Windows call takes UTF-16.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# A release executable carries no symbols.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
# GCC 12 reports false -Wrestrict overlaps inside std::basic_string when it
# inlines string assignments at -O2 (GCC bug 105329); the code is fine.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
