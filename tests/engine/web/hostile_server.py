#!/usr/bin/env python3
"""A web server that answers as a hostile or broken one would, on 127.0.0.1 (port 0: any free).

Prints "... port N" once it listens, as python3 -m http.server does. Paths:
  /trickle          a 4000-byte body, one byte every 50 ms
  /trickle-head     the status line and headers, one byte every 50 ms
  /silent           reads the request, never answers
  /huge-length      announces 1 TB and sends zeros as fast as it can
  /huge-close       no length, zeros until the client hangs up
  /huge-chunked     chunked zeros without end
  /gzip-bomb        16 MB of zeros, gzip-encoded into a few KB
  /stats            JSON: bytes of body sent so far, per path
"""
import gzip
import http.server
import json
import socketserver
import threading
import time

sent = {}
lock = threading.Lock()
BOMB = gzip.compress(b"\0" * (16 << 20), 9)


def count(path, n):
    with lock:
        sent[path] = sent.get(path, 0) + n


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def zeros_forever(self, chunked):
        block = b"\0" * 65536
        while True:
            data = b"%x\r\n%s\r\n" % (len(block), block) if chunked else block
            self.wfile.write(data)
            count(self.path, len(block))

    def do_GET(self):
        try:
            self.answer()
        except (BrokenPipeError, ConnectionResetError, ConnectionAbortedError):
            pass

    def answer(self):
        p = self.path
        if p == "/trickle":
            self.send_response(200)
            self.send_header("Content-Length", "4000")
            self.end_headers()
            self.wfile.flush()
            for _ in range(4000):
                self.wfile.write(b"x")
                self.wfile.flush()
                count(p, 1)
                time.sleep(0.05)
        elif p == "/trickle-head":
            for b in b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Padding: " + b"p" * 4000 + b"\r\n\r\nok":
                self.wfile.write(bytes([b]))
                self.wfile.flush()
                time.sleep(0.05)
        elif p == "/silent":
            time.sleep(3600)
        elif p == "/huge-length":
            self.send_response(200)
            self.send_header("Content-Length", str(1 << 40))
            self.end_headers()
            self.zeros_forever(False)
        elif p == "/huge-close":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.zeros_forever(False)
        elif p == "/huge-chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.zeros_forever(True)
        elif p == "/gzip-bomb":
            self.send_response(200)
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(BOMB)))
            self.end_headers()
            self.wfile.write(BOMB)
            count(p, len(BOMB))
        elif p == "/stats":
            with lock:
                body = json.dumps(sent).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            self.send_error(404)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


if __name__ == "__main__":
    server = Server(("127.0.0.1", 0), Handler)
    print("Serving HTTP on 127.0.0.1 port %d" % server.server_address[1], flush=True)
    server.serve_forever()
