"""The WorkspaceIndex methods that read a built index: lookups by id and
path, preferred ids, the link lists and their index errors, and the
recorded filesystem facts (snapshot, replay and re-check)."""

import os

import pytest

from quenbrix import _core


def build(root, notes, links=None, **options):
    links = links or {}
    args = dict(root=str(root), note_paths=list(notes), attachment_paths=[],
                note_exts=[".md", ".markdown"], directory_mode="resolve",
                prefer_directory_ids=False, note_links=[links.get(p, []) for p in notes],
                heading_slugs=[[] for _ in notes], block_ids=[[] for _ in notes])
    args.update(options)
    return _core.build_index(**args)


NOTES = ["docs/index.md", "docs/Plan.md", "Plan.md", "README.md", "notes/plan.md",
         "Twin.md", "twin.md"]


@pytest.fixture(scope="module")
def workspace():
    index, rows, _ = build("/ws", NOTES, physical_paths={})
    ix_of_path = {NOTES[row[0]]: ix for ix, row in enumerate(rows)}
    return index, ix_of_path


@pytest.mark.parametrize("key, path", [
    ("Plan", "Plan.md"),
    ("docs/Plan", "docs/Plan.md"),
    ("index", "docs/index.md"),
    # One note extension may follow the id, in any letter case.
    ("Plan.md", "Plan.md"),
    ("docs/Plan.MD", "docs/Plan.md"),
    ("index.Markdown", "docs/index.md"),
    # No case-insensitive, suffix or path fallback.
    ("plan", None),
    ("PLAN.md", None),
    ("Plan.txt", None),
    ("docs/index", None),
    ("Plan.md.md", None),
    ("", None),
])
def test_lookup_id(workspace, key, path):
    index, ix_of_path = workspace
    found = index.lookup_id(key)
    assert found == (None if path is None else ix_of_path[path])
    assert found is None or type(found) is int


@pytest.mark.parametrize("rel, path", [
    ("docs/Plan.md", "docs/Plan.md"),
    ("Twin.md", "Twin.md"),
    ("twin.md", "twin.md"),
    # Case-insensitive only when exactly one note's path folds to the text.
    ("NOTES/Plan.md", "notes/plan.md"),
    ("DOCS/plan.MD", "docs/Plan.md"),
    ("TWIN.md", None),
    # No extension is stripped and nothing is decoded.
    ("docs/Plan", None),
    ("docs%2FPlan.md", None),
    ("/docs/Plan.md", None),
])
def test_lookup_path(workspace, rel, path):
    index, ix_of_path = workspace
    found = index.lookup_path(rel)
    assert found == (None if path is None else ix_of_path[path])
    assert found is None or type(found) is int


def test_lookup_path_lowers_beyond_ascii():
    index, _, _ = build("/ws", ["Ärger/ΣΟΦΙΑ.md"], physical_paths={})
    assert index.lookup_path("ärger/σοφια.md") == 0
    assert index.lookup_path("ÄRGER/ΣΟΦΙΑ.md") == 0


def test_preferred_id_is_the_row_preferred_id(workspace):
    index, _ = workspace
    _, rows, _ = build("/ws", NOTES, physical_paths={})
    assert [index.preferred_id(ix) for ix in range(len(rows))] == [row[2] for row in rows]
    assert index.preferred_id(note_ix=0) == rows[0][2]


@pytest.mark.parametrize("method", ["outgoing", "backlinks", "preferred_id"])
@pytest.mark.parametrize("note_ix", [7, 8, 2**64 - 1])
def test_note_index_out_of_range(workspace, method, note_ix):
    index, _ = workspace
    with pytest.raises(IndexError) as info:
        getattr(index, method)(note_ix)
    assert info.value.args == (f"note index {note_ix} is out of range for 7 notes",)


@pytest.mark.parametrize("method", ["outgoing", "backlinks", "preferred_id"])
def test_every_note_index_is_out_of_range_without_notes(method):
    index, _, _ = build("/ws", [], physical_paths={})
    with pytest.raises(IndexError, match=r"^note index 0 is out of range for 0 notes$"):
        getattr(index, method)(0)


@pytest.mark.parametrize("method", ["outgoing", "backlinks", "preferred_id"])
@pytest.mark.parametrize("note_ix, error", [(-1, OverflowError), (2**64, OverflowError),
                                            ("0", TypeError), (1.0, TypeError)])
def test_bad_note_index_fails_in_conversion(workspace, method, note_ix, error):
    index, _ = workspace
    with pytest.raises(error) as info:
        getattr(index, method)(note_ix)
    assert info.type is error
    assert info.value.__notes__ == ["while processing 'note_ix'"]


def test_link_lists_have_their_shapes(workspace):
    index, _ = workspace
    for ix in range(7):
        assert type(index.outgoing(ix)) is list
        backlinks = index.backlinks(ix)
        assert type(backlinks) is list
        assert all(type(ref) is tuple and len(ref) == 2 for ref in backlinks)
    placeholders = index.placeholders()
    assert type(placeholders) is list
    assert all(type(ref) is tuple and len(ref) == 2 for ref in placeholders)
    count = index.unique_placeholder_count()
    assert type(count) is int and count >= 0


def test_no_argument_methods_return_new_objects_each_call(workspace):
    index, _ = workspace
    assert index.placeholders() is not index.placeholders()
    assert index.physical_path_snapshot() is not index.physical_path_snapshot()


# --- filesystem facts ---

def linking_workspace(root, targets):
    """One note at the root with one Markdown link per target."""
    return build(root, ["n.md"], links={"n.md": [("md", t, None) for t in targets]})[0]


def test_snapshot_records_every_fact_kind(tmp_path):
    outside = tmp_path / "outside"
    outside.mkdir()
    (outside / "o.md").write_text("")
    ws = tmp_path / "ws"
    (ws / "sub").mkdir(parents=True)
    (ws / "sub" / "f.md").write_text("")
    os.symlink("sub/f.md", ws / "inner.md")
    os.symlink(outside / "o.md", ws / "outer.md")
    os.symlink("nowhere.md", ws / "dangling.md")
    index = linking_workspace(ws, ["sub/f.md", "inner.md", "outer.md", "dangling.md", "gone.md",
                                   "./sub/../sub/f.md", "../escape.md", ""])
    assert index.physical_path_snapshot() == {
        "sub/f.md": ("canonical", "sub/f.md"),
        "inner.md": ("canonical", "sub/f.md"),
        "outer.md": ("opaque", ""),
        "dangling.md": ("opaque", ""),
        "gone.md": ("missing", ""),
    }
    assert index.changed_physical_path() is None


def test_snapshot_round_trips_through_a_new_build(tmp_path):
    (tmp_path / "a.md").write_text("")
    os.symlink("a.md", tmp_path / "b.md")
    index = linking_workspace(tmp_path, ["a.md", "b.md", "c.md"])
    snapshot = index.physical_path_snapshot()
    replayed, _, _ = build(tmp_path, ["n.md"], physical_paths=snapshot)
    assert replayed.physical_path_snapshot() == snapshot
    assert replayed.changed_physical_path() is None
    # The replayed facts are compared with the disk under the given root.
    (tmp_path / "c.md").write_text("")
    assert replayed.changed_physical_path() == "c.md"


def test_workspace_without_path_links_records_nothing(tmp_path):
    index, _, _ = build(tmp_path, ["n.md"], links={"n.md": [("wiki", "a/b", None), ("wiki", "x", None)]})
    assert index.physical_path_snapshot() == {}
    assert index.changed_physical_path() is None


def test_git_tree_index_records_no_facts():
    index, _, _ = build("/ws", ["n.md"], links={"n.md": [("md", "a.md", None)]},
                        git_paths={"a.md": ("file", "")})
    assert index.physical_path_snapshot() == {}
    assert index.changed_physical_path() is None


def create(ws, outside):
    (ws / "a.md").write_text("")


def remove(ws, outside):
    (ws / "b.md").unlink()


def link_outside(ws, outside):
    (ws / "b.md").unlink()
    os.symlink(outside, ws / "b.md")


def link_inside(ws, outside):
    (ws / "b.md").unlink()
    os.symlink("c.md", ws / "b.md")


def retarget(ws, outside):
    os.unlink(ws / "c.md")
    os.symlink("sub", ws / "c.md")


def create_both(ws, outside):
    (ws / "z.md").write_text("")
    (ws / "a.md").write_text("")


def create_beyond_ascii(ws, outside):
    (ws / "é.md").write_text("")
    (ws / "z.md").write_text("")


@pytest.mark.parametrize("change, changed", [
    (create, "a.md"),
    (remove, "b.md"),
    (link_outside, "b.md"),
    (link_inside, "b.md"),
    (retarget, "c.md"),
    # Several changes: the first path in byte order is named.
    (create_both, "a.md"),
    # Byte order, not character order: "z" (0x7a) comes before the 0xc3 of "é".
    (create_beyond_ascii, "z.md"),
])
def test_changed_physical_path_names_the_first_changed_path(tmp_path, change, changed):
    ws = tmp_path / "ws"
    (ws / "sub").mkdir(parents=True)
    (ws / "b.md").write_text("")
    (ws / "c.md").write_text("")
    outside = tmp_path / "outside.md"
    outside.write_text("")
    index = linking_workspace(ws, ["z.md", "c.md", "b.md", "a.md", "é.md"])
    assert index.changed_physical_path() is None
    change(ws, outside)
    assert index.changed_physical_path() == changed
