#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded
# time (seconds, first argument) from its seed corpus. An input that makes a
# target fail is left in build/fuzz/artifacts; keep it under
# tests/fuzz/regressions/<target>/ so the normal tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
targets=(tests/fuzz/*_fuzz.cpp)
[ -e "${targets[0]}" ] || { echo "no fuzz targets"; exit 0; }

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVIK_SANITIZE=ON -DQUORVIK_FUZZ=ON -DQUORVIK_BENCH=OFF -DQUORVIK_WERROR="${QUORVIK_WERROR:-ON}" >/dev/null
cmake --build build/fuzz
mkdir -p build/fuzz/artifacts
export ASAN_OPTIONS=detect_leaks=1
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  work="build/fuzz/corpus/$name"
  rm -rf "$work"; mkdir -p "$work"
  seeds="tests/fuzz/corpus/$name"
  # A target may have a seed generator that writes samples into its corpus.
  if [ -x "tests/fuzz/seeds_$name.sh" ]; then "tests/fuzz/seeds_$name.sh" "$work"; fi
  dirs=("$work")
  [ -d "$seeds" ] && dirs+=("$seeds")
  [ -d "tests/fuzz/regressions/$name" ] && dirs+=("tests/fuzz/regressions/$name")
  echo "fuzzing $name for ${seconds}s"
  "build/fuzz/tests/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="build/fuzz/artifacts/$name-" -print_final_stats=1 "${dirs[@]}" 2>&1 | tail -n 12
done
