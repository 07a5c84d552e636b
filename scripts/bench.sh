#!/usr/bin/env bash
# Installs what is missing (the peers included), builds an optimised build
# without sanitizers in build/bench, runs every benchmark and prints the table
# of ratios, ours / peer. Extra arguments go to the benchmark program (for
# example --benchmark_filter=Json).
#
# QUORVIK_BENCH_REPETITIONS (default 9) sets how often each benchmark runs;
# repetitions of all benchmarks are interleaved at random, so a slow moment of
# a shared machine falls on both sides of a row alike, and each row uses the
# medians. The memory row runs the program, built with the stand-in ranking
# server on 127.0.0.1:QUORVIK_BENCH_PORT (default 47652) as its server.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quorvik_ensure_packages rapidjson-dev nlohmann-json3-dev libinih-dev libsimpleini-dev time

port=${QUORVIK_BENCH_PORT:-47652}
quorvik_require_free_port "$port" QUORVIK_BENCH_PORT

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIK_SANITIZE=OFF -DQUORVIK_TESTS=OFF \
  -DQUORVIK_SERVER_URL="http://127.0.0.1:$port" >/dev/null
cmake --build build/bench
exec ./build/bench/bench/quorvik_bench \
  --benchmark_repetitions="${QUORVIK_BENCH_REPETITIONS:-9}" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 \
  "$@"
