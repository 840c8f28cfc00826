"""Growth of parse_text, tag_positions and slugify on hostile notes.

Each input is built at about n bytes and grown (n doubled) until one call
takes at least 0.2 s, or the note reaches --max-mb; then the call is timed at
n and at 2n (best of three) and time(2n) / time(n) is printed. Linear time
gives 2; the inputs are those that drive Markdown parsers or slug numbering
into quadratic time. The native engine's own hostile inputs are timed the
same way by markdown_bench.

The reference parser (pulldown-cmark behind `pcevents --bench LIST`, see
../shared/reference/README.md) is timed on the same texts at the same n and
2n and its growth is printed beside ours, with the n it was timed at ("ref
n"): where one run of it at 2n takes over 5 s (it is quadratic itself on
deep nesting with blank lines), n is divided by four until one does. It is
built with ../shared/reference/build-pcevents.sh when missing, or skipped
with a message when that cannot be done (no cargo). `--ref PATH` names a
built pcevents, `--no-ref` skips it.

    python3 bench/bench_pathological.py [--max-mb 32] [--only SUBSTRING] [--ref PATH]

With --at-mb M each named note is instead built at about M MB and every
call on it is timed (best of three) against one parse of it by the
reference, and the ratio printed.

Sweep mode tries every note made of one short unit repeated: every unit of
one to four characters drawn from the ASCII punctuation, "a", space, tab,
"\r" and "\n" (37 characters). A unit that repeats a shorter one, or is a
rotation of one already tried (its text differs only at the two ends), is
skipped: about 486,000 units are left of 1.9 million. Each unit is screened
in worker processes at two fixed sizes (--screen-bytes and four times that,
best of two); a unit whose time grows by more than --screen-ratio (linear
gives 4) is a suspect, and each suspect is then measured as above, n grown
until one call takes 0.2 s; units whose time(2n)/time(n) reaches 2.5 in
parse_text or tag_positions are reported, with the reference's growth.

    python3 bench/bench_pathological.py --sweep [--jobs 8] [--max-len 4]
        [--chars SET] [--screen-bytes 8000] [--screen-ratio 6] [--max-mb 8]

`--chars` replaces the character set (Python escapes allowed, e.g.
'a \\r\\n*_['); `--max-len` limits the unit length; suspects are grown up
to --max-mb (8 in a sweep). Times are processor times of the calling
process, which a busy machine stretches far less than the wall clock. With
4 processes on a machine shared at a load of about 15, all 486,000 units
took 27 minutes: 11 to screen them, the rest to confirm 388 suspects, most
of them units of mixed "*", "_" and "~"; the 17,575 units of up to 3
characters were screened in 2 minutes.

Two-part sweep (--sweep2) tries every note prefix * k + middle + suffix * k
of bench/two_part_shapes.py (prefixes that open blocks and inline
constructs, a middle of nothing, "a\n" or "\n", suffixes of line starts and
short units). Each shape is screened in worker processes: k is doubled from
a note of 1000 characters until one call takes --screen-ms (or the note
reaches --screen-mb, where a call that is still that fast passes), and a
shape whose time grows by --screen2-ratio or more from k/2 to k (checked
again at k and 2k, then at 2k and 4k, best of two) is a suspect. Suspects are measured as
above (n grown until one call takes 0.2 s, up to --max-mb; a growth of 2.5
or more is measured again, best of five) and those whose
time(2k)/time(k) reaches 2.5 are printed as they come, with the
reference's growth; a table of them ends the run.

    python3 bench/bench_pathological.py --sweep2 [--jobs 3] [--screen-ms 20]
        [--screen-mb 4] [--screen2-ratio 2.3] [--max-mb 8] [--prefixes LIST]

`--prefixes` tries only the shapes of the prefixes it lists, comma-separated
with backslash escapes read (e.g. --prefixes '```\\n,~~~\\n,> ,- '): at a
load of about 15 with 3 processes, the 243 shapes of one prefix took half a
minute, the 12 fence, HTML and other leaf block prefixes 4.5 minutes.

With 3 processes on a machine shared at a load of about 20, the screen took
44 minutes and left about 2,700 suspect pairs, most of them long HTML and
code blocks and container markers before "|" lines, whose confirmation
takes seconds each; on a busy machine the time of a call also steps up
where the note's working memory outgrows a cache, which the screen can
take for growth and the confirmation (at 0.2 s, best of five) drops.

Container sweep (--container-sweep) is the sweep above over the units of
bench/container_units.py instead: a container marker (">", "> ", "- ",
"* ", "1. ", "1) ", "[^a]: ", "> > ") and a line start, in one of seven
forms of one or two lines (the start on the marker's line, again on a
continuation line, followed by a continued text line, after a blank line,
after a thematic break, on an indented line after an item and a blank
line, and that followed by a text line: ">---\n", "1. ---\n   ---\n",
"***\n> ---\n", "- item\n\n  ---\n  text\n"), each with "\n" and with
"\r\n" line endings, repeated k times. The line starts are every string of
one to --max-len (2) characters over --chars (by default "-*_=+`~<>#$|:![].",
space and "a"), and runs of each of those characters of three to eight,
alone, and of three and four followed by " ", "a" or " a", and spaced out
("- - -"). About 69,000 units; they are screened and their suspects
confirmed as in --sweep, with the reference measured once for each unit
that grows.

    python3 bench/bench_pathological.py --container-sweep [--jobs 3] [--max-len 2]
        [--chars SET] [--screen-bytes 8000] [--screen-ratio 6] [--max-mb 8]

Opener sweep (--opener-sweep) tries every block opener of
bench/opener_shapes.py on a first line of k characters followed by k short
lines ("\n" or "a\n"), so that a block that reads its first line again for
each later line grows by 4 a doubling: HTML blocks of every kind (those
that end at "</script>", "</pre>", "</style>", "</textarea>", "-->",
"?>", ">" or "]]>", those that end at a blank line), fences (a long info
string, a long first line, a long fence), "$$", "---" and "+++" blocks,
headings, setext underlines, thematic breaks, block quotes, list and task
items, footnote and link reference definitions (long body, destination,
open title, label), table header and body cells, indented code and a
paragraph; each at the top level, in a block quote and in a list item
(later lines indented under it or not), with "\n" and with "\r\n" line
endings: about 800 shapes. They are screened and confirmed as in --sweep2.

    python3 bench/bench_pathological.py --opener-sweep [--jobs 3] [--screen-ms 20]
        [--screen-mb 4] [--screen2-ratio 2.3] [--max-mb 8]
"""

import argparse
import multiprocessing
import os
import shutil
import string
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python"))

from quenbrix import _core  # noqa: E402
import container_units  # noqa: E402
import opener_shapes  # noqa: E402
import two_part_shapes  # noqa: E402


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

# Lines ending in a lone carriage return, alone and after text or block
# starts; the quotes and headings came out of the sweep below.
NOTES.update({
    "lone CR line ends": lambda n: "\r" * n,
    "text lines ending in a lone CR": lambda n: "a\r" * (n // 2),
    "list items ending in a lone CR": lambda n: "- a\r" * (n // 4),
    "table rows ending in a lone CR": lambda n: "|a|\r|-|\r" + "|a|\r" * (n // 4),
    "block quotes ending in a lone CR": lambda n: "\r>" * (n // 2),
    "ATX headings ending in a lone CR": lambda n: "\r#" * (n // 2),
})

# HTML blocks that end at a marker, opened by a long first line, then many
# short lines: every opener of such a block, at the top level, in a block
# quote and in a list item. And "---" lines that could open a metadata block
# inside a container, where no closing line follows at column 0.
HTML_END_OPENERS = ["<script>", "<pre>", "<style>", "<textarea>", "<!--", "<?", "<!A", "<![CDATA["]


def long_first_line(opener, first, later):
    """A note of about n bytes: `first` + `opener` + n/2 bytes on one line,
    then short lines under the container prefix `later`."""
    return lambda n: first + opener + "x" * (n // 2) + "\n" + (later + "y\n") * (n // (4 + 2 * len(later)))


for _opener in HTML_END_OPENERS:
    for _where, _first, _later in (("", "", ""), (" in a quote", "> ", "> "), (" in an item", "- ", "  ")):
        NOTES[f"{_opener} with a long first line{_where}"] = long_first_line(_opener, _first, _later)
NOTES.update({
    "html comment openers, then empty lines": lambda n: "<!--" * (n // 8) + "\n" * (n // 2),
    "script block with a long first line, closed": lambda n: (
        "<script>" + "x" * (n // 2) + "\n" + "y\n" * (n // 4) + "</script>\n"
    ),
    "metadata openers in quotes": lambda n: ">---\n" * (n // 5),
    "metadata openers in ordered items, CRLF": lambda n: "1) ---\r\n" * (n // 8),
    "metadata openers in footnote definitions": lambda n: "[^a]: ---\n" * (n // 10),
    "metadata openers in items after a blank line": lambda n: "- item\n\n  ---\n  text\n" * (n // 21),
})

# Wide table headers over short rows: a table pads its short rows with empty
# cells, at most 2^18 of them, so the cells stay linear in the note's size;
# the last note holds as many such tables as fit.
NOTES.update({
    "wide table header over one-byte rows": lambda n: (
        "|a" * (n // 6) + "|\n" + "|-" * (n // 6) + "|\n" + "x\n" * (n // 6)
    ),
    "wide aligned table header over one-byte rows": lambda n: (
        "|a" * (n // 8) + "|\n" + "|:-:" * (n // 8) + "|\n" + "x\n" * (n // 8)
    ),
    "wide table header over rows of one cell": lambda n: (
        "|a" * (n // 8) + "|\n" + "|-" * (n // 8) + "|\n" + "|x|\n" * (n // 8)
    ),
    "wide table header without outer pipes": lambda n: (
        "a|" * (n // 6) + "a\n" + "-|" * (n // 6) + "-\n" + "x\n" * (n // 6)
    ),
    "tables of 512 columns over 512 one-byte rows": lambda n: (
        ("|a" * 512 + "|\n" + "|-" * 512 + "|\n" + "x\n" * 512 + "\n") * max(1, n // 3075)
    ),
})

CALLS = {
    "parse_text": _core.parse_text,
    "tag_positions": _core.tag_positions,
}


# The calls run on the calling thread alone, so their processor time is
# their time: unlike the wall clock it leaves out the time other processes
# on a busy machine take from them.
clock = time.process_time


def best(fn, text, reps=3):
    b = float("inf")
    for _ in range(reps):
        t0 = clock()
        fn(text)
        b = min(b, clock() - t0)
    return b


def grown_size(fn, make, max_bytes):
    """The n at which one call first takes 0.2 s, or the text reaches max_bytes."""
    n = 10_000
    text = make(n)
    while len(text.encode()) < max_bytes:
        t0 = clock()
        fn(text)
        if clock() - t0 >= 0.2:
            break
        n *= 2
        text = make(n)
    return n


def growth(fn, make, max_bytes):
    n = grown_size(fn, make, max_bytes)
    text, twice = make(n), make(2 * n)
    ta, tb = best(fn, text), best(fn, twice)
    return tb / max(ta, 1e-6), ta, n, len(text.encode()), len(twice.encode())


# The reference parser, run as a separate program on the same texts.


def find_reference(path, wanted):
    """The pcevents binary, or None with a message saying why it is skipped."""
    if not wanted:
        return None
    if path:
        return path
    # The shared folder sits beside the repository, or beside the folder of
    # its worktrees.
    tail = os.path.join("shared", "reference", "build-pcevents.sh")
    scripts = [os.path.join(HERE, "..", "..", tail), os.path.join(HERE, "..", "..", "..", tail)]
    script = next((s for s in scripts if os.path.exists(s)), None)
    if script is None:
        print("reference skipped: shared/reference/build-pcevents.sh not found", file=sys.stderr)
        return None
    cargo = shutil.which("cargo") or os.path.expanduser("~/.cargo/bin/cargo")
    built = "/tmp/pcevents-0.13.4/pcevents-vendored/pcevents/target/release/pcevents"
    if not os.path.exists(built) and not os.access(cargo, os.X_OK):
        print("reference skipped: cargo not found to build pcevents", file=sys.stderr)
        return None
    r = subprocess.run(["bash", script], capture_output=True, text=True)
    if r.returncode != 0:
        print(f"reference skipped: build-pcevents.sh failed: {r.stderr.strip()}", file=sys.stderr)
        return None
    return r.stdout.strip()


# One reference run (two parses) may take this long before the reference is
# measured on a smaller note: it is itself quadratic on some of the inputs
# (deep nesting with blank lines, some delimiter mixes), where timing it at
# our sizes would take hours.
REF_LIMIT_S = 5.0


def reference_time(ref, text):
    """Processor time of one parse of `text` (events with byte ranges) by the reference.

    `pcevents --bench LIST R` parses the text 2R times (with byte ranges and
    without); R is chosen from a first run so that they fill about 0.3 s (3
    to 50), and the child's processor time is divided among them, so a busy
    machine does not stretch it as it does the wall clock. A first run that
    takes over REF_LIMIT_S raises subprocess.TimeoutExpired.
    """
    import resource

    with tempfile.TemporaryDirectory(prefix="qb-patho-") as d:
        note, listing = os.path.join(d, "note.md"), os.path.join(d, "list")
        with open(note, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        with open(listing, "w") as f:
            f.write(note + "\n")

        def timed(rounds, timeout=None):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            subprocess.run([ref, "--bench", listing, str(rounds)], capture_output=True,
                           check=True, timeout=timeout)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            return used / (2 * rounds)

        first = timed(1, REF_LIMIT_S)
        if first >= 0.15:
            return first
        return timed(max(3, min(50, int(0.15 / max(first, 1e-4)))))


_reference_cache = {}


def reference_growth(ref, make, n):
    """The reference's time(2m)/time(m) and m: m is n, or n divided by four
    until one run of the reference at 2m stays within REF_LIMIT_S."""
    if ref is None:
        return None, None
    key = (make, n)
    if key not in _reference_cache:
        m, result = n, (None, None)
        while m >= 1000:
            try:
                big = reference_time(ref, make(2 * m))
                result = (big / reference_time(ref, make(m)), m)
                break
            except subprocess.TimeoutExpired:
                m //= 4
        _reference_cache[key] = result
    return _reference_cache[key]


def fmt_ratio(r):
    return "-" if r is None else f"{r:.2f}"


def run_notes(args, ref):
    max_bytes = int(args.max_mb * 1e6)
    worst = 0.0
    print(f"{'input':<44} {'call':<14} {'t(2n)/t(n)':>10} {'reference':>9} {'t(n) ms':>9} "
          f"{'n bytes':>10} {'2n bytes':>10} {'ref n':>10}")
    rows = [(name, call, CALLS[call], make) for name, make in NOTES.items() for call in CALLS]
    rows.append(("one long heading text", "slugify", _core.slugify, lambda n: "Ab Ç-d_e " * (n // 10)))
    for name, call, fn, make in rows:
        if args.only not in name:
            continue
        ratio, ta, n, a, b = growth(fn, make, max_bytes)
        # The reference parses Markdown; it has no slug numbering to compare.
        peer, ref_n = reference_growth(ref, make, n) if call != "slugify" else (None, None)
        worst = max(worst, ratio)
        print(f"{name:<44} {call:<14} {ratio:10.2f} {fmt_ratio(peer):>9} {ta * 1e3:9.1f} "
              f"{a:10d} {b:10d} {ref_n or '-':>10}", flush=True)
    print(f"worst ratio: {worst:.2f}")


# Sweep over short repeated units.

SWEEP_CHARS = string.punctuation + "a \t\r\n"


def run_at_size(args, ref):
    """Each named note built at --at-mb: the processor time of each call on
    it against one parse of it by the reference, as a ratio."""
    size = int(args.at_mb * 1e6)
    print(f"{'input':<58} {'call':<14} {'ms':>8} {'reference ms':>12} {'ratio':>6} {'bytes':>9}")
    for name, make in NOTES.items():
        if args.only not in name:
            continue
        text = make(size)
        try:
            peer = reference_time(ref, text) if ref else None
        except subprocess.TimeoutExpired:
            peer = None
        for call, fn in CALLS.items():
            t = best(fn, text)
            ratio = None if peer is None else t / peer
            print(f"{name:<58} {call:<14} {t * 1e3:8.1f} "
                  f"{'-' if peer is None else f'{peer * 1e3:.1f}':>12} {fmt_ratio(ratio):>6} "
                  f"{len(text.encode()):9d}", flush=True)


def is_canonical(unit):
    """Whether `unit` is the least of its rotations and no repetition of a shorter unit."""
    k = len(unit)
    for r in range(1, k):
        rot = unit[r:] + unit[:r]
        if rot < unit:
            return False
        if rot == unit:  # periodic: a repetition of its first r characters
            return False
    return True


def sweep_units(chars, max_len):
    import itertools

    for k in range(1, max_len + 1):
        for t in itertools.product(chars, repeat=k):
            u = "".join(t)
            if is_canonical(u):
                yield u


def repeated(unit):
    return lambda n: unit * max(1, n // len(unit))


_screen_args = None


def _screen_init(args):
    global _screen_args
    _screen_args = args


def screen(unit):
    """The calls whose time on `unit` repeated grows faster than linear at fixed sizes."""
    small, ratio = _screen_args
    make = repeated(unit)
    suspect = []
    for call, fn in CALLS.items():
        # A first pass at two sizes, best of two; a growth above the bound
        # is checked again at four times the sizes, best of three, to drop
        # units a burst of load made look slow. A growth of twice the bound
        # (quadratic time gives 16), or a call that already takes 0.1 s,
        # needs no second look.
        ta = max(best(fn, make(small), 2), 1e-6)
        tb = best(fn, make(4 * small), 2)
        if tb / ta <= ratio:
            continue
        if tb / ta <= 2 * ratio and tb < 0.1:
            tc = best(fn, make(16 * small), 3)
            if tc / max(best(fn, make(4 * small), 3), 1e-6) <= ratio:
                continue
        suspect.append(call)
    return unit, suspect


def with_reference(rows, ref, make):
    """`rows` (call, ratio, ta, n, a) of one note shape, each with the
    reference's growth and its n added where the ratio reaches 2.5. The
    reference is timed once, at the n of the first such row: it parses the
    same notes whichever of our calls grew."""
    grown = [r for r in rows if r[1] >= 2.5]
    peer = reference_growth(ref, make, grown[0][3]) if grown else (None, None)
    return [r + (peer if r[1] >= 2.5 else (None, None)) for r in rows]


def confirm(job):
    """The growth of each suspect call of one unit, with the reference's growth."""
    unit, calls, max_bytes, ref = job
    make = repeated(unit)
    rows = [(call,) + growth(CALLS[call], make, max_bytes)[:4] for call in calls]
    return unit, with_reference(rows, ref, make)


def sweep_chars(args, default):
    chars = args.chars.encode().decode("unicode_escape") if args.chars else default
    return "".join(sorted(set(chars)))


def run_sweep(args, ref):
    chars = sweep_chars(args, SWEEP_CHARS)
    t0 = time.perf_counter()
    units = list(sweep_units(chars, args.max_len))
    print(f"sweep: {len(chars)} characters, units of 1 to {args.max_len}: "
          f"{len(units)} after skipping repetitions and rotations", flush=True)
    run_unit_sweep("sweep", units, args, ref, t0)


def run_container_sweep(args, ref):
    """Units of a container marker and a line start (bench/container_units.py)."""
    chars = sweep_chars(args, container_units.ALPHABET)
    t0 = time.perf_counter()
    units = container_units.units(chars, args.max_len)
    print(f"container sweep: {len(container_units.MARKERS)} markers, {len(container_units.FORMS)} "
          f"forms, {len(container_units.line_starts(chars, args.max_len))} line starts "
          f"(every one of 1 to {args.max_len} of {len(chars)} characters, and runs), "
          f"2 line endings: {len(units)} units", flush=True)
    run_unit_sweep("container sweep", units, args, ref, t0)


def run_unit_sweep(label, units, args, ref, t0):
    """Screens every unit repeated, confirms the suspects and prints those
    that grow by 2.5 or more, with the reference's growth."""
    suspects = []
    with multiprocessing.Pool(args.jobs, _screen_init,
                              ((args.screen_bytes, args.screen_ratio),)) as pool:
        for i, (unit, calls) in enumerate(pool.imap_unordered(screen, units, chunksize=64)):
            if calls:
                suspects.append((unit, calls))
            if (i + 1) % 50_000 == 0:
                print(f"  screened {i + 1}, suspect units {len(suspects)}, "
                      f"{time.perf_counter() - t0:.0f} s", flush=True)
        print(f"screened {len(units)} units in {time.perf_counter() - t0:.0f} s: "
              f"{sum(len(c) for _, c in suspects)} suspect (unit, call) pairs", flush=True)
        max_bytes = int(args.max_mb * 1e6)
        jobs = [(u, calls, max_bytes, ref) for u, calls in sorted(suspects)]
        found = []
        for unit, rows in pool.imap_unordered(confirm, jobs):
            for call, ratio, ta, n, a, peer, ref_n in rows:
                if ratio >= 2.5:
                    found.append((unit, call, ratio, peer, ta, a, ref_n))
                    print(f"  {unit!r} {call}: {ratio:.2f} (reference {fmt_ratio(peer)})", flush=True)
        print(f"confirmed {sum(len(c) for _, c in suspects)} suspect (unit, call) pairs: "
              f"{time.perf_counter() - t0:.0f} s", flush=True)
    print_found(found, "unit", repr, 16)
    print(f"{label}: {len(found)} (unit, call) pairs of {len(units)} units grow by 2.5 or more "
          f"({time.perf_counter() - t0:.0f} s)")


def print_found(found, what, name, min_width):
    """The table that ends a sweep: one row per (note, call) pair found,
    (note, call, ratio, reference ratio, t(n), n, reference n), fastest
    growth first; `name` gives the note's name."""
    width = max([min_width] + [len(name(r[0])) for r in found])
    print(f"{what:<{width}} {'call':<14} {'t(2n)/t(n)':>10} {'reference':>9} {'t(n) ms':>9} "
          f"{'n bytes':>10} {'ref n':>10}")
    for note, call, ratio, peer, ta, a, ref_n in sorted(found, key=lambda r: -r[2]):
        print(f"{name(note):<{width}} {call:<14} {ratio:10.2f} {fmt_ratio(peer):>9} "
              f"{ta * 1e3:9.1f} {a:10d} {ref_n or '-':>10}", flush=True)


# Depth sweep: lines under deep containers.

DEPTH_PREFIXES = ["> ", "- ", "* ", "+ ", "1. ", "1) ", ">", "- > ", "> - "]
DEPTH_LINE_STARTS = [c + tail for c in string.punctuation + "a \t" for tail in ("", "|")]


def depth_note(prefix, line, first):
    """k containers opened by `prefix` on the first line, then k lines `line`.

    The first line's text is `line` itself, or `first` when given; the
    depth is the number of lines, so a cost per line that grows with the
    depth makes the note quadratic.
    """

    def make(n):
        k = max(1, n // (len(prefix) + len(line) + 1))
        return prefix * k + (line if first is None else first) + "\n" + (line + "\n") * k

    return make


def run_depth_sweep(args, ref):
    """Lines under deep containers, whose cost must not grow with the depth.

        python3 bench/bench_pathological.py --depth-sweep [--screen-bytes 8000]
            [--screen-ratio 6] [--max-mb 8]

    Each container prefix ("> ", "- ", "1. ", ...) opens k containers on
    the first line, then k lines follow that start with one of the line
    starts (each ASCII punctuation character, "a", space and tab, alone and
    followed by "|"); the first line's text is that line start, or "a". A
    cost per line that grows with the depth makes such a note quadratic.
    Every shape is screened at two sizes as in the sweep, suspects are
    measured as above, and shapes whose time(2n)/time(n) reaches 2.5 are
    reported with the reference's growth; the "|" lines under every prefix
    are always measured and shown.
    """
    t0 = time.perf_counter()
    small, fn = args.screen_bytes, _core.parse_text
    shapes = [(p, line, first) for p in DEPTH_PREFIXES for line in DEPTH_LINE_STARTS
              for first in (None, "a")]
    print(f"depth sweep: {len(DEPTH_PREFIXES)} prefixes, {len(DEPTH_LINE_STARTS)} line starts, "
          f"first line the same or 'a': {len(shapes)} shapes", flush=True)
    suspects = []
    for shape in shapes:
        make = depth_note(*shape)
        # As in the sweep: a growth above the bound, unless twice the bound
        # or at a call of 0.1 s, is looked at again at four times the sizes.
        ta = max(best(fn, make(small), 2), 1e-6)
        tb = best(fn, make(4 * small), 2)
        if tb / ta <= args.screen_ratio:
            continue
        if tb / ta <= 2 * args.screen_ratio and tb < 0.1:
            tc = best(fn, make(16 * small), 3)
            if tc / max(best(fn, make(4 * small), 3), 1e-6) <= args.screen_ratio:
                continue
        suspects.append(shape)
    print(f"screened {len(shapes)} shapes in {time.perf_counter() - t0:.0f} s: "
          f"{len(suspects)} suspect", flush=True)
    max_bytes = int(args.max_mb * 1e6)
    # The users' shape ("|" lines) under every prefix is always measured.
    shown = [(p, "|", None) for p in DEPTH_PREFIXES]
    print(f"{'prefix':<8} {'line':<6} {'first':<6} {'t(2n)/t(n)':>10} {'reference':>9} "
          f"{'t(n) ms':>9} {'n bytes':>10} {'ref n':>10}")
    found = 0
    for shape in shown + [s for s in suspects if s not in shown]:
        make = depth_note(*shape)
        ratio, ta, n, a, _ = growth(fn, make, max_bytes)
        if shape not in shown and ratio < 2.5:
            continue
        found += ratio >= 2.5
        peer, ref_n = reference_growth(ref, make, n)
        p, line, first = shape
        print(f"{p!r:<8} {line!r:<6} {first or '-'!r:<6} {ratio:10.2f} {fmt_ratio(peer):>9} "
              f"{ta * 1e3:9.1f} {a:10d} {ref_n or '-':>10}", flush=True)
    print(f"depth sweep: {found} of {len(shapes)} shapes grow by 2.5 or more "
          f"({time.perf_counter() - t0:.0f} s)")


# Sweep over two-part notes: prefix * k + middle + suffix * k.

_screen2_args = None


def _screen2_init(args):
    global _screen2_args
    _screen2_args = args


def screen2(shape):
    """The calls whose time on `shape` grows by the screen ratio or more at a small budget."""
    budget, cap, bound = _screen2_args
    make = two_part_shapes.sized(shape)
    suspect = []
    for call, fn in CALLS.items():
        n, before, t = 1000, None, None
        while True:
            text = make(n)
            t0 = clock()
            fn(text)
            t = clock() - t0
            if t >= budget:
                break
            if len(text) >= cap:
                t = None  # still fast at the largest note screened
                break
            before, n = t, 2 * n
        if t is None:
            continue
        if before is not None and t / max(before, 1e-6) < bound:
            continue
        # Second looks at n and 2n, then 2n and 4n, best of two, drop a
        # burst of load and the step of a size where the note's working
        # memory first leaves a cache or is first mapped.
        tb = best(fn, make(2 * n), 2)
        if tb / max(best(fn, make(n), 2), 1e-6) < bound:
            continue
        if tb < 5 * budget and best(fn, make(4 * n), 2) / max(tb, 1e-6) < bound:
            continue
        suspect.append(call)
    return shape, suspect


def confirm2(job):
    """The growth of each suspect call of one shape at the full budget and,
    where it reaches 2.5, the reference's growth on the same notes."""
    shape, calls, max_bytes, ref = job
    make = two_part_shapes.sized(shape)
    rows = []
    for call in calls:
        fn = CALLS[call]
        ratio, ta, n, a, b = growth(fn, make, max_bytes)
        if ratio >= 2.5:
            # Once more, best of five: on a busy machine a burst of load during
            # the larger note's runs can pass for growth.
            text, twice = make(n), make(2 * n)
            ratio = min(ratio, best(fn, twice, 5) / max(best(fn, text, 5), 1e-6))
        rows.append((call, ratio, ta, n, a))
    return shape, with_reference(rows, ref, make)


def run_sweep2(args, ref):
    shapes = two_part_shapes.shapes(args.prefixes)
    print(f"sweep2: {len(shapes)} shapes prefix*k + middle + suffix*k, screened to "
          f"{args.screen_ms:g} ms or {args.screen_mb:g} MB", flush=True)
    run_shape_sweep("sweep2", shapes, args, ref)


def run_opener_sweep(args, ref):
    """Block openers on a long first line, then many short lines (bench/opener_shapes.py)."""
    shapes = opener_shapes.shapes()
    print(f"opener sweep: {len(opener_shapes.OPENERS)} openers, {len(opener_shapes.CONTAINERS)} "
          f"containers, {len(opener_shapes.SHORT_LINES)} short lines, 2 line endings: "
          f"{len(shapes)} shapes, screened to {args.screen_ms:g} ms or {args.screen_mb:g} MB",
          flush=True)
    run_shape_sweep("opener sweep", shapes, args, ref)


def run_shape_sweep(label, shapes, args, ref):
    """Screens every two-part shape, confirms the suspects and prints those
    that grow by 2.5 or more, with the reference's growth."""
    t0 = time.perf_counter()
    suspects = []
    with multiprocessing.Pool(args.jobs, _screen2_init, ((args.screen_ms / 1e3, int(args.screen_mb * 1e6),
                                                          args.screen2_ratio),)) as pool:
        for i, (shape, calls) in enumerate(pool.imap_unordered(screen2, shapes, chunksize=8)):
            if calls:
                suspects.append((shape, calls))
            for call in calls:
                print(f"  suspect {two_part_shapes.name(shape)} {call}", flush=True)
            if (i + 1) % 1000 == 0:
                print(f"  screened {i + 1}, suspect shapes {len(suspects)}, "
                      f"{time.perf_counter() - t0:.0f} s", flush=True)
        pairs = sum(len(calls) for _, calls in suspects)
        print(f"screened {len(shapes)} shapes in {time.perf_counter() - t0:.0f} s: "
              f"{pairs} suspect (shape, call) pairs", flush=True)
        max_bytes = int(args.max_mb * 1e6)
        found = []
        jobs = [(shape, calls, max_bytes, ref) for shape, calls in suspects]
        for shape, rows in pool.imap_unordered(confirm2, jobs):
            for call, ratio, ta, n, a, peer, ref_n in rows:
                if ratio < 2.5:
                    continue
                found.append((shape, call, ratio, peer, ta, a, ref_n))
                print(f"  {two_part_shapes.name(shape)} {call}: {ratio:.2f} (reference "
                      f"{fmt_ratio(peer)}), {ta * 1e3:.1f} ms at {a} bytes", flush=True)
        print(f"confirmed {pairs} suspects: {time.perf_counter() - t0:.0f} s", flush=True)
    print_found(found, "shape", two_part_shapes.name, 48)
    print(f"{label}: {len(found)} (shape, call) pairs of {len(shapes)} shapes grow by 2.5 or more "
          f"({time.perf_counter() - t0:.0f} s)")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--max-mb", type=float, default=None, help="32, or 8 in a sweep")
    ap.add_argument("--only", default="")
    ap.add_argument("--ref", default="", help="path of a built pcevents")
    ap.add_argument("--no-ref", action="store_true", help="skip the reference parser")
    ap.add_argument("--sweep", action="store_true", help="sweep short repeated units")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--max-len", type=int, default=None,
                    help="longest unit (--sweep, 4) or longest line start of every "
                         "combination (--container-sweep, 2)")
    ap.add_argument("--chars", default="",
                    help="characters of the units (--sweep) or line starts (--container-sweep)")
    ap.add_argument("--screen-bytes", type=int, default=8000)
    ap.add_argument("--screen-ratio", type=float, default=6.0)
    ap.add_argument("--depth-sweep", action="store_true",
                    help="lines of every start under deep containers")
    ap.add_argument("--container-sweep", action="store_true",
                    help="sweep units of a container marker and a line start")
    ap.add_argument("--sweep2", action="store_true", help="sweep prefix*k + middle + suffix*k")
    ap.add_argument("--opener-sweep", action="store_true",
                    help="sweep block openers on a long first line, then many short lines")
    ap.add_argument("--screen-ms", type=float, default=20,
                    help="screen budget of one call (--sweep2, --opener-sweep)")
    ap.add_argument("--screen-mb", type=float, default=4,
                    help="largest note screened (--sweep2, --opener-sweep)")
    ap.add_argument("--screen2-ratio", type=float, default=2.3,
                    help="growth of a suspect (--sweep2, --opener-sweep)")
    ap.add_argument("--prefixes", default="",
                    help="comma-separated prefixes of the shapes tried, backslash escapes read (--sweep2)")
    ap.add_argument("--at-mb", type=float, default=None,
                    help="time the named notes at this size against the reference instead")
    args = ap.parse_args()
    try:
        args.prefixes = two_part_shapes.prefixes_from(args.prefixes)
    except ValueError as e:
        ap.error(str(e))
    sweeps = (args.sweep, args.depth_sweep, args.container_sweep, args.sweep2, args.opener_sweep)
    if sum(sweeps) > 1:
        ap.error("choose one of --sweep, --depth-sweep, --container-sweep, --sweep2 and --opener-sweep")
    if args.max_mb is None:
        args.max_mb = 8 if any(sweeps) else 32
    if args.max_len is None:
        args.max_len = 2 if args.container_sweep else 4
    ref = find_reference(args.ref, not args.no_ref)
    if args.depth_sweep:
        run_depth_sweep(args, ref)
    elif args.container_sweep:
        run_container_sweep(args, ref)
    elif args.sweep2:
        run_sweep2(args, ref)
    elif args.opener_sweep:
        run_opener_sweep(args, ref)
    elif args.sweep:
        run_sweep(args, ref)
    elif args.at_mb is not None:
        run_at_size(args, ref)
    else:
        run_notes(args, ref)


if __name__ == "__main__":
    main()
