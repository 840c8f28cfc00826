"""build_index memory when every link is ambiguous, against the same build
with unique names, in one run.

The ambiguous workspace has n notes all named a.md, each in its own folder
(d0/a.md, d1/a.md, ...), each holding the one link [[a]]: every link
resolves to the same group of n candidates. The peer has the same n notes
and n links, but each note has its own name (d0/a0.md, ...) and links to the
next one, so every link resolves to one note. Each build runs in its own
subprocess; the script prints the growth of the process's peak resident
memory over the call (ru_maxrss after minus before, with the inputs already
built), per link, the ratio of the ambiguous build to its peer, and the
growth between sizes (linear memory doubles when n doubles). It also checks
that a link of the ambiguous build lists all n candidates.

    python3 bench/bench_ambiguous_links.py [--sizes 8000 16000 32000] [--repeat 1]
"""

import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(HERE, "..", "python")


def child(kind, n):
    import gc
    import resource
    import time
    sys.path.insert(0, PACKAGE)
    from quenbrix import _core

    if kind == "ambiguous":
        notes = [f"d{i}/a.md" for i in range(n)]
        links = [[("wiki", "a", None)] for _ in range(n)]
    else:
        notes = [f"d{i}/a{i}.md" for i in range(n)]
        links = [[("wiki", f"a{(i + 1) % n}", None)] for i in range(n)]
    empty = [[] for _ in range(n)]
    gc.collect()
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start = time.perf_counter()
    # A supplied (empty) snapshot keeps the disk out of the build.
    index, rows, _ = _core.build_index("/bench", notes, [], [".md"], "resolve", False, links, empty, empty,
                                       physical_paths={})
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    record = index.outgoing(0)[0]
    expected = n if kind == "ambiguous" else 0
    assert len(record[5]) == expected, (kind, len(record[5]))
    print(json.dumps({"kib": peak - before, "seconds": seconds}))


def measure(kind, n, repeat):
    best = None
    for _ in range(repeat):
        out = subprocess.run([sys.executable, __file__, "--child", kind, str(n)], capture_output=True,
                             text=True, check=True)
        result = json.loads(out.stdout)
        if best is None or result["kib"] < best["kib"]:
            best = result
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sizes", type=int, nargs="+", default=[8000, 16000, 32000])
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--child", nargs=2)
    args = parser.parse_args()
    if args.child:
        child(args.child[0], int(args.child[1]))
        return

    print(f"{'notes':>7} {'ambiguous MB':>13} {'B/link':>8} {'s':>6} {'unique MB':>10} {'B/link':>8} "
          f"{'s':>6} {'amb/unique':>11} {'growth':>7}")
    previous = None
    for n in args.sizes:
        amb = measure("ambiguous", n, args.repeat)
        uni = measure("unique", n, args.repeat)
        amb_bytes, uni_bytes = amb["kib"] * 1024, uni["kib"] * 1024
        growth = f"{amb_bytes / previous:.2f}" if previous else "-"
        previous = amb_bytes
        print(f"{n:>7} {amb_bytes / 1e6:>13.1f} {amb_bytes / n:>8.0f} {amb['seconds']:>6.2f} "
              f"{uni_bytes / 1e6:>10.1f} {uni_bytes / n:>8.0f} {uni['seconds']:>6.2f} "
              f"{amb_bytes / uni_bytes:>11.2f} {growth:>7}")


if __name__ == "__main__":
    main()
