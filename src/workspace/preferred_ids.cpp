#include "workspace/preferred_ids.hpp"

#include <string_view>
#include <variant>

#include "workspace/target_resolution.hpp"

namespace quenbrix::workspace {
namespace {

// Characters that cannot stand inside a wiki link target: line breaks, the
// fragment and alias separators, the closing bracket and the backslash.
bool usable_as_link_target(std::string_view directory_id) {
  if (directory_id.empty() || directory_id == ".") return false;
  return directory_id.find_first_of("\n\r#\\]|") == std::string_view::npos;
}

}  // namespace

void apply_preferred_ids(WorkspaceIndex& index, std::span<const NoteIdentity> rows) {
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::optional<std::string>& directory_id = rows[k].directory_id;
    if (!directory_id || !usable_as_link_target(*directory_id)) continue;
    // Resolution reads neither preferred ids nor link results, so writing
    // them as we go cannot change a later outcome.
    const Resolution r = resolve_target(index, *directory_id, std::nullopt, std::nullopt, false);
    const auto* hit = std::get_if<Resolved>(&r);
    if (hit && hit->target == TargetRef{TargetKind::Note, k})
      index.notes[k].preferred_id = *directory_id;
  }
}

}  // namespace quenbrix::workspace
