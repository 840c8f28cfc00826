"""What import builds: the module's names and their order, the functions'
signatures, docs and module, and the two classes' type objects."""

import importlib.util

import pytest

from quenbrix import _core

ALL = [
    "SearchMatches",
    "WorkspaceIndex",
    "build_index",
    "resolve_git_path",
    "parse_text",
    "parse_files",
    "changed_text_index",
    "tag_positions",
    "rename_noreplace",
    "search_literal",
    "slugify",
]

BUILD_INDEX_DOC = (
    "Build a native index from already-parsed note facts.\n"
    "\n"
    "`note_paths`, `note_links`, `heading_slugs`, and `block_ids` must be aligned\n"
    "in the original file order. Returned `(input, id, preferred_id, is_index)`\n"
    "note rows are sorted by final id, and their row position is the `NoteIx`\n"
    "used by every other native method."
)

FUNCTIONS = [
    (
        "build_index",
        "(root, note_paths, attachment_paths, note_exts, directory_mode, prefer_directory_ids, "
        "note_links, heading_slugs, block_ids, absolute_links=False, physical_paths=None, "
        "git_paths=None)",
        BUILD_INDEX_DOC,
    ),
    ("resolve_git_path", "(tree, relative)", None),
    ("parse_text", "(source)", None),
    ("parse_files", "(paths)", None),
    ("changed_text_index", "(paths, texts)", None),
    ("tag_positions", "(source)", None),
    ("rename_noreplace", "(source, destination)", None),
    ("search_literal", "(texts, query)", None),
    ("slugify", "(text)", "Match github-slugger 1.5.0's Unicode-category filtering."),
]

METHODS = [
    ("WorkspaceIndex", "physical_path_snapshot", "($self)",
     "Export source path facts for replay without filesystem access."),
    ("WorkspaceIndex", "lookup_id", "($self, key)",
     "Look up an exact canonical note id, optionally including a note suffix."),
    ("WorkspaceIndex", "lookup_path", "($self, rel)",
     "Look up an exact POSIX workspace-relative note path."),
    ("WorkspaceIndex", "changed_physical_path", "($self)",
     "Return the first explicit-path dependency that changed since index build."),
    ("WorkspaceIndex", "resolve", "($self, target, from_ix=None)",
     "Resolve a user target, optionally relative to a source note."),
    ("WorkspaceIndex", "outgoing", "($self, note_ix)",
     "Resolutions aligned one-for-one with the source note's link order."),
    ("WorkspaceIndex", "backlinks", "($self, note_ix)",
     "`(source NoteIx, source LinkIx)` pairs in source-id/link order."),
    ("WorkspaceIndex", "placeholders", "($self)",
     "Broken links only: ambiguous and missing-fragment links are not placeholders."),
    ("WorkspaceIndex", "preferred_id", "($self, note_ix)",
     "Canonical link target for a note under the configured directory-id policy."),
    ("WorkspaceIndex", "unique_placeholder_count", "($self)",
     "Number of distinct unresolved target strings."),
    ("SearchMatches", "rows", "($self, start, stop)", None),
    ("SearchMatches", "rows_slice", "($self, start, stop, step)", None),
]

# Type flags of the interpreter (Include/object.h).
HEAPTYPE = 1 << 9
BASETYPE = 1 << 10
HAVE_GC = 1 << 14
IMMUTABLETYPE = 1 << 8
DISALLOW_INSTANTIATION = 1 << 7


def fresh_module(prepare=None):
    """A new module object made from the extension's definition, without
    touching sys.modules; `prepare` may change it before the exec step."""
    spec = importlib.util.find_spec("quenbrix._core")
    module = importlib.util.module_from_spec(spec)
    if prepare is not None:
        prepare(module)
    spec.loader.exec_module(module)
    return module


def test_all_lists_the_names_in_order_and_each_is_an_attribute():
    assert _core.__all__ == ALL
    assert all(hasattr(_core, name) for name in ALL)
    assert [n for n in vars(_core) if n in ALL] == ALL
    assert _core.__name__ == "quenbrix._core"
    assert _core.__doc__ == ""


@pytest.mark.parametrize(("name", "signature", "doc"), FUNCTIONS, ids=[f[0] for f in FUNCTIONS])
def test_function_signature_doc_and_module(name, signature, doc):
    function = getattr(_core, name)
    assert function.__name__ == name
    assert function.__text_signature__ == signature
    assert function.__doc__ == doc
    assert function.__module__ == "quenbrix._core"
    # The static flag hides the module the function is bound to.
    assert function.__self__ is None


@pytest.mark.parametrize(("cls", "name", "signature", "doc"), METHODS,
                         ids=[f"{m[0]}.{m[1]}" for m in METHODS])
def test_method_signature_and_doc(cls, name, signature, doc):
    method = getattr(getattr(_core, cls), name)
    assert method.__text_signature__ == signature
    assert method.__doc__ == doc


def test_method_tables_hold_exactly_the_listed_methods():
    for cls in ("WorkspaceIndex", "SearchMatches"):
        own = [n for n in vars(getattr(_core, cls)) if not n.startswith("__")]
        assert own == [m[1] for m in METHODS if m[0] == cls]


def test_a_second_exec_gives_new_functions_but_the_same_classes():
    again = fresh_module()
    assert again.__all__ == ALL
    assert again.SearchMatches is _core.SearchMatches
    assert again.WorkspaceIndex is _core.WorkspaceIndex
    assert again.slugify is not _core.slugify
    assert again.slugify("A B") == "a-b"


def test_exec_appends_to_an_existing_all():
    module = fresh_module(lambda m: setattr(m, "__all__", ["earlier"]))
    assert module.__all__ == ["earlier"] + ALL


def test_exec_fails_when_all_is_not_a_list():
    def prepare(module):
        module.__all__ = ("earlier",)

    with pytest.raises(TypeError, match=r"^'tuple' object is not an instance of 'list'$"):
        fresh_module(prepare)


@pytest.mark.parametrize(
    ("cls", "doc"),
    [
        ("SearchMatches", None),
        ("WorkspaceIndex", "Private native index backing Python's public `Workspace`."),
    ],
)
def test_class_identity_and_flags(cls, doc):
    klass = getattr(_core, cls)
    assert klass.__name__ == cls
    assert klass.__qualname__ == cls
    assert klass.__module__ == "quenbrix._core"
    assert klass.__doc__ == doc
    assert klass.__bases__ == (object,)
    flags = klass.__flags__
    assert flags & HEAPTYPE
    assert flags & DISALLOW_INSTANTIATION
    assert not flags & (BASETYPE | HAVE_GC | IMMUTABLETYPE)
    # Neither a __dict__ nor a weak-reference slot in the instances.
    assert klass.__dictoffset__ == 0
    assert klass.__weakrefoffset__ == 0
    assert "__dict__" not in vars(klass) and "__weakref__" not in vars(klass)


@pytest.mark.parametrize("cls", ["SearchMatches", "WorkspaceIndex"])
def test_classes_cannot_be_instantiated_or_subclassed(cls):
    klass = getattr(_core, cls)
    with pytest.raises(TypeError, match="cannot create"):
        klass()
    with pytest.raises(TypeError, match="not an acceptable base type"):
        type("Sub", (klass,), {})
    with pytest.raises(TypeError):
        klass.__new__(klass)


def test_search_matches_has_a_length_and_no_item_access_or_iteration():
    klass = _core.SearchMatches
    assert "__len__" in vars(klass)
    for name in ("__getitem__", "__iter__", "__contains__", "__bool__"):
        assert not hasattr(klass, name), name
    assert "__len__" not in vars(_core.WorkspaceIndex)


def test_class_objects_accept_attributes():
    # Heap types that are not immutable: their own attributes can be set.
    _core.WorkspaceIndex.scratch_attribute = 1
    try:
        assert _core.WorkspaceIndex.scratch_attribute == 1
    finally:
        del _core.WorkspaceIndex.scratch_attribute
