#!/usr/bin/python3
"""Times the live preview from saving a page to the browser's reload event.

A 10,000-page project is generated (bench/sites/generate-site.py --kind zmt);
`zimra serve` makes it and serves it, a client listens to its server-sent
events, and each round appends a line to one page source and times the
arrival of the reload event (then checks that the new bytes are served).

With --hugo, and when Debian's `hugo` is installed, the same pages for Hugo
(--kind hugo) are served by `hugo server`, and the time from changing one
content file to its LiveReload "reload" message on the WebSocket is taken
the same way.

usage: preview-bench.py ZIMRA [--pages N] [--rounds N] [--hugo]
"""

import argparse
import base64
import json
import os
import re
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def get(port, path):
    with socket.create_connection(("127.0.0.1", port), timeout=30) as c:
        c.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode())
        data = b""
        while chunk := c.recv(65536):
            data += chunk
    return data.partition(b"\r\n\r\n")[2]


def append_line(path, text):
    with open(path, "a") as f:
        f.write(text)


def measure_zimra(zimra, pages, rounds):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(HERE, "sites", "generate-site.py"),
                        "--pages", str(pages), "--kind", "zmt", "--out", folder], check=True,
                       stdout=subprocess.DEVNULL)
        start = time.perf_counter()
        server = subprocess.Popen([zimra, "serve", "site.zmp", "--port", "0", "--quiet"],
                                  cwd=folder, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        try:
            line = server.stdout.readline().decode()
            port = int(re.search(r":(\d+)/", line).group(1))
            print(f"zimra serve: first make of {pages} pages and start in "
                  f"{time.perf_counter() - start:.2f} s")
            events = socket.create_connection(("127.0.0.1", port), timeout=30)
            events.sendall(b"GET /__zimra/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
            events.recv(4096)  # the headers and ": connected"
            times = []
            source = os.path.join(folder, "pages", "p00042.zmt")
            for i in range(rounds):
                marker = f"<!-- change {i} -->"
                data = b""
                t0 = time.perf_counter()
                append_line(source, marker + "\n")
                while b"event: reload" not in data:
                    data += events.recv(4096)
                times.append(time.perf_counter() - t0)
                if marker.encode() not in get(port, "/p00042.html"):
                    sys.exit("the new page was not served after the event")
                time.sleep(0.3)
            events.close()
        finally:
            server.send_signal(2)
            server.wait(timeout=60)
    return times


def websocket(port, path):
    c = socket.create_connection(("127.0.0.1", port), timeout=30)
    key = base64.b64encode(os.urandom(16)).decode()
    c.sendall((f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
               f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
               "Sec-WebSocket-Version: 13\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += c.recv(1)
    return c


def ws_send(c, text):
    payload = text.encode()
    mask = os.urandom(4)
    header = bytes([0x81, 0x80 | len(payload)]) + mask
    c.sendall(header + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))


def ws_receive(c):
    def exact(n):
        data = b""
        while len(data) < n:
            data += c.recv(n - len(data))
        return data
    first, second = exact(2)
    length = second & 0x7F
    if length == 126:
        length = struct.unpack(">H", exact(2))[0]
    elif length == 127:
        length = struct.unpack(">Q", exact(8))[0]
    return exact(length).decode(errors="replace")


def measure_hugo(pages, rounds):
    hugo = shutil.which("hugo")
    if not hugo:
        print("hugo is not installed")
        return None
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(HERE, "sites", "generate-site.py"),
                        "--pages", str(pages), "--kind", "hugo", "--out", folder], check=True,
                       stdout=subprocess.DEVNULL)
        port = free_port()
        start = time.perf_counter()
        server = subprocess.Popen([hugo, "server", "--bind", "127.0.0.1", "--port", str(port),
                                   "--disableFastRender", "--quiet"], cwd=folder,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while True:
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=1).close()
                    break
                except OSError:
                    if server.poll() is not None:
                        sys.exit("hugo server ended")
                    time.sleep(0.1)
            # The port opens before the first build ends.
            while b"</html>" not in get(port, "/").lower():
                time.sleep(0.1)
            print(f"hugo server: first build of {pages} pages and start in "
                  f"{time.perf_counter() - start:.2f} s")
            c = websocket(port, "/livereload")
            ws_send(c, json.dumps({"command": "hello",
                                   "protocols": ["http://livereload.com/protocols/official-7"]}))
            c.settimeout(2)
            try:
                ws_receive(c)  # its hello
            except (TimeoutError, socket.timeout):
                pass
            c.settimeout(30)
            times = []
            source = os.path.join(folder, "content", "p00042.html")
            for i in range(rounds):
                t0 = time.perf_counter()
                append_line(source, f"<!-- change {i} -->\n")
                while '"reload"' not in ws_receive(c):
                    pass
                times.append(time.perf_counter() - t0)
                time.sleep(0.3)
            c.close()
        finally:
            server.terminate()
            server.wait(timeout=60)
    return times


def report(name, times):
    print(f"{name}: save to reload event over {len(times)} rounds: median "
          f"{statistics.median(times) * 1000:.0f} ms, min {min(times) * 1000:.0f} ms, "
          f"max {max(times) * 1000:.0f} ms")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zimra")
    parser.add_argument("--pages", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--hugo", action="store_true")
    args = parser.parse_args()
    report("zimra serve", measure_zimra(os.path.abspath(args.zimra), args.pages, args.rounds))
    if args.hugo:
        times = measure_hugo(args.pages, args.rounds)
        if times:
            report("hugo server", times)


if __name__ == "__main__":
    main()
