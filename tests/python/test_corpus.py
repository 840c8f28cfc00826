"""Whole-workspace checks over real and generated notes: the shared notes
corpus (39,488 Markdown files, unpacked once into a scratch folder) and a
generated workspace dense with links of every kind. Every function runs over
all of it, and the results must agree with each other: parse_files with
parse_text, search_literal with a plain line scan, the link lists of the
index with its backlinks, placeholders and resolve."""

import os
import random
import re
import tarfile

import pytest

from quenbrix import _core

CORPUS_TAR = os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "corpus", "notes-corpus.tar.gz")


@pytest.fixture(scope="module")
def corpus(tmp_path_factory):
    if not os.path.exists(CORPUS_TAR):
        pytest.skip("the shared notes corpus is not beside the repository")
    folder = tmp_path_factory.mktemp("corpus")
    with tarfile.open(CORPUS_TAR) as tar:
        tar.extractall(folder)
    root = str(folder / "corpus")
    notes = []
    for directory, _, files in os.walk(root):
        notes += [os.path.relpath(os.path.join(directory, f), root) for f in files if f.endswith(".md")]
    notes.sort()
    parsed = _core.parse_files([os.path.join(root, p) for p in notes])
    return root, notes, parsed


def test_corpus_parse_files_agrees_with_parse_text(corpus):
    root, notes, parsed = corpus
    assert len(parsed) == len(notes) > 39000
    for path, item in zip(notes, parsed):
        with open(os.path.join(root, path), encoding="utf-8", newline="") as f:
            assert item[0] == f.read(), path
        assert item[1:] == _core.parse_text(item[0]), path


@pytest.mark.parametrize("query", ["the", "Eigenvalue", "$$"])
def test_corpus_search_finds_every_matching_line_once(corpus, query):
    _, _, parsed = corpus
    texts = [item[0] for item in parsed]
    # ASCII letters fold only among themselves, so an ASCII-only scan is the
    # exact reference for these queries.
    pattern = re.compile(re.escape(query), re.IGNORECASE | re.ASCII)
    expected = []
    for t, text in enumerate(texts):
        for n, line in enumerate(text.split("\n"), 1):
            found = pattern.search(line)
            if found:
                expected.append((t, n, found.start() + 1, line))
    matches = _core.search_literal(texts, query)
    rows = matches.rows(0, len(matches))
    assert [(t, n, col, line) for t, n, col, _, line in rows] == expected


def check_link_lists(index, rows, note_links):
    """The index's link lists agree with its outgoing records."""
    backlinks = {k: [] for k in range(len(rows))}
    placeholders, targets = [], set()
    for k, (input_ix, _, _, _) in enumerate(rows):
        outgoing = index.outgoing(k)
        assert len(outgoing) == len(note_links[input_ix])
        for j, (kind, where, target, _, status, candidates) in enumerate(outgoing):
            assert target == note_links[input_ix][j][1]
            if status == "resolved" and kind == "note" or status == "missing-fragment":
                backlinks[where].append((k, j))
            elif status == "unresolved":
                placeholders.append((k, j))
                targets.add(target)
            elif status == "ambiguous":
                assert len(candidates) >= 2
    for k in range(len(rows)):
        assert index.backlinks(k) == backlinks[k]
    assert index.placeholders() == placeholders
    assert index.unique_placeholder_count() == len(targets)


def test_corpus_index_and_resolution(corpus):
    root, notes, parsed = corpus
    note_links = [[(link[1], link[2], link[3]) for link in item[4]] for item in parsed]
    index, rows, _ = _core.build_index(
        root, notes, [], [".md"], "resolve", True, note_links,
        [[h[2] for h in item[5]] for item in parsed], [[b[0] for b in item[6]] for item in parsed])
    assert sorted(row[0] for row in rows) == list(range(len(notes)))
    ids = [row[1] for row in rows]
    assert ids == sorted(ids, key=lambda s: s.encode()) and len(set(ids)) == len(ids)
    for k, row in enumerate(rows):
        assert index.lookup_id(row[1]) == k
        assert index.lookup_path(notes[row[0]]) == k
    check_link_lists(index, rows, note_links)
    # The filesystem facts the build recorded still hold, and rebuilding from
    # them gives the same index without reading the disk.
    snapshot = index.physical_path_snapshot()
    assert index.changed_physical_path() is None
    again, rows_again, _ = _core.build_index(
        root, notes, [], [".md"], "resolve", True, note_links,
        [[h[2] for h in item[5]] for item in parsed], [[b[0] for b in item[6]] for item in parsed],
        physical_paths=snapshot)
    assert rows_again == rows
    assert [again.outgoing(k) for k in range(len(rows))] == [index.outgoing(k) for k in range(len(rows))]


WORDS = ["Plan", "plan", "Notes", "index", "README", "Twin", "twin", "Σίσυφος", "ΣΊΣΥΦΟΣ", "straße", "a b", "x%20y"]


def generated_workspace(seed, count):
    """Notes in nested folders with readme/index owners, case twins and links
    of every kind: wiki and embeds by id, path and suffix, Markdown paths with
    "..", fragments naming headings and blocks (some missing), attachments."""
    rng = random.Random(seed)
    folders = ["", "a", "a/b", "A", "docs", "docs/deep", "x%20y"]
    by_stem = {}
    while sum(1 for path in by_stem.values() if path) < count:
        name = rng.choice(WORDS + ["README", "readme", "index", "Index", f"n{rng.randrange(count)}"])
        stem = "/".join(filter(None, [rng.choice(folders), name]))
        # One note per extension-stripped path, one owner name per directory.
        directory = stem.rsplit("/", 1)[0] if "/" in stem else ""
        owner = name.lower() in ("readme", "index") and f"{directory.lower()}//{name.lower()}"
        if stem in by_stem or owner in by_stem:
            continue
        by_stem[stem] = stem + rng.choice([".md", ".md", ".MD"])
        if owner:
            by_stem[owner] = None
    notes = sorted(path for path in by_stem.values() if path)
    attachments = sorted({f"{rng.choice(folders)}/img{rng.randrange(20)}.png".lstrip("/") for _ in range(30)})
    headings = [[rng.choice(["intro", "plan", "straße", "σίσυφος"]) for _ in range(rng.randrange(3))] for _ in notes]
    blocks = [[rng.choice(["b1", "B1", "x"]) for _ in range(rng.randrange(2))] for _ in notes]
    links = []
    for _ in notes:
        mine = []
        for _ in range(rng.randrange(8)):
            other = rng.choice(notes)
            target = rng.choice([other.rsplit(".", 1)[0], other, other.rsplit("/", 1)[-1].rsplit(".", 1)[0],
                                 rng.choice(WORDS), rng.choice(folders), rng.choice(attachments), "../" + other,
                                 "./" + other, "/" + other, other.upper(), ""])
            fragment = rng.choice([None, None, "", "intro", "Plan", "^b1", "^B1", "missing", "stra%C3%9Fe"])
            mine.append((rng.choice(["wiki", "embed", "md"]), target, fragment))
        links.append(mine)
    return notes, attachments, links, headings, blocks


@pytest.mark.parametrize("seed", [1, 2, 3])
@pytest.mark.parametrize("absolute", [False, True])
def test_generated_index_link_lists_agree(seed, absolute):
    notes, attachments, links, headings, blocks = generated_workspace(seed, 400)
    try:
        index, rows, attachment_rows = _core.build_index(
            "/ws", notes, attachments, [".md", ".MD"], "resolve", True, links, headings, blocks,
            absolute_links=absolute, physical_paths={})
    except ValueError as error:
        # Random names may give two notes one id or one directory two owners;
        # those workspaces are refused as a whole.
        assert str(error).startswith(("duplicate note id", "duplicate directory owner")), error
        pytest.skip(str(error))
    assert [row[0] for row in attachment_rows] == list(range(len(attachments)))
    check_link_lists(index, rows, links)
    # A typed wiki target resolves as the same link does from its note.
    for k, (input_ix, _, _, _) in enumerate(rows):
        for j, (kind, target, fragment) in enumerate(links[input_ix]):
            if kind == "md" or "#" in target or (fragment and "%" in fragment):
                continue
            typed = target + ("#" + fragment if fragment else "")
            assert index.resolve(typed, k) == index.outgoing(k)[j], (notes[input_ix], target, fragment)
