// Module initialisation: the module definition and its exec step, which adds
// the two classes and the module functions of every surface (api.hpp).

#include "module/api.hpp"
#include "module/runtime/boundary.hpp"
#include "module/runtime/convert.hpp"
#include "module/runtime/guard.hpp"
#include "module/runtime/py_ref.hpp"

#include <span>
#include <string>
#include <string_view>

namespace quenbrix::module {
namespace {

// The module functions in the order the exec step adds them (and so the
// order of __all__), each found among the rows of its surface's file.
constexpr std::string_view kFunctionOrder[] = {
    "build_index",   "resolve_git_path", "parse_text",     "parse_files", "changed_text_index",
    "tag_positions", "rename_noreplace", "search_literal", "slugify",
};

// The row named `name`; a name in the order that no surface lists is a
// broken invariant.
PyMethodDef& function_row(std::string_view name) {
  for (std::span<PyMethodDef> rows : {text_function_rows(), file_function_rows(),
                                      search_function_rows(), workspace_function_rows()}) {
    for (PyMethodDef& row : rows) {
      if (row.ml_name == name) return row;
    }
  }
  platform::fail_invariant("no module function named " + std::string(name));
}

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
    platform::fail_invariant(std::string("could not create the name ") + name);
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
    platform::fail_invariant("could not append __name__ to __all__: " + detail);
  }
  if (PyObject_SetAttr(module, text.get(), value) < 0) return BoundaryError::raised();
  return {};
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
  for (std::string_view exported : kFunctionOrder) {
    PyRef function =
        PyRef::steal(PyCMethod_New(&function_row(exported), module, module_name.get(), nullptr));
    if (!function) return BoundaryError::raised();
    PyRef name = PyRef::steal(PyObject_GetAttrString(function.get(), "__name__"));
    if (!name) return BoundaryError::raised();
    if (!PyUnicode_Check(name.get())) return not_instance_error(name.get(), "str");
    const char* text = PyUnicode_AsUTF8AndSize(name.get(), nullptr);
    if (text == nullptr) return BoundaryError::raised();
    QB_CHECK(add_to_module(module, text, function.get()));
  }
  return {};
}

int module_exec(PyObject* module) { return exec_trampoline(module_exec_body, module); }

PyModuleDef_Slot g_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
    {0, nullptr},
};

PyModuleDef g_definition = {
    PyModuleDef_HEAD_INIT, "_core", "", 0, nullptr, g_slots, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace quenbrix::module

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__core() {
  return PyModuleDef_Init(&quenbrix::module::g_definition);
}
