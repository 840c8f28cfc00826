/*
 * Path helpers built on for_each_component: collecting the components, taking the last one, and
 * joining two paths.
 */
#include "workspace/path_components.hpp"

namespace quenbrix::workspace {

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> out;
  for_each_component(path, [&](std::string_view c) { out.push_back(c); });
  return out;
}

std::string_view last_component(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  // Example: "a/b//" trims to end 3, finds the "/" at 1 and yields "b"; "///" trims to end 0 and
  // yields the empty view.
  std::size_t start = path.rfind('/', end == 0 ? 0 : end - 1);
  start = (start == std::string_view::npos || end == 0) ? 0 : start + 1;
  return path.substr(start, end - start);
}

std::string join_paths(std::string_view left, std::string_view right) {
  if (!right.empty() && right.front() == '/') return std::string(right);
  std::string out;
  out.reserve(left.size() + 1 + right.size());
  out.append(left);
  if (!out.empty() && out.back() != '/') out += '/';
  out.append(right);
  return out;
}

}  // namespace quenbrix::workspace
