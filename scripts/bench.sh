#!/usr/bin/env bash
# Installs what is missing (the peers included), builds an optimised build
# without sanitizers in build/bench, runs every benchmark and prints the table
# of ratios, ours / peer. Extra arguments go to the benchmark program (for
# example --benchmark_filter=Json).
#
# QUORVIK_BENCH_REPETITIONS (default 9) sets how often each benchmark runs;
# repetitions of all benchmarks are interleaved at random, so a slow moment of
# a shared machine falls on both sides of a row alike, and each row uses the
# medians. The whole-run and memory rows run the program (its end-to-end
# form, which reads the server's address from a file) against servers on
# free loopback ports; QUORVIK_BENCH_RUN_PAIRS (5), QUORVIK_BENCH_WINE_PAIRS
# (3) and QUORVIK_BENCH_FRESH_ROUNDS (9) set their repetitions. The shipped
# build in build/bench keeps 127.0.0.1:QUORVIK_BENCH_PORT (default 47652) as
# its server address.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quorvik_ensure_packages rapidjson-dev nlohmann-json3-dev libinih-dev libsimpleini-dev time

port=${QUORVIK_BENCH_PORT:-47652}
quorvik_require_free_port "$port" QUORVIK_BENCH_PORT

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIK_SANITIZE=OFF -DQUORVIK_TESTS=OFF \
  -DQUORVIK_SERVER_URL="http://127.0.0.1:$port" >/dev/null
cmake --build build/bench

# The Windows row: the Windows executable under Wine, where Wine and
# MinGW-w64 are installed or can be (as scripts/wine-test.sh installs them);
# otherwise the row says that it was not measured. QUORVIK_BENCH_WINE=0 skips
# it. The 32-bit Wine prefix is made once in build/bench/wine-prefix.
if [ "${QUORVIK_BENCH_WINE:-1}" = 1 ]; then
  if quorvik_ensure_wine && bash scripts/windows.sh build/windows >/dev/null &&
     quorvik_use_wine_prefix "$PWD/build/bench/wine-prefix"; then
    export QUORVIK_BENCH_WINDOWS_EXE="$PWD/build/windows/quorvik_e2e.exe"
    export QUORVIK_BENCH_WINDOWS_STANDINS="$PWD/build/windows/standins"
  else
    echo "The Windows row is not measured: Wine or MinGW-w64 could not be installed, the build failed or the Wine prefix could not be made." >&2
  fi
fi

exec ./build/bench/bench/quorvik_bench \
  --benchmark_repetitions="${QUORVIK_BENCH_REPETITIONS:-9}" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 \
  "$@"
