"""tag_positions: labels with code-point offsets into the str."""

import pytest

from quenbrix import _core


@pytest.mark.parametrize(
    ("source", "tags"),
    [
        ("#a #b", [("a", 1), ("b", 4)]),
        ("#a #a", [("a", 1), ("a", 4)]),
        ("#a#b", [("a", 1)]),
        ("a#b ##a #1a # Heading", []),
        ("#a/b-c_d", [("a/b-c_d", 1)]),
        ("#tagé", [("tag", 1)]),
        ("é #tag", [("tag", 3)]),
        ("日本 #x", [("x", 4)]),
        ("😀 #x", [("x", 3)]),
        ("a\n#b", [("b", 3)]),
        ("a\r#b", [("b", 3)]),
        ("`x`#tag", [("tag", 4)]),
        ("`#x` #y", [("y", 6)]),
        ("---\ntags: #x\n---\n#y", [("y", 18)]),
        ("costs $5 #x and $6", []),
        ("$$\n#x\n$$", []),
        ("```\n#x\n```", []),
    ],
)
def test_tag_positions(source, tags):
    assert _core.tag_positions(source) == tags
    assert _core.tag_positions(source=source) == tags
    assert [label for label, _ in tags] == _core.parse_text(source)[2]


def test_no_docstring_beyond_the_signature():
    assert _core.tag_positions.__doc__ is None
    assert _core.tag_positions.__text_signature__ == "(source)"
