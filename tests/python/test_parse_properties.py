"""Properties of parse_text and tag_positions over real and generated notes:
no crash; tag_positions agrees with parse_text's tags; every position names
the character its record says, at the line and column it says; sections end
after they start; slugs are unique within a note."""

import bisect
import glob
import random

import pytest

from quenbrix import _core

FRAGMENTS = [
    "# Heading {w}\n", "## {w} ##\n", "# {w}\r# {w}\r## {w}\n", "{w}\n===\n", "{w}\n---\n", "> # Quoted {w}\n",
    "[[{w}]]", "[[{w}#{w}|{w}]]", "![[{w}.png]]", "\\[[{w}]]", "\\\\![[{w}]]", "[[{w}\n]]",
    "[{w}]({w}.md#{w})", "[{w}](https://x/{w})", "[![{w}](i.png)]({w})", "<{w}@x.y>",
    "#{w} ", "#{w}/{w}-x", "a#{w}", " ^{w}-1\n", "\n[^{w}]: body {w}\n", "   [^x]:\n",
    "`code #{w} [[{w}]]`", "``` \n#{w}\n[[x]]\n```\n", "    indented #{w}\n",
    "$x$", "$$\n# {w}\n$$\n", "$$", "$", "\\$", "\r", "\r\n", "\n", "\n\n", " ", "\t",
    "é", "日本", "😀", "\u00a0", "\u2028", "*{w}*", "**{w}**", "~~{w}~~", "- [ ] {w}\n",
    "| a | b |\n|---|---|\n| {w} | [[{w}]] |\n", "<div>\n#{w}\n</div>\n", "&amp;", "[x]: /u\n",
]
WORDS = ["alpha", "Beta", "gämma", "δέλτα", "x", "a b", "1x", "_u"]


def generated_notes(count=400, seed=7):
    rng = random.Random(seed)
    notes = []
    for _ in range(count):
        parts = []
        if rng.random() < 0.2:
            parts.append(rng.choice(["---\ntags: #fm [[fm]]\n---\n", "---\r\nk: v\r\n...\r\n"]))
        for _ in range(rng.randint(0, 40)):
            parts.append(rng.choice(FRAGMENTS).replace("{w}", rng.choice(WORDS)))
        notes.append("".join(parts))
    return notes


def doc_notes():
    texts = []
    for path in sorted(glob.glob("/usr/share/doc/**/*.md", recursive=True)):
        try:
            with open(path, encoding="utf-8", newline="") as f:
                texts.append(f.read())
        except (OSError, UnicodeDecodeError):
            pass
    return texts


def check_position(text, line_starts, position):
    line, column, offset = position
    assert 0 <= offset <= len(text)
    k = bisect.bisect_right(line_starts, offset)
    assert line == k
    assert column == offset - line_starts[k - 1] + 1


def check_note(text):
    front_matter, title, tags, links, headings, block_ids, footnotes = _core.parse_text(text)
    line_starts = [0] + [i + 1 for i, c in enumerate(text) if c == "\n"]
    line_count = len(line_starts)

    positions = _core.tag_positions(text)
    assert [label for label, _ in positions] == tags
    for label, offset in positions:
        assert text[offset - 1] == "#" and text.startswith(label, offset)

    offsets = []
    for raw, kind, target, fragment, alias, position in links:
        check_position(text, line_starts, position)
        offset = position[2]
        assert text.startswith(raw, offset)
        assert text[offset] == ("!" if kind == "embed" else "[")
        assert fragment != "" and alias != ""
        offsets.append(offset)
    assert offsets == sorted(offsets)

    slugs = [slug for _, _, slug, _ in headings]
    assert len(set(slugs)) == len(slugs)
    for level, _, _, (start, end) in headings:
        assert 1 <= level <= 6
        assert start < end <= line_count
    if title is not None:
        assert title == next(text for level, text, _, _ in headings if level == 1)

    for anchor, position in block_ids:
        check_position(text, line_starts, position)
        assert text[position[2] - 1] == "^" and text.startswith(anchor, position[2])
    for label, body, position in footnotes:
        check_position(text, line_starts, position)
        assert position[1] == 1
        assert label in text[position[2]:].split("\n", 1)[0]


@pytest.mark.parametrize("source", ["docs", "generated"])
def test_properties_hold(source):
    texts = doc_notes() if source == "docs" else generated_notes()
    assert texts
    for text in texts:
        check_note(text)
