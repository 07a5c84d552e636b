#!/usr/bin/env python3
"""Writes a game client match database (dscore.dat) for tests, benchmarks and
the demo, from a readable JSON description or from generated matches.

Usage:
  make_dscore.py DESCRIPTION.json -o dscore.dat      (DESCRIPTION "-" = stdin)
  make_dscore.py --generate N [--players P] [--seed S] [--local-name NAME]
                 [--version V] -o dscore.dat
Options for both:
  -o FILE         where to write, creating its folder ("-" = standard
                  output; default dscore.dat)
  --version V     format version, overriding the description's (any integer:
                  above 6 writes version 6's layout, below 0 version 0's)
  --truncate N    write only the first N bytes (a file cut short)

Description (every key optional; numbers are plain JSON integers):
  {
    "version": 6,          format version (default 6)
    "header": 6,           the 32-bit value in the first four bytes, which the
                           reader skips (default: the version)
    "count": 2,            the record count (default: the number of matches;
                           may say more or fewer, or be negative)
    "trailing": "00ff",    hex bytes written after the last record
    "matches": [{
      "LengthInSeconds": 0, "SawCompletion": false, "AverageFPS": 0,
      "GameID": 0, "IsValidForStar": true,
      "GameVersion": "1.0",  one byte per character (U+0000..U+00FF), padded
                             with NULs to 8 bytes
      "MapName": "", "GameMode": "",  UTF-16LE, padded with NULs to the field
                             (MapName 32 code units below version 4, then 64;
                             GameMode 32). "\\ud800" writes a lone surrogate.
      Any text field may instead be {"hex": "4100..."}: its exact bytes.
      "DateAndTime": one of
          123456                   the raw 64-bit value (ticks and kind bits),
          "0x8000000000000000"     the same in hexadecimal,
          {"date": "2024-07-31 13:05:00.1234567", "kind": "utc"}
          {"ticks": 638579019000000000, "kind": "unspecified"}
        kind is "unspecified" (default), "utc", "local" or "local-dst" (the
        local kind with bit 62 set as well). The file keeps local times as UTC
        ticks, so for "local" the date is the UTC instant, unless an "offset"
        such as "+08:00" says the date is a wall time at that UTC offset.
      "PlayerCount": n,      the player count byte (default: len(Players))
      "Players": [{
        "Name": "",            UTF-16LE, 16 code units (or {"hex": ...})
        "Economy": 0,          4 bytes from version 5, one byte below
        "IsAI": false, "IsLocalPlayer": false, "Kills": 0, "Losses": 0,
        "SawEnd": false, "Score": 0, "Side": 0, "Team": 0,
        "Color": 0,            written from version 3
        "WasSpectator": false, "Won": false, "AILevel": 0
      }]
    }]
  }

Generated matches (--generate) are the same for the same seed: mostly
completed matches whose first player is the local human NAME (default
"Player"), the others humans or AI players with random results, dated
2020-2024 in the local kind.
"""

import argparse
import datetime
import json
import os
import random
import struct
import sys

TICKS_PER_SECOND = 10_000_000
MAX_TICKS = 3_155_378_975_999_999_999
KINDS = {"unspecified": 0, "utc": 1, "local": 2, "local-dst": 3}


class DescriptionError(Exception):
    pass


def int_range(value, low, high, what):
    if isinstance(value, bool) or not isinstance(value, int):
        raise DescriptionError(f"{what}: expected an integer, got {value!r}")
    if not low <= value <= high:
        raise DescriptionError(f"{what}: {value} is outside {low}..{high}")
    return value


def int32(value, what):
    return struct.pack("<i", int_range(value, -2**31, 2**31 - 1, what))


def byte(value, what):
    return struct.pack("<B", int_range(value, 0, 255, what))


def boolean(value, what):
    if isinstance(value, bool):
        return b"\x01" if value else b"\x00"
    return byte(value, what)  # any byte, for values other than 0 and 1


def padded(data, width, what):
    if len(data) > width:
        raise DescriptionError(f"{what}: {len(data)} bytes do not fit in {width}")
    return data + b"\x00" * (width - len(data))


def text_bytes(value, encode, what):
    if isinstance(value, dict):
        return bytes.fromhex(value["hex"])
    if not isinstance(value, str):
        raise DescriptionError(f"{what}: expected text, got {value!r}")
    return encode(value)


def utf16(value, units, what):
    data = text_bytes(value, lambda s: s.encode("utf-16-le", "surrogatepass"), what)
    return padded(data, units * 2, what)


def single_byte(value, width, what):
    def encode(s):
        try:
            return s.encode("latin-1")
        except UnicodeEncodeError:
            raise DescriptionError(f"{what}: characters above U+00FF") from None
    return padded(text_bytes(value, encode, what), width, what)


def parse_offset(text, what):
    sign = -1 if text.startswith("-") else 1
    try:
        hours, minutes = text.lstrip("+-").split(":")
        return sign * (int(hours) * 3600 + int(minutes) * 60) * TICKS_PER_SECOND
    except ValueError:
        raise DescriptionError(f"{what}: offset {text!r} is not [+-]HH:MM") from None


def date_ticks(text, what):
    text = text.strip().replace("T", " ")
    date_part, _, time_part = text.partition(" ")
    try:
        y, mo, d = (int(x) for x in date_part.split("-"))
        seconds, _, fraction = (time_part or "00:00:00").partition(".")
        h, mi, s = (int(x) for x in seconds.split(":"))
        day = datetime.date(y, mo, d).toordinal() - 1  # days since 0001-01-01
    except ValueError:
        raise DescriptionError(f"{what}: {text!r} is not YYYY-MM-DD [HH:MM:SS[.fffffff]]") from None
    if not (0 <= h < 24 and 0 <= mi < 60 and 0 <= s < 60) or len(fraction) > 7:
        raise DescriptionError(f"{what}: {text!r} is not a valid time")
    ticks = ((day * 24 + h) * 60 + mi) * 60 + s
    return ticks * TICKS_PER_SECOND + int((fraction or "0").ljust(7, "0"))


def date_time(value, what):
    """The raw 64-bit value of a DateAndTime description."""
    if isinstance(value, str):
        value = int(value, 0)
    if isinstance(value, int) and not isinstance(value, bool):
        return int_range(value, 0, 2**64 - 1, what)
    if not isinstance(value, dict):
        raise DescriptionError(f"{what}: expected a number or an object")
    kind_name = value.get("kind", "unspecified")
    if kind_name not in KINDS:
        raise DescriptionError(f"{what}: kind {kind_name!r} is not one of {', '.join(KINDS)}")
    kind = KINDS[kind_name]
    if "ticks" in value:
        ticks = int_range(value["ticks"], 0, 2**62 - 1, what)
    else:
        ticks = date_ticks(value["date"], what)
    if "offset" in value:
        if kind < 2:
            raise DescriptionError(f"{what}: an offset needs a local kind")
        ticks -= parse_offset(value["offset"], what)
    # Local values keep UTC ticks; one that fell before year 1 wraps, as the
    # client writes it.
    ticks %= 2**62
    return (kind << 62) | ticks


FIELD_KEYS = {
    "match": {"LengthInSeconds", "GameVersion", "DateAndTime", "SawCompletion", "PlayerCount",
              "AverageFPS", "MapName", "GameMode", "GameID", "IsValidForStar", "Players"},
    "player": {"Name", "Economy", "IsAI", "IsLocalPlayer", "Kills", "Losses", "SawEnd", "Score",
               "Side", "Team", "Color", "WasSpectator", "Won", "AILevel"},
}


def check_keys(obj, kind, what):
    unknown = set(obj) - FIELD_KEYS[kind]
    if unknown:
        raise DescriptionError(f"{what}: unknown field(s) {', '.join(sorted(unknown))}")


def player_record(p, version, what):
    check_keys(p, "player", what)
    g = p.get
    out = int32(g("Economy", 0), what + ".Economy") if version > 4 else byte(g("Economy", 0), what + ".Economy")
    out += boolean(g("IsAI", False), what + ".IsAI")
    out += boolean(g("IsLocalPlayer", False), what + ".IsLocalPlayer")
    out += int32(g("Kills", 0), what + ".Kills")
    out += int32(g("Losses", 0), what + ".Losses")
    out += utf16(g("Name", ""), 16, what + ".Name")
    out += boolean(g("SawEnd", False), what + ".SawEnd")
    out += int32(g("Score", 0), what + ".Score")
    out += byte(g("Side", 0), what + ".Side")
    out += byte(g("Team", 0), what + ".Team")
    if version > 2:
        out += byte(g("Color", 0), what + ".Color")
    out += boolean(g("WasSpectator", False), what + ".WasSpectator")
    out += boolean(g("Won", False), what + ".Won")
    out += byte(g("AILevel", 0), what + ".AILevel")
    return out


def match_record(m, version, what):
    check_keys(m, "match", what)
    g = m.get
    players = g("Players", [])
    out = int32(g("LengthInSeconds", 0), what + ".LengthInSeconds")
    out += single_byte(g("GameVersion", ""), 8, what + ".GameVersion")
    out += struct.pack("<Q", date_time(g("DateAndTime", 0), what + ".DateAndTime"))
    out += boolean(g("SawCompletion", False), what + ".SawCompletion")
    out += byte(g("PlayerCount", len(players)), what + ".PlayerCount")
    if version > 0:
        out += int32(g("AverageFPS", 0), what + ".AverageFPS")
    out += utf16(g("MapName", ""), 64 if version > 3 else 32, what + ".MapName")
    out += utf16(g("GameMode", ""), 32, what + ".GameMode")
    if version > 2:
        out += int32(g("GameID", 0), what + ".GameID")
    if version > 5:
        out += boolean(g("IsValidForStar", True), what + ".IsValidForStar")
    for i, p in enumerate(players):
        out += player_record(p, version, f"{what}.Players[{i}]")
    return out


def build(description):
    version = description.get("version", 6)
    int_range(version, -2**31, 2**31 - 1, "version")
    matches = description.get("matches", [])
    header = description.get("header", version)
    # A bytearray grows in place; adding to bytes would copy the whole file
    # for every record.
    out = bytearray(struct.pack("<I", int_range(header, -2**31, 2**32 - 1, "header") % 2**32))
    out += int32(description.get("count", len(matches)), "count")
    for i, m in enumerate(matches):
        out += match_record(m, version, f"matches[{i}]")
    out += bytes.fromhex(description.get("trailing", ""))
    return bytes(out)


MAPS = ["Dune Patrol", "Heck Freezes Over", "Isle of War", "Little Big Lake", "Tour of Egypt",
        "Mount Olympus", "Offensive Defense", "Sedona Pass", "Arena 33 Forever", "Pinch Point"]
# Modes as the game client names them; the last is one the ranking server's
# table does not know, which the upload passes on unchanged.
MODES = ["Standard", "Free for All", "Unholy Alliance", "Land Grab", "Islands",
         "Tournament 1v1", "Co-Op Normal", "Naval War"]


def generate(count, players, seed, local_name, version):
    rng = random.Random(seed)
    start = date_ticks("2020-01-01", "generate")
    span = date_ticks("2025-01-01", "generate") - start
    matches = []
    for game in range(count):
        roster = []
        for slot in range(players):
            ai = slot > 0 and rng.random() < 0.3
            local = slot == 0 and rng.random() < 0.9
            p = {
                "Name": local_name if local else ("Computer" if ai else f"Rival{rng.randrange(1000)}"),
                "IsAI": ai,
                "IsLocalPlayer": local,
                "Economy": rng.randrange(50_000) if version > 4 else rng.randrange(256),
                "Kills": rng.randrange(60),
                "Losses": rng.randrange(60),
                "SawEnd": rng.random() < 0.9,
                "Score": rng.randrange(20_000),
                "Side": rng.randrange(10),
                "Team": rng.randrange(5),
                "Color": rng.randrange(8),
                "WasSpectator": not ai and slot > 0 and rng.random() < 0.05,
                "Won": rng.random() < 0.5,
                "AILevel": rng.randrange(1, 4) if ai else 0,
            }
            p["Name"] = p["Name"][:16]
            roster.append(p)
        matches.append({
            "LengthInSeconds": rng.randrange(30, 3600),
            "GameVersion": f"1.0.{rng.randrange(10)}",
            "DateAndTime": {"ticks": start + rng.randrange(span), "kind": "local"},
            "SawCompletion": rng.random() < 0.85,
            "AverageFPS": rng.randrange(20, 61),
            "MapName": rng.choice(MAPS),
            "GameMode": rng.choice(MODES),
            "GameID": rng.randrange(1, 2**31),
            "IsValidForStar": rng.random() < 0.8,
            "Players": roster,
        })
    return {"version": version, "matches": matches}


def main(argv):
    parser = argparse.ArgumentParser(description="Writes a dscore.dat match database.",
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__)
    parser.add_argument("description", nargs="?", help="JSON description file, or - for stdin")
    parser.add_argument("-o", "--output", default="dscore.dat")
    parser.add_argument("--version", type=int)
    parser.add_argument("--truncate", type=int, metavar="BYTES")
    parser.add_argument("--generate", type=int, metavar="N")
    parser.add_argument("--players", type=int, default=8)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--local-name", default="Player")
    args = parser.parse_args(argv)

    if (args.generate is None) == (args.description is None):
        parser.error("give either a description or --generate N")
    try:
        if args.generate is not None:
            if not 0 <= args.players <= 255:
                parser.error("--players must be 0..255")
            description = generate(args.generate, args.players, args.seed, args.local_name,
                                   6 if args.version is None else args.version)
        else:
            if args.description == "-":
                description = json.load(sys.stdin)
            else:
                with open(args.description, encoding="utf-8") as f:
                    description = json.load(f)
            if args.version is not None:
                description["version"] = args.version
        data = build(description)
    except (DescriptionError, KeyError, ValueError) as e:
        print(f"make_dscore: {e}", file=sys.stderr)
        return 1
    if args.truncate is not None:
        data = data[:max(args.truncate, 0)]
    if args.output == "-":
        sys.stdout.buffer.write(data)
    else:
        folder = os.path.dirname(args.output)
        if folder:
            os.makedirs(folder, exist_ok=True)
        with open(args.output, "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
