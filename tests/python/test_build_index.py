"""build_index from Python: the settled root, the decoded snapshot, the core's
errors as ValueError, and the (WorkspaceIndex, note rows, attachment rows)
result."""

import os
import subprocess
import sys
import textwrap
import threading
import time

import pytest

from conftest import PACKAGE_DIR, needs_address_space_limit

from quenbrix import _core


def build(root, notes, attachments=(), links=None, **options):
    """Builds over `notes` (paths) with no headings or blocks; `links` maps a
    note path to its (kind, target, fragment) tuples."""
    links = links or {}
    args = dict(root=root, note_paths=list(notes), attachment_paths=list(attachments),
                note_exts=[".md"], directory_mode="resolve", prefer_directory_ids=False,
                note_links=[links.get(p, []) for p in notes],
                heading_slugs=[[] for _ in notes], block_ids=[[] for _ in notes])
    args.update(options)
    return _core.build_index(**args)


def test_worked_build_rows_in_id_order_and_attachment_kinds():
    notes = ["docs/index.md", "docs/Plan.md", "Plan.md", "README.md"]
    attachments = ["Photo.JPG", "img/.png", "x.webp", "archive.tar.gz", "img/png", "a.b/c", "x.jpe"]
    result = build("/ws", notes, attachments, physical_paths={})
    assert type(result) is tuple and len(result) == 3
    index, rows, kinds = result
    assert type(index) is _core.WorkspaceIndex
    # NoteIx order is byte order of the final ids; `input` maps back to note_paths.
    assert rows == [(2, "Plan", "Plan", False), (3, "README", "README", True),
                    (1, "docs/Plan", "docs/Plan", False), (0, "index", "index", True)]
    assert all(row[3] is True or row[3] is False for row in rows)
    assert kinds == [(0, "image"), (1, "image"), (2, "image"), (3, "file"), (4, "file"),
                     (5, "file"), (6, "file")]


@pytest.mark.parametrize("notes, owners", [
    (["b.md", "a.md"], set()),
    (["docs/README.md", "docs/index.md"], {"docs/index.md"}),
    (["docs/index.md", "docs/README.md"], {"docs/index.md"}),
    (["README.md", "docs/readme.markdown", "docs/.index.md", "docs/index.txt.md"],
     {"README.md", "docs/readme.markdown"}),
])
def test_rows_map_back_to_note_paths_and_mark_directory_owners(notes, owners):
    _, rows, _ = build("/ws", notes, physical_paths={}, note_exts=[".md", ".markdown"])
    assert sorted(row[0] for row in rows) == list(range(len(notes)))
    assert [row[1] for row in rows] == sorted(row[1] for row in rows)
    assert {notes[row[0]] for row in rows if row[3]} == owners


def test_empty_workspace_gives_a_new_index_and_two_empty_lists(tmp_path):
    first, rows, kinds = build(str(tmp_path), [])
    second, _, _ = build(str(tmp_path), [])
    assert (rows, kinds) == ([], [])
    assert type(first) is _core.WorkspaceIndex and first is not second


# --- the root ---

def linked_fact(root, tmp_path):
    """The recorded fact of a.md, which exists under tmp_path and which the
    only note links to: "canonical" only when the build saw the real root."""
    (tmp_path / "a.md").write_text("")
    index, _, _ = build(root, ["n.md"], links={"n.md": [("md", "a.md", None)]})
    return index.physical_path_snapshot()["a.md"]


def test_root_is_canonicalised_through_symlinks_and_relative_paths(tmp_path, monkeypatch):
    real = tmp_path / "real"
    real.mkdir()
    (tmp_path / "link").symlink_to(real)
    assert linked_fact(str(tmp_path / "link"), real) == ("canonical", "a.md")
    assert linked_fact(tmp_path / "link" / ".." / "real", real) == ("canonical", "a.md")
    monkeypatch.chdir(tmp_path)
    assert linked_fact("link", real) == ("canonical", "a.md")


def test_observed_root_is_taken_as_given(tmp_path):
    # With a snapshot the root is not canonicalised: a symlinked root then
    # no longer contains the realpath of what it holds.
    real = tmp_path / "real"
    real.mkdir()
    (real / "a.md").write_text("")
    (tmp_path / "link").symlink_to(real)
    snapshot = {"a.md": ("missing", "")}
    index, _, _ = build(str(tmp_path / "link"), ["n.md"], physical_paths=snapshot)
    assert index.changed_physical_path() == "a.md"
    assert index.physical_path_snapshot() == snapshot
    build("/does/not/exist", [], physical_paths={})


@pytest.mark.parametrize("root, reason", [
    ("", "No such file or directory (os error 2)"),
    ("{tmp}/missing", "No such file or directory (os error 2)"),
    ("{tmp}/file/below", "Not a directory (os error 20)"),
    ("{tmp}/a\0b", "file name contained an unexpected NUL byte"),
])
def test_root_that_cannot_be_canonicalised(tmp_path, root, reason):
    (tmp_path / "file").write_text("")
    root = root.format(tmp=tmp_path)
    with pytest.raises(OSError) as info:
        build(root, [])
    assert info.type is OSError
    assert info.value.args == (f"could not canonicalize workspace root {root}: {reason}",)
    assert (info.value.errno, info.value.strerror, info.value.filename) == (None, None, None)


def test_root_message_shows_undecodable_bytes_as_replacement_characters(tmp_path):
    root = os.fsdecode(os.fsencode(str(tmp_path)) + b"/\xff")
    with pytest.raises(OSError) as info:
        build(root, [])
    assert str(info.value) == (f"could not canonicalize workspace root {tmp_path}/\ufffd: "
                               "No such file or directory (os error 2)")


@pytest.mark.parametrize("root", ["", "ws", "./ws"])
@pytest.mark.parametrize("observed", [
    dict(physical_paths={}),
    dict(git_paths={}),
    # The root rule comes before any tag.
    dict(physical_paths={"a": ("Canonical", "a")}),
])
def test_observed_root_must_be_absolute(root, observed):
    with pytest.raises(ValueError) as info:
        build(root, [], **observed)
    assert info.value.args == ("observed workspace root must be absolute",)


# --- the snapshot ---

@pytest.mark.parametrize("given, exported", [
    (("missing", "whatever"), ("missing", "")),
    (("opaque", "x/y"), ("opaque", "")),
    (("canonical", ""), ("canonical", "")),
    (("canonical", "b/c.md"), ("canonical", "b/c.md")),
])
def test_snapshot_tags_decode(given, exported):
    index, _, _ = build("/ws", [], physical_paths={"a.md": given})
    assert index.physical_path_snapshot() == {"a.md": exported}


@pytest.mark.parametrize("tag", ["Canonical", "MISSING", "", "canonical ", "link"])
def test_snapshot_with_another_tag_is_refused(tag):
    snapshot = {"a.md": ("missing", ""), "b.md": (tag, "b.md")}
    with pytest.raises(ValueError) as info:
        build("/ws", [], physical_paths=snapshot)
    assert info.value.args == ("invalid physical path snapshot tag",)


# A key the build could never have recorded would make changed_physical_path
# observe, and so reveal, a place outside the root.
BAD_KEYS = ["/etc/shadow", "../../../etc/passwd", "a/../../x", "..", ".", "./a.md", "a/./b.md", "a//b.md",
            "a/", "/"]


def key_message(key):
    return f"invalid physical path snapshot key '{key}': not a normalised workspace-relative path"


@pytest.mark.parametrize("key", BAD_KEYS)
def test_snapshot_key_the_build_never_records_is_refused(key):
    snapshot = {"a.md": ("missing", ""), key: ("missing", "")}
    with pytest.raises(ValueError) as info:
        build("/ws", [], physical_paths=snapshot)
    assert info.value.args == (key_message(key),)


@pytest.mark.parametrize("root, snapshot, message", [
    ("ws", {"/etc/shadow": ("bad", "")}, "observed workspace root must be absolute"),
    ("/ws", {"/etc/shadow": ("bad", "")}, key_message("/etc/shadow")),
    ("/ws", {"a.md": ("bad", ""), "/etc/shadow": ("missing", "")}, "invalid physical path snapshot tag"),
    ("/ws", {"/etc/shadow": ("missing", ""), "a.md": ("bad", "")}, key_message("/etc/shadow")),
], ids=["root-first", "key-before-its-tag", "earlier-tag", "earlier-key"])
def test_snapshot_checks_run_in_order(root, snapshot, message):
    # The root, then the entries in the dict's order, each key before its tag.
    with pytest.raises(ValueError) as info:
        build(root, [], physical_paths=snapshot)
    assert info.value.args == (message,)


def test_good_snapshot_keys_round_trip(tmp_path):
    (tmp_path / "a.md").write_text("")
    (tmp_path / "d").mkdir()
    snapshot = {"": ("canonical", ""), "a.md": ("canonical", "a.md"), "d/x.md": ("missing", ""),
                ".hidden": ("missing", ""), "d/..b": ("missing", "")}
    index, _, _ = build(str(tmp_path), [], physical_paths=snapshot)
    assert index.physical_path_snapshot() == snapshot
    replayed, _, _ = build(str(tmp_path), [], physical_paths=index.physical_path_snapshot())
    assert replayed.physical_path_snapshot() == snapshot
    assert replayed.changed_physical_path() is None
    (tmp_path / "d" / "x.md").write_text("")
    assert replayed.changed_physical_path() == "d/x.md"


# --- the core's errors ---

@pytest.mark.parametrize("notes, options, message", [
    ([], dict(note_exts=[], directory_mode="bad"), "note_exts must contain at least one extension"),
    ([], dict(directory_mode="Resolve"), "directory_mode must be 'resolve' or 'disabled', got Resolve"),
    (["a.md", "b.md"], dict(note_links=[[]], heading_slugs=[[]]),
     "note_links has length 1, expected 2 to align with note_paths"),
    (["a.md", "b.md"], dict(block_ids=[[], [], []]),
     "block_ids has length 3, expected 2 to align with note_paths"),
    (["a.md", "a.markdown"], dict(absolute_links=True, note_exts=[".md", ".markdown"]),
     "duplicate note id a: a (a.md) and a (a.markdown)"),
    (["a/b.md", "/a//b.md"], {}, "duplicate note id a/b: a/b (a/b.md) and a/b (/a//b.md)"),
    (["docs/readme.md", "docs/README.md"], {},
     "duplicate directory owner for docs: docs/readme.md and docs/README.md"),
    (["README.md", "Readme.md"], {}, "duplicate directory owner for : README.md and Readme.md"),
    (["a.md"], dict(attachment_paths=["x.png", "x.png"]),
     "duplicate attachment path x.png: x.png and x.png"),
    (["a.md", "b.md"], dict(note_links=[[], [("wiki", "a", None), ("link", "a", None)]]),
     "invalid link kind link at note input 1 link 1"),
])
def test_core_errors_surface_as_value_error(notes, options, message):
    with pytest.raises(ValueError) as info:
        build("/ws", notes, physical_paths={}, **options)
    assert info.type is ValueError
    assert info.value.args == (message,)
    assert not getattr(info.value, "__notes__", None)


def test_core_error_after_canonicalisation_is_still_value_error(tmp_path):
    with pytest.raises(ValueError, match="^note_exts must contain at least one extension$"):
        build(str(tmp_path), [], note_exts=[])


@needs_address_space_limit
def test_path_pool_that_cannot_start_is_a_value_error():
    # A child whose address space cannot hold the requested worker stacks.
    def limit_memory():
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))

    code = textwrap.dedent("""
        from quenbrix import _core
        try:
            _core.build_index("/", [], [], [".md"], "resolve", False, [], [], [])
        except ValueError as e:
            print(type(e).__name__, e.args)
    """)
    env = {k: v for k, v in os.environ.items() if not k.startswith("RAYON_")}
    env.update(RAYON_NUM_THREADS="100000",
               PYTHONPATH=PACKAGE_DIR)
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                          timeout=60, preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == ("ValueError ('cannot create path workers: "
                                   "Resource temporarily unavailable (os error 11)',)")


# --- the interpreter lock ---

def test_lock_is_released_during_the_core_build(tmp_path):
    # With a long switch interval another thread gets the lock while this
    # one is inside build_index only if the build releases it. The other
    # thread counts the turns it gets while the call runs.
    notes = [f"d{i % 100}/n{i}.md" for i in range(20000)]
    links = {p: [("md", f"x{i}.md", None)] for i, p in enumerate(notes)}
    state = {"inside": False, "stop": False, "turns": 0}

    def count_turns():
        while not state["stop"]:
            if state["inside"]:
                state["turns"] += 1
            time.sleep(0)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(30)
    counter = threading.Thread(target=count_turns)
    counter.start()
    try:
        state["inside"] = True
        index, rows, _ = build(str(tmp_path), notes, links=links)
        state["inside"] = False
    finally:
        state["stop"] = True
        counter.join()
        sys.setswitchinterval(interval)
    assert len(rows) == 20000 and len(index.physical_path_snapshot()) == 20000
    assert state["turns"] > 20
