// The WorkspaceIndex class: type specification, method table and destruction.

#include "module/workspace_index.hpp"

#include "module/bodies.hpp"
#include "module/guard.hpp"
#include "module/instance.hpp"
#include "module/type_builder.hpp"

namespace quenbrix::module {
namespace {

constexpr int kFast = METH_FASTCALL | METH_KEYWORDS;

PyMethodDef g_methods[] = {
    {"physical_path_snapshot", as_cfunction(QB_NOARGS_ENTRY(physical_path_snapshot_body)),
     METH_NOARGS,
     "physical_path_snapshot($self)\n--\n\n"
     "Export source path facts for replay without filesystem access."},
    {"lookup_id", as_cfunction(QB_FAST_ENTRY(lookup_id_body)), kFast,
     "lookup_id($self, key)\n--\n\n"
     "Look up an exact canonical note id, optionally including a note suffix."},
    {"lookup_path", as_cfunction(QB_FAST_ENTRY(lookup_path_body)), kFast,
     "lookup_path($self, rel)\n--\n\n"
     "Look up an exact POSIX workspace-relative note path."},
    {"changed_physical_path", as_cfunction(QB_NOARGS_ENTRY(changed_physical_path_body)),
     METH_NOARGS,
     "changed_physical_path($self)\n--\n\n"
     "Return the first explicit-path dependency that changed since index build."},
    {"resolve", as_cfunction(QB_FAST_ENTRY(resolve_body)), kFast,
     "resolve($self, target, from_ix=None)\n--\n\n"
     "Resolve a user target, optionally relative to a source note."},
    {"outgoing", as_cfunction(QB_FAST_ENTRY(outgoing_body)), kFast,
     "outgoing($self, note_ix)\n--\n\n"
     "Resolutions aligned one-for-one with the source note's link order."},
    {"backlinks", as_cfunction(QB_FAST_ENTRY(backlinks_body)), kFast,
     "backlinks($self, note_ix)\n--\n\n"
     "`(source NoteIx, source LinkIx)` pairs in source-id/link order."},
    {"placeholders", as_cfunction(QB_NOARGS_ENTRY(placeholders_body)), METH_NOARGS,
     "placeholders($self)\n--\n\n"
     "Broken links only: ambiguous and missing-fragment links are not placeholders."},
    {"preferred_id", as_cfunction(QB_FAST_ENTRY(preferred_id_body)), kFast,
     "preferred_id($self, note_ix)\n--\n\n"
     "Canonical link target for a note under the configured directory-id policy."},
    {"unique_placeholder_count", as_cfunction(QB_NOARGS_ENTRY(unique_placeholder_count_body)),
     METH_NOARGS,
     "unique_placeholder_count($self)\n--\n\n"
     "Number of distinct unresolved target strings."},
    {nullptr, nullptr, 0, nullptr},
};

void workspace_index_dealloc(PyObject* self) { destroy_instance<WorkspaceIndexValue>(self); }

void workspace_index_tp_dealloc(PyObject* self) {
  dealloc_trampoline(workspace_index_dealloc, self);
}

char g_doc[] = "Private native index backing Python's public `Workspace`.";

PyObject* build_workspace_index_type() {
  PyType_Slot slots[] = {
      {Py_tp_base, &PyBaseObject_Type},
      {Py_tp_doc, g_doc},
      {Py_tp_dealloc, reinterpret_cast<void*>(workspace_index_tp_dealloc)},
      {Py_tp_methods, g_methods},
      {0, nullptr},
  };
  PyType_Spec spec = {
      "quenbrix._core.WorkspaceIndex",
      static_cast<int>(sizeof(Instance<WorkspaceIndexValue>)),
      0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
      slots,
  };
  return PyType_FromSpec(&spec);
}

PyTypeObject* g_type = nullptr;

}  // namespace

Result<PyTypeObject*> workspace_index_type() {
  return cached_type(&g_type, build_workspace_index_type, "WorkspaceIndex");
}

PyTypeObject* require_workspace_index_type() {
  return required_type(&g_type, build_workspace_index_type, "WorkspaceIndex");
}

}  // namespace quenbrix::module
