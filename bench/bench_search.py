#!/usr/bin/env python3
"""Throughput of search_literal against ripgrep and a pure-Python loop.

The texts of the notes corpus are held in memory as strs; search_literal
searches all of them in one call. Peers, measured in the same run over the
same texts:

- ripgrep: `rg -i -F -c QUERY FILE` over the texts concatenated into one file,
  so that its matching engine is measured rather than its cost per file. Its
  process start-up (an `rg` run over an empty file) is subtracted.
- Python: `re.compile(re.escape(query), re.IGNORECASE).search` per line.

search_literal runs in two child processes, one with RAYON_NUM_THREADS=1 and
one with RAYON_NUM_THREADS=8 (the pool size is fixed when the pool is built).

Usage: bench_search.py [--corpus TAR_OR_DIR] [--repeat N] [--queries Q ...]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python"))

DEFAULT_CORPUS = os.path.join(HERE, "..", "..", "shared", "corpus", "notes-corpus.tar.gz")
# A common word, a rare word, a word found nowhere, two non-ASCII words, and
# words with k and s (whose folding classes hold the Kelvin sign and the long s).
DEFAULT_QUERIES = ["the", "eigenvalue", "xylophonist", "Straße", "İstanbul", "kernel", "system"]


def load_texts(corpus, scratch):
    if os.path.isdir(corpus):
        root = corpus
    else:
        root = os.path.join(scratch, "corpus-unpacked")
        if not os.path.isdir(root):
            with tarfile.open(corpus) as tar:
                tar.extractall(root)
    paths = []
    for folder, _, files in os.walk(root):
        paths.extend(os.path.join(folder, name) for name in files if name.endswith(".md"))
    paths.sort()
    texts = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            texts.append(f.read())
    return texts


def best_time(fn, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def measure_ours(args):
    """Child process: time search_literal for every query, print JSON."""
    from quenbrix._core import search_literal

    scratch = args.scratch
    texts = load_texts(args.corpus, scratch)
    out = {}
    for query in args.queries:
        # The first call also warms up: it builds the pool and UTF-8 caches.
        count = len(search_literal(texts, query))
        seconds = best_time(lambda: search_literal(texts, query), args.repeat)
        out[query] = {"count": count, "seconds": seconds}
    print(json.dumps(out))


def run_child(args, threads):
    env = dict(os.environ, RAYON_NUM_THREADS=str(threads))
    cmd = [sys.executable, os.path.abspath(__file__), "--child", "--corpus", args.corpus,
           "--scratch", args.scratch, "--repeat", str(args.repeat), "--queries", *args.queries]
    result = subprocess.run(cmd, env=env, check=True, capture_output=True, text=True)
    return json.loads(result.stdout.strip().splitlines()[-1])


def measure_rg(rg, path, empty, query, repeat):
    def run(target):
        subprocess.run([rg, "-j8", "-i", "-F", "-c", "--", query, target],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    startup = best_time(lambda: run(empty), repeat)
    total = best_time(lambda: run(path), repeat)
    counted = subprocess.run([rg, "-i", "-F", "-c", "--", query, path],
                             stdout=subprocess.PIPE, text=True).stdout.strip()
    return max(total - startup, 1e-9), total, int(counted or 0)


def measure_python(texts, query):
    pattern = re.compile(re.escape(query), re.IGNORECASE)

    def run():
        count = 0
        for text in texts:
            for line in text.split("\n"):
                if pattern.search(line):
                    count += 1
        return count

    start = time.perf_counter()
    count = run()
    return time.perf_counter() - start, count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", default=DEFAULT_CORPUS)
    parser.add_argument("--repeat", type=int, default=15)
    parser.add_argument("--queries", nargs="+", default=DEFAULT_QUERIES)
    parser.add_argument("--scratch", default=None, help=argparse.SUPPRESS)
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        measure_ours(args)
        return

    rg = shutil.which("rg")
    if rg is None:
        sys.exit("ripgrep (rg) is needed: apt-get install ripgrep")
    with tempfile.TemporaryDirectory(prefix="qb-bench-search-") as scratch:
        args.scratch = scratch
        texts = load_texts(args.corpus, scratch)
        size = sum(len(t.encode("utf-8")) for t in texts)
        joined = os.path.join(scratch, "all.txt")
        with open(joined, "w", encoding="utf-8") as f:
            # A text without a final newline gets one, so no line of one text
            # runs into the next.
            f.writelines(t if t.endswith("\n") or not t else t + "\n" for t in texts)
        empty = os.path.join(scratch, "empty.txt")
        open(empty, "w").close()

        one = run_child(args, 1)
        eight = run_child(args, 8)
        print(f"{len(texts)} texts, {size / 1e6:.1f} MB; GB/s = bytes / best of {args.repeat}; "
              f"ripgrep without its start-up (raw in brackets); load average "
              f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
        header = (f"{'query':<12} {'matches':>8} {'rg lines':>8} {'ours 1T':>8} {'ours 8T':>8} "
                  f"{'ripgrep':>16} {'python':>7} {'1T/rg':>6} {'8T/rg':>6}  bar")
        print(header)
        all_pass = True
        for query in args.queries:
            rg_engine, rg_raw, rg_count = measure_rg(rg, joined, empty, query, args.repeat)
            py_seconds, py_count = measure_python(texts, query)
            t1 = one[query]["seconds"]
            t8 = eight[query]["seconds"]
            r1 = rg_engine / t1
            r8 = rg_engine / t8
            ok = r8 >= 1.0 and r1 >= 0.5
            all_pass &= ok
            rg_cell = f"{size / rg_engine / 1e9:.2f} ({size / rg_raw / 1e9:.2f})"
            print(f"{query:<12} {one[query]['count']:>8} {rg_count:>8} {size / t1 / 1e9:>8.2f} "
                  f"{size / t8 / 1e9:>8.2f} {rg_cell:>16} {size / py_seconds / 1e9:>7.3f} "
                  f"{r1:>6.2f} {r8:>6.2f}  {'ok' if ok else 'MISSED'}")
            if one[query]["count"] != eight[query]["count"]:
                print(f"  counts differ between thread counts for {query!r}")
            if py_count != one[query]["count"]:
                print(f"  python re.IGNORECASE counts {py_count} lines (its case rules differ)")
        print("bar (8T >= ripgrep, 1T >= 0.5 x ripgrep):", "met" if all_pass else "missed")


if __name__ == "__main__":
    main()
