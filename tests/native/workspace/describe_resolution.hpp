#pragma once
// Test helper: a resolution written with the paths it names ("note a/b.md",
// "ambiguous note x.md, note y.md", "unresolved"), so that a table of cases
// reads as the workspace does.

#include <string>
#include <variant>
#include <vector>

#include "workspace/index_value.hpp"
#include "workspace/resolution.hpp"

namespace quenbrix::workspace {

inline std::string describe(const Resolution& r, const WorkspaceIndex& ix,
                            const std::vector<std::string>& attachments) {
  auto ref = [&](const TargetRef& t) {
    return t.kind == TargetKind::Note ? "note " + ix.notes.at(t.index).path
                                      : "attachment " + attachments.at(t.index);
  };
  if (auto* hit = std::get_if<Resolved>(&r)) return ref(hit->target);
  if (auto* miss = std::get_if<MissingFragment>(&r))
    return "missing-fragment " + ix.notes.at(miss->note).path;
  if (auto* amb = std::get_if<Ambiguous>(&r)) {
    std::string out = "ambiguous";
    for (std::size_t i = 0; i < amb->size(); ++i)
      out += (out.size() > 9 ? ", " : " ") + ref((*amb)[i]);
    return out;
  }
  return "unresolved";
}

}  // namespace quenbrix::workspace
