/*
 * Names a TargetKind, and any kind other than Note reads "attachment".
 */
#include "workspace/resolution.hpp"

namespace quenbrix::workspace {

std::string_view target_kind_text(TargetKind kind) {
  return kind == TargetKind::Note ? "note" : "attachment";
}

}  // namespace quenbrix::workspace
