"""A short tour of quenbrix._core over a folder of Markdown notes.

    PYTHONPATH=python python3 examples/tour.py examples/sample-workspace
"""

import os
import sys
import tempfile

from quenbrix import _core


def section(title):
    print()
    print(title)
    print("-" * len(title))


def main(root):
    root = os.path.abspath(root)
    notes = sorted(
        os.path.relpath(os.path.join(d, f), root)
        for d, _, files in os.walk(root)
        for f in files
        if f.endswith(".md")
    )

    section("The module")
    print("quenbrix._core exports:", ", ".join(_core.__all__))

    section("Slugs")
    for text in ["Welcome to the garden", "Ünïcödé & Straße!", "  Milestones  "]:
        print(f"slugify({text!r}) = {_core.slugify(text)!r}")

    section("Parsing every note in parallel (parse_files)")
    parsed = _core.parse_files([os.path.join(root, p) for p in notes])
    texts = []
    for rel, item in zip(notes, parsed):
        text, front_matter, title, tags, links, headings, block_ids, footnotes = item
        texts.append(text)
        print(f"{rel}: title={title!r}")
        if tags:
            print("  tags:", ", ".join(tags))
        for raw, kind, target, fragment, alias, (line, col, _) in links:
            frag = f"#{fragment}" if fragment is not None else ""
            print(f"  {kind:5} link {target}{frag} at {line}:{col}  ({raw})")
        for level, htext, slug, (start, end) in headings:
            print(f"  h{level} {htext!r} -> #{slug} (lines {start}..{end})")
        for anchor, (line, _, _) in block_ids:
            print(f"  block ^{anchor} on line {line}")
        for label, body, _ in footnotes:
            print(f"  footnote [^{label}]: {body}")

    section("Indexing the workspace and resolving links (build_index, resolve)")
    attachments = sorted(
        os.path.relpath(os.path.join(d, f), root)
        for d, _, files in os.walk(root)
        for f in files
        if not f.endswith(".md")
    )
    index, rows, attachment_rows = _core.build_index(
        root, notes, attachments, [".md"], "resolve", True,
        [[(kind, target, fragment) for _, kind, target, fragment, *_ in item[4]] for item in parsed],
        [[slug for _, _, slug, _ in item[5]] for item in parsed],
        [[anchor for anchor, _ in item[6]] for item in parsed],
    )
    for ix, (input_ix, note_id, preferred, is_index) in enumerate(rows):
        owner = " (owns its directory)" if is_index else ""
        print(f"note {ix}: {notes[input_ix]} id={note_id!r} preferred={preferred!r}{owner}")
        for kind, target_ix, target, fragment, status, _ in index.outgoing(ix):
            frag = f"#{fragment}" if fragment is not None else ""
            found = f" ({kind} {target_ix})" if status == "resolved" else ""
            print(f"  -> {target}{frag}: {status}{found}")
        print(f"  backlinks: {index.backlinks(ix)}")
    print("attachments:", [(attachments[i], kind) for i, kind in attachment_rows])
    print("placeholders:", index.placeholders(), "distinct:", index.unique_placeholder_count())
    roadmap = index.lookup_id("Roadmap")
    for target, from_ix in [("Roadmap#milestones-1", None), ("reading-list#^keep-this", None),
                            ("#Milestones", roadmap), ("diagram.png", None), ("Nowhere", None)]:
        print(f"resolve({target!r}, {from_ix}) = {index.resolve(target, from_ix)}")

    section("Tags with their offsets (tag_positions)")
    print(_core.tag_positions(texts[0]))

    section("Searching all texts for 'straße' (search_literal)")
    matches = _core.search_literal(texts, "straße")
    print(f"{len(matches)} matching lines")
    for text_index, line, column, _, line_text in matches.rows(0, len(matches)):
        print(f"  {notes[text_index]}:{line}:{column}: {line_text}")

    section("Has anything changed on disk? (changed_text_index)")
    paths = [os.path.join(root, p) for p in notes]
    print("unchanged:", _core.changed_text_index(paths, texts))
    print("after an edit:", _core.changed_text_index(paths, texts[:-1] + [texts[-1] + "!"]))

    section("Resolving through a git tree (resolve_git_path)")
    tree = {
        "docs": ("symlink", "projects"),
        "projects": ("directory", ""),
        "projects/Roadmap.md": ("file", ""),
    }
    for rel in ["docs/Roadmap.md", "projects/Roadmap.md", "docs/Missing.md"]:
        print(f"{rel} -> {_core.resolve_git_path(tree, rel)}")

    section("Renaming without replacing (rename_noreplace)")
    with tempfile.TemporaryDirectory() as tmp:
        a, b = os.path.join(tmp, "a.md"), os.path.join(tmp, "b.md")
        for p in (a, b):
            with open(p, "w") as f:
                f.write(p)
        try:
            _core.rename_noreplace(a, b)
        except FileExistsError as e:
            print("refused:", e)
        _core.rename_noreplace(a, os.path.join(tmp, "c.md"))
        print("renamed a.md to c.md:", sorted(os.listdir(tmp)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "sample-workspace"))
