// The SearchMatches class: type specification, method table, length slot and
// destruction.

#include "module/search_matches.hpp"

#include "module/bodies.hpp"
#include "module/guard.hpp"
#include "module/instance.hpp"
#include "module/type_builder.hpp"

namespace quenbrix::module {
namespace {

PyMethodDef g_methods[] = {
    {"rows", as_cfunction(QB_FAST_ENTRY(rows_body)), METH_FASTCALL | METH_KEYWORDS,
     "rows($self, start, stop)\n--\n\n"},
    {"rows_slice", as_cfunction(QB_FAST_ENTRY(rows_slice_body)), METH_FASTCALL | METH_KEYWORDS,
     "rows_slice($self, start, stop, step)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

Py_ssize_t search_matches_len(PyObject* self) {
  GuardScope guard;
  return static_cast<Py_ssize_t>(instance_value<SearchMatchesValue>(self).size());
}

// Releases the searched strs in list order (the guard holds an attach count,
// so at once), then the matches, then the object.
void search_matches_dealloc(PyObject* self) {
  SearchMatchesValue& value = instance_value<SearchMatchesValue>(self);
  for (BorrowedText& text : value.texts) text.owner.reset();
  destroy_instance<SearchMatchesValue>(self);
}

void search_matches_tp_dealloc(PyObject* self) {
  dealloc_trampoline(search_matches_dealloc, self);
}

PyObject* build_search_matches_type() {
  PyType_Slot slots[] = {
      {Py_tp_base, &PyBaseObject_Type},
      {Py_tp_dealloc, reinterpret_cast<void*>(search_matches_tp_dealloc)},
      {Py_mp_length, reinterpret_cast<void*>(search_matches_len)},
      {Py_tp_methods, g_methods},
      {0, nullptr},
  };
  PyType_Spec spec = {
      "quenbrix._core.SearchMatches",
      static_cast<int>(sizeof(Instance<SearchMatchesValue>)),
      0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
      slots,
  };
  return PyType_FromSpec(&spec);
}

PyTypeObject* g_type = nullptr;

}  // namespace

Result<PyTypeObject*> search_matches_type() {
  return cached_type(&g_type, build_search_matches_type, "SearchMatches");
}

PyTypeObject* require_search_matches_type() {
  return required_type(&g_type, build_search_matches_type, "SearchMatches");
}

}  // namespace quenbrix::module
