"""parse_text from Python against parse_note alone, on the same notes.

parse_note is timed natively by bench_parse_text (build it with
-DQB_BUILD_BENCH=ON), parse_text here through the module over the same UTF-8
files; the two alternate three times and the best time of each is kept, so
that both see the same machine. Each str is fresh for every round, as a real
caller parses each text once.

When the build also holds libparse_note_native.so (the same parse_note
behind one C call), parse_note is timed a second way: inside this process
through ctypes, alternated round by round with parse_text (--rounds of
each, process CPU time), which puts both under the same conditions of the
machine and of the process's heap. The median of the per-round ratios is
printed with the range.

    python3 bench/bench_parse_text.py [--native build-bench/bench/bench_parse_text] [--rounds 9] FOLDER
"""

import argparse
import ctypes
import os
import re
import statistics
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


def in_process_ratios(library, blobs, rounds):
    """parse_note's best time, and per round parse_text time over parse_note time,
    both in this process."""
    lib = ctypes.CDLL(library)
    lib.qb_bench_parse_notes.restype = ctypes.c_size_t
    count = len(blobs)
    texts = (ctypes.c_char_p * count)(*blobs)
    sizes = (ctypes.c_size_t * count)(*map(len, blobs))
    natives, ratios = [], []
    for _ in range(rounds):
        t0 = time.process_time()
        lib.qb_bench_parse_notes(texts, sizes, count)
        natives.append(time.process_time() - t0)
        strs = [b.decode("utf-8") for b in blobs]
        t0 = time.process_time()
        for t in strs:
            _core.parse_text(t)
        ratios.append((time.process_time() - t0) / natives[-1])
    return min(natives), ratios


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--native", default=os.path.join(HERE, "..", "build-bench", "bench", "bench_parse_text"))
    ap.add_argument("--rounds", type=int, default=9)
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
    library = os.path.join(os.path.dirname(args.native), "libparse_note_native.so")
    if os.path.exists(library):
        native, ratios = in_process_ratios(library, blobs, args.rounds)
        print(f"  in one process, {len(ratios)} rounds alternated: parse_note {mb / native:.1f} MB/s (best), "
              f"parse_text / parse_note time {statistics.median(ratios):.2f} "
              f"(median; {min(ratios):.2f} to {max(ratios):.2f})")
    else:
        print(f"  {library} not built: the in-process comparison is skipped")


if __name__ == "__main__":
    main()
