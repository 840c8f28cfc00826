#pragma once
// Single-probe lookups in the index's maps, and the check of a link's
// fragment against the headings and blocks of the note a lookup found.
//
// A lookup either finds nothing (std::nullopt: the caller goes on with its
// next step) or yields the Resolution that ends the caller's search. A key
// holding one member resolves to it (notes through the fragment check); a
// key holding two or more gives Ambiguous with every member in the group's
// order, whatever the fragment. Attachments never look at the fragment.
//
// The `_lower` lookups lower-case their probe with unicode::to_lower, the
// same full lower-casing with which the build made the keys of the
// lower-cased maps, and compare it with those keys byte for byte.

#include <optional>
#include <span>
#include <string_view>

#include "workspace/index_value.hpp"
#include "workspace/resolution.hpp"

namespace quenbrix::workspace {

// Nothing found, or the Resolution a lookup settled on.
using LookupOutcome = std::optional<Resolution>;
// The text after "#" as the caller passes it; absent when there is none.
using Fragment = std::optional<std::string_view>;

// Resolved to note `note` when `fragment` is absent or empty, names one of
// its block ids ("^" and the id, exactly) or names one of its headings (the
// slug in any letter case, or a text that slugs to it); MissingFragment of
// the note otherwise. A block fragment never falls back to headings.
// `note` must be below notes.size() (InvariantFailure otherwise).
Resolution resolve_note_fragment(std::span<const IndexedNote> notes, NoteIx note,
                                 Fragment fragment);

// The outcome of the note group under `key` in `map`: one member goes
// through the fragment check, two or more are Ambiguous.
LookupOutcome match_note_group(const WorkspaceIndex& index, const GroupMap& map,
                               std::string_view key, Fragment fragment);
// The outcome of the attachment group under `key` in `map`: one member is
// Resolved, two or more are Ambiguous.
LookupOutcome match_attachment_group(const GroupMap& map, std::string_view key);

// Notes by final id (exact) and by lower-cased final id.
LookupOutcome match_note_id(const WorkspaceIndex& index, std::string_view probe, Fragment fragment);
LookupOutcome match_note_id_lower(const WorkspaceIndex& index, std::string_view probe,
                                  Fragment fragment);

// Notes by the suffix keys of their extension-stripped paths.
LookupOutcome match_note_suffix(const WorkspaceIndex& index, std::string_view probe,
                                Fragment fragment);
LookupOutcome match_note_suffix_lower(const WorkspaceIndex& index, std::string_view probe,
                                      Fragment fragment);

// Directory owners by the suffix keys of their directory paths.
LookupOutcome match_owner_dir_suffix(const WorkspaceIndex& index, std::string_view probe,
                                     Fragment fragment);
LookupOutcome match_owner_dir_suffix_lower(const WorkspaceIndex& index, std::string_view probe,
                                           Fragment fragment);

// Attachments by the suffix keys of their paths (extension kept).
LookupOutcome match_attachment_suffix(const WorkspaceIndex& index, std::string_view probe);
LookupOutcome match_attachment_suffix_lower(const WorkspaceIndex& index, std::string_view probe);

// A note at exactly the path `probe` (through the fragment check), else an
// attachment at exactly that path.
LookupOutcome match_path(const WorkspaceIndex& index, std::string_view probe, Fragment fragment);

// The owner of exactly the directory `probe` ("" for the workspace root).
LookupOutcome match_owner_dir(const WorkspaceIndex& index, std::string_view probe,
                              Fragment fragment);

}  // namespace quenbrix::workspace
