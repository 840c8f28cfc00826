#pragma once
// The link pass, the last step of the index build: resolves every link once,
// on the assembled value, into outgoing links, backlinks and placeholders.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/expected.hpp"
#include "workspace/index_value.hpp"
#include "workspace/link_input.hpp"

namespace quenbrix::workspace {

// Resolves the links of every note (`links_by_ix`, one list per NoteIx,
// consumed) and stores outgoing links, backlinks, placeholders and the
// distinct placeholder count into `index`. Markdown links resolve as paths
// with their fragment percent-decoded; an empty fragment counts as none.
// A link resolved to a note or missing a fragment of it is a backlink of
// that note, an unresolved link is a placeholder, attachment and ambiguous
// links are in neither list; both lists run by (source NoteIx, LinkIx).
// A link kind other than "md", "wiki" or "embed" ends the build: the error
// text is returned and `index` is left as it was.
platform::Expected<void, std::string> run_link_pass(
    WorkspaceIndex& index, std::span<const NoteIdentity> rows,
    std::vector<std::vector<LinkInput>> links_by_ix);

}  // namespace quenbrix::workspace
