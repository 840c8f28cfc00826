#pragma once
// Python forms of the workspace index's records.
//
//   NoteRow          -> (input, id, preferred_id, is_index)
//   AttachmentRow    -> (input, kind)
//   ResolutionRecord -> (kind, index or None, target, fragment or None,
//                        status, [(kind, index), ...])
//   BuildOutput      -> (WorkspaceIndex, [NoteRow form...], [AttachmentRow form...])
//
// Ints come from unsigned 64-bit values, strs from UTF-8 texts, bools are
// the True/False singletons, absent options None. All need the interpreter
// lock. When the interpreter cannot create a str, int, tuple or list, the
// exception it left pending is reported through the unraisable hook and
// InvariantFailure is thrown (PanicException at the guard); whatever was made
// so far is released, so no caller sees a partial result.

#include "module/resolution_record.hpp"
#include "module/runtime/boundary.hpp"
#include "module/runtime/py_ref.hpp"
#include "workspace/index_value.hpp"

namespace quenbrix::module {

PyRef note_row_to_py_tuple(const workspace::NoteRow& row);
PyRef attachment_row_to_py_tuple(const workspace::AttachmentRow& row);
PyRef resolution_to_py_tuple(const ResolutionRecord& record);

// Makes a new WorkspaceIndex object, moves the index value into it and
// returns (object, note rows, attachment rows). The only ordinary error is
// a failed allocation of the object (the interpreter's exception, normally
// MemoryError); the value is destroyed then.
Result<PyRef> build_index_result_to_py(workspace::BuildOutput&& output);

}  // namespace quenbrix::module
