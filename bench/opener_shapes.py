"""Hostile notes of a block opener on a long first line, then many short lines.

Each note is one block opener whose first line holds a run of k characters
(an info string, a tag's text, a heading's text, a label, a table cell, or
the line after the opener where the opener must stand alone), then k short
lines ("\\n" or "a\\n"), at the top level, inside a block quote
(every line under "> ") and inside a list item (the first line after "- ",
the later lines indented under it or not). Every line ends in "\\n" or every
line in "\\r\\n". A block that looks at its first line again for each later
line (an HTML block's end marker searched from its start, a closing line
searched to the end of the text) costs the first line's length times the
number of lines: 4 a doubling of k.

The shapes are those of bench/two_part_shapes.py with a head: (head,
prefix, middle, suffix), the note head + prefix * k + middle + suffix * k,
so that two_part_shapes.sized and .name make and name them.
bench_pathological.py (--opener-sweep) times them.
"""

# Openers: (head, run, tail). The first line is head + run * k + tail; a
# "\n" in the head or the tail starts another line (under the container's
# continuation), so that the run can be the line after an opener that must
# stand alone, or a table's header cell above its delimiter row.
OPENERS = (
    # HTML blocks that end at a marker, on the opener's line and after it.
    ("<script>", "a", ""), ("<pre>", "a", ""), ("<style>", "a", ""), ("<textarea>", "a", ""),
    ("<script>\n", "a", ""), ("<!--", "a", ""), ("<!--", "<!--", ""), ("<!--\n", "a", ""),
    ("<?", "a", ""), ("<!A", "a", ""), ("<![CDATA[", "a", ""),
    # HTML blocks that end at a blank line: a block tag, a closing block
    # tag, any other tag alone on its line (its attributes the run).
    ("<div>", "a", ""), ("</div>", "a", ""), ("<div>\n", "a", ""), ("<a", " b", ">"),
    ("<a>\n", "a", ""),
    # Fences: a long info string, a long first line, a long fence.
    ("```", "a", ""), ("```\n", "a", ""), ("~~~", "a", ""), ("~~~\n", "a", ""),
    ("```", "`", ""), ("~~~", "~", ""),
    # Display math.
    ("$$", "a", ""), ("$$\n", "a", ""), ("$$", "$", ""),
    # Metadata blocks: a long first line, spaces after the opener.
    ("---\n", "a", ""), ("+++\n", "a", ""), ("---", " ", ""), ("+++", " ", ""),
    # Headings, setext underlines, thematic breaks.
    ("# ", "a", ""), ("#", "#", ""), ("", "a", "\n="), ("", "a", "\n-"), ("***", "*", ""),
    # Block quotes and list items.
    ("> ", "a", ""), ("- ", "a", ""), ("* ", "a", ""), ("1. ", "a", ""), ("1) ", "a", ""),
    ("- [ ] ", "a", ""),
    # Footnote and link reference definitions: a long body, destination,
    # open title or label.
    ("[^a]: ", "a", ""), ("[^", "a", "]: x"), ("[a]: ", "a", ""), ("[a]: /u '", "a", ""),
    ("[", "a", "]: /u"),
    # Tables: a long header cell, a long body cell.
    ("|", "a", "|\n|-|"), ("|a|\n|-|\n|", "a", "|"), ("a|", "a", "\n-|-"),
    # Indented code and a plain paragraph.
    ("    ", "a", ""), ("", "a", ""),
)

# Containers: (first line's marker, later lines' prefix).
CONTAINERS = (("", ""), ("> ", "> "), ("- ", "  "), ("- ", ""))

SHORT_LINES = ("\n", "a\n")

ENDINGS = ("\n", "\r\n")


def shape(opener, container, short, ending):
    """The (head, prefix, middle, suffix) of one opener in one container."""
    head, run, tail = opener
    marker, cont = container
    under = "\n" + cont
    parts = (marker + head.replace("\n", under), run, tail.replace("\n", under) + "\n", cont + short)
    return tuple(p.replace("\n", ending) for p in parts)


def shapes():
    """Every opener in every container, before every short line, with every
    line ending; each shape once."""
    return list(dict.fromkeys(shape(o, c, s, e) for o in OPENERS for c in CONTAINERS
                              for s in SHORT_LINES for e in ENDINGS))
