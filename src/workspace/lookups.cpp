/*
 * Answers single probes against the index's maps and checks a found note's fragment against its
 * block ids and headings. A miss returns std::nullopt so the caller can try its next step. A
 * single-member group or exact entry goes through resolve_note_fragment for notes or becomes a
 * Resolved attachment, and a larger group becomes Ambiguous. Ambiguous outcomes hold spans into
 * the index's groups, so they are usable only while those groups live.
 */
#include "workspace/lookups.hpp"

#include <string>
#include <utility>
#include <vector>

#include "platform/check.hpp"
#include "slug/slugify.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::workspace {
namespace {

// A view of the group's members, shared by every outcome that names it.
Ambiguous ambiguous_of(const CandidateGroup& group, TargetKind kind) {
  // The span views the group's own storage, not a copy; only groups of two or more reach here, so
  // it points into their heap block, never at the inline member.
  return Ambiguous{kind, std::span<const std::uint64_t>(group.data(), group.size())};
}

Resolution resolved_attachment(std::uint64_t index) {
  return Resolved{TargetRef{TargetKind::Attachment, index}};
}

}  // namespace

Resolution resolve_note_fragment(std::span<const IndexedNote> notes, NoteIx note,
                                 Fragment fragment) {
  QB_INVARIANT(note < notes.size(), "note index out of range in the fragment check");
  const Resolution found = Resolved{TargetRef{TargetKind::Note, note}};
  // An empty fragment counts as absent, which also keeps f.front() below from reading an empty
  // view.
  if (!fragment || fragment->empty()) return found;
  const IndexedNote& n = notes[note];
  const std::string_view f = *fragment;

  // A block fragment is matched exactly and never falls back to headings.
  if (f.front() == '^') {
    // Example: "^abc" checks block id "abc"; a miss is MissingFragment even when some heading
    // would match "^abc".
    return n.block_ids.contains(f.substr(1)) ? found : Resolution{MissingFragment{note}};
  }
  // The slug in any letter case, then the heading text as written.
  if (n.heading_keys.contains(unicode::to_lower(f))) return found;
  // Second try, after the lower-cased probe missed: the fragment taken as heading text and slugged
  // before the lookup.
  if (n.heading_keys.contains(slug::slugify_text(f))) return found;
  return MissingFragment{note};
}

LookupOutcome match_note_group(const WorkspaceIndex& index, const GroupMap& map,
                               std::string_view key, Fragment fragment) {
  auto hit = map.find(key);
  if (hit == map.end()) return std::nullopt;
  const CandidateGroup& group = hit->second;
  // One member is a unique match, so the fragment decides between Resolved and MissingFragment; a
  // larger group is Ambiguous whatever the fragment.
  if (group.is_unique()) return resolve_note_fragment(index.notes, group.front(), fragment);
  return ambiguous_of(group, TargetKind::Note);
}

LookupOutcome match_attachment_group(const GroupMap& map, std::string_view key) {
  auto hit = map.find(key);
  if (hit == map.end()) return std::nullopt;
  const CandidateGroup& group = hit->second;
  if (group.is_unique()) return resolved_attachment(group.front());
  return ambiguous_of(group, TargetKind::Attachment);
}

LookupOutcome match_note_id(const WorkspaceIndex& index, std::string_view probe,
                            Fragment fragment) {
  auto hit = index.note_by_id.find(probe);
  if (hit == index.note_by_id.end()) return std::nullopt;
  // The exact id map holds one index per key, so a hit is never ambiguous.
  return resolve_note_fragment(index.notes, hit->second, fragment);
}

LookupOutcome match_note_id_lower(const WorkspaceIndex& index, std::string_view probe,
                                  Fragment fragment) {
  // The probe is lower-cased with the same unicode::to_lower that keyed the lower-cased map, so
  // keys compare byte for byte.
  return match_note_group(index, index.notes_by_id_lower, unicode::to_lower(probe), fragment);
}

LookupOutcome match_note_suffix(const WorkspaceIndex& index, std::string_view probe,
                                Fragment fragment) {
  return match_note_group(index, index.notes_by_suffix, probe, fragment);
}

LookupOutcome match_note_suffix_lower(const WorkspaceIndex& index, std::string_view probe,
                                      Fragment fragment) {
  return match_note_group(index, index.notes_by_suffix_lower, unicode::to_lower(probe), fragment);
}

LookupOutcome match_owner_dir_suffix(const WorkspaceIndex& index, std::string_view probe,
                                     Fragment fragment) {
  return match_note_group(index, index.owners_by_dir_suffix, probe, fragment);
}

LookupOutcome match_owner_dir_suffix_lower(const WorkspaceIndex& index, std::string_view probe,
                                           Fragment fragment) {
  return match_note_group(index, index.owners_by_dir_suffix_lower, unicode::to_lower(probe),
                          fragment);
}

LookupOutcome match_attachment_suffix(const WorkspaceIndex& index, std::string_view probe) {
  return match_attachment_group(index.attachments_by_suffix, probe);
}

LookupOutcome match_attachment_suffix_lower(const WorkspaceIndex& index, std::string_view probe) {
  return match_attachment_group(index.attachments_by_suffix_lower, unicode::to_lower(probe));
}

LookupOutcome match_path(const WorkspaceIndex& index, std::string_view probe, Fragment fragment) {
  // Notes are tried before attachments, so a path present in both maps resolves to the note.
  if (auto note = index.note_by_path.find(probe); note != index.note_by_path.end()) {
    return resolve_note_fragment(index.notes, note->second, fragment);
  }
  if (auto att = index.attachment_by_path.find(probe); att != index.attachment_by_path.end()) {
    return resolved_attachment(att->second);
  }
  return std::nullopt;
}

LookupOutcome match_owner_dir(const WorkspaceIndex& index, std::string_view probe,
                              Fragment fragment) {
  // The map keys the workspace root as "", so an empty probe finds the root's owner when there is
  // one.
  auto hit = index.owner_by_dir.find(probe);
  if (hit == index.owner_by_dir.end()) return std::nullopt;
  return resolve_note_fragment(index.notes, hit->second, fragment);
}

}  // namespace quenbrix::workspace
