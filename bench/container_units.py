"""Hostile notes of one unit repeated: a container marker and a line start.

A unit is one or two lines of one form (below) with a container marker
(">", "> ", "- ", "* ", "1. ", "1) ", "[^a]: ", "> > "), its continuation
(the marker again for a block quote, the item's or the definition's indent
otherwise) and a line start, every line ending in "\\n" or every line in
"\\r\\n": ">---\\n", "1. ---\\n   ---\\n", "***\\n> ---\\n", "- item\\n\\n  ---\\n  text\\n".
The note is the unit repeated k times. A block opened in every unit that
looks ahead to the end of the text (for its closing line, say) makes the
note quadratic.

The line starts: every string of one to `max_len` characters over the
alphabet (characters that start or end blocks: "-*_=+`~<>#$|:![]." with a
space and "a"), and every run of one of them of three to eight characters,
alone; runs of three and four followed by a space, "a" or " a"; and each
character three times with spaces between ("- - -").
bench_pathological.py (--container-sweep) times these notes.
"""

import itertools

ALPHABET = "-*_=+`~<>#$|:![]. a"

# Markers and their continuation lines' prefixes.
MARKERS = (
    (">", ">"), ("> ", "> "), ("- ", "  "), ("* ", "  "), ("1. ", "   "), ("1) ", "   "),
    ("[^a]: ", "    "), ("> > ", "> > "),
)

# Forms of a unit: {m} the marker, {c} its continuation, {s} the line start.
FORMS = (
    "{m}{s}\n",                        # the start on the marker's line
    "{m}{s}\n{c}{s}\n",                # and again on a continuation line
    "{m}{s}\n{c}text\n",               # then a continued text line
    "\n{m}{s}\n",                      # after a blank line
    "***\n{m}{s}\n",                   # after a thematic break
    "{m}item\n\n{c}{s}\n",             # on an indented line after an item and a blank line
    "{m}item\n\n{c}{s}\n{c}text\n",    # the same, then a continued text line
)

ENDINGS = ("\n", "\r\n")


def line_starts(alphabet=ALPHABET, max_len=2):
    """The line starts tried, each once, shortest first."""
    out = []
    for k in range(1, max_len + 1):
        out += ["".join(t) for t in itertools.product(alphabet, repeat=k)]
    for c in alphabet:
        out += [c * r for r in range(3, 9)]
        out += [c * r + tail for r in (3, 4) for tail in (" ", "a", " a")]
        out.append(" ".join(c * 3))
    return list(dict.fromkeys(out))


def units(alphabet=ALPHABET, max_len=2):
    """Every form with every marker and line start, with each line ending."""
    starts = line_starts(alphabet, max_len)
    out = (form.format(m=m, c=c, s=s).replace("\n", e)
           for e in ENDINGS for form in FORMS for m, c in MARKERS for s in starts)
    return list(dict.fromkeys(out))
