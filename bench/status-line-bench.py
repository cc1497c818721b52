#!/usr/bin/python3
"""Times zimra build with standard error in a file and on a terminal.

A project of --pages pages is generated (bench/sites/generate-site.py --kind
zmt) in a temporary folder, and `zimra build` is run on it --runs times each
way: with standard error written to a file (a line per file, as in a log)
and with standard error on a pseudo-terminal (the status line, redrawn at
most ten times a second), read as it comes by this script like a terminal
emulator would. With --verbose the terminal runs also print every file
above the status line. The medians of wall-clock and CPU time (user +
system) are printed, with the bytes each way wrote to standard error and
the wall-clock times of every run.

A build syncs every output to disk, so on a busy machine its wall-clock time
varies with the disk more than with anything else; the CPU time is the
steadier measure. With --without-fsync a small preloaded library, compiled
here with the C compiler, turns the syncs into nothing; it is a measurement,
not a way to run Zimra.
"""

import argparse
import os
import pty
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))

NO_FSYNC = r"""
int fsync(int fd) { (void)fd; return 0; }
int fdatasync(int fd) { (void)fd; return 0; }
int syncfs(int fd) { (void)fd; return 0; }
"""


def no_fsync_library(folder):
    source = os.path.join(folder, "nofsync.c")
    library = os.path.join(folder, "nofsync.so")
    with open(source, "w") as f:
        f.write(NO_FSYNC)
    subprocess.run(["cc", "-shared", "-fPIC", "-o", library, source], check=True)
    return library


def read_all(fd, sink):
    """Reads the terminal's end until the program has closed its side."""
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        sink.append(len(data))


def run_build(zimra, project, folder, terminal, extra, preload):
    """Wall seconds, CPU seconds and the bytes written to standard error."""
    command = [zimra, "build"] + extra + [project]
    env = dict(os.environ, TERM="xterm", NO_COLOR="")
    if preload:
        env["LD_PRELOAD"] = preload
    before = os.times()
    start = time.perf_counter()
    if terminal:
        master, slave = pty.openpty()
        process = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=slave)
        os.close(slave)
        chunks = []
        reader = threading.Thread(target=read_all, args=(master, chunks))
        reader.start()
        process.wait()
        reader.join()
        os.close(master)
        written = sum(chunks)
    else:
        log = os.path.join(folder, "..", "stderr.log")
        with open(log, "wb") as err:
            process = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=err)
            process.wait()
        written = os.path.getsize(log)
    wall = time.perf_counter() - start
    after = os.times()
    if process.returncode != 0:
        sys.exit("%s ended with %d" % (" ".join(command), process.returncode))
    cpu = (after.children_user - before.children_user) + (after.children_system -
                                                          before.children_system)
    return wall, cpu, written


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zimra", required=True, help="the zimra executable")
    parser.add_argument("--pages", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--verbose", action="store_true",
                        help="also time the terminal runs with --verbose")
    parser.add_argument("--without-fsync", action="store_true",
                        help="preload a library that makes fsync do nothing")
    args = parser.parse_args()
    zimra = os.path.abspath(args.zimra)

    root = tempfile.mkdtemp(prefix="zimra-status-bench-")
    try:
        site = os.path.join(root, "site")
        subprocess.run([sys.executable, os.path.join(HERE, "sites", "generate-site.py"),
                        "--pages", str(args.pages), "--out", site, "--kind", "zmt"],
                       check=True, stdout=subprocess.DEVNULL)
        projects = [name for name in os.listdir(site) if name.endswith(".zmp")]
        project = projects[0]
        preload = no_fsync_library(root) if args.without_fsync else None
        ways = [("stderr to a file", False, []), ("stderr on a terminal", True, [])]
        if args.verbose:
            ways.append(("terminal, --verbose", True, ["--verbose"]))
        # One build first, so that every timed run finds the same disk state.
        run_build(zimra, project, site, False, [], preload)
        results = {name: [] for name, _, _ in ways}
        for _ in range(args.runs):
            # Interleaved, so that a slow moment of the machine hits all ways.
            for name, terminal, extra in ways:
                results[name].append(run_build(zimra, project, site, terminal, extra, preload))
        print("zimra build, %d pages, median of %d runs%s" %
              (args.pages, args.runs, ", fsync turned off" if preload else ""))
        for name, _, _ in ways:
            runs = results[name]
            print("  %-22s wall %7.2f s  cpu %7.2f s  stderr %9d bytes  (walls: %s)" %
                  (name, statistics.median(r[0] for r in runs),
                   statistics.median(r[1] for r in runs), statistics.median(r[2] for r in runs),
                   " ".join("%.2f" % r[0] for r in runs)))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
