#include "workspace/note_ids.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>

#include "unicode/ascii.hpp"
#include "unicode/unicode.hpp"
#include "workspace/orderings.hpp"
#include "workspace/path_components.hpp"
#include "workspace/seeded_hash.hpp"

namespace quenbrix::workspace {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Equality after full lower-casing of both sides. ASCII lower-cases to
// ASCII of the same length, so two ASCII texts need no copies.
bool equal_lowered(std::string_view a, std::string_view b) {
  if (is_ascii(a) && is_ascii(b)) {
    return unicode::ascii_iequal(a, b);
  }
  return unicode::to_lower(a) == unicode::to_lower(b);
}

// Number of leading elements that two keys share exactly.
std::size_t shared_prefix(const ReversedComponentKey& a, const ReversedComponentKey& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// The last `count` components of `path`, joined with "/".
std::string trailing_components(std::string_view path, std::size_t count) {
  std::vector<std::string_view> comps = path_components(path);
  std::string out;
  for (std::size_t i = comps.size() - std::min(count, comps.size()); i < comps.size(); ++i) {
    if (!out.empty()) out += '/';
    out.append(comps[i]);
  }
  return out;
}

// Members of one file-name group, in input order; the first is held inline.
struct Members {
  std::size_t first;
  std::vector<std::size_t> more;
};

}  // namespace

std::string_view strip_note_ext(std::string_view path, std::span<const std::string> note_exts) {
  for (const std::string& ext : note_exts) {
    if (ext.size() > path.size()) continue;
    std::size_t cut = path.size() - ext.size();
    if (!ext.empty() && cut != 0 && unicode::is_utf8_continuation(path[cut])) continue;
    if (equal_lowered(path.substr(cut), ext)) return path.substr(0, cut);
  }
  return path;
}

std::string_view note_stem(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot != 0) return name.substr(0, dot);
  return name;
}

std::vector<std::string> shortest_unique_suffixes(std::span<const std::string_view> paths) {
  const std::size_t n = paths.size();
  std::vector<std::string> results(n);

  // Group by lower-cased file name: one lower-casing and one hash insertion
  // per path. The names are stored before the map takes views of them.
  std::vector<std::string> names(n);
  for (std::size_t i = 0; i < n; ++i) names[i] = unicode::to_lower(last_component(paths[i]));
  std::unordered_map<std::string_view, Members, SeededHash, std::equal_to<>> groups;
  groups.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto [it, inserted] = groups.try_emplace(names[i], Members{i, {}});
    if (!inserted) it->second.more.push_back(i);
  }

  std::vector<ReversedComponentKey> keys;
  std::vector<std::size_t> order;
  for (auto& [name, members] : groups) {
    if (members.more.empty()) {
      // Alone with its file name: the file name suffices.
      results[members.first] = std::string(last_component(paths[members.first]));
      continue;
    }
    if (keys.empty()) keys.resize(n);
    order.clear();
    order.push_back(members.first);
    order.insert(order.end(), members.more.begin(), members.more.end());
    for (std::size_t i : order) keys[i] = reversed_component_key(paths[i]);
    sort_by_reversed_components(order, keys);
    for (std::size_t p = 0; p < order.size(); ++p) {
      const ReversedComponentKey& key = keys[order[p]];
      std::size_t h = 0;
      if (p > 0) h = shared_prefix(key, keys[order[p - 1]]);
      if (p + 1 < order.size()) h = std::max(h, shared_prefix(key, keys[order[p + 1]]));
      results[order[p]] = trailing_components(paths[order[p]], h + 1);
    }
  }
  return results;
}

}  // namespace quenbrix::workspace
