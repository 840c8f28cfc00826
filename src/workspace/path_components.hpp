#pragma once
// Splitting "/"-separated workspace paths into components: the non-empty
// stretches between separators, so leading, trailing and doubled "/" give
// none. A backslash is an ordinary character.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrix::workspace {

// Calls `visit(component)` for every component of `path`, left to right.
template <typename Visit>
void for_each_component(std::string_view path, Visit&& visit) {
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) visit(path.substr(pos, end - pos));
    pos = end + 1;
  }
}

// The components of `path` as views into it, in path order.
std::vector<std::string_view> path_components(std::string_view path);

// The last component of `path` (a view into it); empty when it has none.
std::string_view last_component(std::string_view path);

// Joins two paths the way platform paths are joined: a right-hand side that
// starts with "/" replaces the left; otherwise one "/" separates a
// non-empty left side from the right.
std::string join_paths(std::string_view left, std::string_view right);

}  // namespace quenbrix::workspace
