#!/usr/bin/python3
"""Checks the example site: its pictures and table file are what their
generators write, and a copy of it builds and verifies without findings.

    check-example.py ZIMRA SOURCE_ROOT
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile


def fail(text):
    print("check-example: " + text, file=sys.stderr)
    sys.exit(1)


def main():
    zimra, root = sys.argv[1], sys.argv[2]
    example = os.path.join(root, "examples", "site")
    with tempfile.TemporaryDirectory() as scratch:
        pictures = os.path.join(scratch, "img")
        subprocess.run(["/usr/bin/python3", os.path.join(root, "examples", "tools", "make-images.py"),
                        pictures], check=True)
        for name in ("logo.png", "photo.gif"):
            if not filecmp.cmp(os.path.join(pictures, name), os.path.join(example, "img", name),
                               shallow=False):
                fail("img/%s differs from what make-images.py draws" % name)

        tables = os.path.join(scratch, "tables")
        os.mkdir(tables)
        shutil.copy(os.path.join(example, "newstable.rm"), tables)
        subprocess.run([zimra, "run", "D Fill^newstable"], cwd=tables, check=True)
        if not filecmp.cmp(os.path.join(tables, "news.^"), os.path.join(example, "news.^"),
                           shallow=False):
            fail("news.^ differs from what newstable.rm writes")

        site = os.path.join(scratch, "site")
        shutil.copytree(example, site)
        os.mkdir(os.path.join(site, "SITE"))
        build = subprocess.run([zimra, "build", "site.zmp"], cwd=site, capture_output=True,
                               text=True)
        if build.returncode != 0:
            fail("zimra build ended with %d:\n%s" % (build.returncode, build.stderr))
        for name in ("index.html", "about.html", "news.html", "ru.html", "privet.html",
                     "sitemap.html", "style.css", "img/logo.png", "img/photo.gif"):
            if not os.path.isfile(os.path.join(site, "SITE", name)):
                fail("the build made no " + name)
        verify = subprocess.run([zimra, "verify", "site.zmp"], cwd=site, capture_output=True,
                                text=True)
        if verify.returncode != 0 or verify.stdout:
            fail("zimra verify ended with %d:\n%s%s" % (verify.returncode, verify.stdout,
                                                         verify.stderr))
        if "0 link problem(s)" not in verify.stderr:
            fail("unexpected summary: " + verify.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
