#!/usr/bin/env python3
"""Writes the spelling vocabulary Voc.dat from Debian's word lists.

Where the words come from:
  English: the package wamerican, /usr/share/dict/american-english
           (SCOWL-based American English word list). Required.
  Russian: the package hunspell-ru, /usr/share/hunspell/ru_RU.dic
           (UTF-8; the first line is the entry count, an entry is
           "word/FLAGS"). Only the base forms are taken: the affix flags are
           stripped, not expanded, so inflected forms are not in the list.
           Optional: without the package the vocabulary is English only.

Both go into one file, as the program reads only Voc.dat; its alphabet line
"chars=" lists the Latin and the Cyrillic letters in both cases.

The file is in code page windows-1251 with CR LF line ends. Words are split
at every character that is not a letter of the alphabet (the spelling checker
looks only at runs of letters, so "don't" is checked as "don" and "t"); words
with letters the code page lacks (such as "cafe" with an accent) are left out.
Case-insensitive duplicates are dropped, keeping the form with small
letters ("bob" rather than "Bob"; in both code pages small letters have the
greater byte values). Lines are sorted as the program compares:
by their bytes upper-cased in windows-1251, then by the bytes as written.

usage: gen-vocabulary.py OUTPUT [--english FILE] [--russian FILE]
"""

import argparse
import os
import sys

ENGLISH = "/usr/share/dict/american-english"
RUSSIAN = "/usr/share/hunspell/ru_RU.dic"

LATIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
CYRILLIC_SMALL = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
CYRILLIC = CYRILLIC_SMALL + CYRILLIC_SMALL.upper()


def upper_1251(b):
    """The program's case rule for windows-1251 bytes."""
    return b.decode("cp1251").upper().encode("cp1251")


def pieces(word, letters):
    """Runs of letters in a word."""
    run = []
    for ch in word:
        if ch in letters:
            run.append(ch)
        elif run:
            yield "".join(run)
            run = []
    if run:
        yield "".join(run)


def read_english(path, letters):
    words = []
    with open(path, encoding="utf-8", errors="strict") as f:
        for line in f:
            word = line.strip()
            if not word or any(ord(ch) > 127 and ch.isalpha() for ch in word):
                continue  # letters windows-1251 or the alphabet lacks
            words.extend(pieces(word, letters))
    return words


def read_russian(path, letters):
    words = []
    with open(path, encoding="utf-8", errors="strict") as f:
        first = True
        for line in f:
            entry = line.strip()
            if first:
                first = False
                if entry.isdigit():
                    continue
            word = entry.split("/", 1)[0].split()[0] if entry else ""
            if not word or any(ch not in letters and ch.isalpha() for ch in word):
                continue
            words.extend(pieces(word, letters))
    return words


def build(english, russian):
    alphabet = LATIN + (CYRILLIC if russian else "")
    letters = set(alphabet)
    words = read_english(english, letters)
    if russian:
        words += read_russian(russian, letters)
    chosen = {}
    for word in words:
        raw = word.encode("cp1251")
        key = upper_1251(raw)
        if key not in chosen or raw > chosen[key]:
            chosen[key] = raw
    lines = list(chosen.values()) + [("chars=" + alphabet).encode("cp1251")]
    lines.sort(key=lambda b: (upper_1251(b), b))
    return b"".join(line + b"\r\n" for line in lines), len(lines) - 1


def main():
    parser = argparse.ArgumentParser(description="Write Voc.dat from Debian word lists.")
    parser.add_argument("output")
    parser.add_argument("--english", default=ENGLISH)
    parser.add_argument("--russian", default=RUSSIAN)
    args = parser.parse_args()
    if not os.path.isfile(args.english):
        sys.exit("gen-vocabulary: no English word list at %s (install the package wamerican)"
                 % args.english)
    russian = args.russian if os.path.isfile(args.russian) else None
    if not russian:
        print("gen-vocabulary: no Russian list at %s (package hunspell-ru); English only"
              % args.russian, file=sys.stderr)
    text, count = build(args.english, russian)
    temporary = args.output + ".tmp"
    with open(temporary, "wb") as f:
        f.write(text)
    os.replace(temporary, args.output)
    print("gen-vocabulary: %d words, %d bytes -> %s" % (count, len(text), args.output))


if __name__ == "__main__":
    main()
