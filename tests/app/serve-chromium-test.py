#!/usr/bin/env python3
"""A page served by zimra serve in headless Chromium shows a change to its
source by itself: the test never reloads it, it only reads the page's text
through the DevTools protocol.

usage: serve-chromium-test.py ZIMRA
"""
import base64
import json
import os
import pathlib
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

PAGE = '<html><body><p id="text">{}</p>\n</body></html>\n'


def websocket(url):
    match = re.match(r"ws://([^:/]+):(\d+)(/.*)", url)
    host, port, path = match.group(1), int(match.group(2)), match.group(3)
    connection = socket.create_connection((host, port), timeout=30)
    key = base64.b64encode(os.urandom(16)).decode()
    connection.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                        f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                        "Sec-WebSocket-Version: 13\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += connection.recv(1)
    if b" 101 " not in head.split(b"\r\n")[0]:
        raise RuntimeError(head.decode(errors="replace"))
    return connection


def send(connection, text):
    payload = text.encode()
    mask = os.urandom(4)
    if len(payload) < 126:
        header = bytes([0x81, 0x80 | len(payload)])
    else:
        header = bytes([0x81, 0x80 | 126]) + struct.pack(">H", len(payload))
    connection.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))


def receive(connection):
    def exact(n):
        data = b""
        while len(data) < n:
            chunk = connection.recv(n - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return data
    _, second = exact(2)
    length = second & 0x7F
    if length == 126:
        length = struct.unpack(">H", exact(2))[0]
    elif length == 127:
        length = struct.unpack(">Q", exact(8))[0]
    return json.loads(exact(length).decode(errors="replace"))


class Page:
    """One page target of the browser, read with Runtime.evaluate."""

    def __init__(self, url):
        self.connection = websocket(url)
        self.next = 0

    def text(self):
        self.next += 1
        send(self.connection, json.dumps({"id": self.next, "method": "Runtime.evaluate",
                                          "params": {"expression": "document.body ? "
                                                     "document.body.innerText : ''"}}))
        while True:
            message = receive(self.connection)
            if message.get("id") == self.next:
                return message.get("result", {}).get("result", {}).get("value", "")


def wait_for(condition, seconds):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def main():
    zimra = os.path.abspath(sys.argv[1])
    chromium = shutil.which("chromium")
    if not chromium:
        print("chromium is not installed")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        base = pathlib.Path(folder)
        project = base / "site"
        (project / "SITE").mkdir(parents=True)
        (project / "page.zmt").write_text(PAGE.format("first text"))
        (project / "site.zmp").write_bytes(b"*DST=SITE\r\npage.zmt*page.html**0\r\n")
        server = subprocess.Popen([zimra, "serve", "site.zmp", "--port", "0"], cwd=project,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        browser = None
        try:
            port = int(re.search(r":(\d+)/", server.stdout.readline().decode()).group(1))
            profile = base / "profile"
            arguments = [chromium, "--headless=new", "--disable-gpu", "--no-first-run",
                         "--remote-debugging-port=0", f"--user-data-dir={profile}",
                         f"http://127.0.0.1:{port}/page.html"]
            if os.geteuid() == 0:
                arguments.insert(1, "--no-sandbox")
            browser = subprocess.Popen(arguments, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
            active = profile / "DevToolsActivePort"
            if not wait_for(active.exists, 60):
                print("chromium did not open its DevTools port")
                return 1
            time.sleep(0.2)
            devtools = int(active.read_text().split()[0])
            targets = []

            def page_target():
                targets[:] = [t for t in json.load(urllib.request.urlopen(
                    f"http://127.0.0.1:{devtools}/json/list", timeout=10))
                    if t.get("type") == "page" and "page.html" in t.get("url", "")]
                return bool(targets)
            if not wait_for(page_target, 30):
                print("chromium shows no page")
                return 1
            page = Page(targets[0]["webSocketDebuggerUrl"])
            if not wait_for(lambda: "first text" in page.text(), 30):
                print("the page never showed its first text:", page.text())
                return 1
            time.sleep(0.5)  # the page's event stream is open
            (project / "page.zmt").write_text(PAGE.format("second text"))
            if not wait_for(lambda: "second text" in page.text(), 20):
                print("the page did not show the change by itself:", page.text())
                return 1
        finally:
            if browser:
                os.killpg(browser.pid, signal.SIGKILL)
                browser.wait()
            server.send_signal(signal.SIGINT)
            server.wait(timeout=20)
    print("the browser showed the change without a reload by hand")
    return 0


if __name__ == "__main__":
    sys.exit(main())
