#pragma once
// The module's Python surfaces, one file each:
//
//   text_functions.cpp   parse_text, tag_positions, slugify
//   file_functions.cpp   parse_files, changed_text_index, rename_noreplace
//   search.cpp           search_literal
//   search_matches.cpp   the SearchMatches class
//   workspace_index.cpp  build_index, resolve_git_path and the WorkspaceIndex class
//
// Each file holds its call shapes, bodies and method-table rows, so adding a
// function or a method touches that file alone (and, for a new module
// function, the export order in module_init.cpp).
//
// Contract of a body (see runtime/guard.hpp and runtime/boundary.hpp):
//   - It runs under the entry guard, holding the interpreter lock.
//   - A fast-call body first binds its arguments with bind<N>(shape, args,
//     nargs, kwnames) (runtime/binding.hpp), then converts them one by one
//     in parameter order, stopping at the first failure; then runs native
//     code (with the lock released where the work is bulk) and converts the
//     result (runtime/builders.hpp).
//   - It returns a new reference (PyRef) or a BoundaryError; never with an
//     exception pending.
//   - A broken internal invariant is signalled with QB_INVARIANT or
//     platform::fail_invariant (platform/check.hpp) and reaches Python as
//     PanicException (so does any other std::exception).

#include <span>

#include "module/runtime/boundary.hpp"
#include "module/runtime/python.hpp"

namespace quenbrix::module {

// Flags of every module function. METH_STATIC hides the module a function
// is bound to: the body's receiver is null and the function's `__self__` is
// None, so no body can come to depend on module state.
inline constexpr int kModuleFunctionFlags = METH_FASTCALL | METH_KEYWORDS | METH_STATIC;
// Flags of every fast-call method.
inline constexpr int kMethodFlags = METH_FASTCALL | METH_KEYWORDS;

// The method-table rows of each file's module functions.
std::span<PyMethodDef> text_function_rows();
std::span<PyMethodDef> file_function_rows();
std::span<PyMethodDef> search_function_rows();
std::span<PyMethodDef> workspace_function_rows();

// The classes' type objects, built on first use and kept for the process.
// On a failed build: RuntimeError "An error occurred while initializing
// class {name}" whose __cause__ is the build's error; a later call retries.
Result<PyTypeObject*> search_matches_type();
Result<PyTypeObject*> workspace_index_type();

}  // namespace quenbrix::module
