"""Growth of parse_text, tag_positions and slugify on hostile notes.

Each input is built at about n bytes and grown (n doubled) until one call
takes at least 0.2 s, or the note reaches --max-mb; then the call is timed at
n and at 2n (best of three) and time(2n) / time(n) is printed. Linear time
gives 2; the inputs are those that drive Markdown parsers or slug numbering
into quadratic time. The native engine's own hostile inputs are timed the
same way by markdown_bench.

    python3 bench/bench_pathological.py [--max-mb 32] [--only SUBSTRING]
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python"))

from quenbrix import _core  # noqa: E402


def nested_by_indent(n, line, step):
    out, size, i = [], 0, 0
    while size < n:
        s = " " * (i * step) + line
        out.append(s)
        size += len(s)
        i += 1
    return "".join(out)


def colliding_labels(n):
    defs, size, i = [], 0, 0
    while size < n // 2:
        s = f"[Label  {'a' if i % 2 else 'A'}{i}]: /u\n"
        defs.append(s)
        size += len(s)
        i += 1
    uses = "".join(f"[label {'A' if j % 2 else 'a'}{j}] " for j in range(i))
    return "".join(defs) + "\n" + uses


NOTES = {
    "blank lines in nested list items": lambda n: "- " * (n // 3) + "x" + "\n" * (n // 3),
    "blank lines in nested ordered items": lambda n: "1. " * (n // 4) + "x" + "\n" * (n // 4),
    "blank lines after a quote in nested items": lambda n: "- " * (n // 3) + "> x" + "\n" * (n // 3),
    "blank lines in nested items with $$": lambda n: "$$\n" + "- " * (n // 3) + "x" + "\n" * (n // 3),
    "lists nested by indentation": lambda n: nested_by_indent(n, "- x\n", 2),
    "ordered lists nested by indentation": lambda n: nested_by_indent(n, "1. x\n", 3),
    "deeply nested star lists": lambda n: nested_by_indent(n, "* a\n", 2),
    "nested block quotes": lambda n: "> " * (n // 2) + "a\n",
    "repeated headings": lambda n: "# a\n" * (n // 4),
    "headings colliding with numbered slugs": lambda n: "# a\n# a-1\n# a-2\n# a\n" * (n // 20),
    "colliding reference labels": colliding_labels,
    "many table rows": lambda n: "|a|b|\n|-|-|\n" + "|x|y|\n" * (n // 6),
    "many tags": lambda n: "#tag #a/b x#no " * (n // 15),
    "emphasis and tilde delimiters mixed": lambda n: "_a~*" * (n // 4),
    "emphasis and tilde delimiters with brackets": lambda n: "*a~_[" * (n // 5),
    "emphasis and double tildes with brackets": lambda n: "_a~~*[" * (n // 6),
    "emphasis and tildes after digits": lambda n: "_1.~*[" * (n // 6),
    "emphasis and tildes on many lines": lambda n: "*a~_[\n" * (n // 6),
    "links each followed by an open bracket": lambda n: "[](c)[" * (n // 6),
    "links each followed by an open bracket, lines": lambda n: "[](c)[\n" * (n // 7),
    "links inside unclosed brackets": lambda n: "[a[b](c)" * (n // 8),
    "links inside unclosed brackets, lines": lambda n: "[[b](c)\n" * (n // 8),
    "nested footnote brackets with link labels": lambda n: (
        "[x]: /u\n\n" + "[^a" * (n // 4) + "]" * (n // 4)
    ),
}

CALLS = {
    "parse_text": _core.parse_text,
    "tag_positions": _core.tag_positions,
}


def best(fn, text, reps=3):
    b = float("inf")
    for _ in range(reps):
        t0 = time.perf_counter()
        fn(text)
        b = min(b, time.perf_counter() - t0)
    return b


def growth(fn, make, max_bytes):
    n = 10_000
    text = make(n)
    while len(text.encode()) < max_bytes:
        t0 = time.perf_counter()
        fn(text)
        if time.perf_counter() - t0 >= 0.2:
            break
        n *= 2
        text = make(n)
    twice = make(2 * n)
    ta, tb = best(fn, text), best(fn, twice)
    return tb / ta, ta, len(text.encode()), len(twice.encode())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--max-mb", type=float, default=32)
    ap.add_argument("--only", default="")
    args = ap.parse_args()
    max_bytes = int(args.max_mb * 1e6)
    worst = 0.0
    print(f"{'input':<44} {'call':<14} {'t(2n)/t(n)':>10} {'t(n) ms':>9} {'n bytes':>10} {'2n bytes':>10}")
    rows = [(name, call, CALLS[call], make) for name, make in NOTES.items() for call in CALLS]
    rows.append(("one long heading text", "slugify", _core.slugify, lambda n: "Ab Ç-d_e " * (n // 10)))
    for name, call, fn, make in rows:
        if args.only not in name:
            continue
        ratio, ta, a, b = growth(fn, make, max_bytes)
        worst = max(worst, ratio)
        print(f"{name:<44} {call:<14} {ratio:10.2f} {ta * 1e3:9.1f} {a:10d} {b:10d}", flush=True)
    print(f"worst ratio: {worst:.2f}")


if __name__ == "__main__":
    main()
