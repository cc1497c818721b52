#!/usr/bin/env python3
"""zimra serve: the site over HTTP, a reload event after a change, the new
bytes served, paths outside the site refused, a failed make shown in the page.

usage: serve-test.py ZIMRA
"""
import os
import pathlib
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

PAGE = '<html><body><p>{}</p>\n<SCRIPT LANGUAGE="ZIMRA">\n W "made by "_"{}"\n</SCRIPT>\n</body></html>\n'
BROKEN = '<html><body>\n<SCRIPT LANGUAGE="ZIMRA">\n W undefinedvar\n</SCRIPT>\n</body></html>\n'
SECRET = "the secret outside the site"


def request(port, path):
    """Status, headers and body of a GET sent as written (no normalising)."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        connection.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
                           .encode())
        data = b""
        while chunk := connection.recv(65536):
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    headers = {k.lower(): v.strip() for k, _, v in (line.partition(":") for line in lines[1:])}
    return status, headers, body


class Events:
    """The server-sent events of one page."""

    def __init__(self, port, since):
        self.connection = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.connection.sendall(f"GET /__zimra/events?since={since} HTTP/1.1\r\n"
                                "Host: 127.0.0.1\r\n\r\n".encode())
        self.data = b""

    def wait_reload(self, seconds):
        """True when a reload event arrives within the time."""
        until = time.monotonic() + seconds
        while b"event: reload" not in self.data:
            left = until - time.monotonic()
            if left <= 0:
                return False
            self.connection.settimeout(left)
            try:
                chunk = self.connection.recv(4096)
            except socket.timeout:
                return False
            if not chunk:
                return False
            self.data += chunk
        self.data = self.data.split(b"event: reload", 1)[1]
        return True

    def close(self):
        self.connection.close()


def generation(body):
    match = re.search(rb"since=(\d+)", body)
    return int(match.group(1)) if match else None


def main():
    zimra = os.path.abspath(sys.argv[1])
    failures = []

    def check(condition, text):
        if not condition:
            failures.append(text)

    with tempfile.TemporaryDirectory() as folder:
        base = pathlib.Path(folder)
        project = base / "site"
        (project / "SITE").mkdir(parents=True)
        (base / "secret.txt").write_text(SECRET)
        (project / "page.zmt").write_text(PAGE.format("first", "one"))
        (project / "style.css").write_text("p { color: red }\n")
        (project / "site.zmp").write_bytes(b"*DST=SITE\r\npage.zmt*page.html**0\r\n"
                                           b"style.css*style.css**0\r\n")
        for port in ["70000", "x", "-1", ""]:
            usage = subprocess.run([zimra, "serve", "site.zmp", "--port", port], cwd=project,
                                   stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
            check(usage.returncode == 2 and b"--port" in usage.stderr,
                  f"--port {port!r}: exit {usage.returncode} {usage.stderr!r}")
        server = subprocess.Popen([zimra, "serve", "site.zmp", "--port", "0"], cwd=project,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        try:
            line = server.stdout.readline().decode()
            match = re.search(r"127\.0\.0\.1:(\d+)/", line)
            if not match:
                print("zimra serve did not serve:", line, server.stderr.read().decode())
                return 1
            port = int(match.group(1))
            os.symlink(base / "secret.txt", project / "SITE" / "link.txt")
            os.symlink(base, project / "SITE" / "up")

            status, headers, body = request(port, "/page.html")
            check(status == 200, f"page: status {status}")
            check(headers.get("content-type", "").startswith("text/html"),
                  f"page: content type {headers.get('content-type')}")
            check(b"<p>first</p>" in body and b"made by one" in body, f"page: {body!r}")
            check(b"EventSource" in body and body.index(b"EventSource") < body.index(b"</body>"),
                  "page: no reload script before </body>")
            check(b"EventSource" not in (project / "SITE" / "page.html").read_bytes(),
                  "the reload script went into the file")
            status, headers, body = request(port, "/")
            check(status == 404, f"a folder without index.html: status {status}")
            status, headers, body = request(port, "/style.css")
            check(status == 200 and headers.get("content-type") == "text/css"
                  and body.startswith(b"p { color: red }"), f"style: {status} {headers} {body!r}")

            for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E/%2e%2e/secret.txt",
                         "/..%2fsecret.txt", "/x/../../secret.txt", "/link.txt",
                         "/up/secret.txt", "/%2e%2e%5csecret.txt", "/..\\secret.txt",
                         "/SITE/../../secret.txt"]:
                status, headers, body = request(port, path)
                check(status in (403, 404), f"{path}: status {status}")
                check(SECRET.encode() not in body, f"{path}: served the file outside")

            # A change pushes the event and the new bytes are served.
            status, headers, body = request(port, "/page.html")
            events = Events(port, generation(body))
            (project / "page.zmt").write_text(PAGE.format("second", "two"))
            check(events.wait_reload(1.0), "no reload event within a second of the change")
            status, headers, body = request(port, "/page.html")
            check(status == 200 and b"<p>second</p>" in body and b"made by two" in body,
                  f"after the change: {status} {body!r}")

            # A failed make shows its error in the page instead of the old one.
            (project / "page.zmt").write_text(BROKEN)
            check(events.wait_reload(5.0), "no reload event after the broken change")
            status, headers, body = request(port, "/page.html")
            check(re.search(rb"page\.zmt:\d+:\d+: ", body) is not None
                  and b"W undefinedvar" in body and b"second" not in body,
                  f"the error page: {status} {body!r}")
            check(b"EventSource" in body, "the error page has no reload script")

            # Mended, the page comes back.
            (project / "page.zmt").write_text(PAGE.format("third", "three"))
            check(events.wait_reload(5.0), "no reload event after the mend")
            status, headers, body = request(port, "/page.html")
            check(status == 200 and b"<p>third</p>" in body, f"after the mend: {body!r}")
            events.close()
        finally:
            server.send_signal(signal.SIGINT)
            try:
                code = server.wait(timeout=20)
            except subprocess.TimeoutExpired:
                server.kill()
                code = None
            check(code == 130, f"exit code after Ctrl+C: {code}")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("zimra serve serves, reloads and refuses as it should")
    return 0


if __name__ == "__main__":
    sys.exit(main())
