/*
 * Answers questions against an already built WorkspaceIndex. resolve_typed_target cuts the typed
 * text with split_typed_target and passes both parts to resolve_target, never in path form.
 * lookup_id and lookup_path try an exact key first and then one narrower fallback.
 * changed_physical_path compares the recorded physical_facts with the disk in sorted key order,
 * and physical_facts_in_any_order lists them in seeded hash order.
 */
#include "workspace/queries.hpp"

#include <string>
#include <unordered_map>

#include "unicode/unicode.hpp"
#include "workspace/note_ids.hpp"
#include "workspace/orderings.hpp"
#include "workspace/percent_decode.hpp"
#include "workspace/seeded_hash.hpp"
#include "workspace/target_resolution.hpp"

namespace quenbrix::workspace {
namespace {

// Turns a miss into nullopt, so callers can chain lookups with `if (auto hit = ...)`.
std::optional<NoteIx> find_index(const IndexMap& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

TypedTarget split_typed_target(std::string_view typed) {
  TypedTarget out{typed, std::nullopt};
  if (const std::size_t hash = typed.find('#'); hash != std::string_view::npos) {
    out.target = typed.substr(0, hash);
    // "a#" gives target "a" and no fragment, while "a#b" gives fragment "b".
    if (hash + 1 < typed.size()) out.fragment = typed.substr(hash + 1);
  }
  return out;
}

TypedResolution resolve_typed_target(const WorkspaceIndex& index, std::string_view typed,
                                     std::optional<NoteIx> source) {
  const TypedTarget split = split_typed_target(typed);
  Resolution r = resolve_target(index, split.target, split.fragment, source, false);
  // A retry happens only when the note was found and decoding changes the text: "N#My%20H" is
  // tried again as "My H".
  if (split.fragment && std::holds_alternative<MissingFragment>(r)) {
    const std::string decoded = percent_decode(*split.fragment);
    if (decoded != *split.fragment) r = resolve_target(index, split.target, decoded, source, false);
  }
  // Both views point into `typed`, which must outlive the result.
  return TypedResolution{std::move(r), split.target, split.fragment};
}

std::optional<NoteIx> lookup_id(const WorkspaceIndex& index, std::string_view key) {
  if (auto hit = find_index(index.note_by_id, key)) return hit;
  const std::string_view stripped = strip_note_ext(key, index.note_exts);
  // If the size is unchanged, no extension was stripped and a second probe would only repeat the
  // miss.
  if (stripped.size() == key.size()) return std::nullopt;
  return find_index(index.note_by_id, stripped);
}

std::optional<NoteIx> lookup_path(const WorkspaceIndex& index, std::string_view rel) {
  if (auto hit = find_index(index.note_by_path, rel)) return hit;
  auto group = index.notes_by_path_lower.find(unicode::to_lower(rel));
  // A lower-cased key shared by two or more paths returns nothing rather than picking one.
  if (group == index.notes_by_path_lower.end() || !group->second.is_unique()) return std::nullopt;
  return group->second.front();
}

std::optional<std::string_view> changed_physical_path(const WorkspaceIndex& index) {
  std::vector<std::string_view> keys;
  keys.reserve(index.physical_facts.size());
  for (const auto& entry : index.physical_facts) keys.push_back(entry.first);
  // Sorting makes the result repeatable when several paths have changed.
  sort_path_keys(keys);
  for (std::string_view key : keys) {
    const PhysicalFact now = observe_physical_fact(index.root, key);
    // The find always hits, because every key came from this map.
    if (!(now == index.physical_facts.find(key)->second)) return key;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string_view, const PhysicalFact*>> physical_facts_in_any_order(
    const WorkspaceIndex& index) {
  std::unordered_map<std::string_view, const PhysicalFact*, SeededHash> order;
  order.reserve(index.physical_facts.size());
  for (const auto& [path, fact] : index.physical_facts) order.emplace(path, &fact);
  return {order.begin(), order.end()};
}

}  // namespace quenbrix::workspace
