#pragma once
// Resolution of a link target written as a path (a Markdown link, or a
// target starting with "/", "./" or "../"): it names a file by location,
// not by note id.

#include <optional>
#include <string_view>

#include "workspace/index_value.hpp"
#include "workspace/lookups.hpp"
#include "workspace/resolution.hpp"

namespace quenbrix::workspace {

// Resolves `target` as a workspace path, seen from the directory of the
// note `source` (from the workspace root without one), in this order:
//   1. a note or attachment at exactly one of the target's normalised
//      candidate paths, candidates in order;
//   2. where each candidate leads: its recorded fact, else its walk through
//      the index's git tree, else Opaque when facts were supplied, else a
//      live look at the disk; a canonical path that is a note or attachment
//      path resolves to it;
//   3. with directory resolution on, the owner of the target's own path,
//      then the owner of each canonical path met in step 2;
//   4. when any candidate exists (Opaque or Canonical), Unresolved;
//   5. case-insensitive candidate paths (notes, then attachments, per
//      candidate), then, with directory resolution on, the case-insensitive
//      owner of the target's own path.
// Note hits go through the fragment check. Candidates that are absolute or
// climb above the root are dropped. Never fails; touches the disk only for
// an index built without facts or a git tree, and only for candidates
// without a recorded fact. `source` must be below the note count
// (InvariantFailure otherwise).
Resolution resolve_path_target(const WorkspaceIndex& index, std::string_view target,
                               Fragment fragment, std::optional<NoteIx> source);

}  // namespace quenbrix::workspace
