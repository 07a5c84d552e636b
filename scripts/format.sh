#!/usr/bin/env bash
# Lays out the project's C++ sources by .clang-format; with --check it only
# reports what would change and fails if anything would (CI). The generated
# Unicode tables are their generator's to lay out.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -vx 'config/unicode_tables.cpp')
if [ "${1:-}" = --check ]; then
  clang-format --dry-run -Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
