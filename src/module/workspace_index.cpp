// The workspace surface: build_index(...) and resolve_git_path(tree,
// relative), and the WorkspaceIndex class with its methods. The build runs
// with the interpreter lock released; the methods read the immutable index
// holding the lock and take no lock of their own.

#include "module/workspace_index.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "module/api.hpp"
#include "module/build_index_args.hpp"
#include "module/index_result_to_py.hpp"
#include "module/path_dicts.hpp"
#include "module/resolution_record.hpp"
#include "module/runtime/binding.hpp"
#include "module/runtime/builders.hpp"
#include "module/runtime/convert.hpp"
#include "module/runtime/gil.hpp"
#include "module/runtime/guard.hpp"
#include "module/runtime/instance.hpp"
#include "module/runtime/type_builder.hpp"
#include "platform/canonical_path.hpp"
#include "platform/check.hpp"
#include "pool/pool.hpp"
#include "unicode/utf8_validate.hpp"
#include "workspace/git_tree.hpp"
#include "workspace/index_build.hpp"
#include "workspace/path_entries.hpp"
#include "workspace/physical_fact.hpp"
#include "workspace/queries.hpp"

namespace quenbrix::module {
namespace {

using workspace::WorkspaceIndex;

// Names in the same order as the build_index docstring; the first nine have no default, the last
// three are optional.
constexpr std::string_view kBuildIndexParams[] = {
    "root",           "note_paths",           "attachment_paths", "note_exts",
    "directory_mode", "prefer_directory_ids", "note_links",       "heading_slugs",
    "block_ids",      "absolute_links",       "physical_paths",   "git_paths"};
constexpr std::string_view kTreeRelative[] = {"tree", "relative"};
constexpr std::string_view kTargetFromIx[] = {"target", "from_ix"};
constexpr std::string_view kNoteIx[] = {"note_ix"};
constexpr std::string_view kKey[] = {"key"};
constexpr std::string_view kRel[] = {"rel"};
// 9 required of 12: absolute_links, physical_paths and git_paths may be left out.
constexpr CallShape kBuildIndex{"build_index()", kBuildIndexParams, 9};
constexpr CallShape kResolveGitPath{"resolve_git_path()", kTreeRelative, 2};
// Only target is required; from_ix may be omitted, which leaves its slot null.
constexpr CallShape kResolve{"WorkspaceIndex.resolve()", kTargetFromIx, 1};
constexpr CallShape kOutgoing{"WorkspaceIndex.outgoing()", kNoteIx, 1};
constexpr CallShape kBacklinks{"WorkspaceIndex.backlinks()", kNoteIx, 1};
constexpr CallShape kPreferredId{"WorkspaceIndex.preferred_id()", kNoteIx, 1};
constexpr CallShape kLookupId{"WorkspaceIndex.lookup_id()", kKey, 1};
constexpr CallShape kLookupPath{"WorkspaceIndex.lookup_path()", kRel, 1};

// One failure policy shared by every object builder in this file.
constexpr OnFailure kRaise = OnFailure::raise();

// --- build_index and resolve_git_path ---

// Settles the root and the facts, then runs the core without the lock.
Result<workspace::BuildOutput> run_build_index(BuildIndexArgs&& a) {
  // inputs is a reference into a, so the root and facts settled below land in what is later moved
  // into the core.
  workspace::IndexBuildInputs& inputs = a.inputs;
  // Either observed facts were passed in, or the root is canonicalized on disk; the two branches
  // never both run.
  if (a.physical_paths || a.git_paths) {
    // Facts were observed elsewhere: the root is taken as given and the
    // disk is not touched, but it must still name an absolute place.
    if (inputs.root.empty() || inputs.root.front() != '/') {
      // Only the first byte is checked: "" and "notes" are rejected, "/w" and "/w/../x" both pass
      // unchanged.
      return BoundaryError::value_error("observed workspace root must be absolute");
    }
    if (a.physical_paths) {
      // The snapshot is moved into the decoder; a decode error's message becomes the ValueError
      // text.
      auto decoded = workspace::decode_physical_snapshot(std::move(*a.physical_paths));
      if (!decoded) return BoundaryError::value_error(std::move(decoded).error());
      inputs.physical_paths = std::move(decoded).value();
    }
  } else {
    // Touches the filesystem with the lock held.
    platform::Expected<std::string, std::string> root = platform::canonical_path(inputs.root);
    // The root is shown through utf8_lossy because it may hold bytes that are not valid UTF-8, and
    // the message must still be text.
    if (!root) {
      return BoundaryError::os_error("could not canonicalize workspace root " +
                                     unicode::utf8_lossy(inputs.root) + ": " + root.error());
    }
    // The canonical form replaces the root as given, so the core only ever sees a resolved
    // absolute root.
    inputs.root = std::move(root).value();
  }
  // The core is handed the process-wide path pool; the shown code does not build or check it here.
  inputs.path_pool = &pool::PATH_POOL;

  // Everything inside runs without the lock and touches only native data already converted, which
  // is why the git tree is built here rather than while holding the lock.
  workspace::BuildResult result = without_gil([&] {
    if (a.git_paths) inputs.git_paths = workspace::git_tree_from_entries(std::move(*a.git_paths));
    return workspace::build_index_core(std::move(inputs));
  });
  // Any failure from the core becomes a ValueError with its message.
  if (!result) return BoundaryError::value_error(result.error());
  return std::move(result.value());
}

Result<PyRef> build_index_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
  QB_TRY(auto slots, bind<12>(kBuildIndex, args, nargs, kwnames));
  // All twelve slots are converted while the lock is held, before any filesystem or core work
  // starts.
  QB_TRY(BuildIndexArgs converted, convert_build_index_args(slots));
  QB_TRY(workspace::BuildOutput output, run_build_index(std::move(converted)));
  // The native output is turned into Python objects only after the lock is back.
  return build_index_result_to_py(std::move(output));
}

// One path walked through a git tree that the caller describes as {path:
// (kind, symlink target)}.
Result<PyRef> resolve_git_path_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                    PyObject* kwnames) {
  QB_TRY(auto slots, bind<2>(kResolveGitPath, args, nargs, kwnames));
  QB_TRY(workspace::GitTree tree, to_git_tree(slots[0], "tree"));
  // relative is read in place from the str; it stays alive through the walk because the call's
  // arguments hold it.
  QB_TRY(const BorrowedText relative, to_text(slots[1], "relative"));
  const workspace::PhysicalFact fact = workspace::resolve_tree_path(tree, relative.view());
  return new_tuple(
      {new_str(workspace::physical_fact_tag(fact.kind), kRaise), new_str(fact.path, kRaise)},
      kRaise);
}

// g_functions has no null sentinel row; the span's length bounds it.
PyMethodDef g_functions[] = {
    {"build_index", as_cfunction(QB_FAST_ENTRY(build_index_body)), kModuleFunctionFlags,
     "build_index(root, note_paths, attachment_paths, note_exts, directory_mode, "
     "prefer_directory_ids, note_links, heading_slugs, block_ids, absolute_links=False, "
     "physical_paths=None, git_paths=None)\n--\n\n"
     "Build a native index from already-parsed note facts.\n"
     "\n"
     "`note_paths`, `note_links`, `heading_slugs`, and `block_ids` must be aligned\n"
     "in the original file order. Returned `(input, id, preferred_id, is_index)`\n"
     "note rows are sorted by final id, and their row position is the `NoteIx`\n"
     "used by every other native method."},
    {"resolve_git_path", as_cfunction(QB_FAST_ENTRY(resolve_git_path_body)), kModuleFunctionFlags,
     "resolve_git_path(tree, relative)\n--\n\n"},
};

// --- WorkspaceIndex methods ---

const WorkspaceIndex& index_of(PyObject* self) {
  // The value lives inline in the instance; the reference is valid as long as self is, and the
  // index is never mutated after the build.
  return instance_value<WorkspaceIndexValue>(self).index;
}

// Ok when `note_ix` names a note of `index`, else IndexError "note index
// {note_ix} is out of range for {count} notes".
Status check_note_ix(const WorkspaceIndex& index, std::uint64_t note_ix) {
  // note_ix is unsigned, so negative values were already rejected by to_u64; with 3 notes, 0 to 2
  // pass and 3 gives "note index 3 is out of range for 3 notes".
  if (note_ix < index.notes.size()) return {};
  return BoundaryError::index_error("note index " + std::to_string(note_ix) +
                                    " is out of range for " + std::to_string(index.notes.size()) +
                                    " notes");
}

// Binds the single `note_ix` argument and checks it against the note count,
// after conversion and before any other work.
Result<std::uint64_t> note_ix_argument(const CallShape& shape, const WorkspaceIndex& index,
                                       PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // Order matters: binding errors come first, then conversion errors, then the range check, and
  // callers do no work before this returns.
  QB_TRY(auto slots, bind<1>(shape, args, nargs, kwnames));
  QB_TRY(std::uint64_t note_ix, to_u64(slots[0], "note_ix"));
  QB_CHECK(check_note_ix(index, note_ix));
  return note_ix;
}

PyRef optional_note_ix(std::optional<workspace::NoteIx> ix) { return optional_u64(ix, kRaise); }

// Each ref becomes a (source_ix, link_ix) tuple, kept in the order of refs.
PyRef link_refs_to_py_list(const std::vector<workspace::LinkRef>& refs) {
  return new_list(
      refs,
      [](const workspace::LinkRef& ref) {
        return new_tuple({new_u64(ref.source_ix, kRaise), new_u64(ref.link_ix, kRaise)}, kRaise);
      },
      kRaise);
}

Result<PyRef> physical_path_snapshot_body(PyObject* self) {
  // The dict is built directly so that a failed insert can be returned as raised() with the
  // interpreter's error.
  PyRef dict = PyRef::steal(PyDict_New());
  if (!dict) return BoundaryError::raised();
  // The dict's key order follows this iteration, which the called function does not promise to be
  // stable.
  for (const auto& [path, fact] : workspace::physical_facts_in_any_order(index_of(self))) {
    PyRef key = new_str(path, kRaise);
    PyRef tag = new_str(workspace::physical_fact_tag(fact->kind), kRaise);
    // Only a Canonical fact carries its path; every other kind gets an empty str as the second
    // item.
    PyRef canonical = new_str(fact->kind == workspace::PhysicalFact::Kind::Canonical
                                  ? std::string_view(fact->path)
                                  : std::string_view(),
                              kRaise);
    PyRef value = new_tuple({std::move(tag), std::move(canonical)}, kRaise);
    // PyDict_SetItem does not take over key or value; their PyRefs drop this function's references
    // at the end of each pass.
    if (PyDict_SetItem(dict.get(), key.get(), value.get()) != 0) return BoundaryError::raised();
  }
  return dict;
}

Result<PyRef> changed_physical_path_body(PyObject* self) {
  const std::optional<std::string_view> changed = workspace::changed_physical_path(index_of(self));
  // None when no explicit-path dependency has changed.
  return changed ? new_str(*changed, kRaise) : none();
}

Result<PyRef> resolve_body(PyObject* receiver, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) {
  // The index is fetched before binding because from_ix is checked against its note count.
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(auto slots, bind<2>(kResolve, args, nargs, kwnames));
  QB_TRY(const BorrowedText typed, to_text(slots[0], "target"));
  std::optional<workspace::NoteIx> source;
  // An omitted from_ix (null slot) and an explicit None both mean no source note.
  if (slots[1] != nullptr && slots[1] != Py_None) {
    QB_TRY(std::uint64_t from_ix, to_u64(slots[1], "from_ix"));
    // A from_ix past the last note is an IndexError, the same as for the note_ix methods.
    QB_CHECK(check_note_ix(index, from_ix));
    source = from_ix;
  }
  // Holding the lock: a path-form target whose path has no recorded fact
  // may look at the disk.
  const workspace::TypedResolution r = workspace::resolve_typed_target(index, typed.view(), source);
  return resolution_to_py_tuple(make_resolution_record(r.resolution, r.target, r.fragment));
}

Result<PyRef> outgoing_body(PyObject* receiver, PyObject* const* args, Py_ssize_t nargs,
                            PyObject* kwnames) {
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(std::uint64_t note_ix, note_ix_argument(kOutgoing, index, args, nargs, kwnames));
  // The build gives every note its list, so note_ix is in range here too.
  QB_INVARIANT(note_ix < index.outgoing.size(), "every note has its outgoing links");
  // links is a reference into the index, not a copy, so the rows below read it in place.
  const auto& links = index.outgoing[note_ix];
  return new_list(
      links,
      [](const workspace::OutgoingLink& link) {
        // The fragment view points into the link's own string, which lives in the index and
        // outlives the row being built.
        std::optional<std::string_view> fragment;
        if (link.fragment) fragment = *link.fragment;
        return resolution_to_py_tuple(
            make_resolution_record(link.resolution, link.target, fragment));
      },
      kRaise);
}

Result<PyRef> backlinks_body(PyObject* receiver, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) {
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(std::uint64_t note_ix, note_ix_argument(kBacklinks, index, args, nargs, kwnames));
  // The build gives each note a backlink list as well, so the checked note_ix also indexes this
  // vector.
  QB_INVARIANT(note_ix < index.backlinks.size(), "every note has its backlinks");
  return link_refs_to_py_list(index.backlinks[note_ix]);
}

Result<PyRef> preferred_id_body(PyObject* receiver, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames) {
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(std::uint64_t note_ix, note_ix_argument(kPreferredId, index, args, nargs, kwnames));
  // No separate invariant is needed: note_ix was checked against notes.size() itself.
  return new_str(index.notes[note_ix].preferred_id, kRaise);
}

Result<PyRef> placeholders_body(PyObject* self) {
  // Placeholders are index-wide, so this takes no arguments and returns the same pairs as
  // backlinks do.
  return link_refs_to_py_list(index_of(self).placeholders);
}

Result<PyRef> unique_placeholder_count_body(PyObject* self) {
  return new_u64(index_of(self).unique_placeholder_count, kRaise);
}

Result<PyRef> lookup_id_body(PyObject* receiver, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) {
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(auto slots, bind<1>(kLookupId, args, nargs, kwnames));
  QB_TRY(const BorrowedText key, to_text(slots[0], "key"));
  // An id with no note gives no ix, and optional_note_ix turns that into the Python result.
  return optional_note_ix(workspace::lookup_id(index, key.view()));
}

Result<PyRef> lookup_path_body(PyObject* receiver, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
  const WorkspaceIndex& index = index_of(receiver);
  QB_TRY(auto slots, bind<1>(kLookupPath, args, nargs, kwnames));
  QB_TRY(const BorrowedText rel, to_text(slots[0], "rel"));
  return optional_note_ix(workspace::lookup_path(index, rel.view()));
}

// Unlike the module rows, this table ends in a null sentinel because the type's methods slot has
// no separate length.
PyMethodDef g_methods[] = {
    {"physical_path_snapshot", as_cfunction(QB_NOARGS_ENTRY(physical_path_snapshot_body)),
     METH_NOARGS,
     "physical_path_snapshot($self)\n--\n\n"
     "Export source path facts for replay without filesystem access."},
    {"lookup_id", as_cfunction(QB_FAST_ENTRY(lookup_id_body)), kMethodFlags,
     "lookup_id($self, key)\n--\n\n"
     "Look up an exact canonical note id, optionally including a note suffix."},
    {"lookup_path", as_cfunction(QB_FAST_ENTRY(lookup_path_body)), kMethodFlags,
     "lookup_path($self, rel)\n--\n\n"
     "Look up an exact POSIX workspace-relative note path."},
    {"changed_physical_path", as_cfunction(QB_NOARGS_ENTRY(changed_physical_path_body)),
     METH_NOARGS,
     "changed_physical_path($self)\n--\n\n"
     "Return the first explicit-path dependency that changed since index build."},
    {"resolve", as_cfunction(QB_FAST_ENTRY(resolve_body)), kMethodFlags,
     "resolve($self, target, from_ix=None)\n--\n\n"
     "Resolve a user target, optionally relative to a source note."},
    {"outgoing", as_cfunction(QB_FAST_ENTRY(outgoing_body)), kMethodFlags,
     "outgoing($self, note_ix)\n--\n\n"
     "Resolutions aligned one-for-one with the source note's link order."},
    {"backlinks", as_cfunction(QB_FAST_ENTRY(backlinks_body)), kMethodFlags,
     "backlinks($self, note_ix)\n--\n\n"
     "`(source NoteIx, source LinkIx)` pairs in source-id/link order."},
    {"placeholders", as_cfunction(QB_NOARGS_ENTRY(placeholders_body)), METH_NOARGS,
     "placeholders($self)\n--\n\n"
     "Broken links only: ambiguous and missing-fragment links are not placeholders."},
    {"preferred_id", as_cfunction(QB_FAST_ENTRY(preferred_id_body)), kMethodFlags,
     "preferred_id($self, note_ix)\n--\n\n"
     "Canonical link target for a note under the configured directory-id policy."},
    {"unique_placeholder_count", as_cfunction(QB_NOARGS_ENTRY(unique_placeholder_count_body)),
     METH_NOARGS,
     "unique_placeholder_count($self)\n--\n\n"
     "Number of distinct unresolved target strings."},
    {nullptr, nullptr, 0, nullptr},
};

// Runs the value's destructor, which frees the index.
void workspace_index_dealloc(PyObject* self) { destroy_instance<WorkspaceIndexValue>(self); }

void workspace_index_tp_dealloc(PyObject* self) {
  // The type's destruction slot goes through dealloc_trampoline rather than calling the body
  // directly.
  dealloc_trampoline(workspace_index_dealloc, self);
}

// A mutable char array because the doc slot stores a void pointer.
char g_doc[] = "Private native index backing Python's public `Workspace`.";

PyObject* build_workspace_index_type() {
  PyType_Slot slots[] = {
      {Py_tp_base, &PyBaseObject_Type},
      {Py_tp_doc, g_doc},
      {Py_tp_dealloc, reinterpret_cast<void*>(workspace_index_tp_dealloc)},
      {Py_tp_methods, g_methods},
      {0, nullptr},
  };
  // The instance size covers the inline value; DISALLOW_INSTANTIATION keeps Python code from
  // calling the type, and without BASETYPE it cannot be subclassed.
  PyType_Spec spec = {
      "quenbrix._core.WorkspaceIndex",
      static_cast<int>(sizeof(Instance<WorkspaceIndexValue>)),
      0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
      slots,
  };
  // A new type object, or null with the interpreter's error, which cached_type and required_type
  // each report in their own way.
  return PyType_FromSpec(&spec);
}

// One slot shared by both accessors below, so whichever runs first builds the type and the other
// reuses it.
PyTypeObject* g_type = nullptr;

}  // namespace

// Rows for build_index and resolve_git_path only; the methods reach Python through the type's
// methods slot.
std::span<PyMethodDef> workspace_function_rows() { return g_functions; }

Result<PyTypeObject*> workspace_index_type() {
  // A failed build gives a RuntimeError and leaves g_type empty, so a later call tries to build
  // again.
  return cached_type(&g_type, build_workspace_index_type, "WorkspaceIndex");
}

PyTypeObject* require_workspace_index_type() {
  // For bodies that must have the type: a failed build is reported as unraisable and
  // InvariantFailure is thrown.
  return required_type(&g_type, build_workspace_index_type, "WorkspaceIndex");
}

}  // namespace quenbrix::module
