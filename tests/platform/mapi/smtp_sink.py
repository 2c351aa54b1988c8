"""An SMTP server on 127.0.0.1 for the mail tests.

Binds a port the system chooses and, once it answers, writes "READY <port>"
as one line to descriptor FD (--ready-fd).  For every mail N taken it writes:
N.eml (the raw message), N.envelope (MAIL FROM, then RCPT TO lines) and the
message taken apart by Python's own mail parser: N.subject, N.from, N.to
(header values, decoded, UTF-8), N.body and N.html (decoded bytes of the
text parts), N.att.K.name and N.att.K.data (attachments).
Options: --starttls CERT KEY (offer STARTTLS and demand it),
--auth USER PASSWORD (demand a login), --refuse (refuse every mail).
"""
import argparse
import asyncio
import email
import email.policy
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Sink:
    def __init__(self, folder, refuse):
        self.folder = folder
        self.refuse = refuse
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        if self.refuse:
            return "554 refused by the test server"
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        raw = envelope.original_content or envelope.content
        with open(base + ".envelope", "w", encoding="utf-8") as f:
            f.write(envelope.mail_from + "\n")
            for r in envelope.rcpt_tos:
                f.write(r + "\n")
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        for name in ("subject", "from", "to"):
            with open(base + "." + name, "w", encoding="utf-8") as f:
                f.write(str(msg.get(name, "")))
        k = 0
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_content_disposition() == "attachment":
                k += 1
                with open("%s.att.%d.name" % (base, k), "w", encoding="utf-8") as f:
                    f.write(part.get_filename() or "")
                with open("%s.att.%d.data" % (base, k), "wb") as f:
                    f.write(part.get_payload(decode=True))
            elif part.get_content_type() in ("text/plain", "text/html"):
                ext = ".body" if part.get_content_type() == "text/plain" else ".html"
                with open(base + ext, "wb") as f:
                    f.write(part.get_payload(decode=True))
        # The raw message last: its presence says the mail is complete.
        with open(base + ".eml.part", "wb") as f:
            f.write(raw)
        os.rename(base + ".eml.part", base + ".eml")
        return "250 OK"


class BoundController(Controller):
    """A controller serving on a socket already bound and listening."""

    def __init__(self, handler, sock, **kwargs):
        super().__init__(handler, hostname="127.0.0.1", port=sock.getsockname()[1], **kwargs)
        self.sock = sock

    def _create_server(self):
        return self.loop.create_server(self._factory_invoker, sock=self.sock,
                                       ssl=self.ssl_context)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--ready-fd", type=int, required=True)
    p.add_argument("--starttls", nargs=2)
    p.add_argument("--auth", nargs=2)
    p.add_argument("--refuse", action="store_true")
    a = p.parse_args()

    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(16)

    kwargs = {}
    if a.starttls:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.starttls[0], a.starttls[1])
        kwargs.update(tls_context=ctx, require_starttls=True)
    if a.auth:
        user, password = a.auth[0].encode(), a.auth[1].encode()

        def check(server, session, envelope, mechanism, data):
            ok = isinstance(data, LoginPassword) and data.login == user and data.password == password
            return AuthResult(success=ok, handled=False) if not ok else AuthResult(success=True)

        kwargs.update(authenticator=check, auth_required=True, auth_require_tls=False)
    # Its own start check may take long on a loaded machine.
    controller = BoundController(Sink(a.dir, a.refuse), s, ready_timeout=120, **kwargs)
    controller.start()
    with os.fdopen(a.ready_fd, "w") as ready:
        ready.write("READY %d\n" % s.getsockname()[1])
    # Ends with the test that started it, also when that test crashed.
    parent = os.getppid()
    try:
        while os.getppid() == parent:
            time.sleep(0.2)
    except KeyboardInterrupt:
        pass
    finally:
        controller.stop()


if __name__ == "__main__":
    import signal
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    main()
