#!/usr/bin/python3
"""Times `zimra verify` on generated HTML sites with planted faults.

For each size a project is generated (bench/sites/generate-site.py --kind html
--faults) in a temporary folder, `zimra verify --quiet` runs several times and
the wall-clock times are printed; the findings are checked against the faults
planted. With --linkchecker, a general link checker installed on this machine
(Debian's `linkchecker`) is timed once per size on the same files for
comparison.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def generate(folder, pages):
    subprocess.run([sys.executable, os.path.join(HERE, "sites", "generate-site.py"),
                    "--pages", str(pages), "--out", folder, "--kind", "html", "--faults"],
                   check=True, stdout=subprocess.DEVNULL)
    expected = {}
    with open(os.path.join(folder, "expected.txt")) as f:
        for line in f:
            key, value = line.strip().split("=")
            expected[key] = int(value)
    return expected


def time_verify(zimra, folder, runs, expected):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = subprocess.run([zimra, "verify", "--quiet", "site.zmp"], cwd=folder,
                                capture_output=True)
        times.append(time.perf_counter() - start)
        if result.returncode != (1 if expected["findings"] else 0):
            sys.exit("zimra verify ended with %d:\n%s" % (result.returncode,
                                                         result.stderr.decode()))
    lines = result.stdout.decode().splitlines()
    findings = sum(1 for line in lines if ".html:" in line)
    unreferenced = len(lines) - findings
    if findings != expected["findings"] or unreferenced != expected["unreferenced"]:
        sys.exit("expected %d findings and %d unreferenced files, got %d and %d"
                 % (expected["findings"], expected["unreferenced"], findings, unreferenced))
    return times


def time_linkchecker(folder):
    """One run of linkchecker over the local files, without external URLs.
    Gives the time and its closing summary line."""
    # Run as root, linkchecker drops to the user nobody, who must read the
    # files and write the report.
    os.chmod(folder, 0o755)
    report = os.path.join(folder, "linkchecker.txt")
    open(report, "w").close()
    os.chmod(report, 0o666)
    start = time.perf_counter()
    subprocess.run(["linkchecker", "--no-status", "--no-warnings", "--threads", "8",
                    "--output", "none", "--file-output", "text/" + report,
                    "file://" + os.path.join(folder, "index.html")],
                   capture_output=True)
    elapsed = time.perf_counter() - start
    summary = "no report"
    if os.path.exists(report):
        with open(report, errors="replace") as f:
            for line in f:
                if line.startswith("That's it."):
                    summary = line[len("That's it."):].strip()
    return elapsed, summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zimra", default=os.path.join(HERE, "..", "build", "bin", "zimra"),
                        help="the zimra executable (default: build/bin/zimra)")
    parser.add_argument("--sizes", default="1000,10000", help="page counts, comma-separated")
    parser.add_argument("--runs", type=int, default=5, help="runs of zimra verify per size")
    parser.add_argument("--linkchecker", action="store_true",
                        help="also time linkchecker on the same files")
    args = parser.parse_args()
    zimra = os.path.abspath(args.zimra)
    if not os.access(zimra, os.X_OK):
        sys.exit("no zimra executable at " + zimra)
    if args.linkchecker and not shutil.which("linkchecker"):
        sys.exit("linkchecker is not installed")

    print("%8s %10s %10s %10s %12s  %s" % ("pages", "size MB", "min s", "median s",
                                          "pages/s", "findings"))
    for pages in (int(size) for size in args.sizes.split(",")):
        with tempfile.TemporaryDirectory(prefix="zimra-verify-bench-") as folder:
            expected = generate(folder, pages)
            size = sum(os.path.getsize(os.path.join(folder, name))
                       for name in os.listdir(folder) if name.endswith(".html"))
            times = time_verify(zimra, folder, args.runs, expected)
            best = min(times)
            print("%8d %10.1f %10.3f %10.3f %12.0f  %d broken, %d anchors, %d unreferenced"
                  % (pages, size / 1e6, best, statistics.median(times), pages / best,
                     expected["broken"], expected["anchor"], expected["unreferenced"]))
            if args.linkchecker:
                elapsed, summary = time_linkchecker(folder)
                print("%8s %10s %10.3f %10s %12.0f  linkchecker: %s"
                      % ("", "", elapsed, "", pages / elapsed, summary))
            sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
