import unicodedata

import pytest

from quenbrix import _core

CAFE_NFC = "caf\u00e9\n"
CAFE_NFD = unicodedata.normalize("NFD", CAFE_NFC)


@pytest.fixture
def files(tmp_path):
    contents = {"a.md": "alpha\n", "b.md": "b\u00e8ta\r\n", "c.md": CAFE_NFC, "bom.md": "\ufeffx"}
    paths = {}
    for name, text in contents.items():
        path = tmp_path / name
        path.write_bytes(text.encode("utf-8"))
        paths[name] = str(path)
    paths["missing.md"] = str(tmp_path / "missing.md")
    paths["nul"] = str(tmp_path / "a.md\0")
    return paths, contents


@pytest.mark.parametrize("pairs, expected", [
    ([("a.md", "alpha\n"), ("b.md", "b\u00e8ta\r\n"), ("bom.md", "\ufeffx")], None),
    ([("a.md", "alpha\n"), ("b.md", "b\u00e8ta\n")], 1),          # line ends are not normalised
    ([("a.md", "alpha\n\n")], 0),                                   # file lacks the final "\n"
    ([("a.md", "alpha\n"), ("c.md", CAFE_NFD)], 1),                 # other normal form
    ([("bom.md", "x")], 0),                                         # byte-order mark kept
    ([("a.md", "alpha\n"), ("missing.md", ""), ("c.md", "x")], 1),  # smallest index
    ([("a.md", "alphA\n"), ("missing.md", "")], 0),
    ([("nul", "alpha\n")], 0),                                      # unreadable: changed
], ids=["equal", "crlf", "short", "nfd", "bom", "smallest", "first", "nul"])
def test_first_changed_pair(files, pairs, expected):
    paths, _ = files
    assert _core.changed_text_index([paths[n] for n, _ in pairs], [t for _, t in pairs]) == expected


def test_every_pair_is_examined_in_order_with_many_files(tmp_path):
    paths, texts = [], []
    for i in range(500):
        (tmp_path / f"{i}.md").write_text(f"note {i}\n")
        paths.append(tmp_path / f"{i}.md")
        texts.append(f"note {i}\n")
    assert _core.changed_text_index(paths, texts) is None
    texts[499] = "changed"
    texts[321] = "changed"
    assert _core.changed_text_index(paths, texts) == 321


def test_empty_and_keyword_forms(files):
    paths, _ = files
    assert _core.changed_text_index([], []) is None
    assert _core.changed_text_index(texts=("alpha\n",), paths=(paths["a.md"],)) is None


def test_lengths_must_match_before_any_read(tmp_path):
    with pytest.raises(ValueError) as info:
        _core.changed_text_index([str(tmp_path / "missing.md")], [])
    assert info.value.args == ("paths and texts must have the same length",)


def test_paths_are_converted_before_texts():
    with pytest.raises(TypeError) as info:
        _core.changed_text_index(None, "not a list")
    assert info.value.__notes__ == ["while processing 'paths'"]
    with pytest.raises(TypeError) as info:
        _core.changed_text_index([], "not a list")
    assert info.value.__notes__ == ["while processing 'texts'"]
