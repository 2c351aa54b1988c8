"""An FTP server for the tests, on 127.0.0.1.

    ftp_server.py [--ready-fd FD] [--port N] --root DIR --user U --password P
                  [--tls none|explicit --cert PEM --key KEY]
                  [--no-mlst] [--dos-list] [--cut-retr BYTES] [--stor-552]
                  [--control-log FILE]

Without --port it binds a port the system chooses; once it listens it writes
"READY <port>" as one line to descriptor FD.  Passive data connections get
ports the system chooses.
"""

import argparse
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--ready-fd", type=int, default=-1)
parser.add_argument("--port", type=int, default=0)
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--tls", default="none")
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--no-mlst", action="store_true")
parser.add_argument("--dos-list", action="store_true")
parser.add_argument("--cut-retr", type=int, default=-1)
parser.add_argument("--stor-552", action="store_true")
parser.add_argument("--control-log")
args = parser.parse_args()

base = FTPHandler
dtp = DTPHandler
if args.tls != "none":
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class EarlyHandshakeDTP(TLS_DTPHandler):
        # A client may start the data connection's handshake before it sends
        # the transfer command; keep reading until the handshake is done.
        def readable(self):
            if self._ssl_accepting:
                return True
            return super().readable()

    base = TLS_FTPHandler
    dtp = EarlyHandshakeDTP


class Handler(base):
    dtp_handler = dtp
    use_sendfile = False
    timeout = 60
    # Names that are not UTF-8 keep their bytes on the way in and out.
    unicode_errors = "surrogateescape"

    if args.no_mlst:
        proto_cmds = {k: v for k, v in base.proto_cmds.items() if k not in ("MLST", "MLSD")}

    def pre_process_command(self, line, cmd, arg):
        if args.control_log:
            with open(args.control_log, "a", encoding="utf-8", errors="replace") as f:
                f.write(line + "\n")
        return super().pre_process_command(line, cmd, arg)

    def ftp_LIST(self, path):
        if not args.dos_list:
            return super().ftp_LIST(path)
        # The DOS form: date, time, <DIR> or size, name.
        lines = []
        for name in sorted(os.listdir(path)):
            full = os.path.join(path, name)
            st = os.stat(full)
            t = time.localtime(st.st_mtime)
            stamp = time.strftime("%m-%d-%y  %I:%M%p", t)
            if os.path.isdir(full):
                lines.append("%s       <DIR>          %s\r\n" % (stamp, name))
            else:
                lines.append("%s %20d %s\r\n" % (stamp, st.st_size, name))
        self.push_dtp_data(
            "".join(lines).encode("utf-8", "surrogateescape"), isproducer=False, cmd="LIST"
        )
        return path

    def on_file_received(self, file):
        pass



class TestDTP(dtp):
    def send(self, data):
        # --cut-retr: the data connection drops after that many bytes.
        if (not self.receive and args.cut_retr >= 0
                and self.get_transmitted_bytes() >= args.cut_retr):
            self._resp = ("426 Connection closed; transfer aborted.", lambda *a: None)
            self.transfer_finished = False
            self.close()
            return 0
        return super().send(data)

    def close(self):
        # --stor-552: the data arrives, then the server refuses it at the end.
        if (args.stor_552 and self.receive and self._resp
                and self._resp[0].startswith("226")):
            self._resp = ("552 Exceeded storage allocation.", self._resp[1])
        super().close()


Handler.dtp_handler = TestDTP

authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
authorizer.add_user("zorvupd", args.password, args.root, perm="elradfmwMT")
Handler.authorizer = authorizer
Handler.banner = "zorv test server"
Handler.passive_ports = None
if args.tls != "none":
    Handler.certfile = args.cert
    Handler.keyfile = args.key
    Handler.tls_control_required = True
    Handler.tls_data_required = True

def _orphan_watch():
    # Ends the server when the test that started it is gone.
    import os as _os
    import time as _time
    parent = _os.getppid()
    while _os.getppid() == parent:
        _time.sleep(0.5)
    _os._exit(0)


threading.Thread(target=_orphan_watch, daemon=True).start()
server = FTPServer(("127.0.0.1", args.port), Handler)
if args.ready_fd >= 0:
    with os.fdopen(args.ready_fd, "w") as ready:
        ready.write("READY %d\n" % server.address[1])
try:
    server.serve_forever()
finally:
    server.close_all()
