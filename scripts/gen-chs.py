#!/usr/bin/python3
"""Generates the character-set tables (name.chs) from Python's codecs.

A table belongs to one program code page. Byte i of name.chs is the code, in
the program's code page, of the character whose code in the set `name` is i;
a character the program's page does not hold gives 0, which means "no
recoding" for that byte.

The tables of the default program code page (windows-1251) go directly into
data/, where the program folder's lookups find them; every other program code
page gets its own folder data/charsets/<code page>/, which the program uses
instead when that code page is selected by CharSet.

Run from the repository root:
    /usr/bin/python3 scripts/gen-chs.py           writes the tables
    /usr/bin/python3 scripts/gen-chs.py --check   fails when a table differs
"""
import argparse
import os
import sys

DEFAULT_PAGE = "windows-1251"

# Program code page (name, codec) and the sets its users meet, as
# (file name, codec). File names are the names pages declare.
SETS = [
    (("windows-1251", "cp1251"), [
        ("koi8-r", "koi8_r"),
        ("koi8-u", "koi8_u"),
        ("cp866", "cp866"),
        ("iso-8859-5", "iso8859_5"),
        ("x-mac-cyrillic", "mac_cyrillic"),
    ]),
    (("windows-1252", "cp1252"), [
        ("iso-8859-1", "latin_1"),
        ("iso-8859-15", "iso8859_15"),
        ("macintosh", "mac_roman"),
    ]),
]


def program_page(codec):
    """Unicode character -> byte of the program's code page. Bytes the page
    leaves undefined stand for the C1 control of the same value, as in the
    program's own code-page tables."""
    back = {}
    for b in range(256):
        try:
            ch = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            if 0x80 <= b <= 0x9F:
                ch = chr(b)
            else:
                continue
        back.setdefault(ch, b)
    return back


def table(program_codec, set_codec):
    back = program_page(program_codec)
    out = bytearray(256)
    for i in range(256):
        try:
            ch = bytes([i]).decode(set_codec)
        except UnicodeDecodeError:
            continue
        out[i] = back.get(ch, 0)
    return bytes(out)


def folder_of(root, page):
    data = os.path.join(root, "data")
    if page == DEFAULT_PAGE:
        return data
    return os.path.join(data, "charsets", page)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true",
                        help="compare with the files instead of writing them")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="repository root")
    args = parser.parse_args()

    different = []
    for (page, page_codec), sets in SETS:
        folder = folder_of(args.root, page)
        for name, codec in sets:
            path = os.path.join(folder, name + ".chs")
            data = table(page_codec, codec)
            assert len(data) == 256
            if args.check:
                try:
                    with open(path, "rb") as f:
                        if f.read() != data:
                            different.append(path)
                except OSError:
                    different.append(path)
                continue
            os.makedirs(folder, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if different:
        for path in different:
            print("gen-chs: not as generated: " + path, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
