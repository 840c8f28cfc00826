"""Peak memory of parse_text and tag_positions against the reference Markdown parser, per note shape.

For each shape the script writes a note of about --mb megabytes to a scratch
folder and measures, each in a fresh process:

- quenbrix, once per API call named in --api (parse_text, tag_positions or
  both): the peak resident memory of one call beyond what the process held
  with the note already loaded as a str (the peak is reset through
  /proc/self/clear_refs right before the call). Both calls read a str
  through its UTF-8 form, which CPython makes once and keeps inside the str
  for a str that is not pure ASCII; that form is made before the measurement
  and shown in its own column (the "UTF-8 MB" column), as part of the input
  string, not of the call;
- the reference parser (pulldown-cmark, `pcevents --bench LIST 1`): its whole
  peak resident memory, note included, as /usr/bin/time reports it.

Shapes: ordinary notes (one large table, one long list, one long block
quote, paragraphs, the shared notes corpus joined into one note) and hostile
ones (a paragraph of "*_", "*[", "<*" or "[\n" repeated, one table cell full
of escaped pipes, a table whose header and delimiter rows are millions of
columns wide, a one-column table whose body row is), and long leaf blocks
(fenced and indented code, each kind of HTML block, front matter, display
math), each at the top level, in a block quote ("quote-...") and in a list
item ("item-...").

--unit (once per unit; write --unit=-x for a unit that starts with "-")
measures notes made of one short unit repeated instead (backslash escapes
are read: '\\n', '\\t', '\\r'); --sweep 1 or --sweep 2 measures every
unit of one or two characters over ASCII punctuation, "a", space, tab, "\\r"
and "\\n", and --top shows only the units of the highest ratio. A
measurement that fails or takes over --timeout seconds shows as "-".

--sweep2 measures every note prefix * k + middle + suffix * k of
bench/two_part_shapes.py at about --mb megabytes, --jobs at once, each call
of ours in a process forked from a worker that has the module loaded (so a
shape costs a fork, not an interpreter start), and prints the shapes whose
ratio to the reference's peak is above --above (1.0) as they come, then a
table of them, highest first. With 2 processes on a busy machine it
measures about three shapes a second at 2 MB; shapes where a call or the
reference runs past --timeout (give 10 or so) take that long each.
--prefixes measures only the shapes of the prefixes it lists,
comma-separated with backslash escapes read (e.g. '$$\\n,---\\n,> '): with 3
processes at a load of about 15, the 12 fence, HTML and other leaf block
prefixes (2,916 shapes) took 5.5 minutes at 2 MB.

The reference is $QB_REFERENCE_PARSER or --ref, else it is built with
../shared/reference/build-pcevents.sh when cargo is there; without either
that column is skipped with a message.

    python3 bench/bench_memory.py [--mb 10] [--corpus /tmp/corpus/corpus] [--shapes table,list,...]
                                  [--api parse_text,tag_positions] [--ref PCEVENTS]
    python3 bench/bench_memory.py --unit '*_' --unit '[\\n' --unit='-\\n' [--mb 10]
    python3 bench/bench_memory.py --sweep 2 --mb 1 --top 20 [--jobs 4]
    python3 bench/bench_memory.py --sweep2 --mb 2 [--jobs 3] [--above 1.0] [--timeout 30]
                                  [--prefixes LIST]
"""

import argparse
import codecs
import concurrent.futures
import os
import shutil
import string
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(HERE, "..", "python")
SCRATCH = "/tmp/qb-bench-memory"
BUILD_REF = os.path.join(HERE, "..", "..", "shared", "reference", "build-pcevents.sh")
APIS = ("parse_text", "tag_positions")
# The characters of swept units: what opens or closes inline and block
# constructs, a letter, and the white space that ends or indents lines.
SWEEP_CHARS = string.punctuation + "a \t\r\n"


def repeat_to(make_line, size):
    out, total, i = [], 0, 0
    while total < size:
        line = make_line(i)
        out.append(line)
        total += len(line)
        i += 1
    return "".join(out)


def repeat_unit(unit, size):
    return unit * max(1, size // len(unit))


def table(size):
    return "|a|b|\n|-|-|\n" + "|x|y|\n" * (size // 6)


def list_note(size):
    return repeat_to(lambda i: f"- item {i} with a few words\n", size)


def quote(size):
    return repeat_to(lambda i: f"> quoted line {i} with a few words\n", size)


def paragraphs(size):
    return repeat_to(lambda i: f"A line of prose number {i} with a few words.\n" + ("\n" if i % 5 == 4 else ""), size)


def escaped_pipes(size):
    # One body cell holds every "\|": a single cell as long as the note.
    return "|a|\n|-|\n|" + repeat_unit("\\|", size)


def wide_head(size):
    # Header and delimiter rows of size/4 columns each.
    columns = size // 4
    return "|a" * columns + "|\n" + "|-" * columns + "|\n"


def wide_row(size):
    # A one-column table whose one body row has size/2 cells.
    return "|a|\n|-|\n" + "|a" * (size // 2) + "|\n"


# Long leaf blocks: an opening line, then lines of "a" (or blank lines, for
# the "-blank" kinds) up to the size, then a closing line where the block
# has one. Each kind is measured at the top level, inside a block quote and
# inside a list item.
LEAF_BLOCKS = {
    "fence": ("```\n", "a\n", "```\n"),
    "fence-blank": ("```\n", "\n", "```\n"),
    "indented": ("    a\n", "    a\n", ""),
    "html-pre": ("<pre>\n", "a\n", "</pre>\n"),
    "html-comment": ("<!--\n", "a\n", "-->\n"),
    "html-comment-blank": ("<!--\n", "\n", "-->\n"),
    "html-pi": ("<?\n", "a\n", "?>\n"),
    "html-decl": ("<!A\n", "a\n", ">\n"),
    "html-cdata": ("<![CDATA[\n", "a\n", "]]>\n"),
    "html-div": ("<div>\n", "a\n", ""),
    "html-tag": ("<a>\n", "a\n", ""),
    "front-matter": ("---\n", "a\n", "---\n"),
    "math": ("$$\n", "a\n", "$$\n"),
}
LEAF_CONTAINERS = {"": ("", ""), "quote-": ("> ", "> "), "item-": ("- ", "  ")}


def leaf_block(kind, container, size):
    opening, line, closing = LEAF_BLOCKS[kind]
    first, rest = LEAF_CONTAINERS[container]
    # A blank line in a container keeps its markers without a space after them.
    unit = rest + line if line.strip() else rest.rstrip() + line
    return first + opening + unit * (size // len(unit)) + (rest + closing if closing else "")


def leaf_block_makers(size):
    return {container + kind: (lambda k=kind, c=container: leaf_block(k, c, size))
            for container in LEAF_CONTAINERS for kind in LEAF_BLOCKS}


def corpus(root):
    parts = []
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if name.endswith(".md"):
                with open(os.path.join(folder, name), "rb") as f:
                    parts.append(f.read().decode("utf-8", "replace"))
    return "\n\n".join(parts)


def shape_makers(size, corpus_root):
    makers = {
        "table": lambda: table(size),
        "list": lambda: list_note(size),
        "quote": lambda: quote(size),
        "paragraphs": lambda: paragraphs(size),
        "star-underscore": lambda: repeat_unit("*_", size),
        "star-bracket": lambda: repeat_unit("*[", size),
        "angle-star": lambda: repeat_unit("<*", size),
        "bracket-newline": lambda: repeat_unit("[\n", size),
        "escaped-pipes": lambda: escaped_pipes(size),
        "wide-head": lambda: wide_head(size),
        "wide-row": lambda: wide_row(size),
    }
    makers.update(leaf_block_makers(size))
    if os.path.isdir(corpus_root):
        makers["corpus"] = lambda: corpus(corpus_root)
    return makers


DEFAULT_SHAPES = ("table,list,quote,paragraphs,corpus,star-underscore,star-bracket,angle-star,"
                  "bracket-newline,escaped-pipes,wide-head,wide-row,"
                  + ",".join(c + k for c in LEAF_CONTAINERS for k in LEAF_BLOCKS))

OURS = r"""
import ctypes, os, sys
sys.path.insert(0, sys.argv[1])
from quenbrix import _core
call = getattr(_core, sys.argv[3])
with open(sys.argv[2], encoding="utf-8", newline="") as f:
    text = f.read()

def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1])

utf8_form = ctypes.pythonapi.PyUnicode_AsUTF8AndSize
utf8_form.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.c_ssize_t)]
utf8_form.restype = ctypes.c_void_p
loaded = status("VmRSS:")
utf8_form(text, None)
before = status("VmRSS:")
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
call(text)
print(status("VmHWM:") - before, before - loaded)
"""


def ours_kb(path, api, timeout):
    out = subprocess.run([sys.executable, "-c", OURS, PACKAGE, path, api], check=True, capture_output=True,
                         text=True, timeout=timeout)
    call, utf8 = out.stdout.split()
    return int(call), int(utf8)


def reference_kb(binary, path, timeout):
    listing = path + ".list"
    with open(listing, "w") as f:
        f.write(path + "\n")
    out = subprocess.run(["/usr/bin/time", "-f", "%M", binary, "--bench", listing, "1"],
                         check=True, capture_output=True, text=True, timeout=timeout)
    return int(out.stderr.strip().splitlines()[-1])


def reference_binary(given):
    given = given or os.environ.get("QB_REFERENCE_PARSER")
    if given:
        return given
    cargo = shutil.which("cargo") or os.path.expanduser("~/.cargo/bin/cargo")
    if not os.path.exists(cargo):
        print("cargo not found: the reference parser is skipped")
        return None
    out = subprocess.run(["bash", BUILD_REF], capture_output=True, text=True)
    if out.returncode != 0:
        print("the reference parser could not be built: skipped\n" + out.stderr)
        return None
    return out.stdout.strip()


def measure(name, text, apis, binary, timeout):
    """One note: its size, UTF-8 form, our peak per API and the reference's peak, in MB; a
    measurement that fails or takes over `timeout` seconds is left as None."""
    fd, path = tempfile.mkstemp(suffix=".md", dir=SCRATCH)
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        row = {"name": name, "mb": os.path.getsize(path) / 1e6, "utf8": 0.0, "ref": None}
        for api in apis:
            try:
                call, utf8 = ours_kb(path, api, timeout)
                row[api] = call / 1e3
                row["utf8"] = utf8 / 1e3
            except (subprocess.SubprocessError, ValueError):
                row[api] = None
        if binary:
            try:
                row["ref"] = reference_kb(binary, path, timeout) / 1e3
            except (subprocess.SubprocessError, ValueError):
                pass
        return row
    finally:
        for p in (path, path + ".list"):
            if os.path.exists(p):
                os.remove(p)


def ratio(row, apis):
    ours = [row[api] for api in apis if row[api] is not None]
    if row["ref"] is None or not ours:
        return float("inf") if row["ref"] is not None else 0.0
    return max(ours) / row["ref"]


def print_header(apis, width):
    cols = "".join(f" {api + ' MB':>17}" for api in apis)
    ratios = "".join(f" {'ratio ' + api[:5]:>11}" for api in apis)
    print(f"{'note':<{width}} {'MB':>6} {'UTF-8 MB':>9}{cols} {'reference MB':>13}{ratios}")


def print_row(row, apis, width):
    # "-": not measured (no reference) or failed or timed out.
    cols = "".join(f" {row[api]:17.1f}" if row[api] is not None else f" {'-':>17}" for api in apis)
    if row["ref"] is not None:
        ratios = "".join(f" {row[api] / row['ref']:11.2f}" if row[api] is not None else f" {'-':>11}"
                         for api in apis)
        ref = f"{row['ref']:13.1f}"
    else:
        ratios = "".join(f" {'-':>11}" for _ in apis)
        ref = f"{'-':>13}"
    print(f"{row['name']:<{width}} {row['mb']:6.1f} {row['utf8']:9.1f}{cols} {ref}{ratios}", flush=True)


def sweep_units(length):
    if length == 1:
        return list(SWEEP_CHARS)
    return [a + b for a in SWEEP_CHARS for b in SWEEP_CHARS]


# Sweep over two-part notes: prefix * k + middle + suffix * k.

_sweep2_core = None


def _sweep2_init():
    global _sweep2_core
    sys.path.insert(0, PACKAGE)
    sys.path.insert(0, HERE)
    from quenbrix import _core
    _sweep2_core = _core


def _rss_kb(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1])


def forked_call_kb(call, text, timeout):
    """Peak resident memory of call(text) beyond the process before it, in a forked child;
    None when the child fails or takes over `timeout` seconds."""
    import select
    import signal

    r, w = os.pipe()
    pid = os.fork()
    if pid == 0:
        code = 1
        try:
            os.close(r)
            before = _rss_kb("VmRSS:")
            with open("/proc/self/clear_refs", "w") as f:
                f.write("5")
            call(text)
            os.write(w, str(_rss_kb("VmHWM:") - before).encode())
            code = 0
        finally:
            os._exit(code)
    os.close(w)
    try:
        ready, _, _ = select.select([r], [], [], timeout)
        out = os.read(r, 64) if ready else b""
    finally:
        os.close(r)
        if not out:
            os.kill(pid, signal.SIGKILL)
        _, status = os.waitpid(pid, 0)
    return int(out) if out and status == 0 else None


def sweep2_reference_kb(binary, path, timeout):
    """The reference's whole peak on the note at `path`, as reference_kb; past `timeout` the
    reference is killed with /usr/bin/time, which a timed-out run would leave running."""
    import signal

    listing = path + ".list"
    with open(listing, "w") as f:
        f.write(path + "\n")
    with subprocess.Popen(["/usr/bin/time", "-f", "%M", binary, "--bench", listing, "1"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          start_new_session=True) as child:
        try:
            _, err = child.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.communicate()
            raise
    if child.returncode != 0:
        raise subprocess.CalledProcessError(child.returncode, binary)
    return int(err.strip().splitlines()[-1])


def sweep2_measure(job):
    import two_part_shapes

    shape, size, apis, binary, timeout, scratch = job
    text = two_part_shapes.sized(shape)(size)
    row = {"name": two_part_shapes.name(shape), "mb": len(text) / 1e6, "utf8": 0.0, "ref": None}
    failed = False
    for api in apis:
        # After one call failed or timed out, the others (the same parse) are not tried.
        kb = None if failed else forked_call_kb(getattr(_sweep2_core, api), text, timeout)
        failed = kb is None
        row[api] = None if kb is None else kb / 1e3
    if binary:
        fd, path = tempfile.mkstemp(suffix=".md", dir=scratch)
        try:
            with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
                f.write(text)
            row["ref"] = sweep2_reference_kb(binary, path, timeout) / 1e3
        except (subprocess.SubprocessError, ValueError):
            pass
        finally:
            for p in (path, path + ".list"):
                if os.path.exists(p):
                    os.remove(p)
    return row


def run_sweep2(args, apis, binary):
    import multiprocessing
    import time

    sys.path.insert(0, HERE)
    import two_part_shapes

    size = int(args.mb * 1e6)
    try:
        shapes = two_part_shapes.shapes(two_part_shapes.prefixes_from(args.prefixes))
    except ValueError as e:
        sys.exit(str(e))
    width = 48
    print(f"sweep2: {len(shapes)} shapes at {args.mb:g} MB; shown when above {args.above:g} times "
          f"the reference's peak", flush=True)
    print_header(apis, width)
    t0, flagged = time.perf_counter(), []
    # A folder of its own: other runs of this script share SCRATCH and remove it when they end.
    scratch = tempfile.mkdtemp(prefix="qb-bench-memory-sweep2-")
    jobs = [(shape, size, apis, binary, args.timeout, scratch) for shape in shapes]
    with multiprocessing.get_context("fork").Pool(max(1, args.jobs), _sweep2_init) as pool:
        for i, row in enumerate(pool.imap_unordered(sweep2_measure, jobs, chunksize=4)):
            if ratio(row, apis) > args.above or any(row[api] is None for api in apis):
                flagged.append(row)
                print_row(row, apis, width)
            if (i + 1) % 1000 == 0:
                print(f"  measured {i + 1}, flagged {len(flagged)}, {time.perf_counter() - t0:.0f} s",
                      flush=True)
    shutil.rmtree(scratch, ignore_errors=True)
    print(f"sweep2: {len(flagged)} of {len(shapes)} shapes above {args.above:g} or failed "
          f"({time.perf_counter() - t0:.0f} s), highest first:")
    print_header(apis, width)
    for row in sorted(flagged, key=lambda r: ratio(r, apis), reverse=True):
        print_row(row, apis, width)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mb", type=float, default=10)
    ap.add_argument("--corpus", default="/tmp/corpus/corpus")
    ap.add_argument("--shapes", default=DEFAULT_SHAPES)
    ap.add_argument("--api", default="parse_text,tag_positions",
                    help="comma-separated: parse_text, tag_positions or both")
    ap.add_argument("--ref", help="the reference's pcevents binary")
    ap.add_argument("--unit", action="append", help="a short unit to repeat into a note (backslash escapes read)")
    ap.add_argument("--sweep", type=int, choices=(1, 2), help="every unit of this many characters")
    ap.add_argument("--top", type=int, help="show only this many units, highest ratio first")
    ap.add_argument("--jobs", type=int, default=1, help="notes measured at once (units only)")
    ap.add_argument("--sweep2", action="store_true", help="every note prefix*k + middle + suffix*k")
    ap.add_argument("--above", type=float, default=1.0, help="ratio above which a --sweep2 shape is shown")
    ap.add_argument("--prefixes", default="",
                    help="comma-separated prefixes of the --sweep2 shapes, backslash escapes read")
    ap.add_argument("--timeout", type=float, default=300, help="seconds a measurement may take ('-' past it)")
    args = ap.parse_args()
    apis = [a for a in args.api.split(",") if a]
    for api in apis:
        if api not in APIS:
            sys.exit(f"unknown --api {api}: choose from {', '.join(APIS)}")
    size = int(args.mb * 1e6)
    binary = reference_binary(args.ref)
    os.makedirs(SCRATCH, exist_ok=True)
    try:
        if args.sweep2:
            run_sweep2(args, apis, binary)
            return
        if args.unit or args.sweep:
            units = [codecs.decode(u, "unicode_escape") for u in args.unit or []]
            if args.sweep:
                units += sweep_units(args.sweep)
            with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
                rows = list(pool.map(lambda u: measure(repr(u), repeat_unit(u, size), apis, binary, args.timeout), units))
            if args.top:
                rows = sorted(rows, key=lambda r: ratio(r, apis), reverse=True)[:args.top]
            width = max(12, *(len(r["name"]) for r in rows))
            print_header(apis, width)
            for row in rows:
                print_row(row, apis, width)
            return
        makers = shape_makers(size, args.corpus)
        width = 16
        print_header(apis, width)
        for shape in args.shapes.split(","):
            if shape not in makers:
                print(f"{shape:<{width}} skipped (no such shape, or no corpus at {args.corpus})")
                continue
            print_row(measure(shape, makers[shape](), apis, binary, args.timeout), apis, width)
    finally:
        shutil.rmtree(SCRATCH, ignore_errors=True)


if __name__ == "__main__":
    main()
