// Generated data tables of the Markdown engine (see tools/gen_markdown_tables.py)
// and the lookups over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quenbrix::markdown::tables {

struct Entity {
  const char* name;   // without "&" and ";"
  const char* value;  // UTF-8
};
struct Fold {
  std::uint32_t cp;
  const char* folded;  // UTF-8
};

extern const Entity kEntities[];
extern const std::size_t kEntityCount;
extern const Fold kFolds[];
extern const std::size_t kFoldCount;

// The UTF-8 value of the named reference `name` (without "&" and ";"), or
// nullptr when there is none.
const char* lookup_entity(std::string_view name);
// The full case folding of `cp`, or nullptr when it folds to itself.
const char* case_fold(std::uint32_t cp);

}  // namespace quenbrix::markdown::tables
