// libFuzzer target for the note parser: parse_note, tag_positions and
// slugify take any UTF-8 text (invalid input is decoded lossily first, as
// Python strings are always UTF-8) from an exact-size buffer without a crash
// or out-of-bounds read, and tag_positions finds exactly the tags of
// parse_note, each at the code-point offset of its label in the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parser/parser.hpp"
#include "slug/slugify.hpp"
#include "unicode/utf8_validate.hpp"

namespace {

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::abort();
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Each tag's label sits right after a "#" at its code-point offset; the tags
// come in text order.
void check_offsets(std::string_view text, const std::vector<quenbrix::parser::TagPosition>& tags) {
  std::size_t byte = 0;
  std::uint64_t chars = 0;
  for (const auto& tag : tags) {
    if (tag.offset < chars) broken("tag offsets decrease at " + tag.label);
    while (chars < tag.offset && byte < text.size()) {
      ++byte;
      while (byte < text.size() && continuation(text[byte])) ++byte;
      ++chars;
    }
    if (chars != tag.offset || byte == 0 || text[byte - 1] != '#' ||
        text.substr(byte, tag.label.size()) != tag.label)
      broken("tag " + tag.label + " is not at offset " + std::to_string(tag.offset));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace qp = quenbrix::parser;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string decoded;
  if (quenbrix::unicode::validate_utf8(input).has_value()) {
    decoded = quenbrix::unicode::utf8_lossy(input);
    input = decoded;
  }
  // A std::string keeps a terminator after its last byte; the copy does not.
  std::unique_ptr<char[]> bytes(new char[input.size()]);
  if (!input.empty()) std::memcpy(bytes.get(), input.data(), input.size());
  const std::string_view text(bytes.get(), input.size());

  const qp::NoteFacts facts = qp::parse_note(text);
  const std::vector<qp::TagPosition> tags = qp::tag_positions(text);
  if (tags.size() != facts.tags.size()) broken("tag counts differ");
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].label != facts.tags[i]) broken("tag " + std::to_string(i) + " differs");
  check_offsets(text, tags);
  const std::string slug = quenbrix::slug::slugify_text(text);
  if (quenbrix::unicode::validate_utf8(slug).has_value()) broken("slug is not UTF-8");
  return 0;
}
