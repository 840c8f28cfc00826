#pragma once
// Questions asked of a built index after the build: a target as a user typed
// it, notes by id and by path, and the recorded filesystem facts. Each reads
// the immutable index only (changed_physical_path also the disk) and touches
// nothing of Python.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "workspace/index_value.hpp"
#include "workspace/lookups.hpp"
#include "workspace/physical_fact.hpp"
#include "workspace/resolution.hpp"

namespace quenbrix::workspace {

// A typed target cut at its first "#": the name before it and the fragment
// after it. A "#" with nothing after it means no fragment; views into the
// typed text.
struct TypedTarget {
  std::string_view target;
  Fragment fragment;
};
TypedTarget split_typed_target(std::string_view typed);

// The resolution of a typed target, seen from `source` when given. A
// fragment that is missed as typed is tried once more percent-decoded (a
// heading typed in its URL-encoded form); `fragment` stays as typed.
struct TypedResolution {
  Resolution resolution;
  std::string_view target;
  Fragment fragment;
};
TypedResolution resolve_typed_target(const WorkspaceIndex& index, std::string_view typed,
                                     std::optional<NoteIx> source);

// The note whose final id is `key`, or, failing that, `key` with one note
// extension taken off. No case-insensitive or suffix fallback.
std::optional<NoteIx> lookup_id(const WorkspaceIndex& index, std::string_view key);

// The note at the path `rel`, or else the only note whose path differs from
// it in letter case alone.
std::optional<NoteIx> lookup_path(const WorkspaceIndex& index, std::string_view rel);

// The first recorded path, in byte order, whose fact on the disk under the
// index's root differs now from the recorded one.
std::optional<std::string_view> changed_physical_path(const WorkspaceIndex& index);

// Every recorded fact with its path, listed through a map with a fresh
// seed: the order is not a property of the index and may differ between
// calls, so no caller comes to rely on one.
std::vector<std::pair<std::string_view, const PhysicalFact*>> physical_facts_in_any_order(
    const WorkspaceIndex& index);

}  // namespace quenbrix::workspace
