#pragma once
// Binding a fast call's arguments (args, nargs, kwnames) to parameter slots.
//
// Every fast-call body starts with
//
//     QB_TRY(auto slots, bind<2>(shapes::changed_text_index, args, nargs, kwnames));
//     // slots[0] is `paths`, slots[1] is `texts`: borrowed, null when omitted
//
// Binding copies positional arguments into the slots in order, then places
// each keyword (exact name match), then checks that every required parameter
// (the first `required` ones) has a value. Failures are TypeErrors with the
// interpreter's wording:
//   "{callable} takes {n} positional arguments but {m} {was|were} given"
//   "{callable} takes from {r} to {n} positional arguments but {m} {was|were} given"
//   "{callable} got an unexpected keyword argument '{name}'"
//   "{callable} got multiple values for argument '{name}'"
//   "{callable} missing {k} required positional argument{s}: 'a', 'b', and 'c'"
// Slots are borrowed references, valid for the duration of the call. An
// omitted defaulted parameter leaves a null slot; the body applies the
// default (None for physical_paths, git_paths, from_ix; False for
// absolute_links). Passing None explicitly goes through conversion as usual.

#include "module/boundary.hpp"
#include "module/python.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace quenbrix::module {

struct CallShape {
  std::string_view callable;  // as named in messages: "slugify()", "WorkspaceIndex.resolve()"
  std::span<const std::string_view> parameters;
  std::size_t required;  // the first `required` parameters must be given
};

// Binds into `slots` (size must equal the number of parameters; every slot
// is overwritten). Needs the interpreter lock.
Status bind_arguments(const CallShape& shape, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames, std::span<PyObject*> slots);

template <std::size_t N>
Result<std::array<PyObject*, N>> bind(const CallShape& shape, PyObject* const* args,
                                      Py_ssize_t nargs, PyObject* kwnames) {
  std::array<PyObject*, N> slots{};
  QB_CHECK(bind_arguments(shape, args, nargs, kwnames, slots));
  return slots;
}

// The call shapes of every fast-call function and method.
namespace shapes {
namespace params {
inline constexpr std::string_view text[] = {"text"};
inline constexpr std::string_view source[] = {"source"};
inline constexpr std::string_view paths[] = {"paths"};
inline constexpr std::string_view paths_texts[] = {"paths", "texts"};
inline constexpr std::string_view source_destination[] = {"source", "destination"};
inline constexpr std::string_view texts_query[] = {"texts", "query"};
inline constexpr std::string_view build_index[] = {
    "root",           "note_paths",  "attachment_paths", "note_exts",
    "directory_mode", "prefer_directory_ids", "note_links", "heading_slugs",
    "block_ids",      "absolute_links", "physical_paths", "git_paths"};
inline constexpr std::string_view tree_relative[] = {"tree", "relative"};
inline constexpr std::string_view target_from_ix[] = {"target", "from_ix"};
inline constexpr std::string_view note_ix[] = {"note_ix"};
inline constexpr std::string_view key[] = {"key"};
inline constexpr std::string_view rel[] = {"rel"};
inline constexpr std::string_view start_stop[] = {"start", "stop"};
inline constexpr std::string_view start_stop_step[] = {"start", "stop", "step"};
}  // namespace params

inline constexpr CallShape slugify{"slugify()", params::text, 1};
inline constexpr CallShape parse_text{"parse_text()", params::source, 1};
inline constexpr CallShape parse_files{"parse_files()", params::paths, 1};
inline constexpr CallShape tag_positions{"tag_positions()", params::source, 1};
inline constexpr CallShape changed_text_index{"changed_text_index()", params::paths_texts, 2};
inline constexpr CallShape rename_noreplace{"rename_noreplace()", params::source_destination, 2};
inline constexpr CallShape search_literal{"search_literal()", params::texts_query, 2};
inline constexpr CallShape build_index{"build_index()", params::build_index, 9};
inline constexpr CallShape resolve_git_path{"resolve_git_path()", params::tree_relative, 2};
inline constexpr CallShape resolve{"WorkspaceIndex.resolve()", params::target_from_ix, 1};
inline constexpr CallShape outgoing{"WorkspaceIndex.outgoing()", params::note_ix, 1};
inline constexpr CallShape backlinks{"WorkspaceIndex.backlinks()", params::note_ix, 1};
inline constexpr CallShape preferred_id{"WorkspaceIndex.preferred_id()", params::note_ix, 1};
inline constexpr CallShape lookup_id{"WorkspaceIndex.lookup_id()", params::key, 1};
inline constexpr CallShape lookup_path{"WorkspaceIndex.lookup_path()", params::rel, 1};
inline constexpr CallShape rows{"SearchMatches.rows()", params::start_stop, 2};
inline constexpr CallShape rows_slice{"SearchMatches.rows_slice()", params::start_stop_step, 3};
}  // namespace shapes

}  // namespace quenbrix::module
