#!/usr/bin/env python3
"""A stand-in for the game's feed server, on 127.0.0.1 only, for the download tests.

It listens on a free port, which it writes to --port-file once it accepts connections, and logs the
request line of every request it receives to --log, one per line. How it answers is read from
--control at each request (the first word of the file; "ok" when the file is absent):

  ok             200 with the --feed file and its Content-Length
  ok-unsized     200 with the --feed file, no Content-Length: the end of the body is the close
  <number>       that HTTP status, with a short HTML body
  hang           reads the request and never answers
  huge           200 with 5 MiB, announced
  huge-unsized   200 with 5 MiB, not announced
  partial        announces the feed's length, sends half of it and closes

It stops by itself after --lifetime seconds.
"""

import argparse
import http.server
import os
import select
import socketserver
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
    return parser.parse_args()


def make_handler(options, log_lock):
    class FeedHandler(http.server.BaseHTTPRequestHandler):
        def log_message(self, format, *args):
            pass

        def mode(self):
            try:
                with open(options.control, encoding="utf-8") as control:
                    words = control.read().split()
                    return words[0] if words else "ok"
            except FileNotFoundError:
                return "ok"

        def record_request(self):
            with log_lock, open(options.log, "a", encoding="utf-8", errors="backslashreplace") as log:
                log.write(self.requestline + "\n")

        def send_body(self, status, body, announced=True):
            self.send_response(status)
            self.send_header("Content-Type", "text/xml; charset=utf-8")
            if announced:
                self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)

        def hang(self, limit=120.0):
            # Until the client gives up and closes, or the limit.
            deadline = time.monotonic() + limit
            while time.monotonic() < deadline:
                readable, _, _ = select.select([self.connection], [], [], 0.2)
                if readable and not self.connection.recv(1024):
                    return

        def do_GET(self):
            self.record_request()
            mode = self.mode()
            with open(options.feed, "rb") as feed_file:
                feed = feed_file.read()
            try:
                if mode == "ok":
                    self.send_body(200, feed)
                elif mode == "ok-unsized":
                    self.send_body(200, feed, announced=False)
                elif mode.isdigit():
                    self.send_body(int(mode), b"<html><body>Erreur</body></html>\n")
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


def main():
    options = parse_arguments()
    server = FeedServer(("127.0.0.1", 0), make_handler(options, threading.Lock()))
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
