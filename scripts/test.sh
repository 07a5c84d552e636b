#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then a bounded fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quorvik_ensure_packages

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVIK_SANITIZE=ON
cmake --build build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j"$(nproc)" --timeout 300

scripts/fuzz.sh "${QUORVIK_FUZZ_SECONDS:-60}"

# The Windows executable: cross-built, then its end-to-end cases under Wine.
bash scripts/wine-test.sh
