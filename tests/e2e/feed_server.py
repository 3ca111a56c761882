#!/usr/bin/env python3
"""A stand-in for the game's feed server, on 127.0.0.1 only, for the download tests.

It listens on a free port, which it writes to --port-file once it accepts connections, and logs the
request line of every request it receives to --log, one per line, and its headers to --log with
".headers" added ("Name: value" lines, each request's followed by a line "--"). How it answers is
read from --control at each request: a mode, then for some modes the path of the body to send
instead of the --feed file ("ok" when the file is absent or empty); the lines after the first are
headers ("Retry-After: 120") sent with the answer:

  ok [FILE]         200 with the feed (or FILE) and its Content-Length
  ok-unsized [FILE] 200 with the feed (or FILE), no Content-Length: the end of the body is the close
  <number> [FILE]   that HTTP status, with FILE as its body or else a short HTML page; none at all for
                    1xx, 204 and 304; a 3xx also names another address in Location
  gzip [FILE]       200 with the feed (or FILE) gzip-encoded, though the request did not ask for it
  empty             200 with an empty body
  hang              reads the request and never answers
  huge              200 with 5 MiB, announced
  huge-unsized      200 with 5 MiB, not announced
  partial           announces the feed's length, sends half of it and closes

With --tls DIR it speaks HTTPS only, with a throwaway self-signed certificate for 127.0.0.1 that it
makes in DIR with openssl: a client that checks certificates refuses it.

It stops by itself after --lifetime seconds.
"""

import argparse
import gzip
import http.server
import os
import select
import socketserver
import ssl
import subprocess
import sys
import threading
import time

HUGE_SIZE = 5 * 1024 * 1024


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--control", required=True)
    parser.add_argument("--feed", required=True)
    parser.add_argument("--lifetime", type=float, default=300.0)
    parser.add_argument("--tls", metavar="DIR")
    parser.add_argument("--time-log", help="also logs the time of each request, in seconds since the epoch")
    return parser.parse_args()


def make_handler(options, log_lock):
    class FeedHandler(http.server.BaseHTTPRequestHandler):
        def log_message(self, format, *args):
            pass

        def mode(self):
            """The mode and the body file the control file names."""
            try:
                with open(options.control, encoding="utf-8") as control:
                    lines = control.read().splitlines()
            except FileNotFoundError:
                lines = []
            words = lines[0].split(maxsplit=1) if lines else []
            self.extra_headers = [tuple(part.strip() for part in line.split(":", 1))
                                  for line in lines[1:] if ":" in line]
            mode = words[0] if words else "ok"
            return mode, (words[1].strip() if len(words) > 1 else None)

        def record_request(self):
            with log_lock, open(options.log, "a", encoding="utf-8", errors="backslashreplace") as log:
                log.write(self.requestline + "\n")
            with log_lock, open(options.log + ".headers", "a", encoding="utf-8", errors="backslashreplace") as log:
                for name, value in self.headers.items():
                    log.write("%s: %s\n" % (name, value))
                log.write("--\n")
            if options.time_log:
                with log_lock, open(options.time_log, "a", encoding="utf-8") as times:
                    times.write("%.3f\n" % time.time())

        def send_body(self, status, body, announced=True, headers=()):
            self.send_response(status)
            self.send_header("Content-Type", "text/xml; charset=utf-8")
            for name, value in list(headers) + getattr(self, "extra_headers", []):
                self.send_header(name, value)
            if announced:
                self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)

        def send_status(self, status, body_file):
            if status < 200 or status in (204, 304):
                self.send_response(status)
                self.end_headers()
                return
            if body_file is not None:
                with open(body_file, "rb") as body_source:
                    body = body_source.read()
            else:
                body = b"<html><body>Erreur</body></html>\n"
            headers = [("Location", "/xml/?k=ailleurs")] if 300 <= status < 400 else []
            self.send_body(status, body, headers=headers)

        def hang(self, limit=120.0):
            # Until the client gives up and closes, or the limit.
            deadline = time.monotonic() + limit
            while time.monotonic() < deadline:
                readable, _, _ = select.select([self.connection], [], [], 0.2)
                if readable and not self.connection.recv(1024):
                    return

        def do_GET(self):
            self.record_request()
            mode, body_file = self.mode()
            # A status's own body is read by send_status.
            source = body_file if body_file and not mode.isdigit() else options.feed
            with open(source, "rb") as feed_file:
                feed = feed_file.read()
            try:
                if mode == "ok":
                    self.send_body(200, feed)
                elif mode == "ok-unsized":
                    self.send_body(200, feed, announced=False)
                elif mode.isdigit():
                    self.send_status(int(mode), body_file)
                elif mode == "gzip":
                    self.send_body(200, gzip.compress(feed), headers=[("Content-Encoding", "gzip")])
                elif mode == "empty":
                    self.send_body(200, b"")
                elif mode == "hang":
                    self.hang()
                elif mode in ("huge", "huge-unsized"):
                    self.send_body(200, b"x" * HUGE_SIZE, announced=(mode == "huge"))
                elif mode == "partial":
                    self.send_response(200)
                    self.send_header("Content-Length", str(len(feed)))
                    self.end_headers()
                    self.wfile.write(feed[: len(feed) // 2])
                    self.wfile.flush()
                else:
                    self.send_body(500, b"unknown mode\n")
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True

    return FeedHandler


class FeedServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def tls_context(folder):
    """A certificate for 127.0.0.1 that nobody vouches for, made for this run alone."""
    os.makedirs(folder, exist_ok=True)
    key = os.path.join(folder, "key.pem")
    certificate = os.path.join(folder, "certificate.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", certificate], check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    return context


def main():
    options = parse_arguments()
    server = FeedServer(("127.0.0.1", 0), make_handler(options, threading.Lock()))
    if options.tls:
        server.socket = tls_context(options.tls).wrap_socket(server.socket, server_side=True)
    partial = options.port_file + ".part"
    with open(partial, "w", encoding="utf-8") as port_file:
        port_file.write(str(server.server_address[1]) + "\n")
    os.replace(partial, options.port_file)

    stopper = threading.Timer(options.lifetime, server.shutdown)
    stopper.daemon = True
    stopper.start()
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
