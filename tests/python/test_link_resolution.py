"""Links resolved by build_index (outgoing records, backlinks, placeholders,
their distinct count, preferred ids) and WorkspaceIndex.resolve for typed
targets: splitting at "#", the source note, the decoded retry, records and
errors."""

import os

import pytest

from quenbrix import _core

# Input order differs from id order: the NoteIx of a note is its position
# among the notes sorted by final id (Plan, a/Twin, b/Twin, index, sub/Plan, x).
NOTES = ["sub/x.md", "Plan.md", "sub/Plan.md", "a/Twin.md", "b/Twin.md", "docs/index.md"]
LINKS = {
    "sub/x.md": [("wiki", "Plan", "intro"), ("md", "Plan.md", "Next%20steps"), ("wiki", "Twin", None),
                 ("wiki", "Ghost", None), ("embed", "logo.png", None), ("wiki", "", "")],
    "Plan.md": [("wiki", "ghost", None), ("wiki", "x", None), ("wiki", "Ghost", None)],
}
HEADINGS = {"Plan.md": ["intro", "next-steps"]}
BLOCKS = {"Plan.md": ["b1"]}


def build(root, notes, links=None, headings=None, blocks=None, **options):
    links, headings, blocks = links or {}, headings or {}, blocks or {}
    args = dict(root=str(root), note_paths=list(notes), attachment_paths=["img/logo.png"],
                note_exts=[".md"], directory_mode="resolve", prefer_directory_ids=True,
                note_links=[links.get(p, []) for p in notes],
                heading_slugs=[headings.get(p, []) for p in notes],
                block_ids=[blocks.get(p, []) for p in notes])
    args.update(options)
    return _core.build_index(**args)


@pytest.fixture(scope="module")
def workspace():
    index, rows, _ = build("/ws", NOTES, LINKS, HEADINGS, BLOCKS, physical_paths={})
    ix = {NOTES[row[0]]: k for k, row in enumerate(rows)}
    return index, ix, rows


def test_outgoing_records_every_link_in_order(workspace):
    index, ix, _ = workspace
    assert index.outgoing(ix["sub/x.md"]) == [
        ("note", ix["Plan.md"], "Plan", "intro", "resolved", []),
        # A Markdown link is a path from its note's directory; its fragment
        # is decoded for the lookup and kept as written.
        ("unresolved", ix["sub/Plan.md"], "Plan.md", "Next%20steps", "missing-fragment", []),
        ("unresolved", None, "Twin", None, "ambiguous", [("note", ix["a/Twin.md"]), ("note", ix["b/Twin.md"])]),
        ("unresolved", None, "Ghost", None, "unresolved", []),
        ("attachment", 0, "logo.png", None, "resolved", []),
        # An empty target names its own note; an empty fragment is none.
        ("note", ix["sub/x.md"], "", None, "resolved", []),
    ]
    for path in NOTES:
        assert len(index.outgoing(ix[path])) == len(LINKS.get(path, []))


def test_backlinks_and_placeholders(workspace):
    index, ix, _ = workspace
    x, plan = ix["sub/x.md"], ix["Plan.md"]
    expected = {
        "Plan.md": [(x, 0)],
        "sub/Plan.md": [(x, 1)],  # a missing fragment still links to the note
        "sub/x.md": [(plan, 1), (x, 5)],  # ordered by source NoteIx, not input
    }
    for path in NOTES:
        assert index.backlinks(ix[path]) == expected.get(path, []), path
    # Ambiguous and attachment links are in neither list.
    assert index.placeholders() == [(plan, 0), (plan, 2), (x, 3)]
    # ghost and Ghost are distinct texts; Ghost twice counts once.
    assert index.unique_placeholder_count() == 2


def test_many_links_to_one_ambiguous_group():
    # The index keeps one candidate list per group, not one per link; every
    # record still lists every candidate, in NoteIx order, after the index
    # outlived the build's other results.
    notes = [f"d{i:02}/a.md" for i in range(40)]
    index = build("/ws", notes, {p: [("wiki", "a", None), ("md", "../d00/a", None)] for p in notes},
                  physical_paths={})[0]
    every = [("note", k) for k in range(len(notes))]
    for k in range(len(notes)):
        assert index.outgoing(k)[0] == ("unresolved", None, "a", None, "ambiguous", every)
        assert index.outgoing(k)[1][4] == "resolved"
        assert index.resolve("A", k) == ("unresolved", None, "A", None, "ambiguous", every)
        assert index.backlinks(k) == ([(j, 1) for j in range(len(notes))] if k == 0 else [])
    assert index.placeholders() == []


# Case-insensitive keys and fragments are fully lower-cased: the final-sigma
# rule passes over U+02B0 and U+0345, which are cased and case-ignorable at
# once, so each target meets its note or heading as str.lower says.
@pytest.mark.parametrize("note, heading, target, fragment", [
    ("ΟΔΟΣʰ.md", None, "οδοςʰ", None),
    ("\u0345Σ.md", None, "\u0345σ", None),
    ("a.md", "οδοςʰ", "a", "ΟΔΟΣʰ"),
])
def test_lower_cased_lookups_pass_over_cased_ignorables(note, heading, target, fragment):
    assert note.removesuffix(".md").lower() == target.lower()
    assert fragment is None or fragment.lower() == heading
    notes = [note, "b.md"]
    index, rows, _ = build("/ws", notes, {"b.md": [("wiki", target, fragment)]},
                           {note: [heading]} if heading else None, physical_paths={})
    ix = {notes[row[0]]: k for k, row in enumerate(rows)}
    assert index.outgoing(ix["b.md"]) == [("note", ix[note], target, fragment, "resolved", [])]


@pytest.mark.parametrize("prefer, expected", [(True, "docs"), (False, "index")])
def test_preferred_id_of_a_directory_owner(prefer, expected):
    index, rows, _ = build("/ws", NOTES, physical_paths={}, prefer_directory_ids=prefer)
    for k, row in enumerate(rows):
        owner = NOTES[row[0]] == "docs/index.md"
        assert row[2] == index.preferred_id(k) == (expected if owner else row[1])


# (target, source path or None, expected record with notes named by path)
RESOLVE_CASES = [
    ("Plan", None, ("note", "Plan.md", "Plan", None, "resolved", [])),
    ("Plan.md", None, ("note", "Plan.md", "Plan.md", None, "resolved", [])),
    ("docs", None, ("note", "docs/index.md", "docs", None, "resolved", [])),
    ("Plan#", None, ("note", "Plan.md", "Plan", None, "resolved", [])),
    ("Plan#intro", None, ("note", "Plan.md", "Plan", "intro", "resolved", [])),
    ("Plan#^b1", None, ("note", "Plan.md", "Plan", "^b1", "resolved", [])),
    ("Plan#a#b", None, ("unresolved", "Plan.md", "Plan", "a#b", "missing-fragment", [])),
    # Missed as typed, found decoded; the record shows the typed fragment.
    ("Plan#Next%20steps", None, ("note", "Plan.md", "Plan", "Next%20steps", "resolved", [])),
    ("Plan#no%20such", None, ("unresolved", "Plan.md", "Plan", "no%20such", "missing-fragment", [])),
    # One decoded retry only: %2520 decodes to %20 and stays so.
    ("Plan#Next%2520steps", None, ("unresolved", "Plan.md", "Plan", "Next%2520steps", "missing-fragment", [])),
    ("Ghost#a%20b", None, ("unresolved", None, "Ghost", "a%20b", "unresolved", [])),
    ("#intro", "Plan.md", ("note", "Plan.md", "", "intro", "resolved", [])),
    ("#intro", "sub/x.md", ("unresolved", "sub/x.md", "", "intro", "missing-fragment", [])),
    ("#intro", None, ("unresolved", None, "", "intro", "unresolved", [])),
    ("", "sub/x.md", ("note", "sub/x.md", "", None, "resolved", [])),
    ("", None, ("unresolved", None, "", None, "unresolved", [])),
    ("Twin#x", None, ("unresolved", None, "Twin", "x", "ambiguous",
                      [("note", "a/Twin.md"), ("note", "b/Twin.md")])),
    ("logo.png#p", None, ("attachment", 0, "logo.png", "p", "resolved", [])),
    # "./" starts from the source note's directory, else from the root.
    ("./Plan", "sub/x.md", ("note", "sub/Plan.md", "./Plan", None, "resolved", [])),
    ("./Plan", None, ("note", "Plan.md", "./Plan", None, "resolved", [])),
    # Only a path prefix makes a typed target a path.
    ("sub/Plan.md", None, ("note", "sub/Plan.md", "sub/Plan.md", None, "resolved", [])),
]


@pytest.mark.parametrize("target, source, expected", RESOLVE_CASES)
def test_resolve(workspace, target, source, expected):
    index, ix, _ = workspace
    kind, where, t, fragment, status, candidates = expected
    if isinstance(where, str):
        where = ix[where]
    expected = (kind, where, t, fragment, status, [(k, ix[p]) for k, p in candidates])
    from_ix = None if source is None else ix[source]
    assert index.resolve(target, from_ix) == expected
    assert index.resolve(target=target, from_ix=from_ix) == expected
    if source is None:
        assert index.resolve(target) == expected


def test_resolve_record_types(workspace):
    index, _, _ = workspace
    record = index.resolve("Twin")
    assert type(record) is tuple and len(record) == 6
    assert [type(v) for v in record[:5]] == [str, type(None), str, type(None), str]
    assert type(record[5]) is list and all(type(c) is tuple and len(c) == 2 for c in record[5])
    assert type(index.resolve("Plan")[1]) is int


@pytest.mark.parametrize("notes, from_ix", [(NOTES, 6), (NOTES, 2**64 - 1), ([], 0)])
def test_resolve_source_out_of_range(notes, from_ix):
    index, _, _ = build("/ws", notes, physical_paths={})
    with pytest.raises(IndexError) as info:
        index.resolve("Plan", from_ix)
    assert info.value.args == (f"note index {from_ix} is out of range for {len(notes)} notes",)
    assert index.resolve("Plan", None)[4] in ("resolved", "unresolved")


@pytest.mark.parametrize("args, error, parameter", [
    ((1,), TypeError, "target"),
    # target is converted before from_ix, and both before the range check.
    ((None, 99), TypeError, "target"),
    (("Plan", -1), OverflowError, "from_ix"),
    (("Plan", 2**64), OverflowError, "from_ix"),
    (("Plan", "0"), TypeError, "from_ix"),
    (("\ud800",), UnicodeEncodeError, "target"),
])
def test_resolve_bad_arguments(workspace, args, error, parameter):
    index, _, _ = workspace
    with pytest.raises(error) as info:
        index.resolve(*args)
    assert info.type is error
    assert info.value.__notes__ == [f"while processing '{parameter}'"]


def test_resolve_looks_at_the_disk_without_recorded_facts(tmp_path):
    # alias.md is a symbolic link to a.md: only the disk tells where it leads.
    (tmp_path / "a.md").write_text("")
    os.symlink("a.md", tmp_path / "alias.md")
    index, _, _ = build(tmp_path, ["a.md"])
    assert index.resolve("./alias.md") == ("note", 0, "./alias.md", None, "resolved", [])
    assert index.resolve("./gone.md")[4] == "unresolved"
    # With a supplied snapshot the disk is never consulted.
    replayed, _, _ = build(tmp_path, ["a.md"], physical_paths={})
    assert replayed.resolve("./alias.md")[4] == "unresolved"
