/*
 * Maps the build's word texts to their enums and back; each parse accepts only the exact
 * lower-case words and gives std::nullopt for any other text, the empty text included.
 */
#include "workspace/input_kinds.hpp"

namespace quenbrix::workspace {

std::optional<DirectoryMode> parse_directory_mode(std::string_view text) {
  if (text == "resolve") return DirectoryMode::Resolve;
  if (text == "disabled") return DirectoryMode::Disabled;
  return std::nullopt;
}

std::optional<LinkKind> parse_link_kind(std::string_view text) {
  if (text == "md") return LinkKind::Md;
  if (text == "wiki") return LinkKind::Wiki;
  if (text == "embed") return LinkKind::Embed;
  return std::nullopt;
}

std::string_view attachment_kind_text(AttachmentKind kind) {
  // Every kind other than Image reads as "file".
  return kind == AttachmentKind::Image ? "image" : "file";
}

}  // namespace quenbrix::workspace
