#pragma once
// What one link target names in a workspace index: a note (its fragment
// checked against the note's headings and blocks), an attachment, several
// things at once, or nothing. The only way the index resolves anything.

#include <optional>
#include <string_view>

#include "workspace/index_value.hpp"
#include "workspace/lookups.hpp"
#include "workspace/resolution.hpp"

namespace quenbrix::workspace {

// Resolves `target` (not decoded) with its optional `fragment`, for a link
// held by the note `source` when given. In order:
//   - an empty target names `source` itself (Unresolved without one);
//   - a target stated to be a path (`path_form`), or starting with "/",
//     "./" or "../", takes path-form resolution, whose outcome is final;
//   - with absolute links, a target containing "/" is tried as an exact id,
//     then as a path from the workspace root, then as an id in any case;
//   - every other target runs the cascade: ids, note path suffixes,
//     directory owners (when directories resolve) and attachment suffixes,
//     first exactly, then lower-cased; ids, note and owner suffixes are
//     probed as written before the form without its note extension, and
//     attachments with the percent-decoded target before the target.
// The first lookup that finds anything ends resolution, so an earlier
// ambiguity or missing fragment is never passed over for a later match.
// Never fails; `source` must be below the note count (InvariantFailure
// otherwise).
Resolution resolve_target(const WorkspaceIndex& index, std::string_view target, Fragment fragment,
                          std::optional<NoteIx> source, bool path_form);

}  // namespace quenbrix::workspace
