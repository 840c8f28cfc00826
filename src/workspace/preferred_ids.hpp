#pragma once
// Preferred ids of directory owners, chosen on the assembled index value
// before the link pass.

#include <span>

#include "workspace/index_value.hpp"

namespace quenbrix::workspace {

// For every directory owner (rows in NoteIx order) whose directory id
// stands for it as a link target, makes that directory id its preferred id:
// the id must resolve (no fragment, no source note, not as a path) to the
// owner itself. The root's empty id, ".", and ids holding a line break,
// "#", "\", "]" or "|" (which cannot stand in a wiki link) are never offered.
void apply_preferred_ids(WorkspaceIndex& index, std::span<const NoteIdentity> rows);

}  // namespace quenbrix::workspace
