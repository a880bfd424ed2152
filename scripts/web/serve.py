#!/usr/bin/env python3
"""Serves the web build's folder over HTTP and prints the address to open.

Usage: serve.py [--host 127.0.0.1] [--port 8025] FOLDER. With --host 0.0.0.0 every address of this machine
is printed, for a phone on the same network. --port 0 takes a free port; --ready FILE writes the address
there once the server listens (for the browser test).
"""
import argparse
import functools
import http.server
import subprocess
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        # Always the files of the latest build.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)


def local_addresses():
    """This machine's IPv4 addresses other than loopback, as `hostname -I` lists them."""
    try:
        listed = subprocess.run(["hostname", "-I"], capture_output=True, text=True, timeout=5).stdout.split()
    except (OSError, subprocess.SubprocessError):
        return []
    return [a for a in listed if "." in a and not a.startswith("127.")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8025)
    parser.add_argument("--ready", help="write the address here once listening")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("folder")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer((args.host, args.port),
                                             functools.partial(Handler, directory=args.folder))
    server.verbose = args.verbose
    port = server.server_address[1]
    shown = "127.0.0.1" if args.host in ("0.0.0.0", "") else args.host
    print(f"formhand: serving {args.folder} at http://{shown}:{port}/", flush=True)
    if args.host in ("0.0.0.0", ""):
        for a in local_addresses():
            print(f"formhand: on the local network: http://{a}:{port}/", flush=True)
    if args.ready:
        with open(args.ready, "w") as f:
            f.write(f"http://{shown}:{port}/\n")
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
