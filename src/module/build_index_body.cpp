// build_index(root, note_paths, ...): converts the arguments, settles the
// workspace root, decodes a path snapshot, runs the core build with the
// interpreter lock released and hands its output to Python.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/build_index_args.hpp"
#include "module/gil.hpp"
#include "module/index_result_to_py.hpp"
#include "platform/canonical_path.hpp"
#include "platform/utf8.hpp"
#include "pool/pool.hpp"
#include "workspace/index_build.hpp"
#include "workspace/path_entries.hpp"

namespace quenbrix::module {
namespace {

// Settles the root and the facts, then runs the core without the lock.
Result<workspace::BuildOutput> run_build_index(BuildIndexArgs&& a) {
  workspace::IndexBuildInputs& inputs = a.inputs;
  if (a.physical_paths || a.git_paths) {
    // Facts were observed elsewhere: the root is taken as given and the
    // disk is not touched, but it must still name an absolute place.
    if (inputs.root.empty() || inputs.root.front() != '/') {
      return BoundaryError::value_error("observed workspace root must be absolute");
    }
    if (a.physical_paths) {
      auto decoded = workspace::decode_physical_snapshot(std::move(*a.physical_paths));
      if (auto* error = std::get_if<std::string>(&decoded)) return BoundaryError::value_error(std::move(*error));
      inputs.physical_paths = std::move(std::get<workspace::TextMap<workspace::PhysicalFact>>(decoded));
    }
  } else {
    // Touches the filesystem with the lock held.
    std::string reason;
    std::optional<std::string> root = platform::canonical_path(inputs.root, reason);
    if (!root) {
      return BoundaryError::os_error("could not canonicalize workspace root " + platform::utf8_lossy(inputs.root) +
                                     ": " + reason);
    }
    inputs.root = std::move(*root);
  }
  inputs.path_pool = &pool::PATH_POOL;

  workspace::BuildResult result = without_gil([&] {
    if (a.git_paths) inputs.git_paths = workspace::git_tree_from_entries(std::move(*a.git_paths));
    return workspace::build_index_core(std::move(inputs));
  });
  if (!result) return BoundaryError::value_error(result.error());
  return std::move(result.output());
}

}  // namespace

QB_FAST_BODY(build_index_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<12>(shapes::build_index, args, nargs, kwnames));
  QB_TRY(BuildIndexArgs converted, convert_build_index_args(slots));
  QB_TRY(workspace::BuildOutput output, run_build_index(std::move(converted)));
  return build_index_result_to_py(std::move(output));
}

}  // namespace quenbrix::module
