#!/usr/bin/env python3
"""End-to-end cases of the Windows executable, run under Wine.

scripts/wine-test.sh prepares everything (Wine, a fresh 32-bit prefix, the
builds) and calls this with:

  --exe        the shipped quorvik.exe (its resources and imports are checked)
  --test-exe   quorvik_e2e.exe: the same program, which takes the server's
               address from "e2e-server-address.txt" beside it (the stand-in
               server's loopback port is known only when a case runs)
  --standins   the folder of the Windows stand-ins and probes
  --zone-probe the POSIX build's zone_probe, to compare zone answers with

Each case runs the program as the player would, in a fresh game folder,
with standard input redirected (so every key wait returns at once), the
stand-in identity commands first on the child's PATH, and the stand-in
ranking server answering on loopback. Prints one line per case and then
"N passed, N failed"; exits with 1 when a case failed.
"""

import argparse
import base64
import hashlib
import pty
import select
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVER = os.path.join(ROOT, "tools", "ranking_server.py")
MAKE_DSCORE = os.path.join(ROOT, "tools", "make_dscore.py")
VERSION = "1.0.1.1-20240731"
STAMP = re.compile(r"^\d\d(\D+)\d\d\1\d\d \| ")

# The identity the stand-ins give by default: processor and baseboard values,
# then the user line from its first blank up to its last hyphen-minus.
DEFAULT_IDENTITY_TEXT = b"BFEBFBFF000906EA" + b"QV7H2K9L3M" + b" S-1-5-21-3623811015-3361044348-30300820"
DEFAULT_ID = hashlib.sha1(DEFAULT_IDENTITY_TEXT).hexdigest()[:6]

WINE_TIMEOUT = 90  # seconds for one program run under Wine


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def windows_path(path):
    """Wine's Z: drive is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Harness:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="quorvik-wine-cases-")
        self.env = dict(os.environ)
        for name in list(self.env):
            if name.lower() in ("http_proxy", "https_proxy", "all_proxy", "no_proxy") or name.startswith("QUORVIK_"):
                del self.env[name]
        self.env["WINEPATH"] = windows_path(args.standins)
        self.env.setdefault("TZ", "UTC")

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)

    # --- helpers -------------------------------------------------------------

    def wine(self, program, *arguments, env=None, cwd=None, timeout=WINE_TIMEOUT, stdin_text=None):
        started = time.monotonic()
        result = subprocess.run(
            ["wine", program, *arguments],
            input=(stdin_text or "").encode("utf-8"),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env=env or self.env, cwd=cwd or self.work, timeout=timeout)
        result.elapsed = time.monotonic() - started
        return result

    def standin(self, name):
        return os.path.join(self.args.standins, name + ".exe")

    def game_folder(self, name, gamemd=True, spawn="[Settings]\r\nName=Eagle\r\n", dscore=None):
        folder = os.path.join(self.work, name)
        os.makedirs(folder)
        shutil.copy(self.args.test_exe, os.path.join(folder, "quorvik.exe"))
        if gamemd:
            open(os.path.join(folder, "gamemd.exe"), "wb").close()
        if spawn is not None:
            with open(os.path.join(folder, "spawn.ini"), "w", encoding="utf-8", newline="") as f:
                f.write(spawn)
        if dscore is not None:
            os.makedirs(os.path.join(folder, "Client"))
            subprocess.run([sys.executable, MAKE_DSCORE, "-", "-o", os.path.join(folder, "Client", "dscore.dat")],
                           input=json.dumps(dscore).encode("utf-8"), check=True)
        return folder

    def run_program(self, folder, env=None):
        """Runs the game folder's quorvik.exe from another working directory."""
        result = self.wine(os.path.join(folder, "quorvik.exe"), env=env)
        text = result.stdout.decode("utf-8")  # redirected output is UTF-8
        check(text.endswith("\r\n") or text == "", "output does not end with CR LF: %r" % text[-40:])
        check("\n" not in text.replace("\r\n", ""), "a line end other than CR LF: %r" % text)
        result.lines = text.split("\r\n")[:-1] if text else []
        result.messages = [STAMP.sub("", line) for line in result.lines]
        return result

    class Server:
        def __init__(self, harness, name, version_text=VERSION, upload_answers=(), tls=None, routes=None):
            self.record = os.path.join(harness.work, name + "-requests.jsonl")
            port_file = os.path.join(harness.work, name + "-port.txt")
            command = [sys.executable, SERVER, "--port", "0", "--port-file", port_file, "--record", self.record,
                       "--version-text", version_text]
            if routes is not None:
                control = os.path.join(harness.work, name + "-control.json")
                with open(control, "w", encoding="utf-8") as f:
                    json.dump({"routes": routes}, f)
                command += ["--control", control]
            if tls:
                command += ["--tls-cert", tls[0], "--tls-key", tls[1]]
            for answer in upload_answers:
                command += ["--upload-answer", answer]
            self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            line = self.process.stdout.readline().decode("utf-8", "replace")
            if "listening" not in line:
                self.process.kill()
                self.process.wait()
                raise Failure("the stand-in server did not start: " + line)
            with open(port_file, encoding="ascii") as f:
                self.port = int(f.read())
            # Wine's WinHTTP matches certificates by host name, not address.
            self.address = ("https://localhost:%d" if tls else "http://127.0.0.1:%d") % self.port

        def serve(self, folder):
            """Points the game folder's test executable at this server."""
            with open(os.path.join(folder, "e2e-server-address.txt"), "w", encoding="ascii") as f:
                f.write(self.address)

        def requests(self):
            if not os.path.exists(self.record):
                return []
            with open(self.record, encoding="ascii") as f:
                return [json.loads(line) for line in f if line.strip()]

        def __enter__(self):
            return self

        def __exit__(self, *exc):
            self.process.terminate()
            self.process.wait(timeout=10)

    class Background:
        """A Windows helper that prints a line once it is ready, then waits."""

        def __init__(self, harness, program, *arguments, ready):
            self.process = subprocess.Popen(["wine", program, *arguments], stdin=subprocess.DEVNULL,
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=harness.env,
                                            cwd=harness.work)
            line = self.process.stdout.readline().decode("utf-8", "replace").strip()
            if line != ready:
                self.stop()
                raise Failure("%s did not get ready: %r" % (os.path.basename(program), line))

        def stop(self):
            if self.process.poll() is None:
                self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

        def __enter__(self):
            return self

        def __exit__(self, *exc):
            self.stop()

    # --- cases ---------------------------------------------------------------

    def case_executable_is_a_static_32bit_console_program(self):
        with open(self.args.exe, "rb") as f:
            data = f.read()
        check(data[:2] == b"MZ", "not an executable")
        pe = int.from_bytes(data[0x3C:0x40], "little")
        check(data[pe:pe + 4] == b"PE\0\0", "no PE header")
        machine = int.from_bytes(data[pe + 4:pe + 6], "little")
        check(machine == 0x14C, "machine %#x is not x86" % machine)
        optional = pe + 24
        check(int.from_bytes(data[optional:optional + 2], "little") == 0x10B, "not a 32-bit (PE32) image")
        subsystem = int.from_bytes(data[optional + 68:optional + 70], "little")
        check(subsystem == 3, "subsystem %d is not the console" % subsystem)
        # Only the system's own DLLs: no MinGW runtime DLL travels along.
        dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", self.args.exe], stdout=subprocess.PIPE,
                              check=True).stdout.decode("ascii", "replace")
        dlls = sorted({m.lower() for m in re.findall(r"DLL Name: (\S+)", dump)})
        system = {"kernel32.dll", "msvcrt.dll", "winhttp.dll", "bcrypt.dll", "user32.dll", "advapi32.dll",
                  "ws2_32.dll", "shell32.dll", "ole32.dll", "crypt32.dll", "ntdll.dll", "version.dll"}
        check(set(dlls) <= system, "imports DLLs beyond the system's: %s" % ", ".join(sorted(set(dlls) - system)))

    def case_resources_carry_manifest_and_product_version(self):
        result = self.wine(self.standin("resinfo"), windows_path(self.args.exe))
        out = result.stdout.decode("utf-8", "replace")
        check(result.returncode == 0, "resinfo failed: %s" % out)
        check("ProductVersion=%s\n" % VERSION in out.replace("\r\n", "\n"), "product version missing: %s" % out)
        check('level="requireAdministrator"' in out, "the manifest does not ask for administrator rights")

    def case_zone_rules_match_the_posix_build(self):
        # Every quarter hour of 2024, UTC instants and local times (marked and
        # not), in zones whose rules Wine maps to a Windows zone faithfully.
        start = 638396640000000000  # 2024-01-01 00:00:00
        step = 15 * 60 * 10 ** 7
        questions = []
        for i in range(366 * 96):
            t = start + i * step
            questions += ["utc %d" % t, "local %d 0" % t, "local %d 1" % t]
        text = "\n".join(questions) + "\n"
        zones = ["America/New_York", "Europe/Berlin", "America/St_Johns", "Australia/Sydney", "Asia/Shanghai",
                 "America/Sao_Paulo", "Pacific/Chatham", "UTC"]
        for zone in zones:
            env = dict(self.env, TZ=zone)
            posix = subprocess.run([self.args.zone_probe], input=text.encode(), stdout=subprocess.PIPE, env=env,
                                   check=True).stdout.decode().split("\n")
            windows = self.wine(self.standin("zone_probe"), env=env, stdin_text=text)
            got = windows.stdout.decode().replace("\r\n", "\n").split("\n")
            check(len(got) == len(posix), "%s: %d answers, expected %d" % (zone, len(got), len(posix)))
            for q, want, have in zip(questions, posix, got):
                check(want == have, "%s: %s gives %s, the POSIX build %s" % (zone, q, have, want))

    def case_time_separator_follows_the_users_locale(self):
        for locale, separator in (("C.UTF-8", ":"), ("fi_FI.UTF-8", ".")):
            env = dict(self.env, LC_ALL=locale)
            got = self.wine(self.standin("zone_probe"), env=env, stdin_text="separator\n").stdout.decode().strip()
            check(got == separator, "%s: separator %r, expected %r" % (locale, got, separator))

    def dscore_two_selected(self):
        eagle = {"Name": "Eagle", "IsLocalPlayer": True, "Kills": 25, "Losses": 3, "Economy": 15000,
                 "Score": 4200, "Side": 1, "Color": 3, "SawEnd": True, "Won": True}
        fox = {"Name": "Fox<1>", "Kills": 7, "Losses": 12, "Economy": 9000, "Score": 1800, "Team": 1,
               "Color": 255, "SawEnd": True}
        match = {"LengthInSeconds": 1234, "GameVersion": "1.2", "SawCompletion": True, "AverageFPS": 59,
                 "MapName": "North & South", "GameMode": "Standard", "GameID": 123456789,
                 "DateAndTime": {"date": "2023-11-05 21:05:09.25", "kind": "local", "offset": "+08:00"},
                 "Players": [eagle, fox]}
        short = dict(match, LengthInSeconds=179, GameID=2)
        second = dict(match, GameID=3, GameMode="Free for All")
        return {"matches": [match, short, second]}

    def case_whole_run_uploads_and_records_progress(self):
        folder = self.game_folder("whole-run", dscore=self.dscore_two_selected())
        log = os.path.join(self.work, "whole-run-commands.log")
        env = dict(self.env, TZ="Asia/Shanghai", QUORVIK_STANDIN_LOG=windows_path(log))
        with self.Server(self, "whole-run") as server:
            server.serve(folder)
            result = self.run_program(folder, env=env)
            requests = server.requests()
        with open(log, encoding="utf-8") as f:
            commands = f.read().splitlines()
        check(commands == ["wmic cpu get processorid", "wmic baseboard get serialnumber", "whoami /user"],
              "identity commands: %s" % commands)
        check(result.returncode == 0, "exit code %d" % result.returncode)
        expected = ["Checking update...", "Gameplay history loaded.",
                    "Processing player nicknames(0/3).", "Processing player nicknames(1/3).",
                    "Processing player nicknames(2/3).", "Processing player nicknames(3/3).",
                    "Uploading datas(1/1)", "Upload Success!", "Press any key exit!"]
        check(result.messages == expected, "console:\n%s" % "\n".join(result.lines))
        check(all(STAMP.match(line) for line in result.lines[:-1]), "a status line without its time")
        check([(r["method"], r["path"]) for r in requests] ==
              [("GET", "/ZoREzuzov/GetUploadVersion"), ("POST", "/ZoREzuzov/Upload")],
              "requests: %s" % [(r["method"], r["path"]) for r in requests])
        upload = requests[1]
        headers = {k.lower(): v for k, v in upload["headers"]}
        check(headers.get("content-type") == "application/x-www-form-urlencoded",
              "content type %r" % headers.get("content-type"))
        form = upload["form"]
        check([k for k, _ in form] == ["name", "id", "json"], "form fields %s" % [k for k, _ in form])
        check(form[0][1] == "Eagle", "name %r" % form[0][1])
        check(form[1][1] == DEFAULT_ID, "id %r, expected %r" % (form[1][1], DEFAULT_ID))
        matches = json.loads(form[2][1])
        check([m["GameID"] for m in matches] == [123456789, 3], "uploaded %s" % [m["GameID"] for m in matches])
        check(matches[0]["DateAndTime"] == "2023-11-05T21:05:09.25+08:00",
              "local date-time %r" % matches[0]["DateAndTime"])
        check(matches[0]["GameMode"] == "\u5e38\u89c4\u4f5c\u6218", "game mode %r" % matches[0]["GameMode"])
        check(matches[0]["GameVersion"] == "1.2", "game version %r" % matches[0]["GameVersion"])
        check('"MapName":"North \\u0026 South"' in form[2][1], "JSON escaping: %s" % form[2][1][:200])
        with open(os.path.join(folder, "uploadcfg.dat"), "rb") as f:
            check(f.read() == b"3", "progress file not 3")
        leftovers = [n for n in os.listdir(folder) if n.endswith(".tmp")]
        check(not leftovers, "temporary files left: %s" % leftovers)

    def case_uploads_keep_cookies_and_are_never_sent_twice(self):
        # The version answer (in windows-1252) sets a cookie, which both
        # uploads carry; the first upload's connection is dropped without an
        # answer, which is reported, and that chunk is not sent again; the
        # second chunk follows.
        many = self.dscore_two_selected()
        many["matches"] = [dict(many["matches"][0], GameID=i) for i in range(201)]
        folder = self.game_folder("cookies", dscore=many)
        routes = {
            # A charset the Windows build decodes through its code page.
            "/ZoREzuzov/GetUploadVersion": [{"body": VERSION, "content_type": "text/plain; charset=windows-1252",
                                             "headers": [["Set-Cookie", "session=abc; Path=/"]]}],
            "/ZoREzuzov/Upload": [{"drop": True}, {"status": 200}],
        }
        with self.Server(self, "cookies", routes=routes) as server:
            server.serve(folder)
            result = self.run_program(folder)
            requests = server.requests()
        check(result.returncode == 0, "exit code %d" % result.returncode)
        shown = result.messages
        first = shown.index("Uploading datas(1/2)") if "Uploading datas(1/2)" in shown else -1
        check(first >= 0 and shown[first + 1] == "Upload Failed! Reason:" and shown[first + 3:first + 5] ==
              ["Uploading datas(2/2)", "Upload Success!"], "console:\n%s" % "\n".join(result.lines))
        posts = [r for r in requests if r["method"] == "POST"]
        check(len(posts) == 2, "%d uploads reached the server, expected 2" % len(posts))
        for post in posts:
            cookies = [v for k, v in post["headers"] if k.lower() == "cookie"]
            check(cookies == ["session=abc"], "upload without the session cookie: %s" % post["headers"])
        with open(os.path.join(folder, "uploadcfg.dat"), "rb") as f:
            check(f.read() == b"201", "progress file not 201")

    def case_missing_gamemd_ends_the_run(self):
        folder = self.game_folder("no-gamemd", gamemd=False)
        with self.Server(self, "no-gamemd") as server:
            server.serve(folder)
            result = self.run_program(folder)
            requests = server.requests()
        check(result.returncode == 0, "exit code %d" % result.returncode)
        expected = ["Checking update...", "Can't found gamemd.exe game file!",
                    "Please copy this program to the game root directory!", "Press any key exit!"]
        check(result.messages == expected, "console:\n%s" % "\n".join(result.lines))
        check(not STAMP.match(result.lines[2]), "the second line of a message carries a time")
        check(not os.path.exists(os.path.join(folder, "uploadcfg.dat")), "the progress file was created")
        check([r["path"] for r in requests] == ["/ZoREzuzov/GetUploadVersion"], "requests: %s" % requests)

    def case_second_instance_is_refused_by_the_mutex(self):
        folder = self.game_folder("second-instance", dscore=self.dscore_two_selected())
        with self.Server(self, "second-instance") as server:
            server.serve(folder)
            with self.Background(self, self.standin("mutex_tool"), "hold", "60", ready="held"):
                result = self.run_program(folder)
            requests = server.requests()
        check(result.returncode == 0, "exit code %d" % result.returncode)
        expected = ["The upload program is running, please do not open multiple upload programs!",
                    "Press any key exit!"]
        check(result.messages == expected, "console:\n%s" % "\n".join(result.lines))
        check(result.elapsed >= 2.0, "gave up after %.2f s, before the 2000 ms wait" % result.elapsed)
        check(requests == [], "requests were sent: %s" % requests)
        check(not os.path.exists(os.path.join(folder, "uploadcfg.dat")), "the progress file was created")

    def case_abandoned_mutex_is_taken_over(self):
        folder = self.game_folder("abandoned", dscore=self.dscore_two_selected())
        with self.Server(self, "abandoned") as server:
            server.serve(folder)
            with self.Background(self, self.standin("mutex_tool"), "abandon", "60", ready="abandoned"):
                result = self.run_program(folder)
            requests = server.requests()
        check(result.returncode == 0, "exit code %d" % result.returncode)
        check(result.messages[:1] == ["Checking update..."] and result.messages[-2:] ==
              ["Upload Success!", "Press any key exit!"], "console:\n%s" % "\n".join(result.lines))
        check(len(requests) == 2, "requests: %s" % [r["path"] for r in requests])

    def case_newer_version_opens_the_download_page(self):
        folder = self.game_folder("newer", dscore=self.dscore_two_selected())
        log = os.path.join(self.work, "newer-commands.log")
        env = dict(self.env, QUORVIK_STANDIN_LOG=windows_path(log))
        with self.Server(self, "newer", version_text="1.0.1.2-20250101\n") as server:
            server.serve(folder)
            result = self.run_program(folder, env=env)
            requests = server.requests()
        check(result.returncode == 0, "exit code %d" % result.returncode)
        expected = ["Checking update...", "Have a new version: 1.0.1.2-20250101",
                    "Press any key to open the browser download."]
        check(result.messages == expected, "console:\n%s" % "\n".join(result.lines))
        with open(log, encoding="utf-8") as f:
            opened = f.read()
        check(opened == "explorer " + server.address + "/ZoREzuzov/GetUploadProgram\n",
              "commands run: %r" % opened)
        check([r["path"] for r in requests] == ["/ZoREzuzov/GetUploadVersion"], "requests: %s" % requests)
        untouched = ["quorvik.exe", "e2e-server-address.txt", "gamemd.exe", "spawn.ini", "Client"]
        check(sorted(os.listdir(folder)) == sorted(untouched),
              "files changed: %s" % sorted(os.listdir(folder)))

    def case_database_held_open_for_writing_is_not_read(self):
        folder = self.game_folder("held-database", dscore=self.dscore_two_selected())
        database = os.path.join(folder, "Client", "dscore.dat")
        with self.Server(self, "held-database") as server:
            server.serve(folder)
            with self.Background(self, self.standin("hold_file"), windows_path(database), "60", ready="held"):
                result = self.run_program(folder)
            requests = server.requests()
        check(result.returncode == 0, "exit code %d" % result.returncode)
        check(result.messages[-1:] == ["Can't process gameplay history! Press any key exit!"],
              "console:\n%s" % "\n".join(result.lines))
        check("Gameplay history loaded." not in result.messages, "the database was read")
        check(len(requests) == 1, "requests: %s" % [r["path"] for r in requests])


    def case_endless_answer_to_an_upload_is_not_read(self):
        # The first chunk's 200 comes with a body that never ends: judged by
        # its status, the body unread, the second chunk sent, progress kept.
        many = self.dscore_two_selected()
        many["matches"] = [dict(many["matches"][0], GameID=i) for i in range(201)]
        folder = self.game_folder("endless-upload", dscore=many)
        routes = {"/ZoREzuzov/Upload": [{"status": 200, "endless": True}, {"status": 200}]}
        with self.Server(self, "endless-upload", routes=routes) as server:
            server.serve(folder)
            result = self.run_program(folder)
            requests = server.requests()
        check(result.returncode == 0, "exit code %d" % result.returncode)
        check(result.messages[-5:] == ["Uploading datas(1/2)", "Upload Success!", "Uploading datas(2/2)",
                                       "Upload Success!", "Press any key exit!"],
              "console:\n%s" % "\n".join(result.lines))
        check(len([r for r in requests if r["method"] == "POST"]) == 2, "requests: %s" % [r["path"] for r in requests])
        with open(os.path.join(folder, "uploadcfg.dat"), "rb") as f:
            check(f.read() == b"201", "progress file not 201")

    def case_oversized_version_answer_fails_the_check(self):
        folder = self.game_folder("huge-version", dscore=self.dscore_two_selected())
        routes = {"/ZoREzuzov/GetUploadVersion": [{"status": 200, "fill": 100 << 20}]}
        with self.Server(self, "huge-version", routes=routes) as server:
            server.serve(folder)
            result = self.run_program(folder)
        check(result.returncode == 0, "exit code %d" % result.returncode)
        check(result.messages == ["Checking update...",
                                  "Checking update failed: the server's answer is too large (more than 65536 bytes)",
                                  "Press any key exit!"], "console:\n%s" % "\n".join(result.lines))

    def case_failed_upload_body_undefined_bytes_and_lone_carriage_return(self):
        # Bytes windows-1252 leaves undefined show as U+FFFD (as on POSIX);
        # a carriage return of its own as "?"; the body is cut at 64 KiB.
        folder = self.game_folder("odd-body", dscore=self.dscore_two_selected())
        body = b"a\x81b\x8dc\x80\rd" + b"x" * (70 * 1024)
        routes = {"/ZoREzuzov/Upload": [{"status": 400, "reason": "Bad", "body_base64":
                                         base64.b64encode(body).decode("ascii"),
                                         "content_type": "text/plain; charset=windows-1252"}]}
        with self.Server(self, "odd-body", routes=routes) as server:
            server.serve(folder)
            result = self.run_program(folder)
        check(result.returncode == 0, "exit code %d" % result.returncode)
        shown = "Bad|a\ufffdb\ufffdc\u20ac?d" + "x" * (64 * 1024 - 8)
        check(result.messages[-3:] == ["Upload Failed! Reason:", shown, "Press any key exit!"],
              "console:\n%s" % "\n".join(line[:80] for line in result.lines))

    def case_requests_carry_no_header_of_the_clients_own(self):
        folder = self.game_folder("headers", dscore=self.dscore_two_selected())
        with self.Server(self, "headers") as server:
            server.serve(folder)
            result = self.run_program(folder)
            requests = server.requests()
        check(result.returncode == 0, "exit code %d" % result.returncode)
        check(len(requests) == 2, "requests: %s" % [r["path"] for r in requests])
        for request in requests:
            names = {k.lower() for k, _ in request["headers"]}
            check(not names & {"accept", "user-agent", "expect", "referer"},
                  "%s carries %s" % (request["method"], sorted(names)))

    def certificates(self):
        """A test authority and a server certificate it signed for localhost,
        and a self-signed one that nothing trusts."""
        folder = os.path.join(self.work, "tls")
        if os.path.isdir(folder):
            return folder
        os.makedirs(folder)

        def openssl(*arguments):
            subprocess.run(["openssl", *arguments], cwd=folder, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                "-subj", "/CN=Quorvik Wine Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                "-subj", "/CN=localhost")
        with open(os.path.join(folder, "server.ext"), "w") as f:
            f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
        openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "rogue.key", "-out", "rogue.pem",
                "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost")
        trusted = self.wine(self.standin("trust_root"), windows_path(os.path.join(folder, "ca.pem")))
        check(trusted.returncode == 0, "the test authority could not be trusted: %r" % trusted.stderr)
        return folder

    def case_https_run_verifies_the_server_certificate(self):
        tls = self.certificates()
        folder = self.game_folder("https", dscore=self.dscore_two_selected())
        good = (os.path.join(tls, "server.pem"), os.path.join(tls, "server.key"))
        with self.Server(self, "https", tls=good) as server:
            server.serve(folder)
            result = self.run_program(folder)
            requests = server.requests()
        check(result.returncode == 0, "exit code %d" % result.returncode)
        check(result.messages[-2:] == ["Upload Success!", "Press any key exit!"],
              "console:\n%s" % "\n".join(result.lines))
        check([r["path"] for r in requests] == ["/ZoREzuzov/GetUploadVersion", "/ZoREzuzov/Upload"],
              "requests: %s" % [r["path"] for r in requests])

        # The same server with a certificate no trusted authority signed: the
        # client refuses it before any request reaches the server.
        folder = self.game_folder("https-rogue", dscore=self.dscore_two_selected())
        rogue = (os.path.join(tls, "rogue.pem"), os.path.join(tls, "rogue.key"))
        with self.Server(self, "https-rogue", tls=rogue) as server:
            server.serve(folder)
            result = self.run_program(folder)
            requests = server.requests()
        check(result.returncode == 0, "exit code %d" % result.returncode)
        check(result.messages[:1] == ["Checking update..."] and "Gameplay history loaded." not in result.messages,
              "console:\n%s" % "\n".join(result.lines))
        check(requests == [], "requests reached a server whose certificate is not trusted: %s" % requests)

    def case_key_wait_on_a_console_waits_and_echoes(self):
        # With a terminal for its standard streams, Wine gives the program a
        # console: the lines go through the console API and the final key
        # wait blocks until a key arrives, then echoes it.
        folder = self.game_folder("console", gamemd=False)
        with self.Server(self, "console") as server:
            server.serve(folder)
            pid, fd = pty.fork()
            if pid == 0:
                os.chdir(self.work)
                os.execvpe("wine", ["wine", os.path.join(folder, "quorvik.exe")], self.env)
            seen = b""
            exited = None
            try:
                deadline = time.monotonic() + WINE_TIMEOUT
                while b"Press any key exit!" not in seen and time.monotonic() < deadline:
                    seen += read_some(fd, 0.2)
                # Still waiting a while later: the key wait blocks.
                quiet_until = time.monotonic() + 1.5
                while time.monotonic() < quiet_until:
                    seen += read_some(fd, 0.1)
                    done, status = os.waitpid(pid, os.WNOHANG)
                    if done:
                        exited = status
                        break
                check(exited is None, "the program ended without waiting for a key:\n%r" % seen)
                before = len(seen)
                os.write(fd, b"q")
                deadline = time.monotonic() + 30
                while time.monotonic() < deadline:
                    seen += read_some(fd, 0.1)
                    done, status = os.waitpid(pid, os.WNOHANG)
                    if done:
                        exited = status
                        break
                seen += read_some(fd, 0.2)
            finally:
                if exited is None:
                    os.kill(pid, 9)
                    os.waitpid(pid, 0)
                os.close(fd)
        check(exited is not None and os.WIFEXITED(exited) and os.WEXITSTATUS(exited) == 0,
              "no clean end after the key: %r" % exited)
        shown = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", seen).decode("utf-8", "replace")
        check("Can't found gamemd.exe game file!" in shown, "console:\n%r" % shown)
        echoed = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", seen[before:])
        check(echoed.strip() == b"q", "the key was not echoed: %r" % seen[before:])

    # -------------------------------------------------------------------------

    def cases(self):
        return [(name[len("case_"):], getattr(self, name)) for name in dir(self) if name.startswith("case_")]


def read_some(fd, seconds):
    """What a pseudo-terminal delivers within the time; b"" once it is closed."""
    ready, _, _ = select.select([fd], [], [], seconds)
    if not ready:
        return b""
    try:
        return os.read(fd, 4096)
    except OSError:  # the child has gone and the terminal is closed
        return b""


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--exe", required=True)
    p.add_argument("--test-exe", required=True)
    p.add_argument("--standins", required=True)
    p.add_argument("--zone-probe", required=True)
    p.add_argument("-k", dest="filter", default="", help="run only the cases whose name contains this")
    args = p.parse_args()

    for name in ("exe", "test_exe", "standins", "zone_probe"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    harness = Harness(args)
    passed = failed = 0
    try:
        for name, case in harness.cases():
            if args.filter not in name:
                continue
            started = time.monotonic()
            try:
                case()
            except Failure as e:
                failed += 1
                print("FAIL %s: %s" % (name, e), flush=True)
                continue
            except Exception:  # a broken case is a failure too, with its cause
                failed += 1
                print("FAIL %s:\n%s" % (name, traceback.format_exc()), flush=True)
                continue
            passed += 1
            print("PASS %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
    finally:
        harness.close()
    print("wine: %d passed, %d failed" % (passed, failed), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
