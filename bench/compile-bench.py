#!/usr/bin/python3
"""Times zimra build and zimra make on generated sites.

For each size a project is generated (bench/sites/generate-site.py --kind zmt)
in a temporary folder. Each run times `zimra build`, then `zimra make` with
nothing changed, then `zimra make` after touching 1% of the page sources;
the medians of wall-clock and CPU time (user + system) are printed, with the
pages per second of the build.

With --hugo, and when Debian's `hugo` is installed, the same pages are also
generated for Hugo (--kind hugo) and `hugo` is timed the same way: a build
into an empty folder, a build with nothing changed and one after touching 1%
of the content files.

Every output Zimra writes is synced to disk before it replaces the old one
(one sync of the file system per batch of outputs). With --without-fsync a
small preloaded library, compiled here with the C compiler, turns the syncs
into nothing, to show how much of a build's time is
spent waiting for the disk; it is a measurement, not a way to run Zimra.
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
ROOT = os.path.dirname(HERE)

NO_FSYNC = r"""
int fsync(int fd) { (void)fd; return 0; }
int fdatasync(int fd) { (void)fd; return 0; }
int syncfs(int fd) { (void)fd; return 0; }
"""


def timed(command, cwd, env=None):
    """Runs the command; gives wall seconds, CPU seconds and its stderr."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    _, err = process.communicate()
    wall = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit("%s ended with %d:\n%s" % (" ".join(command), process.returncode,
                                            err.decode(errors="replace")[-2000:]))
    return wall, err.decode(errors="replace")


def run_measured(command, cwd, env=None):
    """Wall and CPU seconds of one run, and its standard error."""
    before = os.times()
    wall, err = timed(command, cwd, env)
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system -
                                                          before.children_system)
    return wall, cpu, err


def generate(folder, pages, kind):
    subprocess.run([sys.executable, os.path.join(HERE, "sites", "generate-site.py"),
                    "--pages", str(pages), "--out", folder, "--kind", kind],
                   check=True, stdout=subprocess.DEVNULL)


def touch_one_percent(paths):
    now = time.time() + 1
    touched = paths[::100]
    for path in touched:
        os.utime(path, (now, now))
    return len(touched)


def summary_of(err):
    lines = [line for line in err.splitlines() if " file(s): " in line]
    return lines[-1] if lines else ""


def expect(summary, text):
    if text not in summary:
        sys.exit("expected %r in %r" % (text, summary))


def bench_zimra(zimra, pages, runs, env=None):
    results = {"build": [], "make": [], "make 1%": []}
    with tempfile.TemporaryDirectory(prefix="zimra-compile-bench-") as folder:
        generate(folder, pages, "zmt")
        sources = sorted(os.path.join(folder, "pages", name)
                         for name in os.listdir(os.path.join(folder, "pages")))
        for _ in range(runs):
            wall, cpu, err = run_measured([zimra, "build", "site.zmp"], folder, env)
            expect(summary_of(err), "%d compiled" % pages)
            results["build"].append((wall, cpu))
            wall, cpu, err = run_measured([zimra, "make", "site.zmp"], folder, env)
            expect(summary_of(err), " 0 compiled")
            results["make"].append((wall, cpu))
            touched = touch_one_percent(sources)
            wall, cpu, err = run_measured([zimra, "make", "site.zmp"], folder, env)
            # Touched, not changed: compiled again, and the output left as it was.
            expect(summary_of(err), "%d unchanged" % touched)
            results["make 1%"].append((wall, cpu))
    return results


def bench_hugo(pages, runs):
    results = {"build": [], "make": [], "make 1%": []}
    with tempfile.TemporaryDirectory(prefix="zimra-hugo-bench-") as folder:
        generate(folder, pages, "hugo")
        content = sorted(os.path.join(folder, "content", name)
                         for name in os.listdir(os.path.join(folder, "content")))
        command = ["hugo", "--quiet"]
        for _ in range(runs):
            shutil.rmtree(os.path.join(folder, "public"), ignore_errors=True)
            results["build"].append(run_measured(command, folder)[:2])
            results["make"].append(run_measured(command, folder)[:2])
            touch_one_percent(content)
            results["make 1%"].append(run_measured(command, folder)[:2])
    return results


def no_fsync_library(folder):
    source = os.path.join(folder, "nofsync.c")
    library = os.path.join(folder, "nofsync.so")
    with open(source, "w") as f:
        f.write(NO_FSYNC)
    subprocess.run(["cc", "-shared", "-fPIC", "-o", library, source], check=True)
    return library


def report(name, pages, results):
    for step in ("build", "make", "make 1%"):
        walls = [wall for wall, _ in results[step]]
        cpus = [cpu for _, cpu in results[step]]
        wall, cpu = statistics.median(walls), statistics.median(cpus)
        rate = "  %7.0f pages/s (wall)  %7.0f pages/s (CPU)" % (pages / wall, pages / cpu) \
            if step == "build" else ""
        print("%-22s %6d pages  %-8s median %7.3f s wall  %7.3f s CPU%s"
              % (name, pages, step, wall, cpu, rate))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zimra", default=os.path.join(ROOT, "build", "bin", "zimra"))
    parser.add_argument("--sizes", type=int, nargs="+", default=[1000, 10000])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--hugo", action="store_true", help="also time hugo when installed")
    parser.add_argument("--without-fsync", action="store_true",
                        help="also time zimra with fsync turned into nothing")
    args = parser.parse_args()
    if not os.access(args.zimra, os.X_OK):
        sys.exit("no zimra at " + args.zimra + " (build first, or give --zimra)")
    with tempfile.TemporaryDirectory(prefix="zimra-bench-tools-") as tools:
        env = None
        if args.without_fsync:
            env = dict(os.environ, LD_PRELOAD=no_fsync_library(tools))
        for pages in args.sizes:
            report("zimra", pages, bench_zimra(args.zimra, pages, args.runs))
            if env:
                report("zimra without fsync", pages, bench_zimra(args.zimra, pages, args.runs, env))
            if args.hugo:
                if shutil.which("hugo"):
                    report("hugo", pages, bench_hugo(pages, args.runs))
                else:
                    print("hugo is not installed; apt-get install hugo to compare")
    return 0


if __name__ == "__main__":
    sys.exit(main())
