#pragma once
// The Python-facing form of a resolution: (kind, index, target, fragment,
// status, candidates), as plain C++ values. `kind`, `status` and the
// candidates' kind texts are the system's constant texts. Nothing here
// touches Python; index_result_to_py.hpp turns a record into its tuple.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "workspace/resolution.hpp"

namespace quenbrix::module {

struct ResolutionRecord {
  std::string_view kind;
  std::optional<std::uint64_t> index;
  std::string target;
  std::optional<std::string> fragment;
  std::string_view status;
  std::vector<std::pair<std::string_view, std::uint64_t>> candidates;
};

// The record of `resolution` for the target and fragment the caller
// resolved (copied unchanged).
inline ResolutionRecord make_resolution_record(const workspace::Resolution& resolution,
                                               std::string_view target,
                                               std::optional<std::string_view> fragment) {
  using namespace workspace;
  ResolutionRecord record;
  record.kind = "unresolved";
  record.target = std::string(target);
  if (fragment) record.fragment = std::string(*fragment);
  if (const auto* r = std::get_if<Resolved>(&resolution)) {
    record.kind = target_kind_text(r->target.kind);
    record.index = r->target.index;
    record.status = "resolved";
  } else if (std::holds_alternative<Unresolved>(resolution)) {
    record.status = "unresolved";
  } else if (const auto* a = std::get_if<Ambiguous>(&resolution)) {
    record.status = "ambiguous";
    record.candidates.reserve(a->size());
    for (std::uint64_t index : a->members)
      record.candidates.emplace_back(target_kind_text(a->kind), index);
  } else {
    record.index = std::get<MissingFragment>(resolution).note;
    record.status = "missing-fragment";
  }
  return record;
}

}  // namespace quenbrix::module
