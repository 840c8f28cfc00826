/*
 * Turns the workspace index's build output and records into Python tuples and lists, reporting
 * every failed creation through one internal OnFailure that names an index result.
 * build_index_result_to_py moves the index value into a new WorkspaceIndex object first, then
 * builds the note and attachment lists with the row converters defined here;
 * resolution_to_py_tuple works on its own.
 */
#include "module/index_result_to_py.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "module/runtime/builders.hpp"
#include "module/runtime/instance.hpp"
#include "module/workspace_index.hpp"

namespace quenbrix::module {
namespace {

constexpr OnFailure kIndexResult = OnFailure::internal("an index result");

PyRef str(std::string_view s) { return new_str(s, kIndexResult); }

PyRef u64(std::uint64_t v) { return new_u64(v, kIndexResult); }

}  // namespace

PyRef note_row_to_py_tuple(const workspace::NoteRow& row) {
  return new_tuple({u64(row.input), str(row.id), str(row.preferred_id), new_bool(row.is_index)},
                   kIndexResult);
}

PyRef attachment_row_to_py_tuple(const workspace::AttachmentRow& row) {
  return new_tuple({u64(row.input), str(workspace::attachment_kind_text(row.kind))}, kIndexResult);
}

// The candidate list is built first so that it can be moved into the final tuple; each candidate
// becomes a (kind text, index) pair.
PyRef resolution_to_py_tuple(const ResolutionRecord& record) {
  PyRef candidates = new_list(
      record.candidates,
      [](const auto& candidate) {
        return new_tuple({str(candidate.first), u64(candidate.second)}, kIndexResult);
      },
      kIndexResult);
  // The optional view points into the record's own fragment, which stays alive until the tuple has
  // been built.
  std::optional<std::string_view> fragment;
  if (record.fragment) fragment = *record.fragment;
  return new_tuple(
      {str(record.kind), optional_u64(record.index, kIndexResult), str(record.target),
       optional_str(fragment, kIndexResult), str(record.status), std::move(candidates)},
      kIndexResult);
}

Result<PyRef> build_index_result_to_py(workspace::BuildOutput&& output) {
  PyTypeObject* type = require_workspace_index_type();
  // On failure the value stays here and is destroyed with `output`.
  WorkspaceIndexValue value{std::move(output.workspace_index)};
  // The object is created before any row is converted, so a failed allocation returns before any
  // list is made.
  QB_TRY(PyRef index, new_instance(type, std::move(value)));
  PyRef rows = new_list(output.note_rows, note_row_to_py_tuple, kIndexResult);
  PyRef attachments = new_list(output.attachment_rows, attachment_row_to_py_tuple, kIndexResult);
  return new_tuple({std::move(index), std::move(rows), std::move(attachments)}, kIndexResult);
}

}  // namespace quenbrix::module
