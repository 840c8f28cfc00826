/*
 * Builds the workspace index from owned inputs as a chain of steps over one shared Build. The
 * steps are: input checks, numbering the notes by final id, adding notes and their lookup maps,
 * adding attachments, settling path facts, then preferred ids and the link pass. The order
 * matters. NoteIx comes from sorting the rows by id, and add_notes uses ix_of_input to move each
 * note's slugs, block ids and links from input position to NoteIx position. Path facts read the
 * notes and links before the link pass consumes the links. Each step reports failure as an error
 * text that build_index_core returns at once.
 */
#include "workspace/index_build.hpp"

#include <cstddef>
#include <initializer_list>

#include "platform/check.hpp"
#include "unicode/ascii.hpp"
#include "unicode/unicode.hpp"
#include "workspace/link_pass.hpp"
#include "workspace/note_ids.hpp"
#include "workspace/orderings.hpp"
#include "workspace/physical_facts_collect.hpp"
#include "workspace/preferred_ids.hpp"

namespace quenbrix::workspace {

namespace {

using unicode::ascii_iequal;
using unicode::to_lower;

// A named step of the build: it fills its part of the build or returns the
// text of the error that ends the build.
using Step = platform::Expected<void, std::string>;

// The build's result for a step's failure.
BuildResult failed(Step step) { return platform::unexpected(std::move(step).error()); }

// Texts of the build's messages are assembled piece by piece: the pieces
// are arbitrary UTF-8 (paths, modes, kinds) and never format directives.
std::string concat(std::initializer_list<std::string_view> parts) {
  // Sizes the string once from all parts, so the append loop never reallocates.
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  for (std::string_view part : parts) out.append(part);
  return out;
}

// Input checks that come before any work: extensions, mode, list lengths.
Step check_inputs(const IndexBuildInputs& in) {
  if (in.note_exts.empty())
    return platform::unexpected(std::string("note_exts must contain at least one extension"));
  // A mode text that names no known mode is quoted back raw in the message.
  if (!in.directory_mode.value())
    return platform::unexpected(
        concat({"directory_mode must be 'resolve' or 'disabled', got ", in.directory_mode.raw()}));
  const std::size_t n = in.note_paths.size();
  const std::pair<std::string_view, std::size_t> lengths[] = {
      {"note_links", in.note_links.size()},
      {"heading_slugs", in.heading_slugs.size()},
      {"block_ids", in.block_ids.size()},
  };
  // Lists are checked in the order shown and the first mismatch is reported; e.g. 3 note paths and
  // 2 link lists give "note_links has length 2, expected 3 to align with note_paths".
  for (const auto& [name, length] : lengths) {
    if (length != n)
      return platform::unexpected(
          concat({name, " has length ", std::to_string(length), ", expected ", std::to_string(n),
                  " to align with note_paths"}));
  }
  return {};
}

// Final ids in input order: the extension-stripped paths with absolute
// links, else their shortest unique suffixes.
std::vector<std::string> final_note_ids(std::span<const std::string> note_paths,
                                        std::span<const std::string> note_exts,
                                        bool absolute_links) {
  std::vector<std::string> stripped;
  stripped.reserve(note_paths.size());
  for (const std::string& path : note_paths) stripped.emplace_back(strip_note_ext(path, note_exts));
  // With absolute links each id is the stripped path itself, so no suffix search is needed.
  if (absolute_links) return stripped;
  // The views point into `stripped`, which outlives the call; the returned ids are separate
  // strings.
  const std::vector<std::string_view> views(stripped.begin(), stripped.end());
  return shortest_unique_suffixes(views);
}

Step find_duplicate_id(std::span<const std::string> ids, std::span<const std::string> note_paths) {
  std::unordered_map<std::string_view, std::size_t, SeededHash, std::equal_to<>> first_input;
  first_input.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The first input position of each id is kept, so a clash names the earlier note and its path
    // first, then the later one.
    const auto [it, inserted] = first_input.emplace(ids[i], i);
    if (inserted) continue;
    const std::string& id = ids[i];
    return platform::unexpected(
        concat({"duplicate note id ", id, ": ", ids[it->second], " (", note_paths[it->second],
                ") and ", id, " (", note_paths[i], ")"}));
  }
  return {};
}

template <typename Map>
void sort_note_groups(Map& map, const std::vector<IndexedNote>& notes) {
  // Works on any map whose values expose members(); each group is reordered by note id.
  for (auto& entry : map) sort_note_groups_by_id(entry.second.members(), notes);
}

void sort_attachment_groups(GroupMap& map, std::span<const std::string> attachment_paths) {
  for (auto& entry : map) {
    // A group of one is already in order and is left alone.
    if (entry.second.size() > 1)
      sort_attachment_groups_by_path(entry.second.members(), attachment_paths);
  }
}

}  // namespace

platform::Expected<OwnerInputByDir, std::string> find_directory_owners(
    std::span<const std::string> note_paths) {
  OwnerInputByDir owners;
  for (std::size_t i = 0; i < note_paths.size(); ++i) {
    const std::string& path = note_paths[i];
    const std::string stem = to_lower(note_stem(path));
    if (stem != "readme" && stem != "index") continue;
    // dir views into note_paths and is "" for a note at the root, so the root can have an owner
    // too.
    const std::string_view dir = directory_of(path);
    const auto [it, inserted] = owners.emplace(dir, i);
    if (inserted) continue;
    const std::string& recorded_path = note_paths[it->second];
    const std::string_view recorded_stem = note_stem(recorded_path);
    // The recorded stem keeps its case, so it is compared case-insensitively against the
    // lower-cased new stem. E.g. "docs/README.md" then "docs/index.md" hands docs to input 1, and
    // a later "docs/Index.md" is then a duplicate.
    if (ascii_iequal(recorded_stem, "readme") && stem == "index") {
      it->second = i;  // an index takes the directory from a readme
    } else if (ascii_iequal(recorded_stem, stem)) {
      return platform::unexpected(
          concat({"duplicate directory owner for ", dir, ": ", recorded_path, " and ", path}));
    }
    // Otherwise the recorded index stays: a readme never replaces it.
  }
  return owners;
}

std::vector<std::optional<std::string>> owner_directory_ids(const OwnerInputByDir& owners,
                                                            std::span<const std::string> note_paths,
                                                            bool absolute_links) {
  std::vector<std::optional<std::string>> by_input(note_paths.size());
  // Entries come in the map's order; ids[j] is computed for entries[j], so each id goes back to
  // its owner's input position.
  const auto entries = directory_owner_entries(owners, note_paths);
  if (absolute_links) {
    for (const auto& [input, dir] : entries) by_input[input].emplace(dir);
    return by_input;
  }
  std::vector<std::string_view> dirs;
  dirs.reserve(entries.size());
  for (const auto& entry : entries) dirs.push_back(entry.second);
  std::vector<std::string> ids = shortest_unique_suffixes(dirs);
  for (std::size_t j = 0; j < entries.size(); ++j) by_input[entries[j].first] = std::move(ids[j]);
  return by_input;
}

std::vector<std::pair<std::uint64_t, std::string_view>> directory_owner_entries(
    const OwnerInputByDir& owner_input_by_dir, std::span<const std::string> note_paths) {
  std::vector<std::pair<std::uint64_t, std::string_view>> entries;
  entries.reserve(owner_input_by_dir.size());
  for (const auto& entry : owner_input_by_dir)
    entries.emplace_back(entry.second, directory_of(note_paths[entry.second]));
  return entries;
}

std::vector<NoteRow> index_rows_output(std::span<const NoteIdentity> rows,
                                       std::span<const IndexedNote> notes) {
  std::vector<NoteRow> out;
  out.reserve(rows.size());
  // rows[k] and notes[k] must describe the same note; the preferred id comes from notes, so this
  // runs after preferred ids are chosen.
  for (std::size_t k = 0; k < rows.size(); ++k)
    out.push_back(NoteRow{rows[k].input, rows[k].id, notes[k].preferred_id, rows[k].is_index});
  return out;
}

AttachmentKind attachment_kind(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // Only the last component counts, and its text after the last "." is the extension. "photo.PNG"
  // and ".png" are Image; "archive.tar.gz" (gz) and "README" (no dot) are File.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return AttachmentKind::File;
  const std::string ext = to_lower(name.substr(dot + 1));
  for (std::string_view image : {"png", "jpg", "jpeg", "gif", "svg", "webp"}) {
    if (ext == image) return AttachmentKind::Image;
  }
  return AttachmentKind::File;
}

namespace {

// What the steps of one build share: the notes numbered by id, the input
// lists still to be consumed, and the value being assembled.
struct Build {
  // Input lists are moved out step by step; note_paths stays, since the owner keys view into it.
  IndexBuildInputs in;
  std::vector<NoteIdentity> rows;   // in NoteIx order
  // Inverse of the rows' input field: ix_of_input[rows[k].input] == k.
  std::vector<NoteIx> ix_of_input;  // NoteIx of every input position
  OwnerInputByDir owners;
  std::vector<std::vector<LinkInput>> links_by_ix;
  std::vector<AttachmentRow> attachment_rows;
  WorkspaceIndex index;
};

// Final ids, unique byte for byte, and the directory owners with their
// directory ids; then the notes numbered by id.
Step number_notes(Build& b) {
  const std::size_t note_count = b.in.note_paths.size();
  const std::span<const std::string> note_paths(b.in.note_paths);
  std::vector<std::string> ids = final_note_ids(note_paths, b.in.note_exts, b.in.absolute_links);
  // Ids must be unique before owners are chosen; a clash ends the build here.
  if (Step unique = find_duplicate_id(ids, note_paths); !unique) return unique;

  auto found_owners = find_directory_owners(note_paths);
  if (!found_owners) return platform::unexpected(std::move(found_owners).error());
  b.owners = std::move(found_owners).value();
  std::vector<std::optional<std::string>> directory_id_by_input =
      owner_directory_ids(b.owners, note_paths, b.in.absolute_links);

  b.rows.reserve(note_count);
  for (std::size_t i = 0; i < note_count; ++i) {
    const auto owner = b.owners.find(directory_of(note_paths[i]));
    // Only the note that its directory's owner entry names is an index, so a readme beaten by an
    // index is an ordinary note.
    const bool is_index = owner != b.owners.end() && owner->second == i;
    b.rows.push_back(NoteIdentity{note_paths[i], std::move(ids[i]),
                                  std::move(directory_id_by_input[i]), i, is_index});
  }
  // Sorting by id fixes NoteIx: a row's position after the sort is its NoteIx.
  sort_note_rows_by_id(b.rows);
  b.ix_of_input.resize(note_count);
  // E.g. rows from inputs 2, 0, 1 give ix_of_input = {1, 2, 0}.
  for (std::size_t k = 0; k < note_count; ++k) b.ix_of_input[b.rows[k].input] = k;
  return {};
}

// The notes in NoteIx order, each taking its own input entries; the links
// wait for the link pass.
void add_notes(Build& b) {
  WorkspaceIndex& index = b.index;
  index.owner_by_dir.reserve(b.owners.size());
  for (const auto& [dir, input] : b.owners) {
    const NoteIx k = b.ix_of_input[input];
    index.owner_by_dir.emplace(dir, k);
    // The lower-cased map groups owners whose directories differ only in case, such as "Docs" and
    // "docs".
    add_to_group(index.owners_by_dir_lower, to_lower(dir), k);
  }

  b.links_by_ix.reserve(b.rows.size());
  index.notes.reserve(b.rows.size());
  for (const NoteIdentity& row : b.rows) {
    const std::size_t i = row.input;
    // Both id fields start as the row's id; the heading and block sets are filled just below.
    IndexedNote note{row.path, row.id, row.id, std::string(directory_of(row.path)), {}, {}};
    std::vector<std::string>& slugs = b.in.heading_slugs[i];
    note.heading_keys.reserve(slugs.size());
    // Heading slugs are stored lower-cased; block ids keep their exact text.
    for (const std::string& slug : slugs) note.heading_keys.insert(to_lower(slug));
    std::vector<std::string>& blocks = b.in.block_ids[i];
    note.block_ids.reserve(blocks.size());
    for (std::string& block : blocks) note.block_ids.insert(std::move(block));
    index.notes.push_back(std::move(note));
    // Links move from input position to NoteIx position, in step with the notes.
    b.links_by_ix.push_back(std::move(b.in.note_links[i]));
  }
  // The per-note lists are emptied once moved from, so their lengths no longer match note_paths.
  b.in.heading_slugs.clear();
  b.in.block_ids.clear();
  b.in.note_links.clear();
}

// Note maps, walked in NoteIx order so every group comes out ascending, and
// the owners by every suffix of their directory. Each map is sized for its
// most keys up front, so no large map is rehashed while it fills.
void fill_note_maps(Build& b) {
  WorkspaceIndex& index = b.index;
  const std::size_t note_count = index.notes.size();
  const std::span<const std::string> note_exts(b.in.note_exts);
  index.note_by_id.reserve(note_count);
  index.note_by_path.reserve(note_count);
  index.notes_by_id_lower.reserve(note_count);
  index.notes_by_path_lower.reserve(note_count);
  // Counting first lets every suffix map be reserved once; the count is an upper bound, since
  // shared suffixes fold into one key.
  std::size_t note_suffix_keys = 0;
  for (const IndexedNote& note : index.notes) {
    for_each_path_suffix(strip_note_ext(note.path, note_exts),
                         [&](std::string_view) { ++note_suffix_keys; });
  }
  index.notes_by_suffix.reserve(note_suffix_keys);
  index.notes_by_suffix_lower.reserve(note_suffix_keys);
  for (NoteIx k = 0; k < note_count; ++k) {
    const IndexedNote& note = index.notes[k];
    // Ids were checked unique, so this never meets an existing key.
    index.note_by_id.emplace(note.id, k);
    add_to_group(index.notes_by_id_lower, to_lower(note.id), k);
    index.note_by_path.emplace(note.path, k);
    add_to_group(index.notes_by_path_lower, to_lower(note.path), k);
    for_each_path_suffix(strip_note_ext(note.path, note_exts), [&](std::string_view key) {
      add_to_group(index.notes_by_suffix, key, k);
      add_to_group(index.notes_by_suffix_lower, to_lower(key), k);
    });
  }

  // The root adds no key.
  for (const auto& [dir, input] : b.owners) {
    const NoteIx k = b.ix_of_input[input];
    for_each_path_suffix(dir, [&](std::string_view key) {
      add_to_group(index.owners_by_dir_suffix, key, k);
      add_to_group(index.owners_by_dir_suffix_lower, to_lower(key), k);
    });
  }
  // The owner maps were filled in hash order: bring their groups into id
  // order, which is ascending NoteIx.
  sort_note_groups(index.owners_by_dir_suffix_lower, index.notes);
  sort_note_groups(index.owners_by_dir_suffix, index.notes);
  sort_note_groups(index.owners_by_dir_lower, index.notes);
}

// The attachments in input order: one row each, and their maps.
Step add_attachments(Build& b) {
  WorkspaceIndex& index = b.index;
  const std::span<const std::string> attachment_paths(b.in.attachment_paths);
  b.attachment_rows.reserve(attachment_paths.size());
  index.attachment_by_path.reserve(attachment_paths.size());
  index.attachments_by_path_lower.reserve(attachment_paths.size());
  std::size_t attachment_suffix_keys = 0;
  // Counted first, as for notes, so that both suffix maps are reserved once.
  for (const std::string& path : attachment_paths) {
    for_each_path_suffix(path, [&](std::string_view) { ++attachment_suffix_keys; });
  }
  index.attachments_by_suffix.reserve(attachment_suffix_keys);
  index.attachments_by_suffix_lower.reserve(attachment_suffix_keys);
  // AttachmentIx is the input position.
  for (AttachmentIx a = 0; a < attachment_paths.size(); ++a) {
    const std::string& path = attachment_paths[a];
    const AttachmentKind kind = attachment_kind(path);
    const auto [it, inserted] = index.attachment_by_path.emplace(path, a);
    // A repeated path ends the build, naming the path twice.
    if (!inserted)
      return platform::unexpected(concat(
          {"duplicate attachment path ", path, ": ", attachment_paths[it->second], " and ", path}));
    add_to_group(index.attachments_by_path_lower, to_lower(path), a);
    for_each_path_suffix(path, [&](std::string_view key) {
      add_to_group(index.attachments_by_suffix, key, a);
      add_to_group(index.attachments_by_suffix_lower, to_lower(key), a);
    });
    b.attachment_rows.push_back(AttachmentRow{a, kind});
  }
  // Groups were filled in input order; this reorders each group of more than one member by the
  // attachment paths.
  sort_attachment_groups(index.attachments_by_suffix_lower, attachment_paths);
  sort_attachment_groups(index.attachments_by_suffix, attachment_paths);
  sort_attachment_groups(index.attachments_by_path_lower, attachment_paths);
  b.in.attachment_paths.clear();
  return {};
}

// Filesystem facts of path links: supplied, none for a git tree, or
// observed now on the given pool.
Step settle_physical_facts(Build& b) {
  WorkspaceIndex& index = b.index;
  index.root = std::move(b.in.root);
  // Facts count as supplied whenever a snapshot or a git tree is given, even if the snapshot is
  // empty.
  index.facts_supplied = b.in.physical_paths.has_value() || b.in.git_paths.has_value();
  if (b.in.physical_paths) {
    index.physical_facts = std::move(*b.in.physical_paths);
  } else if (!b.in.git_paths) {
    // Only the disk route needs a pool. It reads the notes and per-note links, which is why this
    // step comes before the link pass consumes them.
    QB_INVARIANT(b.in.path_pool != nullptr,
                 "the build must observe the disk but was given no pool");
    auto facts = explicit_path_facts(*b.in.path_pool, index.root, b.in.note_exts, index.notes,
                                     b.links_by_ix, b.in.absolute_links);
    if (!facts) return platform::unexpected(std::move(facts).error());
    index.physical_facts = std::move(facts).value();
  }
  // The git tree is kept even when a snapshot was also given and supplied the facts.
  index.git_tree = std::move(b.in.git_paths);
  // Moved last, since the disk observation above still reads b.in.note_exts.
  index.note_exts = std::move(b.in.note_exts);
  return {};
}

}  // namespace

BuildResult build_index_core(IndexBuildInputs inputs) {
  // Inputs are checked before any Build exists, so a bad input costs no work.
  if (Step checked = check_inputs(inputs); !checked) return failed(std::move(checked));
  Build b;
  b.in = std::move(inputs);
  // Directory resolution is on only for the mode "resolve".
  b.index.resolve_directories = b.in.directory_mode.is(DirectoryMode::Resolve);
  b.index.absolute_links = b.in.absolute_links;

  if (Step numbered = number_notes(b); !numbered) return failed(std::move(numbered));
  add_notes(b);
  fill_note_maps(b);
  if (Step added = add_attachments(b); !added) return failed(std::move(added));
  if (Step settled = settle_physical_facts(b); !settled) return failed(std::move(settled));

  // Preferred ids are set before the rows are taken, so note_rows carries them.
  if (b.in.prefer_directory_ids) apply_preferred_ids(b.index, b.rows);
  std::vector<NoteRow> note_rows = index_rows_output(b.rows, b.index.notes);
  // The link pass consumes links_by_ix; its error replaces the whole result.
  if (Step linked = run_link_pass(b.index, b.rows, std::move(b.links_by_ix)); !linked)
    return failed(std::move(linked));
  return BuildOutput{std::move(b.index), std::move(note_rows), std::move(b.attachment_rows)};
}

}  // namespace quenbrix::workspace
