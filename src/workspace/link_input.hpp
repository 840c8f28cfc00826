#pragma once
// One link of one note as the note parser reported it, the form in which
// build_index receives links: (kind, target, fragment or None).

#include <optional>
#include <string>

#include "workspace/input_kinds.hpp"

namespace quenbrix::workspace {

struct LinkInput {
  LinkKindText kind;                    // "md", "wiki" or "embed" for a valid input
  std::string target;                   // possibly empty
  std::optional<std::string> fragment;  // absent for None; "" is present and empty
};

}  // namespace quenbrix::workspace
