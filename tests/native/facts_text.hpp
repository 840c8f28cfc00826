// Note facts as Python-like text, one line per field: the form in which
// md_differential prints the facts of a text and the reference block tests
// state the facts they expect.
#pragma once

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/parser.hpp"

namespace quenbrix::facts_text {

namespace qp = quenbrix::parser;

// Wraps s in single quotes as Python-like text, escaping byte by byte: for example the three bytes
// a, quote, b become 'a\'b', and a 0x01 byte becomes \x01.
inline std::string py_literal(std::string_view s) {
  std::string out = "'";
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char buf[16];
    // Backslash and quote are escaped first, so every later branch sees only bytes that need no
    // backslash of their own.
    if (c == '\\' || c == '\'') {
      out.push_back('\\');
      out.push_back(char(c));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else if (c >= 0x80) {
      // Spell out the invisible characters; keep the rest as they are.
      std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      std::string_view ch = s.substr(i, len);
      // Only these six sequences are escaped, and each is two or three bytes long, so the decode
      // below needs no four-byte case.
      if (ch == "\xC2\x85" || ch == "\xC2\xA0" || ch == "\xE2\x80\xA8" || ch == "\xE2\x80\xA9" ||
          ch == "\xE3\x80\x80" || ch == "\xEF\xBB\xBF") {
        std::uint32_t cp = len == 2
                               ? ((c & 0x1F) << 6) | (s[i + 1] & 0x3F)
                               : ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
        std::snprintf(buf, sizeof buf, "\\u%04x", cp);
        out += buf;
      } else {
        out += ch;
      }
      // Skips the rest of the character's bytes; the loop's own increment then steps past its last
      // byte.
      i += len - 1;
    } else {
      out.push_back(char(c));
    }
  }
  return out + "'";
}

// An empty optional prints as None, and a present one as a quoted literal, so an empty string
// stays distinct from no value.
inline std::string opt(const std::optional<std::string>& s) { return s ? py_literal(*s) : "None"; }

// Prints a source position as the tuple (line, column, offset).
inline std::string pos(const qp::SourcePosition& p) {
  std::ostringstream o;
  o << "(" << p.line << ", " << p.column << ", " << p.offset << ")";
  return o.str();
}

// Each field of the facts as one line of Python-like text.
inline std::vector<std::pair<std::string, std::string>> fields(const qp::NoteFacts& f) {
  // Each list is built with ", " after every item, so one tag t prints as ['t', ], and no tags
  // prints as [].
  std::ostringstream tags, links, heads, blocks, notes;
  for (const auto& t : f.tags) tags << py_literal(t) << ", ";
  for (const auto& l : f.links)
    links << "(" << py_literal(l.raw) << ", '" << l.kind << "', " << py_literal(l.target) << ", "
          << opt(l.fragment) << ", " << opt(l.alias) << ", " << pos(l.position) << "), ";
  for (const auto& h : f.headings)
    heads << "(" << int(h.level) << ", " << py_literal(h.text) << ", " << py_literal(h.slug)
          << ", (" << h.start_line << ", " << h.end_line << ")), ";
  for (const auto& b : f.block_ids)
    blocks << "(" << py_literal(b.anchor) << ", " << pos(b.position) << "), ";
  for (const auto& n : f.footnotes)
    notes << "(" << py_literal(n.label) << ", " << py_literal(n.body) << ", " << pos(n.position)
          << "), ";
  // The pairs keep one fixed order, front_matter through footnotes, so the printed lines always
  // come in the same sequence.
  return {{"front_matter", opt(f.front_matter)}, {"title", opt(f.title)},
          {"tags", "[" + tags.str() + "]"},      {"links", "[" + links.str() + "]"},
          {"headings", "[" + heads.str() + "]"}, {"block_ids", "[" + blocks.str() + "]"},
          {"footnotes", "[" + notes.str() + "]"}};
}

}  // namespace quenbrix::facts_text
