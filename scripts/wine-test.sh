#!/usr/bin/env bash
# Cross-builds the Windows executable and the portable unit tests and runs
# them under Wine, in a fresh 32-bit prefix in a temporary folder (removed
# afterwards): first the unit tests (tests/CMakeLists.txt: quorvik_unit_tests),
# once in UTC and again in other zones (the Windows zone rules are the
# process's own, which Wine takes from TZ; a row for another zone skips), then
# the end-to-end cases:
# a whole run against the stand-in ranking server over loopback, the missing
# gamemd.exe, the second instance refused by the mutex, the newer-version
# path, and more (tests/wine/wine_cases.py). Bounded in time: every program
# run has its own time limit and the whole script QUORVIK_WINE_SECONDS (600).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

# OpenSSL makes the test certificates; GoogleTest for the cross build is
# compiled from Debian's source package.
quorvik_ensure_wine openssl googletest

# The shipped executable, and beside it quorvik_e2e.exe: the same run with
# the end-to-end main, which reads the server's address from a file beside it
# (the stand-in server's port is known only when a case runs).
# Quiet when it builds; the compiler's messages (ninja prints them on
# standard output) are shown when it does not.
mkdir -p build
if ! bash scripts/windows.sh build/windows -DQUORVIK_TESTS=ON -DQUORVIK_WERROR="${QUORVIK_WERROR:-ON}" \
    >build/windows-build.log 2>&1; then
  tail -n 60 build/windows-build.log >&2
  echo "The Windows cross build failed (whole log: build/windows-build.log)." >&2
  exit 1
fi

# The POSIX build's zone answers, to compare the Windows ones with.
probe=build/test/tools/zone_probe
if [ ! -x "$probe" ]; then
  cmake -S . -B build/wine-host -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_BENCH=OFF >/dev/null
  cmake --build build/wine-host --target zone_probe >/dev/null
  probe=build/wine-host/tools/zone_probe
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvik-wine.XXXXXX")
cleanup() {
  WINEPREFIX="$work/prefix" timeout 30 wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
quorvik_use_wine_prefix "$work/prefix"

# Runs a command under Wine. Wine's own server can go away in the middle of
# a run on a loaded machine ("wine client error"), which says nothing about
# the tests: such a run is repeated once with a fresh server. A run that
# failed in any other way is never repeated.
run_wine() {
  local log="$work/run.log"
  if "$@" 2>&1 | tee "$log"; then return 0; fi
  grep -q "wine client error" "$log" || return 1
  echo "Wine's server went away during the run; running it once more with a fresh one." >&2
  WINEPREFIX="$work/prefix" timeout 30 wineserver -k 2>/dev/null || true
  "$@"
}

# The unit tests: all of them in UTC; then, without the slow file-writing
# and death tests, in the zones the tests' rows name (Europe/Dublin's rows
# skip: see tests/support/scoped_env.h).
unit=build/windows/tests/quorvik_unit_tests.exe
run_wine env TZ=UTC LC_ALL=C.UTF-8 timeout 600 wine "$unit" --gtest_brief=1
for zone in UTC-8 UTC+5 UTC-1 UTC0 America/New_York America/St_Johns Europe/Berlin Europe/Dublin \
    Australia/Lord_Howe Africa/Casablanca Asia/Kolkata Asia/Shanghai; do
  echo "unit tests in $zone"
  run_wine env TZ="$zone" LC_ALL=C.UTF-8 timeout 300 wine "$unit" --gtest_brief=1 '--gtest_filter=-*DeathTest*:*Truncation*'
done

timeout "${QUORVIK_WINE_SECONDS:-600}" python3 tests/wine/wine_cases.py \
  --exe build/windows/quorvik.exe --test-exe build/windows/quorvik_e2e.exe \
  --standins build/windows/standins --zone-probe "$probe" "$@"
