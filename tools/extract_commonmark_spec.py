#!/usr/bin/env python3
"""Extracts the examples of the CommonMark spec text into a test fixture.

Usage: extract_commonmark_spec.py SPEC_TXT OUT

SPEC_TXT is spec.txt from the npm package commonmark-spec. OUT receives one
record per example:

    #example <number> <markdown bytes> <html bytes> <section>\n
    <markdown><html>

with the lengths in bytes, so the C++ reader needs no escaping rules. The
spec writes tabs as U+2192; they are turned back into tabs here.
"""
import sys

FENCE = "`" * 32


def examples(text):
    section = ""
    lines = text.split("\n")
    i = 0
    number = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("#"):
            section = line.lstrip("#").strip()
        if line.startswith(FENCE + " example"):
            i += 1
            md = []
            while lines[i] != ".":
                md.append(lines[i])
                i += 1
            i += 1
            html = []
            while lines[i] != FENCE:
                html.append(lines[i])
                i += 1
            number += 1
            fix = lambda parts: "".join(p + "\n" for p in parts).replace("\u2192", "\t")
            yield number, section, fix(md), fix(html)
        i += 1


def main():
    src, out = sys.argv[1], sys.argv[2]
    with open(src, encoding="utf-8") as f:
        text = f.read()
    n = 0
    with open(out, "wb") as f:
        for number, section, md, html in examples(text):
            mdb, htmlb = md.encode(), html.encode()
            f.write(f"#example {number} {len(mdb)} {len(htmlb)} {section}\n".encode())
            f.write(mdb)
            f.write(htmlb)
            n += 1
    print(f"{n} examples", file=sys.stderr)


if __name__ == "__main__":
    main()
