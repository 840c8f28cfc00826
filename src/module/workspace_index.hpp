#pragma once
// The WorkspaceIndex class: a process-wide heap type whose instances hold one
// WorkspaceIndexValue inline (see runtime/instance.hpp). Not instantiable or
// subclassable from Python, no __dict__, no weak references.

#include "module/runtime/boundary.hpp"
#include "module/runtime/python.hpp"
#include "workspace/index_value.hpp"

namespace quenbrix::module {

// The native value of one WorkspaceIndex instance: the whole index, moved in
// by build_index. Immutable once the instance exists; destroyed by the
// destruction slot.
struct WorkspaceIndexValue {
  workspace::WorkspaceIndex index;
};

// For bodies that create instances: the type object (workspace_index_type()
// in api.hpp), or, if it cannot be built, the failure is reported as
// unraisable and InvariantFailure("failed to create type object for
// `WorkspaceIndex`") is thrown (PanicException).
PyTypeObject* require_workspace_index_type();

}  // namespace quenbrix::module
