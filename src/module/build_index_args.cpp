/*
 * Converts the twelve slots bound for build_index into BuildIndexArgs, one extractor or converter
 * per slot in parameter order, each given its parameter's name so that a failure carries a note
 * naming it. note_links goes two levels deep: an outer sequence of per-note sequences, each item a
 * three-tuple read by to_link_input. The two optional path dicts are converted into vectors of
 * entries and left beside the inputs struct.
 */
#include "module/build_index_args.hpp"

#include <utility>

#include "module/path_dicts.hpp"
#include "module/runtime/convert.hpp"
#include "module/runtime/extract.hpp"

namespace quenbrix::module {
namespace {

// One (kind, target, fragment or None) tuple; a list or another length is
// refused. No note here: the outer extraction adds the one naming note_links.
Result<workspace::LinkInput> to_link_input(PyObject* object) {
  QB_TRY(std::vector<PyObject*> items, to_tuple_items(object, 3, ""));
  workspace::LinkInput link;
  QB_TRY(link.kind, to_str(items[0], ""));
  QB_TRY(link.target, to_str(items[1], ""));
  // A None fragment leaves link.fragment at its default; any other third item must convert as str.
  if (items[2] != Py_None) {
    QB_TRY(std::string fragment, to_str(items[2], ""));
    link.fragment = std::move(fragment);
  }
  return link;
}

Result<std::vector<workspace::LinkInput>> to_note_link_list(PyObject* object) {
  return extract_sequence<workspace::LinkInput>(object, "", to_link_input);
}

using Entries = std::vector<workspace::PathEntry>;

Result<std::optional<Entries>> optional_str_pair_dict(PyObject* slot, std::string_view parameter) {
  // Null (omitted) and None are both caught before conversion, so to_str_pair_dict only sees a
  // real argument.
  if (slot == nullptr || slot == Py_None) return std::optional<Entries>();
  QB_TRY(Entries entries, to_str_pair_dict(slot, parameter));
  return std::optional<Entries>(std::move(entries));
}

}  // namespace

Result<BuildIndexArgs> convert_build_index_args(const std::array<PyObject*, 12>& slots) {
  BuildIndexArgs a;
  workspace::IndexBuildInputs& in = a.inputs;
  QB_TRY(in.root, extract_path(slots[0], "root"));
  QB_TRY(in.note_paths, extract_str_list(slots[1], "note_paths"));
  QB_TRY(in.attachment_paths, extract_str_list(slots[2], "attachment_paths"));
  QB_TRY(in.note_exts, extract_str_list(slots[3], "note_exts"));
  QB_TRY(in.directory_mode, to_str(slots[4], "directory_mode"));
  QB_TRY(in.prefer_directory_ids, to_bool(slots[5], "prefer_directory_ids"));
  // The inner extractor passes an empty parameter, which adds no note, so a failure at any depth
  // carries only the note_links note.
  QB_TRY(in.note_links, extract_sequence<std::vector<workspace::LinkInput>>(slots[6], "note_links",
                                                                            to_note_link_list));
  QB_TRY(in.heading_slugs, extract_nested_str_lists(slots[7], "heading_slugs"));
  QB_TRY(in.block_ids, extract_nested_str_lists(slots[8], "block_ids"));
  // A null slot keeps the default already in in.absolute_links; an explicit None goes through
  // to_bool.
  if (slots[9] != nullptr) {
    QB_TRY(in.absolute_links, to_bool(slots[9], "absolute_links"));
  }
  QB_TRY(a.physical_paths, optional_str_pair_dict(slots[10], "physical_paths"));
  QB_TRY(a.git_paths, optional_str_pair_dict(slots[11], "git_paths"));
  return a;
}

}  // namespace quenbrix::module
