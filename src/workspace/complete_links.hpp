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
// stands for it as a link target, makes that directory id its preferred id:
// the id must resolve (no fragment, no source note, not as a path) to the
// owner itself. The root's empty id, ".", and ids holding a line break,
// "#", "\", "]" or "|" (which cannot stand in a wiki link) are never offered.
void apply_preferred_ids(WorkspaceIndex& index, std::span<const NoteIdentity> rows);

// Resolves the links of every note (`links_by_ix`, one list per NoteIx,
// consumed) and stores outgoing links, backlinks, placeholders and the
// distinct placeholder count into `index`. Markdown links resolve as paths
// with their fragment percent-decoded; an empty fragment counts as none.
// A link resolved to a note or missing a fragment of it is a backlink of
// that note, an unresolved link is a placeholder, attachment and ambiguous
// links are in neither list; both lists run by (source NoteIx, LinkIx).
// A link kind other than "md", "wiki" or "embed" ends the build: the error
// text is returned and `index` is left as it was.
std::optional<std::string> run_link_pass(WorkspaceIndex& index, std::span<const NoteIdentity> rows,
                                         std::vector<std::vector<LinkInput>> links_by_ix);

}  // namespace quenbrix::workspace
