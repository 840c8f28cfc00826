// build_index(root, note_paths, ...): converts the arguments, settles the
// workspace root, decodes a path snapshot, runs the core build with the
// interpreter lock released and hands its output to Python.

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/build_index_args.hpp"
#include "module/gil.hpp"
#include "module/index_result_to_py.hpp"
#include "module/path_dicts.hpp"
#include "platform/os_error.hpp"
#include "pool/pool.hpp"
#include "platform/utf8.hpp"
#include "workspace/git_tree.hpp"
#include "workspace/index_build.hpp"
#include "workspace/path_candidates.hpp"
#include "workspace/physical_fact.hpp"

namespace quenbrix::module {
namespace {

struct FreeDeleter {
  void operator()(char* p) const noexcept { std::free(p); }
};

// The root with every symbolic link, ".", ".." and repeated "/" resolved,
// as an absolute path. Touches the filesystem with the lock held.
Result<std::string> canonical_root(const std::string& root) {
  std::string reason;
  if (root.find('\0') != std::string::npos) {
    reason = "file name contained an unexpected NUL byte";
  } else {
    std::unique_ptr<char, FreeDeleter> resolved(::realpath(root.c_str(), nullptr));
    if (resolved) return std::string(resolved.get());
    reason = platform::os_error_text(errno);
  }
  return BoundaryError::os_error("could not canonicalize workspace root " + platform::utf8_lossy(root) +
                                 ": " + reason);
}

// The snapshot's (tag, canonical path) pairs as facts; the second item only
// counts for "canonical". Entries are checked in the dict's order, each key
// before its tag. A key must be a path the build itself could have recorded
// (empty, or names without "." and ".." joined by single "/"): an absolute
// key or one that climbs out would make changed_physical_path observe, and
// so reveal, places outside the root. Any tag but the three, in any case, is
// refused.
Result<workspace::TextMap<workspace::PhysicalFact>> decode_snapshot(std::vector<StrPairEntry> entries) {
  workspace::TextMap<workspace::PhysicalFact> facts;
  facts.reserve(entries.size());
  for (auto& [path, pair] : entries) {
    if (!workspace::is_normalized_relative_path(path)) {
      return BoundaryError::value_error("invalid physical path snapshot key '" + path +
                                        "': not a normalised workspace-relative path");
    }
    const auto kind = workspace::physical_fact_kind_from_tag(pair.first);
    if (!kind) return BoundaryError::value_error("invalid physical path snapshot tag");
    workspace::PhysicalFact fact;
    fact.kind = *kind;
    if (*kind == workspace::PhysicalFact::Kind::Canonical) fact.path = std::move(pair.second);
    facts.insert_or_assign(std::move(path), std::move(fact));
  }
  return facts;
}

// Settles the root and the facts, then runs the core without the lock.
Result<workspace::BuildOutput> run_build_index(BuildIndexArgs&& a) {
  workspace::IndexBuildInputs inputs;
  if (a.physical_paths || a.git_paths) {
    // Facts were observed elsewhere: the root is taken as given and the
    // disk is not touched, but it must still name an absolute place.
    if (a.root.empty() || a.root.front() != '/') {
      return BoundaryError::value_error("observed workspace root must be absolute");
    }
    inputs.root = std::move(a.root);
    if (a.physical_paths) {
      QB_TRY(inputs.physical_paths, decode_snapshot(std::move(*a.physical_paths)));
    }
  } else {
    QB_TRY(inputs.root, canonical_root(a.root));
  }
  inputs.note_paths = std::move(a.note_paths);
  inputs.attachment_paths = std::move(a.attachment_paths);
  inputs.note_exts = std::move(a.note_exts);
  inputs.directory_mode = std::move(a.directory_mode);
  inputs.prefer_directory_ids = a.prefer_directory_ids;
  inputs.note_links = std::move(a.note_links);
  inputs.heading_slugs = std::move(a.heading_slugs);
  inputs.block_ids = std::move(a.block_ids);
  inputs.absolute_links = a.absolute_links;
  inputs.path_pool = &pool::PATH_POOL;
  std::optional<std::vector<StrPairEntry>> git_entries = std::move(a.git_paths);

  workspace::BuildResult result = without_gil([&] {
    if (git_entries) inputs.git_paths = git_tree_from_entries(std::move(*git_entries));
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
