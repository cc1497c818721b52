#!/usr/bin/env python3
"""A Build of a generated site alone and beside a large writer.

The writer is dd writing 2 GB into the same file system and syncing it; a
Build that waited for the whole file system would wait for the writer too.
Prints the wall times of each run and the ratio of the medians.

usage: build-beside-writer.py ZIMRA [PAGES] [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def build(zimra, folder):
    start = time.perf_counter()
    subprocess.run([zimra, "build", "site.zmp"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    zimra = os.path.abspath(sys.argv[1])
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with tempfile.TemporaryDirectory(prefix="zimra-writer-bench-", dir=os.getcwd()) as folder:
        subprocess.run([sys.executable, os.path.join(HERE, "sites", "generate-site.py"),
                        "--pages", str(pages), "--out", folder, "--kind", "zmt"],
                       check=True, stdout=subprocess.DEVNULL)
        build(zimra, folder)  # warm-up
        alone, beside = [], []
        for _ in range(runs):
            alone.append(build(zimra, folder))
            writer = subprocess.Popen(
                ["dd", "if=/dev/zero", f"of={os.path.join(folder, 'big.bin')}", "bs=1M",
                 "count=2048", "conv=fsync"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)  # the writer is under way
            beside.append(build(zimra, folder))
            writer.wait()
            os.remove(os.path.join(folder, "big.bin"))
        print(f"build of {pages} pages alone (s):        " + " ".join(f"{t:.2f}" for t in alone))
        print(f"build beside a 2 GB writer (s):    " + " ".join(f"{t:.2f}" for t in beside))
        print(f"ratio of the medians: {statistics.median(beside) / statistics.median(alone):.2f}")


if __name__ == "__main__":
    main()
