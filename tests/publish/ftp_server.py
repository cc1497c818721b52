#!/usr/bin/python3
"""A small FTP server on 127.0.0.1 for the publishing tests.

Prints "PORT <n>" on standard output once it listens, then serves until it
receives SIGTERM. Options make it misbehave the way real servers sometimes do.
"""

import argparse
import asynchat
import os
import shutil
import signal
import stat
import sys
import tempfile
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def make_certificate(folder, cert_out):
    """A throw-away self-signed certificate for 127.0.0.1; the key stays in
    `folder`, which is removed when the server ends."""
    from OpenSSL import crypto

    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.set_version(2)
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(int.from_bytes(os.urandom(8), "big"))
    cert.gmtime_adj_notBefore(-60)
    cert.gmtime_adj_notAfter(3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1, DNS:localhost"),
    ])
    cert.sign(key, "sha256")
    pem_cert = crypto.dump_certificate(crypto.FILETYPE_PEM, cert)
    both = os.path.join(folder, "server.pem")
    with open(both, "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
        f.write(pem_cert)
    with open(cert_out, "wb") as f:
        f.write(pem_cert)
    return both


class DosListingFS(AbstractedFS):
    """Lists directories the way Windows servers do, with times in UTC."""

    def format_list(self, basedir, listing, ignore_err=True):
        for basename in listing:
            try:
                st = self.lstat(os.path.join(basedir, basename))
            except OSError:
                if ignore_err:
                    continue
                raise
            t = time.gmtime(st.st_mtime)
            hour = t.tm_hour % 12 or 12
            mark = "AM" if t.tm_hour < 12 else "PM"
            size = "<DIR>" if stat.S_ISDIR(st.st_mode) else str(st.st_size)
            line = "%02d-%02d-%02d  %02d:%02d%s %20s %s\r\n" % (
                t.tm_mon, t.tm_mday, t.tm_year % 100, hour, t.tm_min, mark, size, basename)
            yield line.encode("utf8", self.cmd_channel.unicode_errors)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="web")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--log", help="file that receives every command (PASS masked)")
    parser.add_argument("--tls-cert-out", help="offer TLS; the certificate goes to this file")
    parser.add_argument("--drop-after", type=int, default=0,
                        help="close the connection after this many bytes of an upload")
    parser.add_argument("--stall", action="append", default=[],
                        help="never answer this command")
    parser.add_argument("--refuse", action="append", default=[],
                        help="answer this command with 550")
    parser.add_argument("--close-after", action="append", default=[],
                        help="close the control connection after answering this command")
    parser.add_argument("--dos-listing", action="store_true",
                        help="answer LIST in the DOS format (mm-dd-yy  hh:mmAM  <DIR>|size  name)")
    parser.add_argument("--listing", action="append", default=[],
                        help="FOLDER=FILE: LIST of the folder (as the client sees it, \"/pub\") "
                             "answers with the bytes of FILE instead of the folder's entries")
    parser.add_argument("--echo-password", action="store_true",
                        help="refuse every PASS with a reply that echoes the password with the "
                             "case of its letters changed (read as windows-1251)")
    args = parser.parse_args()

    key_folder = tempfile.mkdtemp(prefix="zimra-ftp-key-")
    log = (open(args.log, "a", buffering=1, encoding="utf-8", errors="surrogateescape")
           if args.log else None)

    base_handler = FTPHandler
    if args.tls_cert_out:
        from pyftpdlib.handlers import TLS_FTPHandler
        base_handler = TLS_FTPHandler

    class Handler(base_handler):
        # Names are bytes; keep any byte the client sends.
        unicode_errors = "surrogateescape"

        def push(self, s):
            # Replies may echo bytes that are not UTF-8.
            asynchat.async_chat.push(self, s.encode("utf8", "surrogateescape"))

        def on_connect(self):
            if log:
                log.write("CONNECT\n")

        def pre_process_command(self, line, cmd, arg):
            if log:
                log.write(("PASS ****" if cmd == "PASS" else line) + "\n")
            if cmd in args.stall:
                return
            if cmd in args.refuse:
                self.respond("550 Refused by the test server.")
                return
            if cmd == "PASS" and args.echo_password:
                raw = arg.encode("utf8", "surrogateescape")
                echoed = raw.decode("cp1251", "replace").swapcase().encode("cp1251", "replace")
                self.respond("530 Password %s refused" % echoed.decode("utf8", "surrogateescape"))
                return
            super().pre_process_command(line, cmd, arg)
            if cmd in args.close_after:
                self.close_when_done()

    if args.tls_cert_out:
        class PatientDTP(Handler.dtp_handler):
            # pyftpdlib closes a TLS data connection that is polled before its
            # command arrives; wait for the command instead.
            def readable(self):
                if not self.receive and not self._initialized:
                    return self._ssl_want_read
                return super().readable()

        Handler.dtp_handler = PatientDTP

    if args.drop_after > 0:
        limit = args.drop_after

        class DroppingDTP(Handler.dtp_handler):
            def handle_read(self):
                super().handle_read()
                if self.tot_bytes_received >= limit and self.connected:
                    channel = self.cmd_channel
                    self.close()
                    channel.close()

            handle_read_event = handle_read

        Handler.dtp_handler = DroppingDTP

    if args.tls_cert_out:
        Handler.certfile = make_certificate(key_folder, args.tls_cert_out)
        # Data connections resume the control connection's TLS session, as
        # clients do; OpenSSL refuses that without a session id context.
        context = Handler.get_ssl_context()
        context.set_session_id(b"zimra-test")
        # With TLS 1.3 the server sends session tickets on each data
        # connection; an uploading client never reads them, so its close
        # becomes a reset that throws away the tail of the file still queued
        # at the server, which this server then reports as complete.
        from OpenSSL import SSL
        context.set_options(SSL.OP_NO_TLSv1_3)

    if args.dos_listing:
        Handler.abstracted_fs = DosListingFS

    if args.listing:
        scripted = {}
        for item in args.listing:
            folder, _, path = item.partition("=")
            with open(path, "rb") as f:
                scripted[folder.rstrip("/") or "/"] = f.read()
        listing_fs = Handler.abstracted_fs

        class ScriptedListingFS(listing_fs):
            def format_list(self, basedir, listing, ignore_err=True):
                lines = scripted.get(self.fs2ftp(basedir))
                if lines is None:
                    yield from super().format_list(basedir, listing, ignore_err)
                else:
                    yield lines

        Handler.abstracted_fs = ScriptedListingFS

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    Handler.banner = "zimra test server ready"
    Handler.auth_failed_timeout = 0.1

    import logging
    logging.basicConfig(level=logging.WARNING)

    server = FTPServer(("127.0.0.1", 0), Handler)

    def stop(signum, frame):
        server.close_all()
        shutil.rmtree(key_folder, ignore_errors=True)
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(handle_exit=False)
    finally:
        shutil.rmtree(key_folder, ignore_errors=True)


if __name__ == "__main__":
    main()
