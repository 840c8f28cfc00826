// resolve_git_path(tree, relative): one path walked through a git tree that
// the caller describes as {path: (kind, symlink target)}.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/convert.hpp"
#include "module/path_dicts.hpp"
#include "workspace/git_tree.hpp"

namespace quenbrix::module {
namespace {

// Returns a new (first, second) tuple of strs; each failed allocation returns raised() with the
// interpreter's error set, and the PyRefs built so far release their objects on that return.
Result<PyRef> str_pair(std::string_view first, std::string_view second) {
    PyRef a = PyRef::steal(PyUnicode_FromStringAndSize(first.data(), static_cast<Py_ssize_t>(first.size())));
    if (!a) return BoundaryError::raised();
    PyRef b = PyRef::steal(PyUnicode_FromStringAndSize(second.data(), static_cast<Py_ssize_t>(second.size())));
    if (!b) return BoundaryError::raised();
    PyRef tuple = PyRef::steal(PyTuple_New(2));
    if (!tuple) return BoundaryError::raised();
    // PyTuple_SetItem takes over the item references.
    PyTuple_SetItem(tuple.get(), 0, a.release());
    PyTuple_SetItem(tuple.get(), 1, b.release());
    return tuple;
}

}  // namespace

QB_FAST_BODY(resolve_git_path_body) {
    (void)receiver;
    QB_TRY(auto slots, bind<2>(shapes::resolve_git_path, args, nargs, kwnames));
    // The tree dict is converted into a native GitTree before anything is resolved, so a malformed
    // tree fails here and no walk starts.
    QB_TRY(workspace::GitTree tree, to_git_tree(slots[0], "tree"));
    QB_TRY(std::string_view relative, to_str_view(slots[1], "relative"));
    const workspace::PhysicalFact fact = workspace::resolve_tree_path(tree, relative);
    // The pair is (tag of the fact's kind, the fact's path).
    return str_pair(workspace::physical_fact_tag(fact.kind), fact.path);
}

}  // namespace quenbrix::module
