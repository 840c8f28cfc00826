#include "workspace/target_resolution.hpp"

#include <string>
#include <utility>

#include "platform/check.hpp"
#include "workspace/note_ids.hpp"
#include "workspace/path_candidates.hpp"
#include "workspace/path_resolution.hpp"
#include "workspace/percent_decode.hpp"

namespace quenbrix::workspace {
namespace {

// One pass of the cascade over the lookup families, exact or lower-cased.
template <typename NoteId, typename NoteSuffix, typename OwnerSuffix, typename AttachmentSuffix>
LookupOutcome cascade_pass(const WorkspaceIndex& index, std::string_view t, std::string_view s,
                           bool s_differs, std::string_view d, bool d_differs, Fragment fragment,
                           NoteId note_id, NoteSuffix note_suffix, OwnerSuffix owner_suffix,
                           AttachmentSuffix attachment_suffix) {
  if (LookupOutcome hit = note_id(index, t, fragment)) return hit;
  if (s_differs) {
    if (LookupOutcome hit = note_id(index, s, fragment)) return hit;
    if (LookupOutcome hit = note_suffix(index, t, fragment)) return hit;
  }
  if (LookupOutcome hit = note_suffix(index, s, fragment)) return hit;
  if (index.resolve_directories) {
    if (LookupOutcome hit = owner_suffix(index, t, fragment)) return hit;
    if (s_differs) {
      if (LookupOutcome hit = owner_suffix(index, s, fragment)) return hit;
    }
  }
  // Attachment keys keep their extensions: probed with the decoded target
  // and the target, never with the stripped form.
  if (d_differs) {
    if (LookupOutcome hit = attachment_suffix(index, d)) return hit;
  }
  return attachment_suffix(index, t);
}

}  // namespace

Resolution resolve_target(const WorkspaceIndex& index, std::string_view target, Fragment fragment,
                          std::optional<NoteIx> source, bool path_form) {
  // An empty target names the note that holds the link; a bare fragment
  // is looked up in it. This comes before the path-form flag.
  if (target.empty()) {
    if (!source) return Unresolved{};
    return resolve_note_fragment(index.notes, *source, fragment);
  }
  QB_INVARIANT(!source || *source < index.notes.size(), "source note index out of range");

  if (path_form || starts_with_path_prefix(target))
    return resolve_path_target(index, target, fragment, source);

  // Root-based links: an exact id, then the path from the root, then an
  // id in any case; no suffix, owner or attachment lookup.
  if (index.absolute_links && target.find('/') != std::string_view::npos) {
    if (LookupOutcome hit = match_note_id(index, target, fragment)) return std::move(*hit);
    Resolution by_path = resolve_path_target(index, target, fragment, std::nullopt);
    if (!std::holds_alternative<Unresolved>(by_path)) return by_path;
    if (LookupOutcome hit = match_note_id_lower(index, target, fragment)) return std::move(*hit);
    return Unresolved{};
  }

  const std::string_view s = strip_note_ext(target, index.note_exts);
  const bool s_differs = s != target;
  // Only a "%" can change the decoded form; skip the copy without one.
  std::string decoded;
  bool d_differs = false;
  if (target.find('%') != std::string_view::npos) {
    decoded = percent_decode(target);
    d_differs = decoded != target;
  }
  const std::string_view d = d_differs ? std::string_view(decoded) : target;

  if (LookupOutcome hit =
          cascade_pass(index, target, s, s_differs, d, d_differs, fragment, match_note_id,
                       match_note_suffix, match_owner_dir_suffix, match_attachment_suffix)) {
    return std::move(*hit);
  }
  if (LookupOutcome hit = cascade_pass(
          index, target, s, s_differs, d, d_differs, fragment, match_note_id_lower,
          match_note_suffix_lower, match_owner_dir_suffix_lower, match_attachment_suffix_lower)) {
    return std::move(*hit);
  }
  return Unresolved{};
}

}  // namespace quenbrix::workspace
