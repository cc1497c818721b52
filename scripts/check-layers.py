#!/usr/bin/env python3
"""Checks that every source folder includes only the layers below it.

The folders are layers, bottom to top. A file may include headers of its own
layer and of the layers its row allows; Qt headers are allowed only in the
window layers. Prints each include that breaks the rule and exits 1 when
there is one.

usage: check-layers.py [ROOT]
"""
import pathlib
import re
import sys

BELOW_HTML = {"html", "common", "platform", "base"}

# layer -> the layers its files may include (its own one included)
ALLOWED = {
    "base": {"base"},
    "platform": {"platform", "base"},
    "common": {"common", "platform", "base"},
    "html": BELOW_HTML,
    "engine": {"engine"} | BELOW_HTML,
    "project": {"project", "engine"} | BELOW_HTML,
    "publish": {"publish", "project", "engine"} | BELOW_HTML,
    "preview": {"preview", "project", "engine"} | BELOW_HTML,
    "editor": {"editor", "engine"} | BELOW_HTML,
    "editor/ui": {"editor/ui", "editor", "engine"} | BELOW_HTML,
    "shell": {"shell", "editor/ui", "editor", "publish", "preview", "project", "engine"} | BELOW_HTML,
    "app": {"app", "shell", "editor/ui", "editor", "publish", "preview", "project", "engine"} | BELOW_HTML,
}
QT_LAYERS = {"editor/ui", "shell", "app"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Q[A-Za-z]|^Qt[A-Za-z]*/")
SOURCES = {".h", ".hpp", ".c", ".cpp"}


def layer_of(relative):
    """The layer a repository-relative path belongs to, or None."""
    parts = relative.split("/")
    if len(parts) >= 2 and "/".join(parts[:2]) in ALLOWED:
        return "/".join(parts[:2])
    if parts[0] in ALLOWED:
        return parts[0]
    return None


def check(root):
    problems = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        if relative.startswith(("build", ".")):
            continue
        layer = layer_of(relative)
        if layer is None:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, header = match.groups()
            place = f"{relative}:{number}"
            if quote == "<":
                if QT_HEADER.match(header) and layer not in QT_LAYERS:
                    problems.append(f"{place}: Qt header <{header}> outside the window layers")
                continue
            if "/" not in header:
                continue  # generated headers such as Version.h
            target = layer_of(header)
            if target is None:
                problems.append(f'{place}: "{header}" is not in a layer folder')
            elif target not in ALLOWED[layer]:
                problems.append(f'{place}: {layer}/ may not include "{header}" ({target}/)')
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layer order", file=sys.stderr)
        return 1
    print("every include keeps the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
