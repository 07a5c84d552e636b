#!/usr/bin/env bash
# Installs what is missing, checks the sources' layout and the generated
# Unicode tables, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and warnings as errors, runs every test, then a bounded fuzz run, then the
# Windows build's unit tests and end-to-end cases under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quorvik_ensure_packages

# The sources keep the layout of .clang-format.
bash scripts/format.sh --check

# The generated Unicode tables must match Debian's Unicode data.
python3 tools/gen_unicode_tables.py --check

# The ci preset (CMakePresets.json): sanitizers, warnings as errors.
cmake --preset ci
cmake --build --preset ci
ctest --preset ci -j"$(nproc)"

scripts/fuzz.sh "${QUORVIK_FUZZ_SECONDS:-60}"

# The Windows executable: cross-built, then its end-to-end cases under Wine.
bash scripts/wine-test.sh
