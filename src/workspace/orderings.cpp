/*
 * Computes the lower-cased, file-name-first component key and holds the out-of-line stable sorts,
 * each of which reorders a list of indices (or path views) by looking its items up in a table the
 * caller passes alongside.
 */
#include "workspace/orderings.hpp"

#include "unicode/unicode.hpp"
#include "workspace/path_components.hpp"

namespace quenbrix::workspace {

// Example: "Docs/Notes/Readme.md" gives {"readme.md", "notes", "docs"}; empty components from
// doubled or edge slashes are never pushed, so "/a//b/" keys as {"b", "a"}.
ReversedComponentKey reversed_component_key(std::string_view path) {
  ReversedComponentKey key;
  for_each_component(path, [&](std::string_view c) { key.push_back(unicode::to_lower(c)); });
  std::reverse(key.begin(), key.end());
  return key;
}

void sort_attachment_groups_by_path(std::span<std::uint64_t> group,
                                    std::span<const std::string> attachment_paths) {
  if (group.size() < 2) return;
  std::stable_sort(group.begin(), group.end(), [&](std::uint64_t a, std::uint64_t b) {
    return byte_less(attachment_paths[a], attachment_paths[b]);
  });
}

void sort_by_reversed_components(std::span<std::size_t> group,
                                 std::span<const ReversedComponentKey> keys) {
  if (group.size() < 2) return;
  std::stable_sort(group.begin(), group.end(),
                   [&](std::size_t a, std::size_t b) { return list_less(keys[a], keys[b]); });
}

void sort_path_keys(std::span<std::string_view> keys) {
  std::stable_sort(keys.begin(), keys.end(), byte_less);
}

}  // namespace quenbrix::workspace
