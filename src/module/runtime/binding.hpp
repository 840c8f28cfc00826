#pragma once
// Binding a fast call's arguments (args, nargs, kwnames) to parameter slots.
//
// Every fast-call body starts with
//
//     constexpr std::string_view kParams[] = {"paths", "texts"};
//     constexpr CallShape kShape{"changed_text_index()", kParams, 2};
//     QB_TRY(auto slots, bind<2>(kShape, args, nargs, kwnames));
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

#include "module/runtime/boundary.hpp"
#include "module/runtime/python.hpp"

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

}  // namespace quenbrix::module
