#pragma once
// The bodies behind every Python-facing function and method.
//
// Each body is defined in one file of src/module/ (parser_bodies.cpp,
// file_bodies.cpp, build_index_body.cpp, ...); the method tables of
// module_init.cpp and workspace_index.cpp / search_matches.cpp call them.
//
// Contract of a body (see guard.hpp and boundary.hpp):
//   - It runs under the entry guard, holding the interpreter lock.
//   - A fast-call body first binds its arguments with bind<N>(shapes::<name>,
//     args, nargs, kwnames) (binding.hpp), then converts them one by one in
//     parameter order (convert.hpp and the sequence extractors), stopping at
//     the first failure.
//   - It returns a new reference (PyRef) or a BoundaryError; never with an
//     exception pending. `receiver` is the instance for methods; module
//     functions carry the static flag, so the interpreter passes them null.
//   - A broken internal invariant is thrown as InternalError (or any
//     std::exception) and reaches Python as PanicException.

#include "module/boundary.hpp"
#include "module/py_ref.hpp"
#include "module/python.hpp"

namespace quenbrix::module {

#define QB_FAST_BODY(name)                                                            \
  Result<PyRef> name(PyObject* receiver, PyObject* const* args, Py_ssize_t nargs, \
                     PyObject* kwnames)
#define QB_NOARGS_BODY(name) Result<PyRef> name(PyObject* self)

// Module functions (receiver: null).
QB_FAST_BODY(slugify_body);             // slugify(text)
QB_FAST_BODY(rename_noreplace_body);    // rename_noreplace(source, destination)
QB_FAST_BODY(parse_text_body);          // parse_text(source)
QB_FAST_BODY(tag_positions_body);       // tag_positions(source)
QB_FAST_BODY(parse_files_body);         // parse_files(paths)
QB_FAST_BODY(changed_text_index_body);  // changed_text_index(paths, texts)
QB_FAST_BODY(build_index_body);         // build_index(root, ..., absolute_links=False, physical_paths=None, git_paths=None)
QB_FAST_BODY(resolve_git_path_body);    // resolve_git_path(tree, relative)
QB_FAST_BODY(search_literal_body);      // search_literal(texts, query)

// WorkspaceIndex methods (receiver / self: the WorkspaceIndex instance).
QB_FAST_BODY(lookup_path_body);   // lookup_path(rel)
QB_FAST_BODY(resolve_body);       // resolve(target, from_ix=None)
QB_FAST_BODY(outgoing_body);      // outgoing(note_ix)
QB_FAST_BODY(backlinks_body);     // backlinks(note_ix)
QB_FAST_BODY(preferred_id_body);  // preferred_id(note_ix)
QB_FAST_BODY(lookup_id_body);     // lookup_id(key)
QB_NOARGS_BODY(physical_path_snapshot_body);
QB_NOARGS_BODY(changed_physical_path_body);
QB_NOARGS_BODY(placeholders_body);
QB_NOARGS_BODY(unique_placeholder_count_body);

// SearchMatches methods (receiver: the SearchMatches instance).
QB_FAST_BODY(rows_body);        // rows(start, stop)
QB_FAST_BODY(rows_slice_body);  // rows_slice(start, stop, step)

}  // namespace quenbrix::module
