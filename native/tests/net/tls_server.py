#!/usr/bin/env python3
"""Loopback HTTPS server for the HTTP client tests, written on Python's own stack.

Listeners on 127.0.0.1, each on an ephemeral port:
  good       certificate from the test CA for localhost and 127.0.0.1
  foreign    same names, certificate from an unrelated CA
  wrongname  certificate from the test CA for another name only
  plain      plain HTTP (to prove a refused redirect never reaches it)
  stall      accepts TCP connections and never says anything

Routes of the TLS listeners, besides echoes, statuses and redirects: /stall (no answer),
/stall-body (headers and a part of the body, then silence), /trickle (the body in slow pieces),
/huge-length (an absurd Content-Length), /endless (a body without end, chunked or unsized).

Prints one JSON line with the ports, then serves until its standard input closes (the test
ends) or 300 seconds pass. Every request and every failed handshake is appended as one JSON
line to the record file, so the test can check what arrived.
"""

import argparse
import base64
import json
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

record_lock = threading.Lock()
record_file = None


def record(entry):
    with record_lock:
        record_file.write(json.dumps(entry) + "\n")
        record_file.flush()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _reply(self, code, body=b"", content_type="text/plain", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _handle(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        got = {
            "listener": self.server.name,
            "event": "request",
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body_b64": base64.b64encode(body).decode(),
            "client_port": self.client_address[1],
        }
        record(got)
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        route = url.path

        if route == "/echo" or route.startswith("/echo/"):
            self._reply(200, json.dumps(got).encode(), "application/json",
                        [("X-Echo", "yes")])
        elif route == "/json":
            self._reply(200, b'{"name":"pravik","list":[1,2,3]}', "application/json")
        elif route == "/notjson":
            self._reply(200, b'{"name": oops}', "application/json")
        elif route == "/bytes":
            self._reply(200, b"ok \xff\xfe caf\xc3\xa9", "application/octet-stream")
        elif route.startswith("/status/"):
            code = int(route.split("/")[2])
            self._reply(code, ("status %d" % code).encode())
        elif route == "/redirect":
            self._reply(int(query.get("code", ["302"])[0]), b"moved", extra=[("Location", query["to"][0])])
        elif route == "/loop":
            n = int(query.get("n", ["0"])[0])
            self._reply(302, b"again", extra=[("Location", "/loop?n=%d" % (n + 1))])
        elif route == "/big":
            n = int(query["n"][0])
            payload = bytes((i * 7 + 3) % 251 for i in range(251)) * (n // 251 + 1)
            payload = payload[:n]
            if query.get("chunked"):
                self.send_response(200)
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                for start in range(0, n, 65536):
                    piece = payload[start:start + 65536]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.write(b"0\r\n\r\n")
            else:
                self._reply(200, payload, "application/octet-stream")
        elif route == "/stall":
            time.sleep(3600)
        elif route == "/stall-body":
            # Headers and a tenth of the announced body, then nothing more.
            self.send_response(int(query.get("code", ["200"])[0]))
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"x" * 10)
            self.wfile.flush()
            time.sleep(3600)
        elif route == "/trickle":
            pieces, ms = int(query["pieces"][0]), int(query["ms"][0])
            self.send_response(200)
            self.send_header("Content-Length", str(pieces * 10))
            self.end_headers()
            for i in range(pieces):
                time.sleep(ms / 1000)
                self.wfile.write(b"%010d" % i)
                self.wfile.flush()
        elif route == "/huge-length":
            self.send_response(int(query.get("code", ["200"])[0]))
            self.send_header("Content-Length", "1000000000000000000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            time.sleep(3600)
        elif route == "/endless":
            # Until the client goes: chunked, or (to-eof=1) unsized, ended by closing.
            to_eof = bool(query.get("to-eof"))
            self.send_response(200)
            if to_eof:
                self.send_header("Connection", "close")
            else:
                self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            piece = b"y" * 65536
            self.close_connection = True
            try:
                while True:
                    self.wfile.write(piece if to_eof else b"%x\r\n%s\r\n" % (len(piece), piece))
            except (OSError, ssl.SSLError):
                return
        else:
            self._reply(404, b"no such route")

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = _handle


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def __init__(self, name, context):
        super().__init__(("127.0.0.1", 0), Handler)
        self.name = name
        self.context = context

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so one bad client blocks nobody.
        if self.context is not None:
            try:
                request = self.context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError) as e:
                record({"listener": self.name, "event": "handshake_failed", "error": str(e)})
                return
        try:
            self.RequestHandlerClass(request, client_address, self)
        finally:
            try:
                request.close()
            except OSError:
                pass


def tls_context(cert_dir, name):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(cert_dir, name + ".pem"), os.path.join(cert_dir, name + ".key"))
    return ctx


def stall_listener():
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    held = []

    def loop():
        while True:
            conn, _ = sock.accept()
            held.append(conn)

    threading.Thread(target=loop, daemon=True).start()
    return sock.getsockname()[1]


def main():
    global record_file
    parser = argparse.ArgumentParser()
    parser.add_argument("--certs", required=True)
    parser.add_argument("--record", required=True)
    args = parser.parse_args()
    record_file = open(args.record, "a", encoding="utf-8")

    servers = {
        "good": Server("good", tls_context(args.certs, "server")),
        "foreign": Server("foreign", tls_context(args.certs, "foreign_server")),
        "wrongname": Server("wrongname", tls_context(args.certs, "wrong_name")),
        "plain": Server("plain", None),
    }
    for s in servers.values():
        threading.Thread(target=s.serve_forever, daemon=True).start()
    ports = {name: s.server_address[1] for name, s in servers.items()}
    ports["stall"] = stall_listener()
    print(json.dumps(ports), flush=True)

    # Ends with the test: its end of our standard input closes; never outlives 300 s.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    time.sleep(300)
    os._exit(0)


if __name__ == "__main__":
    main()
