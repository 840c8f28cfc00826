"""Peak memory of parse_text against the reference Markdown parser, per note shape.

For each shape (one large table, one long list, one long block quote,
paragraphs, and the shared notes corpus joined into one note) the script
writes a note of about --mb megabytes to a scratch folder and measures, each
in a fresh process:

- quenbrix: the peak resident memory of one parse_text call beyond what the
  process held with the note already loaded as a str (the peak is reset
  through /proc/self/clear_refs right before the call). A str that is not
  pure ASCII is read through a UTF-8 copy that the call makes and frees, so
  that copy counts as part of the call;
- the reference parser (pulldown-cmark, `pcevents --bench LIST 1`): its whole
  peak resident memory, note included, as /usr/bin/time reports it.

The reference is built with ../shared/reference/build-pcevents.sh when cargo
is there; without cargo that column is skipped with a message.

    python3 bench/bench_memory.py [--mb 10] [--corpus /tmp/corpus/corpus] [--shapes table,list,...]
"""

import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(HERE, "..", "python")
SCRATCH = "/tmp/qb-bench-memory"
BUILD_REF = os.path.join(HERE, "..", "..", "shared", "reference", "build-pcevents.sh")


def repeat_to(make_line, size):
    out, total, i = [], 0, 0
    while total < size:
        line = make_line(i)
        out.append(line)
        total += len(line)
        i += 1
    return "".join(out)


def table(size):
    return "|a|b|\n|-|-|\n" + "|x|y|\n" * (size // 6)


def list_note(size):
    return repeat_to(lambda i: f"- item {i} with a few words\n", size)


def quote(size):
    return repeat_to(lambda i: f"> quoted line {i} with a few words\n", size)


def paragraphs(size):
    return repeat_to(lambda i: f"A line of prose number {i} with a few words.\n" + ("\n" if i % 5 == 4 else ""), size)


def corpus(root):
    parts = []
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if name.endswith(".md"):
                with open(os.path.join(folder, name), "rb") as f:
                    parts.append(f.read().decode("utf-8", "replace"))
    return "\n\n".join(parts)


OURS = r"""
import os, sys
sys.path.insert(0, sys.argv[1])
from quenbrix import _core
with open(sys.argv[2], encoding="utf-8") as f:
    text = f.read()

def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1])

before = status("VmRSS:")
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
_core.parse_text(text)
print(status("VmHWM:") - before)
"""


def ours_kb(path):
    out = subprocess.run([sys.executable, "-c", OURS, PACKAGE, path], check=True, capture_output=True, text=True)
    return int(out.stdout)


def reference_kb(binary, path):
    listing = path + ".list"
    with open(listing, "w") as f:
        f.write(path + "\n")
    out = subprocess.run(["/usr/bin/time", "-f", "%M", binary, "--bench", listing, "1"],
                         check=True, capture_output=True, text=True)
    return int(out.stderr.strip().splitlines()[-1])


def reference_binary():
    cargo = shutil.which("cargo") or os.path.expanduser("~/.cargo/bin/cargo")
    if not os.path.exists(cargo):
        print("cargo not found: the reference parser is skipped")
        return None
    out = subprocess.run(["bash", BUILD_REF], capture_output=True, text=True)
    if out.returncode != 0:
        print("the reference parser could not be built: skipped\n" + out.stderr)
        return None
    return out.stdout.strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mb", type=float, default=10)
    ap.add_argument("--corpus", default="/tmp/corpus/corpus")
    ap.add_argument("--shapes", default="table,list,quote,paragraphs,corpus")
    args = ap.parse_args()
    size = int(args.mb * 1e6)
    makers = {"table": lambda: table(size), "list": lambda: list_note(size), "quote": lambda: quote(size),
              "paragraphs": lambda: paragraphs(size)}
    if os.path.isdir(args.corpus):
        makers["corpus"] = lambda: corpus(args.corpus)
    binary = reference_binary()
    os.makedirs(SCRATCH, exist_ok=True)
    print(f"{'shape':<12} {'MB':>6} {'quenbrix MB':>12} {'reference MB':>13} {'ratio':>6}")
    for shape in args.shapes.split(","):
        if shape not in makers:
            print(f"{shape:<12} skipped (no such shape, or no corpus at {args.corpus})")
            continue
        path = os.path.join(SCRATCH, shape + ".md")
        with open(path, "w", encoding="utf-8") as f:
            f.write(makers[shape]())
        mb = os.path.getsize(path) / 1e6
        ours = ours_kb(path) / 1e3
        if binary:
            ref = reference_kb(binary, path) / 1e3
            print(f"{shape:<12} {mb:6.1f} {ours:12.1f} {ref:13.1f} {ours / ref:6.2f}")
        else:
            print(f"{shape:<12} {mb:6.1f} {ours:12.1f} {'-':>13} {'-':>6}")
    shutil.rmtree(SCRATCH, ignore_errors=True)


if __name__ == "__main__":
    main()
