// Placeholder bodies, defined weak: each binds its arguments and converts them
// in parameter order, then raises NotImplementedError. A
// strong definition of the same body in another file of this folder replaces
// it at link time (see bodies.hpp).

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/convert.hpp"

#define QB_WEAK __attribute__((weak))

namespace quenbrix::module {
namespace {

BoundaryError not_built(const char* name) {
  PyErr_Format(PyExc_NotImplementedError, "%s is not built yet", name);
  return BoundaryError::raised();
}

// Converts an optional u64 slot (None or omitted: nothing).
Status optional_u64(PyObject* slot, std::string_view parameter) {
  if (slot == nullptr || slot == Py_None) return Ok{};
  QB_TRY(auto value, to_u64(slot, parameter));
  (void)value;
  return Ok{};
}

}  // namespace

QB_WEAK QB_FAST_BODY(resolve_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::resolve, args, nargs, kwnames));
  QB_TRY(auto target, to_str_view(slots[0], "target"));
  (void)target;
  QB_CHECK(optional_u64(slots[1], "from_ix"));
  return not_built("WorkspaceIndex.resolve");
}

}  // namespace quenbrix::module
