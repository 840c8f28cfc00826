// Placeholder bodies, defined weak: each binds its arguments and converts them
// in parameter order, then raises NotImplementedError. A
// strong definition of the same body in another file of this folder replaces
// it at link time (see bodies.hpp).

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/build_index_args.hpp"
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

// A body whose only parameter is one str.
Result<PyRef> single_str(const CallShape& shape, const char* name, PyObject* const* args,
                         Py_ssize_t nargs, PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(shape, args, nargs, kwnames));
  QB_TRY(auto text, to_str_view(slots[0], shape.parameters[0]));
  (void)text;
  return not_built(name);
}

// A body whose only parameter is a note index.
Result<PyRef> single_u64(const CallShape& shape, const char* name, PyObject* const* args,
                         Py_ssize_t nargs, PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(shape, args, nargs, kwnames));
  QB_TRY(auto value, to_u64(slots[0], shape.parameters[0]));
  (void)value;
  return not_built(name);
}

}  // namespace

QB_WEAK QB_FAST_BODY(build_index_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<12>(shapes::build_index, args, nargs, kwnames));
  QB_TRY(BuildIndexArgs converted, convert_build_index_args(slots));
  (void)converted;
  return not_built("build_index");
}

QB_WEAK QB_FAST_BODY(lookup_path_body) {
  (void)receiver;
  return single_str(shapes::lookup_path, "WorkspaceIndex.lookup_path", args, nargs, kwnames);
}

QB_WEAK QB_FAST_BODY(lookup_id_body) {
  (void)receiver;
  return single_str(shapes::lookup_id, "WorkspaceIndex.lookup_id", args, nargs, kwnames);
}

QB_WEAK QB_FAST_BODY(resolve_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::resolve, args, nargs, kwnames));
  QB_TRY(auto target, to_str_view(slots[0], "target"));
  (void)target;
  QB_CHECK(optional_u64(slots[1], "from_ix"));
  return not_built("WorkspaceIndex.resolve");
}

QB_WEAK QB_FAST_BODY(outgoing_body) {
  (void)receiver;
  return single_u64(shapes::outgoing, "WorkspaceIndex.outgoing", args, nargs, kwnames);
}

QB_WEAK QB_FAST_BODY(backlinks_body) {
  (void)receiver;
  return single_u64(shapes::backlinks, "WorkspaceIndex.backlinks", args, nargs, kwnames);
}

QB_WEAK QB_FAST_BODY(preferred_id_body) {
  (void)receiver;
  return single_u64(shapes::preferred_id, "WorkspaceIndex.preferred_id", args, nargs, kwnames);
}

QB_WEAK QB_NOARGS_BODY(physical_path_snapshot_body) {
  (void)self;
  return not_built("WorkspaceIndex.physical_path_snapshot");
}

QB_WEAK QB_NOARGS_BODY(changed_physical_path_body) {
  (void)self;
  return not_built("WorkspaceIndex.changed_physical_path");
}

QB_WEAK QB_NOARGS_BODY(placeholders_body) {
  (void)self;
  return not_built("WorkspaceIndex.placeholders");
}

QB_WEAK QB_NOARGS_BODY(unique_placeholder_count_body) {
  (void)self;
  return not_built("WorkspaceIndex.unique_placeholder_count");
}

}  // namespace quenbrix::module
