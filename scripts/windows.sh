#!/usr/bin/env bash
# Produces the Windows executable: a statically linked 32-bit console program
# cross-built with MinGW-w64, at build/windows/quorvik.exe.
#
#   bash scripts/windows.sh [BUILD_DIR [CMAKE_OPTION...]]
#
# BUILD_DIR defaults to build/windows; further options go to CMake (such as
# -DQUORVIK_SERVER_URL=https://ranking.your-server.example). The Wine tests
# use the quorvik_e2e.exe built beside it, which reads the stand-in server's
# address from a file instead.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quorvik_ensure_packages g++-mingw-w64-i686 mingw-w64

build="${1:-build/windows}"
[ $# -gt 0 ] && shift
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw32.cmake" \
  -DQUORVIK_TESTS=OFF -DQUORVIK_BENCH=OFF -DQUORVIK_SANITIZE=OFF "$@" >/dev/null
cmake --build "$build"
echo "$build/quorvik.exe"
