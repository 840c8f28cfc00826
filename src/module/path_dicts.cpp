/*
 * Reads a Python dict of str keys mapping to 2-tuples of str into native path entries, one entry
 * for each item in the dict's iteration order. The first conversion that fails ends the read and
 * returns its error. to_git_tree hands the finished entries to the workspace layer.
 */
#include "module/path_dicts.hpp"

#include "module/runtime/convert.hpp"
#include "module/runtime/py_ref.hpp"

namespace quenbrix::module {

Result<std::vector<workspace::PathEntry>> to_str_pair_dict(PyObject* object,
                                                           std::string_view parameter) {
  QB_TRY(PyObject * dict, to_dict(object, parameter));
  const Py_ssize_t size = PyDict_Size(dict);
  if (size < 0) return BoundaryError::raised().add_note(parameter);
  std::vector<workspace::PathEntry> entries;
  // The size only sets the reserve; the loop below decides how many entries are actually made.
  entries.reserve(static_cast<std::size_t>(size));
  Py_ssize_t position = 0;
  PyObject* borrowed_key = nullptr;
  PyObject* borrowed_value = nullptr;
  while (PyDict_Next(dict, &position, &borrowed_key, &borrowed_value)) {
    // Held strongly: a failing conversion reads type attributes, which could
    // run code that changes the dict.
    const PyRef key = PyRef::borrow(borrowed_key);
    const PyRef value = PyRef::borrow(borrowed_value);
    QB_TRY(std::string path, to_str(key.get(), parameter));
    // The length is checked as 2, so indexing items[0] and items[1] is in range.
    QB_TRY(std::vector<PyObject*> items, to_tuple_items(value.get(), 2, parameter));
    QB_TRY(std::string first, to_str(items[0], parameter));
    QB_TRY(std::string second, to_str(items[1], parameter));
    // Each entry is (path, (first, second)): {"a.md": ("k", "t")} gives ("a.md", ("k", "t")).
    entries.emplace_back(std::move(path), std::make_pair(std::move(first), std::move(second)));
  }
  return entries;
}

Result<workspace::GitTree> to_git_tree(PyObject* object, std::string_view parameter) {
  QB_TRY(std::vector<workspace::PathEntry> entries, to_str_pair_dict(object, parameter));
  return workspace::git_tree_from_entries(std::move(entries));
}

}  // namespace quenbrix::module
