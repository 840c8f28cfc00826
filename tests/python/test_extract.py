import pathlib
import sys

import pytest

from quenbrix import _core


class LenRaises:
    """A sequence whose length query fails; iteration still works."""

    def __init__(self, items):
        self.items = items

    def __len__(self):
        raise RuntimeError("no length")

    def __getitem__(self, i):
        return self.items[i]


class HugeLength(LenRaises):
    """A sequence whose length is far beyond what it holds."""

    def __len__(self):
        return sys.maxsize


class BreaksAt:
    """A sequence whose iteration raises after the first item."""

    def __init__(self, first):
        self.first = first

    def __len__(self):
        return 3

    def __getitem__(self, i):
        if i == 0:
            return self.first
        raise KeyError("broken midway")


class FsPathBytes:
    def __fspath__(self):
        return b"/tmp/x"


def gen():
    yield "x"


@pytest.mark.parametrize("value, exc_type, message", [
    ("a.md", TypeError, "Can't extract `str` to `Vec`"),
    (type("S", (str,), {})("a.md"), TypeError, "Can't extract `str` to `Vec`"),
    ({"a.md": 1}, TypeError, "'dict' object is not an instance of 'Sequence'"),
    ({"a.md"}, TypeError, "'set' object is not an instance of 'Sequence'"),
    (None, TypeError, "'None' is not an instance of 'Sequence'"),
    (gen(), TypeError, "'generator' object is not an instance of 'Sequence'"),
    (["ok", b"a.md"], TypeError, "'bytes' object is not an instance of 'str'"),
    ([FsPathBytes()], TypeError, "'bytes' object is not an instance of 'str'"),
    ([3], TypeError, "expected str, bytes or os.PathLike object, not int"),
    (BreaksAt("a.md"), KeyError, "'broken midway'"),
], ids=["str", "str-subclass", "dict", "set", "None", "generator", "bytes-item", "fspath-bytes", "int-item",
        "raises-midway"])
def test_paths_failures(value, exc_type, message):
    with pytest.raises(exc_type) as info:
        _core.parse_files(value)
    assert type(info.value) is exc_type
    assert str(info.value) == message
    assert info.value.__notes__ == ["while processing 'paths'"]


@pytest.mark.parametrize("value, exc_type, message", [
    ("text", TypeError, "Can't extract `str` to `Vec`"),
    ([1], TypeError, "'int' object is not an instance of 'str'"),
    ([pathlib.Path("a")], TypeError, "'PosixPath' object is not an instance of 'str'"),
    (["fine", "lone \ud800 surrogate"], UnicodeEncodeError, None),
], ids=["str", "int-item", "path-item", "surrogate"])
def test_texts_failures(tmp_path, value, exc_type, message):
    paths = [str(tmp_path / "a")] * (len(value) if isinstance(value, list) else 1)
    with pytest.raises(exc_type) as info:
        _core.changed_text_index(paths, value)
    if message is not None:
        assert str(info.value) == message
    assert info.value.__notes__ == ["while processing 'texts'"]


def test_sequences_are_read_by_iteration(tmp_path):
    (tmp_path / "a.md").write_text("A")
    (tmp_path / "b.md").write_text("B")
    paths = [str(tmp_path / "a.md"), tmp_path / "b.md"]
    expected = _core.parse_files(paths)
    assert [item[0] for item in expected] == ["A", "B"]
    assert _core.parse_files(tuple(paths)) == expected
    assert _core.parse_files(LenRaises(paths)) == expected
    assert _core.parse_files(HugeLength(paths)) == expected
    # str subclasses are texts; a tuple and a length-less sequence work as well.
    texts = LenRaises((type("S", (str,), {})("A"), "B"))
    assert _core.changed_text_index(tuple(paths), texts) is None


def test_references_to_texts_are_released_on_success_and_failure(tmp_path):
    import sys
    (tmp_path / "a").write_text("x")
    paths = [str(tmp_path / "a")] * 2
    text = "".join(["x"])  # a fresh str, not interned
    before = sys.getrefcount(text)
    assert _core.changed_text_index(paths, [text, text]) is None
    with pytest.raises(TypeError):
        _core.changed_text_index(paths, [text, 1])
    assert sys.getrefcount(text) == before


def build_index_with(tmp_path, **overrides):
    args = dict(root=str(tmp_path), note_paths=[], attachment_paths=[], note_exts=[".md"],
                directory_mode="none", prefer_directory_ids=False, note_links=[], heading_slugs=[],
                block_ids=[])
    args.update(overrides)
    return _core.build_index(**args)


@pytest.mark.parametrize("parameter, value, exc_type, message", [
    ("heading_slugs", "slug", TypeError, "Can't extract `str` to `Vec`"),
    ("heading_slugs", ["slug"], TypeError, "Can't extract `str` to `Vec`"),      # inner str
    ("heading_slugs", [["a"], None], TypeError, "'None' is not an instance of 'Sequence'"),
    ("heading_slugs", [["a", 1]], TypeError, "'int' object is not an instance of 'str'"),
    ("heading_slugs", [["\ud800"]], UnicodeEncodeError, None),
    ("block_ids", [{"a": 1}], TypeError, "'dict' object is not an instance of 'Sequence'"),
])
def test_nested_str_lists_failures_carry_one_note(tmp_path, parameter, value, exc_type, message):
    with pytest.raises(exc_type) as info:
        build_index_with(tmp_path, **{parameter: value})
    if message is not None:
        assert str(info.value) == message
    assert info.value.__notes__ == [f"while processing '{parameter}'"]
