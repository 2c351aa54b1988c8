#!/usr/bin/python3
"""A small threaded HTTP(S) server for the HTTP client tests.

Binds a port the system chooses and, once it listens, writes "READY <port>"
as one line to descriptor FD (--ready-fd).  Writes one JSON line per request
to DIR/requests:
method, path, version, headers (in order), body (hex) and the client's port.
Paths: /404 answers 404 with a page; /binary answers the bytes 0..255;
paths under /auth/ answer 401 with a Basic challenge to a request without
Authorization; anything else answers 200 with "OK <method>".  --silent accepts connections
and never answers.  --tls makes a test CA (DIR/ca.pem) and serves HTTPS.
"""
import argparse
import http.server
import json
import os
import socket
import ssl
import subprocess
import threading

parser = argparse.ArgumentParser()
parser.add_argument("--dir", required=True)
parser.add_argument("--ready-fd", type=int, required=True)
parser.add_argument("--tls", action="store_true")
parser.add_argument("--silent", action="store_true")
args = parser.parse_args()
lock = threading.Lock()


def record(entry):
    with lock, open(os.path.join(args.dir, "requests"), "a") as f:
        f.write(json.dumps(entry) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        record({"method": self.command, "path": self.path, "version": self.request_version,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": body.hex(), "port": self.client_address[1]})
        challenge = self.path.startswith("/auth/") and "Authorization" not in self.headers
        if challenge:
            status, out = 401, b"<html>aanmelden</html>"
        elif self.path == "/404":
            status, out = 404, b"<html>niet gevonden</html>"
        elif self.path == "/binary":
            status, out = 200, bytes(range(256))
        else:
            status, out = 200, ("OK " + self.command).encode()
        self.send_response(status)
        if challenge:
            self.send_header("WWW-Authenticate", 'Basic realm="zorv"')
        self.send_header("Content-Length", str(len(out)))
        self.end_headers()
        self.wfile.write(out)

    def __getattr__(self, name):
        if name.startswith("do_"):
            return self.answer
        raise AttributeError(name)



def tell_ready(port):
    with os.fdopen(args.ready_fd, "w") as ready:
        ready.write("READY %d\n" % port)


def make_ca(d):
    def run(*a):
        subprocess.run(["openssl", *a], check=True, capture_output=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *ec, "-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2",
        "-subj", "/CN=Zorv HTTP test CA")
    run("req", *ec, "-keyout", d + "/server.key", "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1")
    with open(d + "/server.ext", "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    run("x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
        "-CAcreateserial", "-out", d + "/server.pem", "-days", "2", "-extfile", d + "/server.ext")


if args.silent:
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    tell_ready(s.getsockname()[1])
    held = []
    while True:
        c, _ = s.accept()
        held.append(c)

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if args.tls:
    make_ca(args.dir)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.dir + "/server.pem", args.dir + "/server.key")
    server.socket = context.wrap_socket(server.socket, server_side=True)
tell_ready(server.server_address[1])
server.serve_forever()
