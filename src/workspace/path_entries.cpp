/*
 * Converts caller-listed path entries into a GitTree or into a map of physical facts; the snapshot
 * decoder validates as it goes and stops at the first refused entry.
 */
#include "workspace/path_entries.hpp"

#include "workspace/path_candidates.hpp"

namespace quenbrix::workspace {

GitTree git_tree_from_entries(std::vector<PathEntry> entries) {
  std::vector<std::pair<std::string, GitTreeEntry>> tree;
  tree.reserve(entries.size());
  for (auto& [path, pair] : entries) {
    tree.emplace_back(std::move(path), GitTreeEntry{std::move(pair.first), std::move(pair.second)});
  }
  return GitTree(std::move(tree));
}

platform::Expected<TextMap<PhysicalFact>, std::string> decode_physical_snapshot(
    std::vector<PathEntry> entries) {
  TextMap<PhysicalFact> facts;
  facts.reserve(entries.size());
  for (auto& [path, pair] : entries) {
    if (!is_normalized_relative_path(path)) {
      return platform::unexpected("invalid physical path snapshot key '" + path +
                                  "': not a normalised workspace-relative path");
    }
    const auto kind = physical_fact_kind_from_tag(pair.first);
    if (!kind) return platform::unexpected(std::string("invalid physical path snapshot tag"));
    PhysicalFact fact;
    fact.kind = *kind;
    // Other kinds keep an empty path, so their second text is discarded.
    if (*kind == PhysicalFact::Kind::Canonical) fact.path = std::move(pair.second);
    // insert_or_assign lets a later entry with the same key replace an earlier one, so a duplicate
    // key never fails.
    facts.insert_or_assign(std::move(path), std::move(fact));
  }
  return facts;
}

}  // namespace quenbrix::workspace
