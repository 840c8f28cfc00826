// What the note parser's walk over the engine's events relies on, checked on
// one text: Start and End balanced with equal tag and range; every range
// inside the text; no heading inside a heading and only autolinks inside a
// link; and, for valid UTF-8 input, character boundaries wherever the walk
// cuts the text (headings and every event within one, links, code spans,
// code and metadata blocks) and valid UTF-8 in every string an event
// carries. Starts may go back: the reference parser emits a task list
// marker after the paragraph that follows it, and a hard break inside a
// later paragraph, and the engine follows it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markdown/markdown.hpp"
#include "unicode/utf8_validate.hpp"

namespace quenbrix::fuzz {

inline std::string check_walk_invariants(std::string_view text, markdown::Options options) {
  using markdown::EventKind;
  using markdown::LinkType;
  using markdown::Tag;
  const bool utf8 = !unicode::validate_utf8(text).has_value();
  auto boundary = [&](std::size_t p) {
    return p == text.size() || (static_cast<unsigned char>(text[p]) & 0xC0) != 0x80;
  };
  auto valid = [](std::string_view s) { return !unicode::validate_utf8(s).has_value(); };
  markdown::Parser parser(text, options);
  markdown::Event ev;
  std::vector<markdown::Event> open;
  std::size_t headings = 0, links = 0, n = 0;
  while (parser.next(ev)) {
    ++n;
    const std::string where = "event " + std::to_string(n) + " [" + std::to_string(ev.start) + "," +
                              std::to_string(ev.end) + ")";
    if (ev.start > ev.end || ev.end > text.size()) return where + ": range outside the text";
    const bool cut = headings > 0 || ev.kind == EventKind::Code ||
                     ((ev.kind == EventKind::Start || ev.kind == EventKind::End) &&
                      (ev.tag == Tag::Heading || ev.tag == Tag::Link || ev.tag == Tag::CodeBlock ||
                       ev.tag == Tag::MetadataBlock));
    if (utf8 && cut && (!boundary(ev.start) || !boundary(ev.end)))
      return where + ": range splits a character";
    if (utf8 && !(valid(ev.text) && valid(ev.dest) && valid(ev.title) && valid(ev.info)))
      return where + ": carries invalid UTF-8";
    if (ev.kind == EventKind::End) {
      if (open.empty()) return where + ": End without Start";
      const markdown::Event& s = open.back();
      if (s.tag != ev.tag || s.start != ev.start || s.end != ev.end)
        return where + ": End differs from its Start";
      headings -= ev.tag == Tag::Heading;
      links -= ev.tag == Tag::Link;
      open.pop_back();
    } else if (ev.kind == EventKind::Start) {
      if (ev.tag == Tag::Heading && headings > 0) return where + ": heading inside a heading";
      if (ev.tag == Tag::Link && links > 0 && ev.link_type != LinkType::Autolink &&
          ev.link_type != LinkType::Email)
        return where + ": link inside a link";
      headings += ev.tag == Tag::Heading;
      links += ev.tag == Tag::Link;
      open.push_back(ev);
    }
  }
  if (!open.empty()) return "unclosed element at end";
  return {};
}

}  // namespace quenbrix::fuzz
