#!/usr/bin/env python3
"""The headless sub-commands load no Qt library.

Each sub-command is started on a page or module that waits for a line of
input, so the process is alive while its memory map is read.

usage: headless-loads-no-qt.py ZIMRA
"""
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

WAIT = '<SCRIPT LANGUAGE="ZIMRA">\n R x W x\n</SCRIPT>\n'


def mapped_libraries(process):
    """The shared objects in the memory map of the process, waiting at its read."""
    time.sleep(0.5)
    if process.poll() is not None:
        return set()
    maps = pathlib.Path(f"/proc/{process.pid}/maps").read_text()
    return {line.split()[-1] for line in maps.splitlines() if ".so" in line}


def main():
    zimra = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        base = pathlib.Path(folder)
        (base / "wait.zmt").write_text(WAIT)
        (base / "wait.rm").write_text(" R x W x\n Q\n")
        (base / "SITE").mkdir()
        (base / "site.zmp").write_bytes(b"*DST=SITE\r\nwait.zmt*wait.html**0\r\n")
        commands = [
            ["run", "R x W x"],
            ["run", "-f", "wait.rm"],
            ["page", "wait.zmt"],
            ["make", "site.zmp"],
            ["build", "site.zmp"],
        ]
        for arguments in commands:
            process = subprocess.Popen([zimra] + arguments, cwd=folder, stdin=subprocess.PIPE,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            libraries = mapped_libraries(process)
            process.communicate(b"done\n", timeout=20)
            name = " ".join(arguments)
            if not libraries:
                failures.append(f"zimra {name} ended before its memory map was read")
            qt = sorted(lib for lib in libraries if "Qt" in os.path.basename(lib)
                        or "zimra_gui" in lib)
            if qt:
                failures.append(f"zimra {name} loaded {', '.join(qt)}")
        # The live preview, read again once it serves the site.
        serve = subprocess.Popen([zimra, "serve", "site.zmp", "--port", "0"], cwd=folder,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL)
        libraries = mapped_libraries(serve)
        serve.stdin.write(b"done\n")
        serve.stdin.close()
        if serve.stdout.readline().startswith(b"Serving"):
            libraries |= mapped_libraries(serve)
        else:
            failures.append("zimra serve did not serve")
        serve.send_signal(signal.SIGINT)
        serve.wait(timeout=20)
        if not any("libmicrohttpd" in lib for lib in libraries):
            failures.append("zimra serve ended before its memory map was read")
        qt = sorted(lib for lib in libraries if "Qt" in os.path.basename(lib) or "zimra_gui" in lib)
        if qt:
            failures.append(f"zimra serve loaded {', '.join(qt)}")
        # The window does load Qt, from the module beside the program: the
        # map shows it, so the check above can see a Qt library.
        # So does zimra without an argument: it opens the window too.
        for arguments in (["wait.zmt"], []):
            window = subprocess.Popen([zimra] + arguments, cwd=folder, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      env=dict(os.environ, QT_QPA_PLATFORM="offscreen",
                                               XDG_RUNTIME_DIR=folder))
            time.sleep(1.5)
            libraries = mapped_libraries(window)
            window.kill()
            window.wait()
            if not any("libQt6Widgets" in lib for lib in libraries) or \
                    not any(lib.endswith("/zimra_gui.so") for lib in libraries):
                failures.append(f"zimra {' '.join(arguments)} did not open the window "
                                "with Qt from zimra_gui.so")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("no headless sub-command loaded a Qt library")
    return 0


if __name__ == "__main__":
    sys.exit(main())
