"""parse_files throughput: one worker against eight, in one run.

Builds a corpus of 20,000 generated notes (deterministic, with wiki links,
embeds, headings, block ids, tags, footnotes and front matter) in a scratch
folder under /tmp, adds every Markdown file under /usr/share/doc and, with
--corpus, the unpacked shared notes corpus. Each thread count runs in its own
subprocess (the pool is sized once per process); the script prints the
wall-clock times, the speed-up of 8 workers over 1 as a ratio, and the peak
memory of the call per MB of input.

Two kinds of generated notes: "typical" notes hold prose paragraphs with
about two links per KB; "dense" notes put a link into every sentence (about
ten per KB), with tags, block ids and footnotes to match. The Python result
grows with the number of facts, and it is built after the workers finish,
under the interpreter lock, so the dense notes show the serial share at its
largest. --density both (the default) runs one after the other.

    python3 bench/bench_parse_files.py [--notes 20000] [--density both] [--corpus] [--repeat 3]
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tarfile

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(HERE, "..", "python")
SCRATCH = "/tmp/qb-bench-parse-files"
CORPUS_TAR = os.path.join(HERE, "..", "..", "shared", "corpus", "notes-corpus.tar.gz")

WORDS = ("alpha beta gamma delta notes index graph folder link page idea draft "
         "review table figure method result café naïve Ärger 東京 ünïcödé").split()


PROSE = ("the of and to in is that for it as with was on be by this are or an from at which not have "
         "alpha beta gamma delta notes index graph folder link page idea draft review table figure method "
         "result system kernel value memory thread parser search query workspace heading block tag café "
         "naïve").split()


def typical_note(rng, i, count):
    def words(n):
        return " ".join(rng.choice(PROSE) for _ in range(n))

    lines = ["---", f"title: Note {i}", f"tags: [t{i % 50}, bench]", "---", "", f"# Note {i} {words(3)}"]
    for section in range(rng.randint(2, 6)):
        lines += ["", f"{'#' * rng.randint(2, 4)} {words(rng.randint(1, 5))}"]
        for _ in range(rng.randint(1, 4)):
            other = rng.randrange(count)
            parts = [words(rng.randint(20, 60))]
            r = rng.random()
            if r < 0.5:
                parts.append(f"[[note-{other}]]")
            elif r < 0.7:
                parts.append(f"[[note-{other}#{rng.choice(PROSE)}|{words(2)}]]")
            elif r < 0.8:
                parts.append(f"[{words(2)}](note-{other}.md)")
            parts.append(words(rng.randint(20, 60)) + ".")
            if rng.random() < 0.1:
                parts.append(f"![[image-{other % 97}.png]]")
            if rng.random() < 0.15:
                parts.append(f"#tag{rng.randrange(200)}")
            if rng.random() < 0.05:
                parts.append(f"[^{section}]")
            if rng.random() < 0.05:
                parts.append(f"^block-{rng.randrange(1000)}")
            lines.append(" ".join(parts))
        if rng.random() < 0.3:
            lines += ["", "```python", "x = '[[not a link]]' # not a tag", "```"]
        if rng.random() < 0.3:
            lines += ["", "- [ ] task " + words(6), "- item $x^2$ " + words(8)]
        if rng.random() < 0.1:
            lines += ["", f"[^{section}]: {words(12)}"]
    return "\n".join(lines) + "\n"


def dense_note(rng, i, count):
    def words(n):
        return " ".join(rng.choice(WORDS) for _ in range(n))

    lines = ["---", f"title: Note {i}", f"tags: [t{i % 50}, bench]", "---", ""]
    lines.append(f"# Note {i} {words(3)}")
    for section in range(rng.randint(2, 6)):
        lines.append("")
        lines.append(f"{'#' * rng.randint(2, 4)} {words(rng.randint(1, 5))}")
        for _ in range(rng.randint(2, 6)):
            other = rng.randrange(count)
            parts = [words(rng.randint(4, 16)),
                     f"[[note-{other}]]" if rng.random() < 0.5 else f"[[note-{other}#{words(1)}|{words(2)}]]",
                     words(rng.randint(2, 8))]
            if rng.random() < 0.3:
                parts.append(f"![[image-{other % 97}.png]]")
            if rng.random() < 0.3:
                parts.append(f"[{words(2)}](note-{other}.md#{words(1)})")
            if rng.random() < 0.3:
                parts.append(f"#tag{rng.randrange(200)}/sub")
            if rng.random() < 0.2:
                parts.append(f"[^{section}]")
            if rng.random() < 0.2:
                parts.append(f"^block-{rng.randrange(1000)}")
            lines.append(" ".join(parts))
        if rng.random() < 0.3:
            lines += ["", "```python", "x = '[[not a link]]' # not a tag", "```"]
        if rng.random() < 0.2:
            lines += ["", "- [ ] task " + words(3), "- item $x^2$ " + words(2)]
        if rng.random() < 0.2:
            lines += ["", f"[^{section}]: {words(6)}"]
    return "\n".join(lines) + "\n"


GENERATORS = {"typical": typical_note, "dense": dense_note}


def build_corpus(notes, density, with_corpus):
    folder = os.path.join(SCRATCH, f"{density}-{notes}")
    if not os.path.isdir(folder):
        shutil.rmtree(folder + ".tmp", ignore_errors=True)
        os.makedirs(folder + ".tmp")
        rng = random.Random(20261212)
        for i in range(notes):
            with open(os.path.join(folder + ".tmp", f"note-{i}.md"), "w", encoding="utf-8") as f:
                f.write(GENERATORS[density](rng, i, notes))
        os.rename(folder + ".tmp", folder)
    paths = sorted(os.path.join(folder, name) for name in os.listdir(folder))
    for root, _dirs, files in os.walk("/usr/share/doc"):
        paths += sorted(os.path.join(root, name) for name in files if name.endswith(".md"))
    if with_corpus:
        unpacked = os.path.join(SCRATCH, "corpus")
        if not os.path.isdir(unpacked):
            with tarfile.open(CORPUS_TAR) as tar:
                tar.extractall(SCRATCH)
        for root, _dirs, files in os.walk(unpacked):
            paths += sorted(os.path.join(root, name) for name in files if name.endswith(".md"))
    # Only files that parse_files accepts (UTF-8, readable).
    kept = []
    for path in paths:
        try:
            with open(path, "rb") as f:
                f.read().decode("utf-8")
            kept.append(path)
        except (OSError, UnicodeDecodeError):
            pass
    return kept


def child(list_file, repeat):
    import resource
    import time
    sys.path.insert(0, PACKAGE)
    from quenbrix import _core

    with open(list_file, encoding="utf-8") as f:
        paths = f.read().split("\n")
    import gc
    _core.parse_files(paths[:8])  # builds the pool outside the timing
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss

    def best_of():
        times = []
        for _ in range(repeat):
            start = time.perf_counter()
            result = _core.parse_files(paths)
            times.append(time.perf_counter() - start)
            assert len(result) == len(paths)
            del result
        return min(times)

    best = best_of()
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    # The result's tuples are built holding the interpreter lock; with the
    # cyclic collector off that serial part shrinks to the object creation.
    gc.disable()
    best_no_gc = best_of()
    print(json.dumps({"best": best, "best_no_gc": best_no_gc, "peak_kb": peak, "before_kb": before}))


def run(args, density):
    paths = build_corpus(args.notes, density, args.corpus)
    input_bytes = sum(os.path.getsize(p) for p in paths)
    list_file = os.path.join(SCRATCH, "paths.txt")
    with open(list_file, "w", encoding="utf-8") as f:
        f.write("\n".join(paths))
    print(f"{density} notes: {len(paths)} files, {input_bytes / 1e6:.1f} MB")

    results = {}
    for threads in (1, 8):
        env = dict(os.environ, RAYON_NUM_THREADS=str(threads))
        out = subprocess.run([sys.executable, __file__, "--child", list_file, "--repeat", str(args.repeat)],
                             env=env, check=True, capture_output=True, text=True).stdout
        results[threads] = json.loads(out)
        r = results[threads]
        growth_mb = (r["peak_kb"] - r["before_kb"]) / 1024
        print(f"  RAYON_NUM_THREADS={threads}: best {r['best'] * 1000:.0f} ms "
              f"({r['best_no_gc'] * 1000:.0f} ms with the collector off), "
              f"{input_bytes / 1e6 / r['best']:.1f} MB/s, peak memory {r['peak_kb'] / 1024:.0f} MB "
              f"({growth_mb / (input_bytes / 2**20):.2f} MB per MB of input above the pre-call peak)")
    ratio = results[1]["best"] / results[8]["best"]
    ratio_no_gc = results[1]["best_no_gc"] / results[8]["best_no_gc"]
    print(f"  speed-up 8 workers vs 1: {ratio:.2f}x (bar: >= 5x); with the collector off: {ratio_no_gc:.2f}x")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--notes", type=int, default=20000)
    parser.add_argument("--density", choices=("typical", "dense", "both"), default="both")
    parser.add_argument("--corpus", action="store_true", help="also the unpacked shared notes corpus")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--child", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        child(args.child, args.repeat)
        return
    for density in (("typical", "dense") if args.density == "both" else (args.density,)):
        run(args, density)
    print(f"load average during the run: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")


if __name__ == "__main__":
    main()
