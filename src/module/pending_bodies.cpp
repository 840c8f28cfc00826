// Placeholder bodies, defined weak: each binds its arguments and converts the
// single-valued ones in parameter order, then raises NotImplementedError. A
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

Status optional_dict(PyObject* slot, std::string_view parameter) {
  if (slot == nullptr || slot == Py_None) return Ok{};
  QB_TRY(auto value, to_dict(slot, parameter));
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

QB_WEAK QB_FAST_BODY(parse_text_body) {
  (void)receiver;
  return single_str(shapes::parse_text, "parse_text", args, nargs, kwnames);
}

QB_WEAK QB_FAST_BODY(tag_positions_body) {
  (void)receiver;
  return single_str(shapes::tag_positions, "tag_positions", args, nargs, kwnames);
}

// The sequence and path arguments below are converted by their extractors
// once the real bodies land; the placeholders only bind them.
QB_WEAK QB_FAST_BODY(parse_files_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<1>(shapes::parse_files, args, nargs, kwnames));
  (void)slots;
  return not_built("parse_files");
}

QB_WEAK QB_FAST_BODY(changed_text_index_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::changed_text_index, args, nargs, kwnames));
  (void)slots;
  return not_built("changed_text_index");
}

QB_WEAK QB_FAST_BODY(rename_noreplace_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::rename_noreplace, args, nargs, kwnames));
  (void)slots;
  return not_built("rename_noreplace");
}

QB_WEAK QB_FAST_BODY(search_literal_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::search_literal, args, nargs, kwnames));
  (void)slots;
  return not_built("search_literal");
}

QB_WEAK QB_FAST_BODY(build_index_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<12>(shapes::build_index, args, nargs, kwnames));
  QB_TRY(auto directory_mode, to_str_view(slots[4], "directory_mode"));
  QB_TRY(auto prefer_directory_ids, to_bool(slots[5], "prefer_directory_ids"));
  bool absolute_links = false;
  if (slots[9] != nullptr) {
    QB_TRY(bool given, to_bool(slots[9], "absolute_links"));
    absolute_links = given;
  }
  QB_CHECK(optional_dict(slots[10], "physical_paths"));
  QB_CHECK(optional_dict(slots[11], "git_paths"));
  (void)directory_mode;
  (void)prefer_directory_ids;
  (void)absolute_links;
  return not_built("build_index");
}

QB_WEAK QB_FAST_BODY(resolve_git_path_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::resolve_git_path, args, nargs, kwnames));
  QB_TRY(auto tree, to_dict(slots[0], "tree"));
  QB_TRY(auto relative, to_str_view(slots[1], "relative"));
  (void)tree;
  (void)relative;
  return not_built("resolve_git_path");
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

QB_WEAK QB_FAST_BODY(rows_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::rows, args, nargs, kwnames));
  QB_TRY(auto start, to_u64(slots[0], "start"));
  QB_TRY(auto stop, to_u64(slots[1], "stop"));
  (void)start;
  (void)stop;
  return not_built("SearchMatches.rows");
}

QB_WEAK QB_FAST_BODY(rows_slice_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<3>(shapes::rows_slice, args, nargs, kwnames));
  QB_TRY(auto start, to_i64(slots[0], "start"));
  QB_TRY(auto stop, to_i64(slots[1], "stop"));
  QB_TRY(auto step, to_i64(slots[2], "step"));
  (void)start;
  (void)stop;
  (void)step;
  return not_built("SearchMatches.rows_slice");
}

}  // namespace quenbrix::module
