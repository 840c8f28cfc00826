// Binary searches over the generated tables.
#include <algorithm>
#include <cstring>

#include "markdown/tables.hpp"

namespace quenbrix::markdown::tables {

// Binary search needs kEntities sorted by byte-wise name order, the order std::string_view's <
// uses; lower_bound lands on the first name not below `name`, so only an exact match returns a
// value.
const char* lookup_entity(std::string_view name) {
  const Entity* begin = kEntities;
  const Entity* end = kEntities + kEntityCount;
  const Entity* it = std::lower_bound(begin, end, name, [](const Entity& e, std::string_view n) {
    return std::string_view(e.name) < n;
  });
  if (it != end && std::string_view(it->name) == name) return it->value;
  return nullptr;
}

const char* case_fold(std::uint32_t cp) {
  const Fold* begin = kFolds;
  const Fold* end = kFolds + kFoldCount;
  // Needs kFolds sorted by ascending cp.
  const Fold* it =
      std::lower_bound(begin, end, cp, [](const Fold& f, std::uint32_t c) { return f.cp < c; });
  if (it != end && it->cp == cp) return it->folded;
  return nullptr;
}

}  // namespace quenbrix::markdown::tables
