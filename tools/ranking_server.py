#!/usr/bin/env python3
"""Stand-in ranking server for the tests and the demo.

Answers the uploader's two requests on a loopback port, over plain HTTP or
TLS, and records every request it receives.

  GET  /ZoREzuzov/GetUploadVersion  -> the version text (--version-text)
  POST /ZoREzuzov/Upload            -> 200 OK with an empty body, unless
                                       told otherwise (--upload-answer)

Every answer can be set per path in a JSON control file (--control), which
is read again at every request, so a test may change it while the server
runs:

  {"routes": {
     "/ZoREzuzov/Upload": [
        {"status": 201, "reason": "Created", "body": "saved"},
        {"status": 200}
     ],
     "/elsewhere": [{"status": 302, "headers": [["Location", "/there"]]}]
  }}

A route's list gives the answers to its first, second, ... request; once the
list is used up, its last answer repeats. The answers of a path from the
control file replace those of the flags. An answer's keys:

  status        status code (200)
  reason        text after the code in the status line; null sends nothing
                after the code; absent means the standard phrase
  body          body text, sent as UTF-8
  body_base64   body bytes, base64 (wins over body)
  content_type  Content-Type header ("text/plain; charset=utf-8");
                null sends none
  headers       further headers, a list of [name, value] or an object
  drop          true: close the connection without answering
  fill          a further body of this many bytes "x" after body, sent
                piece by piece (for answers too large to hold)
  endless       true: a chunked body of "x" that does not end; it stops
                when the client closes the connection, and at the latest
                after ENDLESS_SECONDS or ENDLESS_BYTES (the server's own
                bound)

Unknown paths answer 404. The path is matched without its query; a request
in absolute form (through a proxy) is matched by the path of its address.

Each request is appended to the record file (--record) as one JSON line:
  {"method": ..., "target": ..., "path": ..., "headers": [[name, value]...],
   "body": the body bytes as Latin-1 text,
   "form": [[name, value]...] for a form body, decoded,
   "console": with --console-file, that file's text (UTF-8) as it stood
              when the request arrived}

The chosen port (--port 0 picks a free one) is printed and, with
--port-file, written to that file, which appears complete at once.
"""

import argparse
import base64
import http.server
import json
import os
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

VERSION_PATH = "/ZoREzuzov/GetUploadVersion"
UPLOAD_PATH = "/ZoREzuzov/Upload"
PIECE = b"x" * 65536
ENDLESS_SECONDS = 60
ENDLESS_BYTES = 1 << 30


def parse_upload_answer(text):
    """STATUS[:REASON[:BODY]] -> answer object."""
    parts = text.split(":", 2)
    answer = {"status": int(parts[0])}
    if len(parts) > 1:
        answer["reason"] = parts[1]
    if len(parts) > 2:
        answer["body"] = parts[2]
    return answer


class State:
    def __init__(self, args):
        self.lock = threading.Lock()
        self.record_path = args.record
        self.control_path = args.control
        self.console_path = args.console_file
        self.counts = {}
        self.flag_routes = {
            VERSION_PATH: [{"status": 200, "body": args.version_text}],
            UPLOAD_PATH: [parse_upload_answer(a) for a in args.upload_answer] or [{"status": 200}],
        }

    def routes(self):
        routes = dict(self.flag_routes)
        if self.control_path and os.path.exists(self.control_path):
            with open(self.control_path, encoding="utf-8") as f:
                text = f.read()
            if text.strip():
                for path, answers in json.loads(text).get("routes", {}).items():
                    routes[path] = answers if isinstance(answers, list) else [answers]
        return routes

    def next_answer(self, path):
        with self.lock:
            answers = self.routes().get(path)
            if not answers:
                return None
            n = self.counts.get(path, 0)
            self.counts[path] = n + 1
            return answers[min(n, len(answers) - 1)]

    def record(self, entry):
        if not self.record_path:
            return
        line = json.dumps(entry, ensure_ascii=True) + "\n"
        with self.lock, open(self.record_path, "a", encoding="ascii") as f:
            f.write(line)
            f.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "RankingStandIn/1.0"

    def log_message(self, format, *args):  # keep the test output clean
        pass

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        state = self.server.state
        # What the client had shown when its request came: read before the
        # body, which the client may still be sending.
        console = None
        if state.console_path:
            with open(state.console_path, "rb") as f:
                console = f.read().decode("utf-8", "replace")
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        target = self.path
        path = urllib.parse.urlsplit(target).path if "://" in target else target.split("?", 1)[0]
        entry = {
            "method": self.command,
            "target": target,
            "path": path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("latin-1"),
        }
        content_type = (self.headers.get("Content-Type") or "").split(";")[0].strip().lower()
        if content_type == "application/x-www-form-urlencoded":
            entry["form"] = [[k, v] for k, v in urllib.parse.parse_qsl(
                body.decode("ascii", "replace"), keep_blank_values=True, errors="replace")]
        if console is not None:
            entry["console"] = console
        state.record(entry)

        answer = state.next_answer(path)
        if answer is None:
            answer = {"status": 404, "body": "no such path: " + path}
        try:
            self.send_answer(answer)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            # The client stopped reading a body it did not want.
            self.close_connection = True

    def send_answer(self, answer):
        if answer.get("drop"):
            # Close the connection without a word.
            self.close_connection = True
            return
        status = int(answer.get("status", 200))
        if "body_base64" in answer:
            body = base64.b64decode(answer["body_base64"])
        else:
            body = answer.get("body", "").encode("utf-8")
        if "reason" not in answer:
            reason = http.server.BaseHTTPRequestHandler.responses.get(status, ("",))[0]
            line = "HTTP/1.1 %d %s\r\n" % (status, reason)
        elif answer["reason"] is None:
            line = "HTTP/1.1 %d\r\n" % status
        else:
            line = "HTTP/1.1 %d %s\r\n" % (status, answer["reason"])
        head = [line.encode("latin-1")]
        content_type = answer.get("content_type", "text/plain; charset=utf-8")
        if content_type is not None:
            head.append(("Content-Type: %s\r\n" % content_type).encode("latin-1"))
        headers = answer.get("headers", [])
        for name, value in headers.items() if isinstance(headers, dict) else headers:
            head.append(("%s: %s\r\n" % (name, value)).encode("latin-1"))
        if answer.get("endless"):
            head.append(b"Transfer-Encoding: chunked\r\n\r\n")
            self.wfile.write(b"".join(head))
            if body:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(body), body))
            started = time.monotonic()
            sent = 0
            while time.monotonic() - started < ENDLESS_SECONDS and sent < ENDLESS_BYTES:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(PIECE), PIECE))
                sent += len(PIECE)
            self.close_connection = True
            return
        fill = int(answer.get("fill", 0))
        head.append(b"Content-Length: %d\r\n\r\n" % (len(body) + fill))
        self.wfile.write(b"".join(head) + body)
        while fill > 0:
            piece = PIECE[:fill]
            self.wfile.write(piece)
            fill -= len(piece)
        self.wfile.flush()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    p = argparse.ArgumentParser(description="Stand-in ranking server.")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0, help="0 picks a free port")
    p.add_argument("--port-file", help="write the chosen port here")
    p.add_argument("--record", help="append every request here as a JSON line")
    p.add_argument("--control", help="JSON file with the answers per path, read at every request")
    p.add_argument("--console-file", help="record this file's text with every request (a client's console)")
    p.add_argument("--version-text", default="1.0.1.1-20240731", help="body of the version answer")
    p.add_argument("--upload-answer", action="append", default=[], metavar="STATUS[:REASON[:BODY]]",
                   help="answer to the next upload; repeat for later ones; the last repeats")
    p.add_argument("--tls-cert", help="serve TLS with this PEM certificate")
    p.add_argument("--tls-key", help="and this PEM private key")
    args = p.parse_args()

    server = Server((args.host, args.port), Handler)
    server.state = State(args)
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    port = server.server_address[1]
    if args.port_file:
        temp = args.port_file + ".tmp"
        with open(temp, "w", encoding="ascii") as f:
            f.write("%d\n" % port)
        os.replace(temp, args.port_file)
    print("ranking stand-in listening on %s:%d" % (args.host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
