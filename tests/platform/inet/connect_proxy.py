"""An HTTP CONNECT proxy for the tests, on 127.0.0.1:

    connect_proxy.py --ready-fd FD --log FILE

Binds a port the system chooses and, once it listens, writes "READY <port>"
as one line to descriptor FD.

Tunnels every CONNECT to 127.0.0.1 and writes each CONNECT target to the log.
"""

import argparse
import os
import socket
import socketserver
import threading

parser = argparse.ArgumentParser()
parser.add_argument("--ready-fd", type=int, required=True)
parser.add_argument("--log", required=True)
args = parser.parse_args()
lock = threading.Lock()


def pipe(src, dst):
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            dst.sendall(data)
    except OSError:
        pass
    finally:
        try:
            dst.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.request.recv(4096)
            if not chunk:
                return
            head += chunk
        line = head.split(b"\r\n", 1)[0].decode("latin-1")
        parts = line.split()
        if len(parts) < 2 or parts[0] != "CONNECT":
            self.request.sendall(b"HTTP/1.1 405 Method Not Allowed\r\n\r\n")
            return
        host, _, port = parts[1].rpartition(":")
        with lock, open(args.log, "a") as f:
            f.write(parts[1] + "\n")
        if host not in ("127.0.0.1", "localhost"):
            self.request.sendall(b"HTTP/1.1 403 Forbidden\r\n\r\n")
            return
        try:
            upstream = socket.create_connection(("127.0.0.1", int(port)), timeout=30)
        except OSError:
            self.request.sendall(b"HTTP/1.1 502 Bad Gateway\r\n\r\n")
            return
        upstream.settimeout(None)
        self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        t = threading.Thread(target=pipe, args=(upstream, self.request), daemon=True)
        t.start()
        pipe(self.request, upstream)
        t.join(60)
        upstream.close()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def _orphan_watch():
    # Ends the server when the test that started it is gone.
    import os as _os
    import time as _time
    parent = _os.getppid()
    while _os.getppid() == parent:
        _time.sleep(0.5)
    _os._exit(0)


threading.Thread(target=_orphan_watch, daemon=True).start()
with Server(("127.0.0.1", 0), Handler) as server:
    with os.fdopen(args.ready_fd, "w") as ready:
        ready.write("READY %d\n" % server.server_address[1])
    server.serve_forever()
