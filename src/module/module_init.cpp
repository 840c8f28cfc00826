// Module initialisation: the module definition, its exec step and the table
// of module functions.

#include "module/bodies.hpp"
#include "module/boundary.hpp"
#include "module/convert.hpp"
#include "module/guard.hpp"
#include "module/py_ref.hpp"
#include "module/search_matches.hpp"
#include "module/workspace_index.hpp"

#include <string>

namespace quenbrix::module {
namespace {

// METH_STATIC has no effect on module-level functions; it is kept on every row.
constexpr int kFlags = METH_FASTCALL | METH_KEYWORDS | METH_STATIC;

// In the order the exec step adds them.
PyMethodDef g_functions[] = {
    {"build_index", as_cfunction(QB_FAST_ENTRY(build_index_body)), kFlags,
     "build_index(root, note_paths, attachment_paths, note_exts, directory_mode, "
     "prefer_directory_ids, note_links, heading_slugs, block_ids, absolute_links=False, "
     "physical_paths=None, git_paths=None)\n--\n\n"
     "Build a native index from already-parsed note facts.\n"
     "\n"
     "`note_paths`, `note_links`, `heading_slugs`, and `block_ids` must be aligned\n"
     "in the original file order. Returned `(input, id, preferred_id, is_index)`\n"
     "note rows are sorted by final id, and their row position is the `NoteIx`\n"
     "used by every other native method."},
    {"resolve_git_path", as_cfunction(QB_FAST_ENTRY(resolve_git_path_body)), kFlags,
     "resolve_git_path(tree, relative)\n--\n\n"},
    {"parse_text", as_cfunction(QB_FAST_ENTRY(parse_text_body)), kFlags,
     "parse_text(source)\n--\n\n"},
    {"parse_files", as_cfunction(QB_FAST_ENTRY(parse_files_body)), kFlags,
     "parse_files(paths)\n--\n\n"},
    {"changed_text_index", as_cfunction(QB_FAST_ENTRY(changed_text_index_body)), kFlags,
     "changed_text_index(paths, texts)\n--\n\n"},
    {"tag_positions", as_cfunction(QB_FAST_ENTRY(tag_positions_body)), kFlags,
     "tag_positions(source)\n--\n\n"},
    {"rename_noreplace", as_cfunction(QB_FAST_ENTRY(rename_noreplace_body)), kFlags,
     "rename_noreplace(source, destination)\n--\n\n"},
    {"search_literal", as_cfunction(QB_FAST_ENTRY(search_literal_body)), kFlags,
     "search_literal(texts, query)\n--\n\n"},
    {"slugify", as_cfunction(QB_FAST_ENTRY(slugify_body)), kFlags,
     "slugify(text)\n--\n\n"
     "Match github-slugger 1.5.0's Unicode-category filtering."},
};

// Appends `name` to the module's __all__ (made when missing), then sets the
// attribute.
Status add_to_module(PyObject* module, const char* name, PyObject* value) {
  PyRef all = PyRef::steal(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return BoundaryError::raised();
    PyErr_Clear();
    all = PyRef::steal(PyList_New(0));
    if (!all) return BoundaryError::raised();
    if (PyObject_SetAttrString(module, "__all__", all.get()) < 0) return BoundaryError::raised();
  } else if (!PyList_Check(all.get())) {
    return not_instance_error(all.get(), "list");
  }
  PyRef text = PyRef::steal(PyUnicode_FromString(name));
  if (!text) {
    PyErr_Clear();
    throw InternalError(std::string("could not create the name ") + name);
  }
  if (PyList_Append(all.get(), text.get()) < 0) {
    PyRef cause = BoundaryError::raised().to_exception();
    PyRef shown = cause ? PyRef::steal(PyObject_Str(cause.get())) : PyRef();
    std::string detail;
    if (shown) {
      Py_ssize_t size = 0;
      if (const char* data = PyUnicode_AsUTF8AndSize(shown.get(), &size)) {
        detail.assign(data, static_cast<std::size_t>(size));
      }
    }
    PyErr_Clear();
    throw InternalError("could not append __name__ to __all__: " + detail);
  }
  if (PyObject_SetAttr(module, text.get(), value) < 0) return BoundaryError::raised();
  return Ok{};
}

Status add_type(PyObject* module, const char* name, Result<PyTypeObject*> type) {
  if (!type.ok()) return std::move(type).error();
  return add_to_module(module, name, reinterpret_cast<PyObject*>(*type));
}

Status module_exec_body(PyObject* module) {
  if (!PyModule_Check(module)) return not_instance_error(module, "module");
  QB_CHECK(add_type(module, "SearchMatches", search_matches_type()));
  QB_CHECK(add_type(module, "WorkspaceIndex", workspace_index_type()));

  PyRef module_name = PyRef::steal(PyModule_GetNameObject(module));
  if (!module_name) return BoundaryError::raised();
  for (PyMethodDef& row : g_functions) {
    PyRef function = PyRef::steal(PyCMethod_New(&row, module, module_name.get(), nullptr));
    if (!function) return BoundaryError::raised();
    PyRef name = PyRef::steal(PyObject_GetAttrString(function.get(), "__name__"));
    if (!name) return BoundaryError::raised();
    if (!PyUnicode_Check(name.get())) return not_instance_error(name.get(), "str");
    const char* text = PyUnicode_AsUTF8AndSize(name.get(), nullptr);
    if (text == nullptr) return BoundaryError::raised();
    QB_CHECK(add_to_module(module, text, function.get()));
  }
  return Ok{};
}

int module_exec(PyObject* module) { return exec_trampoline(module_exec_body, module); }

PyModuleDef_Slot g_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
    {0, nullptr},
};

PyModuleDef g_definition = {
    PyModuleDef_HEAD_INIT,
    "_core",
    "",
    0,
    nullptr,
    g_slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace quenbrix::module

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__core() {
  return PyModuleDef_Init(&quenbrix::module::g_definition);
}
