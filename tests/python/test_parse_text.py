"""parse_text as Python sees it: the 7-tuple, the forms of its records, the
facts of small notes, and the failures of its one argument."""

import pytest

from quenbrix import _core


def test_empty_note():
    assert _core.parse_text("") == (None, None, [], [], [], [], [])


def test_every_record_form():
    source = (
        "---\ntitle: A\n---\n"
        "# Héllo *World* #\n"
        "See [[Page#Sec|x]], ![[img.png]] and [t](a.md#f) #tag ^blk-1\n"
        "## Sub\n"
        "[^n]: a `#c` note\n"
    )
    result = _core.parse_text(source=source)
    line5 = source.index("See")
    at = source.index
    assert result == (
        "title: A",
        "Héllo *World*",
        ["tag"],
        [
            ("[[Page#Sec|x]]", "wiki", "Page", "Sec", "x", (5, 5, at("[[Page"))),
            ("![[img.png]]", "embed", "img.png", None, None, (5, 21, line5 + 20)),
            ("[t](a.md#f)", "md", "a.md", "f", "t", (5, 38, at("[t]"))),
        ],
        [(1, "Héllo *World*", "héllo-world", (3, 8)), (2, "Sub", "sub", (5, 8))],
        [("blk-1", (5, 56, at("blk-1")))],
        [("n", "a      note", (7, 1, at("[^n]")))],
    )
    assert line5 + 20 == at("![[")
    assert type(result) is tuple
    for value in (result[4][0][0], result[4][0][3][0], result[3][0][5][2]):
        assert type(value) is int


@pytest.mark.parametrize(
    ("source", "links"),
    [
        ("[[a#b#c|d|e]]", [("[[a#b#c|d|e]]", "wiki", "a", "b#c", "d|e", (1, 1, 0))]),
        ("[[#Sec]] [[a|]]", [("[[#Sec]]", "wiki", "", "Sec", None, (1, 1, 0)),
                             ("[[a|]]", "wiki", "a", None, None, (1, 10, 9))]),
        ("\\![[a]]", [("[[a]]", "wiki", "a", None, None, (1, 3, 2))]),
        ("\\[[a]] `[[b]]` $[[c]]$", []),
        ("[[a]](b)", [("[[a]]", "wiki", "a", None, None, (1, 1, 0)),
                      ("[[a]](b)", "md", "b", None, "[a]", (1, 1, 0))]),
        ("[](x) [t](<a b:c>) [t](mailto:x) [t](//h)",
         [("[](x)", "md", "x", None, None, (1, 1, 0)),
          ("[t](<a b:c>)", "md", "a b:c", None, "t", (1, 7, 6))]),
        # Offsets index the str: one code point per character, "\r" included.
        ("😀\r\n日本 [[a]]", [("[[a]]", "wiki", "a", None, None, (2, 4, 6))]),
    ],
)
def test_links(source, links):
    assert _core.parse_text(source)[3] == links


@pytest.mark.parametrize(
    ("source", "headings", "title"),
    [
        ("# A\n## B\n# C", [(1, "A", "a", (0, 2)), (2, "B", "b", (1, 2)), (1, "C", "c", (2, 3))], "A"),
        ("## A\n## A\n## A-1", [(2, "A", "a", (0, 1)), (2, "A", "a-1", (1, 2)),
                                (2, "A-1", "a-1-1", (2, 3))], None),
        ("Title\n===\n", [(1, "Title", "title", (0, 3))], "Title"),
        ("#\n", [(1, "", "", (0, 2))], ""),
        ("$$\n# Inside\n$$\n", [], None),
        # A lone "\r" ends a heading's text as it ends the Markdown line, but
        # no line of the note: both headings sit on line 0, and the first
        # section still holds its line.
        ("# A\r# B\nx", [(1, "A", "a", (0, 1)), (1, "B", "b", (0, 2))], "A"),
        ("# A #\r# B", [(1, "A", "a", (0, 1)), (1, "B", "b", (0, 1))], "A"),
        ("Title\r===", [(1, "Title", "title", (0, 1))], "Title"),
        ("x\ny\r===", [(1, "x\ny", "xy", (0, 2))], "x\ny"),
        ("> # h\r> # i", [(1, "h", "h", (0, 1)), (1, "i", "i", (0, 1))], "h"),
        ("a\r===\rb\r---", [(1, "a", "a", (0, 1)), (2, "b", "b", (0, 1))], "a"),
    ],
)
def test_headings_and_title(source, headings, title):
    result = _core.parse_text(source)
    assert result[4] == headings
    assert result[1] == title


def test_str_subclass_is_read_through_its_utf8_buffer():
    class Note(str):
        pass

    assert _core.parse_text(Note("#x"))[2] == ["x"]


def test_no_docstring_beyond_the_signature():
    assert _core.parse_text.__doc__ is None
    assert _core.parse_text.__text_signature__ == "(source)"


@pytest.mark.parametrize("function", [_core.parse_text, _core.tag_positions])
@pytest.mark.parametrize(
    ("value", "error", "message"),
    [
        (b"bytes", TypeError, "'bytes' object is not an instance of 'str'"),
        (None, TypeError, "'NoneType' object is not an instance of 'str'"),
        ("lone \ud800 surrogate", UnicodeEncodeError, None),
    ],
)
def test_argument_that_is_not_convertible(function, value, error, message):
    with pytest.raises(error) as info:
        function(value)
    if message is not None:
        assert str(info.value) == message
    assert getattr(info.value, "__notes__", None) == ["while processing 'source'"]


def test_parsed_file_form_is_the_text_then_the_parse_text_items(tmp_path):
    text = "---\r\nk: v\r\n---\r\n# T\r\n[[a]] #x ^b\r\n[^1]: f\r\n"
    path = tmp_path / "note.md"
    path.write_bytes(text.encode())
    assert _core.parse_files([path]) == [(text,) + _core.parse_text(text)]
