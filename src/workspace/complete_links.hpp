#pragma once
// The last two stages of the index build, run on the assembled value:
// choosing preferred ids for directory owners, and the link pass that
// resolves every link once into outgoing links, backlinks and placeholders.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "workspace/index_value.hpp"
#include "workspace/link_input.hpp"

namespace quenbrix::workspace {

// For every directory owner (rows in NoteIx order) whose directory id
// stands for it as a link target, makes that directory id its preferred id.
void apply_preferred_ids(WorkspaceIndex& index, std::span<const NoteIdentity> rows);

// Resolves the links of every note (`links_by_ix`, one list per NoteIx,
// consumed) and stores outgoing links, backlinks, placeholders and the
// distinct placeholder count into `index`. A link kind other than "md",
// "wiki" or "embed" ends the build: the error text is returned.
std::optional<std::string> run_link_pass(WorkspaceIndex& index, std::span<const NoteIdentity> rows,
                                         std::vector<std::vector<LinkInput>> links_by_ix);

}  // namespace quenbrix::workspace
