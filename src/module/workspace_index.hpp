#pragma once
// The WorkspaceIndex class: a process-wide heap type whose instances hold one
// WorkspaceIndexValue inline (see instance.hpp). Not instantiable or
// subclassable from Python, no __dict__, no weak references.

#include "module/boundary.hpp"
#include "module/python.hpp"
#include "workspace/index_value.hpp"

#include <cstdint>

namespace quenbrix::module {

// The native value of one WorkspaceIndex instance: the whole index, moved in
// by build_index. Immutable once the instance exists; destroyed by the
// destruction slot.
struct WorkspaceIndexValue {
  workspace::WorkspaceIndex index;
};

// Ok when `note_ix` names a note of `index`, else IndexError "note index
// {note_ix} is out of range for {count} notes".
Status check_note_ix(const workspace::WorkspaceIndex& index, std::uint64_t note_ix);

// The type object, built on first use and kept for the process. On a failed
// build: RuntimeError "An error occurred while initializing class
// WorkspaceIndex" whose __cause__ is the build's error; a later call retries.
Result<PyTypeObject*> workspace_index_type();

// For bodies that create instances: the type object, or, if it cannot be
// built, the failure is reported as unraisable and InternalError("failed to
// create type object for `WorkspaceIndex`") is thrown (PanicException).
PyTypeObject* require_workspace_index_type();

}  // namespace quenbrix::module
