#pragma once
// The twelve arguments of build_index, converted in signature order straight
// into the build's input struct; only the root (not yet settled) and the two
// path dicts (decoded later, the git tree without the lock) wait outside it.
// The first failure ends the conversion and carries the note naming its
// parameter; nothing converted so far is kept.

#include <array>
#include <optional>
#include <vector>

#include "module/runtime/boundary.hpp"
#include "module/runtime/python.hpp"
#include "workspace/index_build.hpp"
#include "workspace/path_entries.hpp"

namespace quenbrix::module {

struct BuildIndexArgs {
  // `inputs.root` is the root as given (filesystem-encoded), not yet
  // canonicalised; the facts and the git tree are still unset.
  workspace::IndexBuildInputs inputs;
  // Absent when omitted or None; an empty dict is present and empty.
  std::optional<std::vector<workspace::PathEntry>> physical_paths;  // (tag, canonical path)
  std::optional<std::vector<workspace::PathEntry>> git_paths;       // (kind, symlink target)
};

// `slots` as bound by the call shape of build_index (an omitted optional
// parameter is a null slot).
Result<BuildIndexArgs> convert_build_index_args(const std::array<PyObject*, 12>& slots);

}  // namespace quenbrix::module
