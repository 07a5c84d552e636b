#!/usr/bin/env bash
# Writes seed inputs for dscore_reader_fuzz into DIR with the sample-database
# writer (tools/make_dscore.py): generated files in every format version (the
# first byte, which the fuzz target reads as the version, is the version),
# the same files cut short, and hand-made edge cases (time errors, local
# dates, broken text, odd counts). One Python process writes them all.
set -euo pipefail
dir="${1:?usage: $0 DIR}"
tools="$(cd "$(dirname "$0")/../.." && pwd)/tools"
rm -rf "$dir"
mkdir -p "$dir"
python3 - "$tools" "$dir" <<'PY'
import json, os, sys
sys.path.insert(0, sys.argv[1])
import make_dscore as w

out = sys.argv[2]

def save(name, data):
    with open(os.path.join(out, name + ".dat"), "wb") as f:
        f.write(data)

for v in range(-1, 8):
    data = w.build(w.generate(3, 3, v + 10, "Me", v))
    save(f"gen_v{v}", data)
    for cut in (3, 8, 100, len(data) // 2, len(data) - 1):
        save(f"cut_v{v}_{cut}", data[:cut])
# Across the reader's 4096-byte buffer.
save("gen_big", w.build(w.generate(12, 2, 99, "Me", 6)))

me = {"Name": "Me", "IsLocalPlayer": True}
edges = {
    "time_errors": {"matches": [
        {"DateAndTime": 3155378976000000000, "Players": [me]},
        {"DateAndTime": {"date": "0001-01-01", "kind": "local"}, "Players": [me]},
        {"DateAndTime": "0xFFFFFFFFFFFFFFFF", "Players": [me]},
        {"DateAndTime": {"date": "9999-12-31 23:59:59.9999999", "kind": "local"}, "Players": [me]},
        {"DateAndTime": {"date": "2024-11-03 05:30:00", "kind": "local-dst"}, "Players": [me]},
    ]},
    "broken_text": {"matches": [{
        "GameVersion": "1.\u00e9\u00ff", "MapName": "\udc00x\ud800", "GameMode": {"hex": "00d800dc"},
        "Players": [{"Name": {"hex": "4100000042000000"}, "IsLocalPlayer": 2},
                    {"Name": "ABCDEFGHIJKLMNOP", "IsAI": True, "IsLocalPlayer": True}]}]},
    "huge_count": {"count": 2000000000, "matches": [{"Players": [me]}]},
    "negative_count": {"count": -5, "matches": [{"Players": [me]}]},
    "many_players": {"matches": [{"PlayerCount": 255, "Players": [me]}]},
}
for name, description in edges.items():
    save(name, w.build(description))
PY
