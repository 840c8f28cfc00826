#pragma once
// The core build of a workspace index, in named steps: check the inputs,
// give every note its final id, choose directory owners and their directory
// ids, number the notes by id, add the notes and fill the lookup maps, add
// the attachments, settle the filesystem facts of path links, and complete
// the value with preferred ids and the link pass. Runs without the
// interpreter lock and touches nothing of Python.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/expected.hpp"
#include "pool/pool.hpp"
#include "workspace/git_tree.hpp"
#include "workspace/index_value.hpp"
#include "workspace/input_kinds.hpp"
#include "workspace/link_input.hpp"
#include "workspace/physical_fact.hpp"
#include "workspace/seeded_hash.hpp"

namespace quenbrix::workspace {

// Everything the build takes, owned (moved in by the caller).
struct IndexBuildInputs {
  std::string root;  // the settled workspace root
  std::vector<std::string> note_paths;
  std::vector<std::string> attachment_paths;
  std::vector<std::string> note_exts;
  DirectoryModeText directory_mode;  // "resolve" or "disabled"
  bool prefer_directory_ids = false;
  std::vector<std::vector<LinkInput>> note_links;       // per note, input order
  std::vector<std::vector<std::string>> heading_slugs;  // per note
  std::vector<std::vector<std::string>> block_ids;      // per note, without "^"
  bool absolute_links = false;
  // A decoded path snapshot; when given the disk is not observed.
  std::optional<TextMap<PhysicalFact>> physical_paths;
  // A git tree; when given (and no snapshot) no facts are recorded.
  std::optional<GitTree> git_paths;
  // The pool that observes the facts on the disk when neither a snapshot
  // nor a git tree is given; it is built then, even with nothing to observe.
  pool::WorkerPool* path_pool = nullptr;
};

// The build's outcome: the output, or the one error text that ended it.
using BuildResult = platform::Expected<BuildOutput, std::string>;

// Builds the index. The first failing step ends the build with its text;
// nothing of a failed build survives.
BuildResult build_index_core(IndexBuildInputs inputs);

// Directory path ("" for the root) to the input position of its owner.
using OwnerInputByDir =
    std::unordered_map<std::string_view, std::uint64_t, SeededHash, std::equal_to<>>;

// Chooses the directory owners among `note_paths` (walked in input order):
// a note whose fully lower-cased stem is "readme" or "index" is a candidate
// for its directory; an index replaces a recorded readme, a readme never
// replaces an index, and a second candidate of the recorded owner's kind
// (stems compared ASCII case-insensitively) is an error. The map's keys view
// into `note_paths`.
platform::Expected<OwnerInputByDir, std::string> find_directory_owners(
    std::span<const std::string> note_paths);

// The directory id of every owner, by input position (absent for other
// notes): its directory with `absolute_links`, else the shortest unique
// suffix of its directory among all owners' directories ("" for the root).
std::vector<std::optional<std::string>> owner_directory_ids(
    const OwnerInputByDir& owner_input_by_dir, std::span<const std::string> note_paths,
    bool absolute_links);

// Every recorded owner's input position with its directory, recomputed from
// its path, in the map's own order.
std::vector<std::pair<std::uint64_t, std::string_view>> directory_owner_entries(
    const OwnerInputByDir& owner_input_by_dir, std::span<const std::string> note_paths);

// One NoteRow per identity row (already in NoteIx order), carrying the
// preferred id that note `k` holds.
std::vector<NoteRow> index_rows_output(std::span<const NoteIdentity> rows,
                                       std::span<const IndexedNote> notes);

// Image when the last component's text after its last "." lower-cases to
// png, jpg, jpeg, gif, svg or webp; File otherwise.
AttachmentKind attachment_kind(std::string_view path);

}  // namespace quenbrix::workspace
