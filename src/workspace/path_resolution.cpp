#include "workspace/path_resolution.hpp"

#include <string>
#include <utility>
#include <vector>

#include "platform/check.hpp"
#include "unicode/unicode.hpp"
#include "workspace/git_tree.hpp"
#include "workspace/path_candidates.hpp"
#include "workspace/physical_fact.hpp"

namespace quenbrix::workspace {
namespace {

// Where `path` leads: the recorded fact, else the walk through the git
// tree, else Opaque when facts were supplied without this path (it is taken
// to exist), else the disk as it is now.
PhysicalFact fact_of(const WorkspaceIndex& index, const std::string& path) {
  if (auto recorded = index.physical_facts.find(path); recorded != index.physical_facts.end()) {
    return recorded->second;
  }
  if (index.git_tree) return resolve_tree_path(*index.git_tree, path);
  if (index.facts_supplied) return PhysicalFact::opaque();
  return observe_physical_fact(index.root, path);
}

}  // namespace

Resolution resolve_path_target(const WorkspaceIndex& index, std::string_view target,
                               Fragment fragment, std::optional<NoteIx> source) {
  std::string_view base;
  if (source) {
    QB_INVARIANT(*source < index.notes.size(), "source note index out of range");
    base = index.notes[*source].parent_dir;
  }
  const NormalisedCandidates cands = normalised_path_candidates(target, base, index.note_exts);
  const std::string* own = cands.own();

  // Exact note and attachment paths, candidates in order.
  for (const std::string& c : cands.paths) {
    if (LookupOutcome hit = match_path(index, c, fragment)) return std::move(*hit);
  }

  // Where each candidate really leads. Every candidate is looked at: an
  // earlier one that exists does not hide a later one's canonical match.
  bool exists = false;
  std::vector<std::string> canonical_paths;
  for (const std::string& c : cands.paths) {
    PhysicalFact fact = fact_of(index, c);
    switch (fact.kind) {
      case PhysicalFact::Kind::Missing:
        break;
      case PhysicalFact::Kind::Opaque:
        exists = true;
        break;
      case PhysicalFact::Kind::Canonical:
        if (LookupOutcome hit = match_path(index, fact.path, fragment)) return std::move(*hit);
        canonical_paths.push_back(std::move(fact.path));
        exists = true;
        break;
    }
  }

  // Directory owners: of the target's own path (never of a candidate with
  // an added extension), then of every canonical path met above.
  if (index.resolve_directories) {
    if (own) {
      if (LookupOutcome hit = match_owner_dir(index, *own, fragment)) return std::move(*hit);
    }
    for (const std::string& p : canonical_paths) {
      if (LookupOutcome hit = match_owner_dir(index, p, fragment)) return std::move(*hit);
    }
  }

  // Something is there but is no note, attachment or owned directory: a
  // differently cased name must not stand in for it.
  if (exists) return Unresolved{};

  for (const std::string& c : cands.paths) {
    const std::string lower = unicode::to_lower(c);
    if (LookupOutcome hit = match_note_group(index, index.notes_by_path_lower, lower, fragment)) {
      return std::move(*hit);
    }
    if (LookupOutcome hit = match_attachment_group(index.attachments_by_path_lower, lower)) {
      return std::move(*hit);
    }
  }
  if (index.resolve_directories && own) {
    if (LookupOutcome hit =
            match_note_group(index, index.owners_by_dir_lower, unicode::to_lower(*own), fragment)) {
      return std::move(*hit);
    }
  }
  return Unresolved{};
}

}  // namespace quenbrix::workspace
