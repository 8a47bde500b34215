#!/usr/bin/env python3
"""A document server for the endpoint tests, on loopback, with TLS when given
a certificate. Prints its port on the first line of standard output, then
serves until killed.

  endpoint_peer.py [--cert CERT --key KEY]

Routes:
  /json?body=TEXT[&type=CONTENT-TYPE][&delay=SECONDS]
                                        TEXT as the body (default application/json)
  /counted?body=TEXT[&delay=SECONDS]    the same, counting the requests
  /count                                how many /counted requests came, as text
  /slow                                 answers after 30 seconds
  /endless                              a JSON head, then a body that never ends
  /redirect?to=URL[&code=302]           a redirect to URL
  /status/N                             an empty answer with status N
"""
import argparse
import http.server
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

counted = 0
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", ctype="application/json", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        global counted
        url = urllib.parse.urlsplit(self.path)
        q = {k: v[0] for k, v in urllib.parse.parse_qs(url.query, keep_blank_values=True).items()}
        if url.path in ("/json", "/counted"):
            if url.path == "/counted":
                with lock:
                    counted += 1
            time.sleep(float(q.get("delay", "0")))
            self.answer(200, q.get("body", "").encode(), q.get("type", "application/json"))
        elif url.path == "/count":
            with lock:
                n = counted
            self.answer(200, str(n).encode(), "text/plain")
        elif url.path == "/slow":
            time.sleep(30)
            self.answer(200, b"{}")
        elif url.path == "/endless":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.end_headers()
            try:
                chunk = b" " * 65536
                while True:
                    self.wfile.write(chunk)
            except OSError:
                pass
        elif url.path == "/redirect":
            self.answer(int(q.get("code", "302")), b"", "text/plain", [("Location", q["to"])])
        elif url.path.startswith("/status/"):
            self.answer(int(url.path.rsplit("/", 1)[1]), b"", "text/plain")
        else:
            self.answer(404, b"", "text/plain")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 256

    def handle_error(self, request, client_address):
        pass  # clients that hang up early are what some tests are about


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cert")
    p.add_argument("--key")
    args = p.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
