// resolve_git_path(tree, relative): one path walked through a git tree that
// the caller describes as {path: (kind, symlink target)}.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/convert.hpp"
#include "workspace/git_tree.hpp"

namespace quenbrix::module {
namespace {

// A dict of str to 2-tuples of str, converted in the dict's order (each key,
// then its value's two items); the first failure carries the parameter's note.
Result<workspace::GitTree> to_git_tree(PyObject* object, std::string_view parameter) {
    QB_TRY(PyObject * dict, to_dict(object, parameter));
    const Py_ssize_t size = PyDict_Size(dict);
    if (size < 0) return BoundaryError::raised().add_note(parameter);
    std::vector<std::pair<std::string, workspace::GitTreeEntry>> entries;
    entries.reserve(static_cast<std::size_t>(size));
    Py_ssize_t position = 0;
    PyObject* borrowed_key = nullptr;
    PyObject* borrowed_value = nullptr;
    while (PyDict_Next(dict, &position, &borrowed_key, &borrowed_value)) {
        // Held strongly: a failing conversion reads type attributes, which
        // could run code that changes the dict.
        const PyRef key = PyRef::borrow(borrowed_key);
        const PyRef value = PyRef::borrow(borrowed_value);
        QB_TRY(std::string path, to_str(key.get(), parameter));
        QB_TRY(std::vector<PyObject*> items, to_tuple_items(value.get(), 2, parameter));
        QB_TRY(std::string kind, to_str(items[0], parameter));
        QB_TRY(std::string target, to_str(items[1], parameter));
        entries.emplace_back(std::move(path), workspace::GitTreeEntry{std::move(kind), std::move(target)});
    }
    return workspace::GitTree(std::move(entries));
}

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
    QB_TRY(workspace::GitTree tree, to_git_tree(slots[0], "tree"));
    QB_TRY(std::string_view relative, to_str_view(slots[1], "relative"));
    const workspace::PhysicalFact fact = workspace::resolve_tree_path(tree, relative);
    return str_pair(workspace::physical_fact_tag(fact.kind), fact.path);
}

}  // namespace quenbrix::module
