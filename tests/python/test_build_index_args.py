"""build_index converts its twelve arguments in signature order; the first
failure keeps its class and message and names its parameter in a note."""

import pathlib

import pytest

from quenbrix import _core

NINE = dict(root="/ws", note_paths=["a.md"], attachment_paths=[], note_exts=[".md"],
            directory_mode="none", prefer_directory_ids=False, note_links=[[]],
            heading_slugs=[[]], block_ids=[[]])


class NumpyBool:
    """Stands in for numpy's bool scalar: recognised by type name and module."""
    def __init__(self, value):
        self.value = value

    def __bool__(self):
        return self.value


NumpyBool.__name__ = "bool_"
NumpyBool.__module__ = "numpy"


def call(**overrides):
    return _core.build_index(**dict(NINE, **overrides))


@pytest.mark.parametrize("overrides, exc_type, message, parameter", [
    (dict(root=b"/ws"), TypeError, "'bytes' object is not an instance of 'str'", "root"),
    (dict(root=1), TypeError, None, "root"),
    (dict(note_paths="a.md"), TypeError, "Can't extract `str` to `Vec`", "note_paths"),
    (dict(attachment_paths=[1]), TypeError, "'int' object is not an instance of 'str'", "attachment_paths"),
    (dict(note_exts={".md": 1}), TypeError, "'dict' object is not an instance of 'Sequence'", "note_exts"),
    (dict(directory_mode=None), TypeError, "'NoneType' object is not an instance of 'str'", "directory_mode"),
    (dict(prefer_directory_ids=1), TypeError, "'int' object is not an instance of 'bool'", "prefer_directory_ids"),
    (dict(note_links="x"), TypeError, "Can't extract `str` to `Vec`", "note_links"),
    (dict(note_links=None), TypeError, "'None' is not an instance of 'Sequence'", "note_links"),
    (dict(note_links=["x"]), TypeError, "Can't extract `str` to `Vec`", "note_links"),
    (dict(note_links=[[["wiki", "a", None]]]), TypeError, "'list' object is not an instance of 'tuple'", "note_links"),
    (dict(note_links=[[("wiki", "a")]]), ValueError, "expected tuple of length 3, but got tuple of length 2", "note_links"),
    (dict(note_links=[[("wiki", 1, None)]]), TypeError, "'int' object is not an instance of 'str'", "note_links"),
    (dict(note_links=[[("wiki", "a", b"f")]]), TypeError, "'bytes' object is not an instance of 'str'", "note_links"),
    (dict(heading_slugs=[None]), TypeError, "'None' is not an instance of 'Sequence'", "heading_slugs"),
    (dict(block_ids=["b"]), TypeError, "Can't extract `str` to `Vec`", "block_ids"),
    (dict(absolute_links=None), TypeError, "'None' is not an instance of 'bool'", "absolute_links"),
    (dict(physical_paths=[]), TypeError, "'list' object is not an instance of 'dict'", "physical_paths"),
    (dict(physical_paths={"a.md": ("missing",)}), ValueError,
     "expected tuple of length 2, but got tuple of length 1", "physical_paths"),
    (dict(physical_paths={1: ("missing", "")}), TypeError, "'int' object is not an instance of 'str'", "physical_paths"),
    (dict(git_paths={"a": ["directory", ""]}), TypeError, "'list' object is not an instance of 'tuple'", "git_paths"),
    (dict(git_paths={"a": ("symlink", None)}), TypeError, "'NoneType' object is not an instance of 'str'", "git_paths"),
    # Conversion stops at the first failing parameter in signature order.
    (dict(note_paths="x", block_ids="y"), TypeError, "Can't extract `str` to `Vec`", "note_paths"),
    (dict(directory_mode=1, git_paths=1), TypeError, "'int' object is not an instance of 'str'", "directory_mode"),
])
def test_conversion_failures(overrides, exc_type, message, parameter):
    with pytest.raises(exc_type) as info:
        call(**overrides)
    if message is not None:
        assert str(info.value) == message
    assert info.value.__notes__ == [f"while processing '{parameter}'"]


@pytest.mark.parametrize("overrides", [
    dict(),
    dict(root=pathlib.Path("/ws")),
    dict(note_paths=("a.md",), note_links=[[("wiki", "b", None), ("md", "c.md", "")]]),
    dict(note_links=[[("other", "x", None)]]),   # the kind is checked by the build, not here
    dict(prefer_directory_ids=NumpyBool(True), absolute_links=NumpyBool(False)),
    dict(absolute_links=True, physical_paths=None, git_paths=None),
    dict(physical_paths={}, git_paths={"a": ("directory", "")}),
])
def test_well_formed_arguments_convert(overrides):
    # Every argument converts: whatever the call does after the conversion, it
    # raises no conversion error (those carry the parameter's note).
    try:
        call(**overrides)
    except Exception as error:  # noqa: BLE001 - only conversion errors matter
        assert not getattr(error, "__notes__", None), error.__notes__
