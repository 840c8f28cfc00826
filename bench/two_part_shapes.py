"""Hostile notes of two repeated parts: prefix * k + middle + suffix * k.

The prefixes open blocks or inline constructs (repeated, a container marker
nests k deep, a fence or HTML opener opens and closes k blocks, a bracket or
delimiter run grows k long); the middle is nothing, a text line or a blank
line; the suffixes are line starts and short units, each repeated k times
after it. bench_pathological.py (--sweep2) times these notes and
bench_memory.py (--sweep2) measures their peak memory. Both take
--prefixes, a comma-separated list of prefixes written with backslash
escapes (e.g. '```\\n,> ,<div>\\n'), to try only the shapes of those
prefixes (see prefixes_from).
"""

import codecs
import string

PREFIXES = (
    # Container markers, nested k deep.
    "> ", ">", "- ", "* ", "+ ", "1. ", "1) ", "- > ", "> - ", "[^a]: ", "- [ ] ", "  ", "\t",
    # Fences and leaf block starts.
    "```\n", "~~~\n", "    a\n", "# ", "$$\n", "---\n",
    # Table header and delimiter rows, narrow and wide.
    "|a|\n|-|\n", "|a|b|c|d|e|f|g|h|\n|-|-|-|-|-|-|-|-|\n", "|a" * 64 + "|\n" + "|-" * 64 + "|\n",
    # HTML block openers.
    "<div>\n", "<!--\n", "<?\n", "<!X\n", "<![CDATA[\n", "<script>\n", "<a>\n",
    # Brackets, delimiter runs and other inline openers.
    "[", "]", "![", "[[", "(", "*", "_", "~", "`", "**", "$", "<", "\\", "#",
)

MIDDLES = ("", "a\n", "\n")

SUFFIXES = tuple(string.punctuation) + tuple(c + "\n" for c in string.punctuation) + (
    "a", "a\n", "\n", " ", " \n", "\t\n", " |\n", "|\n", "a|\n", "- a\n", "> a\n", "    a\n",
    "1. a\n", "[^a]: a\n", "[a]: /u\n", "```\n", "$$\n", "<div>\n",
)


def prefixes_from(arg):
    """The prefixes named in `arg`: a comma-separated list of prefixes of
    PREFIXES with backslash escapes read ('\\n', '\\t'); an empty `arg`
    names them all. A name that is not one of PREFIXES is a ValueError that
    lists them."""
    if not arg:
        return PREFIXES
    wanted = [codecs.decode(p, "unicode_escape") for p in arg.split(",") if p]
    unknown = [p for p in wanted if p not in PREFIXES]
    if unknown:
        raise ValueError(f"no such prefix {', '.join(map(repr, unknown))}; the prefixes are "
                         f"{', '.join(map(repr, PREFIXES))}")
    return tuple(dict.fromkeys(wanted))


def shapes(prefixes=PREFIXES):
    """Every (prefix, middle, suffix) triple of the given prefixes, each once."""
    return list(dict.fromkeys((p, m, s) for p in prefixes for m in MIDDLES for s in SUFFIXES))


def parts(shape):
    """(head, prefix, middle, suffix) of a shape: the shapes above have no
    head; others (bench/opener_shapes.py) put a fixed text before the
    prefix."""
    return tuple(shape) if len(shape) == 4 else ("",) + tuple(shape)


def make_note(prefix, middle, suffix, k, head=""):
    return head + prefix * k + middle + suffix * k


def sized(shape):
    """A maker of the note of `shape` at about n characters (k chosen from n)."""
    head, prefix, middle, suffix = parts(shape)
    unit = len(prefix) + len(suffix)
    return lambda n: make_note(prefix, middle, suffix, max(1, n // unit), head)


def name(shape):
    head, prefix, middle, suffix = parts(shape)
    start = f"{head!r}+" if head else ""
    return f"{start}{prefix!r}*k+{middle!r}+{suffix!r}*k"
