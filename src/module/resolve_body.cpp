// WorkspaceIndex.resolve(target, from_ix=None): resolves a target as a user
// typed it ("name#fragment"), optionally from a source note, against the
// built index. Runs holding the interpreter lock; a path-form target whose
// path has no recorded fact may look at the disk.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/convert.hpp"
#include "module/index_result_to_py.hpp"
#include "module/instance.hpp"
#include "module/workspace_index.hpp"
#include "workspace/queries.hpp"
#include "workspace/resolution.hpp"

namespace quenbrix::module {

QB_FAST_BODY(resolve_body) {
  const workspace::WorkspaceIndex& index = instance_value<WorkspaceIndexValue>(receiver).index;
  QB_TRY(auto slots, bind<2>(shapes::resolve, args, nargs, kwnames));
  QB_TRY(std::string_view typed, to_str_view(slots[0], "target"));
  std::optional<workspace::NoteIx> source;
  if (slots[1] != nullptr && slots[1] != Py_None) {
    QB_TRY(std::uint64_t from_ix, to_u64(slots[1], "from_ix"));
    QB_CHECK(check_note_ix(index, from_ix));
    source = from_ix;
  }

  workspace::TypedResolution r = workspace::resolve_typed_target(index, typed, source);
  return resolution_to_py_tuple(workspace::make_resolution_record(std::move(r.resolution), r.target, r.fragment));
}

}  // namespace quenbrix::module
