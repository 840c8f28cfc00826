// Checks the guarantees of the event stream: balanced Start/End with equal
// tag and range, ranges inside the text and on UTF-8 character boundaries
// (for valid UTF-8 input), and element starts that never decrease in
// document order. Returns an empty string or a description of the first
// violation. Shared by the unit tests and the fuzz target.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/markdown.hpp"

namespace quenbrix::markdown::testing {

inline bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t need;
    unsigned cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= need; ++k) {
      if (i + k >= s.size()) return false;
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((need == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += need + 1;
  }
  return true;
}

inline std::string check_invariants(std::string_view text, Options options,
                                    std::size_t* count = nullptr) {
  bool utf8 = valid_utf8(text);
  auto boundary = [&](std::size_t p) {
    return p == text.size() || (static_cast<unsigned char>(text[p]) & 0xC0) != 0x80;
  };
  Parser parser(text, options);
  Event ev;
  std::vector<Event> open;
  std::size_t last_start = 0;
  std::size_t n = 0;
  while (parser.next(ev)) {
    ++n;
    std::string where = "event " + std::to_string(n) + " [" + std::to_string(ev.start) + "," +
                        std::to_string(ev.end) + ")";
    if (ev.start > ev.end || ev.end > text.size()) return where + ": range outside the text";
    if (utf8 && (!boundary(ev.start) || !boundary(ev.end)))
      return where + ": range splits a character";
    if (ev.kind == EventKind::End) {
      if (open.empty()) return where + ": End without Start";
      const Event& s = open.back();
      if (s.tag != ev.tag || s.start != ev.start || s.end != ev.end)
        return where + ": End differs from its Start";
      open.pop_back();
      continue;
    }
    if (ev.start < last_start) return where + ": start decreases";
    last_start = ev.start;
    if (ev.kind == EventKind::Start) open.push_back(ev);
  }
  if (!open.empty()) return "unclosed element at end";
  if (count) *count = n;
  return {};
}

}  // namespace quenbrix::markdown::testing
