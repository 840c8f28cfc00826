#pragma once
// The twelve arguments of build_index, converted into native values in
// signature order. The first failure ends the conversion and carries the note
// naming its parameter; nothing converted so far is kept.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "module/boundary.hpp"
#include "module/path_dicts.hpp"
#include "module/python.hpp"
#include "workspace/link_input.hpp"

namespace quenbrix::module {

struct BuildIndexArgs {
  std::string root;  // filesystem-encoded, not yet canonicalised
  std::vector<std::string> note_paths;
  std::vector<std::string> attachment_paths;
  std::vector<std::string> note_exts;
  std::string directory_mode;
  bool prefer_directory_ids = false;
  std::vector<std::vector<workspace::LinkInput>> note_links;
  std::vector<std::vector<std::string>> heading_slugs;
  std::vector<std::vector<std::string>> block_ids;
  bool absolute_links = false;
  // Absent when omitted or None; an empty dict is present and empty.
  std::optional<std::vector<StrPairEntry>> physical_paths;  // (tag, canonical path)
  std::optional<std::vector<StrPairEntry>> git_paths;       // (kind, symlink target)
};

// `slots` as bound by the call shape of build_index (an omitted optional
// parameter is a null slot).
Result<BuildIndexArgs> convert_build_index_args(const std::array<PyObject*, 12>& slots);

}  // namespace quenbrix::module
