"""parse_text from Python against parse_note alone, on the same notes.

parse_note is timed natively by bench_parse_text (build it with
-DQB_BUILD_BENCH=ON), parse_text here through the module over the same UTF-8
files; the two alternate three times and the best time of each is kept, so
that both see the same machine. Each str is fresh for every round (a str
caches its UTF-8 form after the first call, and a real caller parses each
text once).

    python3 bench/bench_parse_text.py [--native build-bench/bench/bench_parse_text] FOLDER
"""

import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python"))

from quenbrix import _core  # noqa: E402


def load(root):
    paths = []
    for folder, _, files in os.walk(root):
        paths += [os.path.join(folder, f) for f in files if f.endswith(".md")]
    blobs = []
    for p in sorted(paths):
        with open(p, "rb") as f:
            data = f.read()
        try:
            data.decode("utf-8")
        except UnicodeDecodeError:
            continue
        blobs.append(data)
    return blobs


def native_parse_note(binary, root):
    out = subprocess.run([binary, "--repeat", "3", root], check=True, capture_output=True, text=True).stdout
    line = out.splitlines()[0]
    return float(re.search(r"engine\s+([\d.]+) MB/s", line).group(1)), \
        float(re.search(r"parse_note\s+([\d.]+) MB/s", line).group(1))


def python_parse_text(blobs):
    texts = [b.decode("utf-8") for b in blobs]
    t0 = time.perf_counter()
    for t in texts:
        _core.parse_text(t)
    return time.perf_counter() - t0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--native", default=os.path.join(HERE, "..", "build-bench", "bench", "bench_parse_text"))
    ap.add_argument("folder")
    args = ap.parse_args()
    blobs = load(args.folder)
    mb = sum(len(b) for b in blobs) / 1e6
    engine = parse_note = parse_text = 0.0
    for _ in range(3):
        e, p = native_parse_note(args.native, args.folder)
        engine, parse_note = max(engine, e), max(parse_note, p)
        parse_text = max(parse_text, mb / python_parse_text(blobs))
    print(f"{len(blobs)} notes, {mb:.1f} MB")
    print(f"  engine (one pass)     {engine:7.1f} MB/s")
    print(f"  parse_note (native)   {parse_note:7.1f} MB/s   {engine / parse_note:.2f} engine passes")
    print(f"  parse_text (Python)   {parse_text:7.1f} MB/s   parse_text / parse_note time: {parse_note / parse_text:.2f}")


if __name__ == "__main__":
    main()
