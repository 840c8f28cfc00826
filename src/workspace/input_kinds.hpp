#pragma once
// The closed sets of words a build takes as text: the directory mode, link
// kinds and attachment kinds. Each text is parsed into its enum once, where
// it enters the build; the text as given stays beside it for messages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quenbrix::workspace {

// "resolve": a directory's owner note stands for the directory as a link
// target; "disabled": it does not.
enum class DirectoryMode : std::uint8_t { Resolve, Disabled };
std::optional<DirectoryMode> parse_directory_mode(std::string_view text);

// How a link was written: [text](target), [[target]] or ![[target]].
enum class LinkKind : std::uint8_t { Md, Wiki, Embed };
std::optional<LinkKind> parse_link_kind(std::string_view text);

enum class AttachmentKind : std::uint8_t { Image, File };
// "image" or "file".
std::string_view attachment_kind_text(AttachmentKind kind);

// A text as given together with its parse: `value()` is empty for a text
// outside the set, and `raw()` keeps it for the message. Built implicitly
// from the text, so inputs read as the texts they are.
template <class Enum, std::optional<Enum> (*Parse)(std::string_view)>
class ParsedText {
 public:
  ParsedText() = default;
  ParsedText(std::string raw) : raw_(std::move(raw)), value_(Parse(raw_)) {}
  ParsedText(const char* raw) : ParsedText(std::string(raw)) {}

  const std::string& raw() const noexcept { return raw_; }
  std::optional<Enum> value() const noexcept { return value_; }
  bool is(Enum e) const noexcept { return value_ == e; }

 private:
  std::string raw_;
  std::optional<Enum> value_;
};

using DirectoryModeText = ParsedText<DirectoryMode, parse_directory_mode>;
using LinkKindText = ParsedText<LinkKind, parse_link_kind>;

}  // namespace quenbrix::workspace
