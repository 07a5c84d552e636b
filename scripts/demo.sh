#!/usr/bin/env bash
# The program's main job: one whole upload run.
#
#   bash scripts/demo.sh              a sample game folder, the stand-in
#                                     ranking server on 127.0.0.1, a run of
#                                     the program built against that server,
#                                     then what the server received
#   bash scripts/demo.sh GAME_FOLDER  the program (built with the configured
#                                     QUORVIK_SERVER_URL) copied into a real
#                                     game folder and run there
#
# QUORVIK_DEMO_PORT (47631 by default) is the stand-in server's port, which
# the sample build has as its server address; QUORVIK_DEMO_MATCHES (300) the
# number of matches in the sample database.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/deps.sh
quorvik_ensure_packages

if [ $# -gt 0 ]; then
  game=$(cd "$1" && pwd)
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_BENCH=OFF >/dev/null
  cmake --build build/release --target quorvik
  cp build/release/quorvik "$game/quorvik"
  echo "== running $game/quorvik"
  cd "$game"
  exec ./quorvik
fi

port=${QUORVIK_DEMO_PORT:-47631}
matches=${QUORVIK_DEMO_MATCHES:-300}
quorvik_require_free_port "$port" QUORVIK_DEMO_PORT

# The real program, its server address pointed at the stand-in.
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_BENCH=OFF \
  -DQUORVIK_SERVER_URL="http://127.0.0.1:$port" >/dev/null
cmake --build build/demo --target quorvik

# A sample game folder.
game=$root/build/demo-game
rm -rf "$game"
mkdir -p "$game/Client"
printf 'placeholder for the game executable\r\n' > "$game/gamemd.exe"
printf '[Settings]\r\nName=Demo Player\r\nSide=0\r\n' > "$game/spawn.ini"
python3 tools/make_dscore.py --generate "$matches" --seed 1 --local-name "Demo Player" -o "$game/Client/dscore.dat"
cp build/demo/quorvik "$game/quorvik"

# The stand-in ranking server.
requests=$game/requests.jsonl
python3 tools/ranking_server.py --port "$port" --port-file "$game/server.port" --record "$requests" \
  > "$game/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -f "$game/server.port" ] && break
  kill -0 $server 2>/dev/null || { cat "$game/server.log" >&2; exit 1; }
  sleep 0.1
done

echo "== sample game folder: $game ($matches matches)"
echo "== stand-in ranking server: http://127.0.0.1:$port"
echo "== the run (stand-in wmic, whoami and explorer first on PATH)"
(cd "$game" && PATH="$root/tools/standin:$PATH" ./quorvik)
echo
echo "== uploadcfg.dat now holds: $(cat "$game/uploadcfg.dat")"
echo "== what the server received"
python3 - "$requests" <<'EOF'
import json, sys
uploads = matches = 0
for line in open(sys.argv[1], encoding="ascii"):
    r = json.loads(line)
    if r["path"] != "/ZoREzuzov/Upload":
        print(f"{r['method']} {r['path']}")
        continue
    form = dict(r.get("form", []))
    sent = json.loads(form.get("json", "[]"))
    uploads += 1
    matches += len(sent)
    first = sent[0] if sent else {}
    print(f"{r['method']} {r['path']}: chunk {uploads}, name={form.get('name')!r}, id={form.get('id')!r}, "
          f"{len(sent)} matches, {len(r['body'])} bytes; first: GameID {first.get('GameID')}, "
          f"{first.get('GameMode')}, {first.get('MapName')}, {len(first.get('Players', []))} players")
print(f"{uploads} chunks, {matches} matches in all")
EOF
