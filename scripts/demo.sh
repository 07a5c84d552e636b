#!/usr/bin/env bash
# The program's main job: a whole run. Until the upload run exists this builds
# the program and runs it once.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quorvik_ensure_packages
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_BENCH=OFF >/dev/null
cmake --build build/release --target quorvik
./build/release/quorvik </dev/null
