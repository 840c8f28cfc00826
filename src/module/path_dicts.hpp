#pragma once
// Dicts of workspace paths to pairs of str: the git tree of resolve_git_path
// and build_index ({path: (kind, symlink target)}) and the physical path
// snapshot of build_index ({path: (tag, canonical path)}).

#include <string_view>
#include <vector>

#include "module/runtime/boundary.hpp"
#include "module/runtime/python.hpp"
#include "workspace/git_tree.hpp"
#include "workspace/path_entries.hpp"

namespace quenbrix::module {

// A dict (or subclass) of str to 2-tuples of str, converted in the dict's
// order: each key, then its value's two items. A non-dict fails with the
// TypeError naming dict, a non-str key or item with the one naming str, a
// non-tuple value with the one naming tuple, a tuple of another length with
// ValueError "expected tuple of length 2, but got tuple of length {}"; the
// first failure carries the note naming `parameter`.
Result<std::vector<workspace::PathEntry>> to_str_pair_dict(PyObject* object,
                                                           std::string_view parameter);

// The same dict read as a git tree.
Result<workspace::GitTree> to_git_tree(PyObject* object, std::string_view parameter);

}  // namespace quenbrix::module
