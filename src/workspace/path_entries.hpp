#pragma once
// The two path-keyed inputs of a build, as the caller lists them: a git tree
// ({path: (kind, symlink target)}) and a physical path snapshot ({path:
// (tag, canonical path)}), each read into its native form.

#include <string>
#include <utility>
#include <vector>

#include "platform/expected.hpp"
#include "workspace/git_tree.hpp"
#include "workspace/physical_fact.hpp"
#include "workspace/text_map.hpp"

namespace quenbrix::workspace {

// One entry: a path and its pair of texts, in the caller's order.
using PathEntry = std::pair<std::string, std::pair<std::string, std::string>>;

// Every (kind, symlink target) pair becomes its path's tree entry.
GitTree git_tree_from_entries(std::vector<PathEntry> entries);

// The snapshot's (tag, canonical path) pairs as facts; the second item only
// counts for "canonical". Entries are checked in order, each key before its
// tag. A key must be a path the build itself could have recorded (empty, or
// names without "." and ".." joined by single "/"): an absolute key or one
// that climbs out would make the changed-path check observe, and so reveal,
// places outside the root. Any tag but the three, in any case, is refused.
// The error is the text of the first refusal:
//   "invalid physical path snapshot key '{key}': not a normalised workspace-relative path"
//   "invalid physical path snapshot tag"
platform::Expected<TextMap<PhysicalFact>, std::string> decode_physical_snapshot(
    std::vector<PathEntry> entries);

}  // namespace quenbrix::workspace
