import collections

import pytest

from quenbrix import _core
from quenbrix._core import resolve_git_path

D = ("directory", "")
BLOB = ("blob", "")
OPAQUE = ("opaque", "")


def link(target):
    return ("symlink", target)


def chain(links):
    tree = {f"l{i}": link(f"l{i + 1}" if i + 1 < links else "end") for i in range(links)}
    tree["end"] = BLOB
    return tree


@pytest.mark.parametrize(
    "tree, path, expected",
    [
        ({}, "a", ("missing", "")),
        ({}, "", ("missing", "")),
        ({"a": D, "a/b.md": BLOB}, "a/b.md", ("canonical", "a/b.md")),
        ({"a": D, "a/b.md": BLOB}, "a", ("canonical", "a")),
        ({"a": D, "a/b.md": BLOB}, "a/c.md", ("missing", "")),
        ({"a": BLOB, "a/b": BLOB}, "a/b", ("missing", "")),
        ({"a": OPAQUE, "a/b": BLOB}, "a/b", ("opaque", "")),
        ({"a": OPAQUE}, "a/missing", ("opaque", "")),
        ({"docs": link("notes"), "notes": D, "notes/a.md": BLOB}, "docs/a.md", ("canonical", "notes/a.md")),
        ({"a": D, "a/link": link("../b"), "b": D, "b/x": BLOB}, "a/link/x", ("canonical", "b/x")),
        ({"a": D, "a/link": link("../../x")}, "a/link", ("opaque", "")),
        ({"a": D, "a/link": link("/x")}, "a/link", ("opaque", "")),
        ({"a": D, "a/link": link("")}, "a/link", ("opaque", "")),
        ({"l": link("l")}, "l", ("opaque", "")),
        (chain(39), "l0", ("canonical", "end")),
        (chain(40), "l0", ("opaque", "")),
        ({"a": ("Directory", ""), "a/b": BLOB}, "a/b", ("missing", "")),
        ({"a": D, "a/b": BLOB}, "a//b", ("missing", "")),
        ({"a": D, "a/b": BLOB}, "/a", ("missing", "")),
        ({"é": D, "é/ü.md": BLOB}, "é/ü.md", ("canonical", "é/ü.md")),
    ],
)
def test_walks_the_tree(tree, path, expected):
    result = resolve_git_path(tree, path)
    assert type(result) is tuple
    assert result == expected
    assert all(type(item) is str for item in result)


def test_keywords_and_subclasses_are_accepted():
    class Tree(dict):
        pass

    Entry = collections.namedtuple("Entry", "kind target")
    tree = Tree({"a": Entry("directory", ""), "a/b": Entry("blob", "")})
    assert resolve_git_path(relative="a/b", tree=tree) == ("canonical", "a/b")


def test_registered_in_module():
    assert "resolve_git_path" in _core.__all__


def note_of(excinfo):
    return getattr(excinfo.value, "__notes__", None)


@pytest.mark.parametrize(
    "tree, relative, exc, message, parameter",
    [
        ([], "a", TypeError, "'list' object is not an instance of 'dict'", "tree"),
        (None, "a", TypeError, "'NoneType' object is not an instance of 'dict'", "tree"),
        ({1: D}, "a", TypeError, "'int' object is not an instance of 'str'", "tree"),
        ({"a": ["directory", ""]}, "a", TypeError, "'list' object is not an instance of 'tuple'", "tree"),
        ({"a": ("directory",)}, "a", ValueError, "expected tuple of length 2, but got tuple of length 1", "tree"),
        ({"a": ("symlink", "b", "c")}, "a", ValueError, "expected tuple of length 2, but got tuple of length 3", "tree"),
        ({"a": ("symlink", None)}, "a", TypeError, "'NoneType' object is not an instance of 'str'", "tree"),
        ({"a": D}, b"a", TypeError, "'bytes' object is not an instance of 'str'", "relative"),
        # The tree is converted first, so its failure wins.
        ([], None, TypeError, "'list' object is not an instance of 'dict'", "tree"),
    ],
)
def test_conversion_failures_name_the_parameter(tree, relative, exc, message, parameter):
    with pytest.raises(exc) as excinfo:
        resolve_git_path(tree, relative)
    assert type(excinfo.value) is exc
    assert str(excinfo.value) == message
    assert note_of(excinfo) == [f"while processing '{parameter}'"]


def test_lone_surrogate_fails_with_the_interpreters_error():
    with pytest.raises(UnicodeEncodeError) as excinfo:
        resolve_git_path({"a\ud800": D}, "a")
    assert note_of(excinfo) == ["while processing 'tree'"]
    with pytest.raises(UnicodeEncodeError) as excinfo:
        resolve_git_path({}, "\udc00")
    assert note_of(excinfo) == ["while processing 'relative'"]


def test_call_shape():
    with pytest.raises(TypeError, match=r"missing 1 required positional argument: 'relative'"):
        resolve_git_path({})
    with pytest.raises(TypeError, match=r"takes 2 positional arguments but 3 were given"):
        resolve_git_path({}, "a", "b")
    with pytest.raises(TypeError, match=r"unexpected keyword argument 'path'"):
        resolve_git_path({}, path="a")
