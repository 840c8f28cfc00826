#pragma once
// The orders of the workspace index and its five stable sorts. Texts compare
// byte-wise (unsigned, a prefix first); lists of texts element by element,
// a prefix list first. Where case must not matter the key is lower-cased
// before sorting, never inside a comparison, so no comparison allocates.
// Every sort is stable and moves indices or references, never texts (except
// the note rows themselves).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrix::workspace {

// Byte order: true when `a` sorts before `b`.
inline bool byte_less(std::string_view a, std::string_view b) {
  // char_traits<char> compares as unsigned char, like memcmp.
  return a.compare(b) < 0;
}

// List order over two lists of texts.
template <typename ListA, typename ListB>
bool list_less(const ListA& a, const ListB& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](std::string_view x, std::string_view y) { return byte_less(x, y); });
}

// The components of a path, each fully lower-cased, file name first.
using ReversedComponentKey = std::vector<std::string>;
ReversedComponentKey reversed_component_key(std::string_view path);

// Sorts the rows of the build (anything with an `id` text) by id.
template <typename Row>
void sort_note_rows_by_id(std::vector<Row>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return byte_less(a.id, b.id); });
}

// Sorts a group of note indices by the ids of `notes[index]`.
template <typename Notes>
void sort_note_groups_by_id(std::span<std::uint64_t> group, const Notes& notes) {
  if (group.size() < 2) return;
  std::stable_sort(group.begin(), group.end(), [&](std::uint64_t a, std::uint64_t b) {
    return byte_less(notes[a].id, notes[b].id);
  });
}

// Sorts a group of attachment indices by their exact paths.
void sort_attachment_groups_by_path(std::span<std::uint64_t> group,
                                    std::span<const std::string> attachment_paths);

// Sorts a group of input positions by the reversed-component keys of their
// paths (`keys` holds one key per input position).
void sort_by_reversed_components(std::span<std::size_t> group,
                                 std::span<const ReversedComponentKey> keys);

// Sorts views of the recorded path keys in byte order.
void sort_path_keys(std::span<std::string_view> keys);

}  // namespace quenbrix::workspace
