// Link destinations, titles and link reference definitions.
#include "markdown/internal.hpp"

namespace quenbrix::markdown::detail {

namespace {
// Parentheses nest at most one deeper than this in a bare destination;
// deeper nesting is no destination, which keeps unclosed "(" runs from
// rescanning the text.
constexpr int kMaxParenDepth = 32;
}  // namespace

bool scan_link_dest(std::string_view s, std::size_t& pos, std::string_view& raw) {
  std::size_t n = s.size();
  std::size_t i = pos;
  if (i < n && s[i] == '<') {
    ++i;
    while (i < n) {
      char c = s[i];
      if (c == '>') {
        raw = s.substr(pos + 1, i - pos - 1);
        pos = i + 1;
        return true;
      }
      if (c == '<' || c == '\n') return false;
      if (c == '\\' && i + 1 < n && is_ascii_punct(s[i + 1]))
        i += 2;
      else
        ++i;
    }
    return false;
  }
  int depth = 0;
  while (i < n) {
    char c = s[i];
    if (c == '\\' && i + 1 < n && is_ascii_punct(s[i + 1])) {
      i += 2;
      continue;
    }
    if (c == '(') {
      if (depth > kMaxParenDepth) return false;
      ++depth;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
    } else if (static_cast<unsigned char>(c) <= 0x20) {
      break;
    }
    ++i;
  }
  if (depth != 0 || i == pos) return false;
  raw = s.substr(pos, i - pos);
  pos = i;
  return true;
}

bool scan_link_title(std::string_view s, std::size_t& pos, std::string_view& raw, bool in_table) {
  std::size_t n = s.size();
  if (pos >= n) return false;
  char open = s[pos];
  char close;
  if (open == '"')
    close = '"';
  else if (open == '\'')
    close = '\'';
  else if (open == '(')
    close = ')';
  else
    return false;
  for (std::size_t i = pos + 1; i < n;) {
    char c = s[i];
    if (in_table && c == '\\' && i + 2 < n && s[i + 1] == '\\' && s[i + 2] == '|') {
      i += 2;
      if (i + 1 < n && is_ascii_punct(s[i + 1])) ++i;
      ++i;
      continue;
    }
    if (c == '\\' && i + 1 < n && is_ascii_punct(s[i + 1])) {
      i += 2;
      continue;
    }
    if (c == close) {
      raw = s.substr(pos + 1, i - pos - 1);
      pos = i + 1;
      return true;
    }
    if (open == '(' && c == '(') return false;
    ++i;
  }
  return false;
}

std::size_t parse_link_def(std::string_view s, Document& doc) {
  std::size_t n = s.size();
  // Blanks within a definition include form feeds and vertical tabs.
  auto skip_spnl = [](std::string_view s, std::size_t i, std::size_t n) {
    while (i < n && is_blank_byte(s[i])) ++i;
    if (i < n && s[i] == '\n') {
      ++i;
      while (i < n && is_blank_byte(s[i])) ++i;
    }
    return i;
  };
  std::size_t i = 0;
  while (i < n && i < 3 && s[i] == ' ') ++i;
  if (i >= n || s[i] != '[') return 0;
  std::size_t j = i + 1;
  while (j < n) {
    char c = s[j];
    if (c == '\\' && j + 1 < n && is_ascii_punct(s[j + 1])) {
      j += 2;
      continue;
    }
    if (c == '[') return 0;
    if (c == ']') break;
    ++j;
  }
  if (j >= n) return 0;
  std::string_view label = s.substr(i + 1, j - i - 1);
  std::string& key = doc.label_key;
  if (!normalize_label(label, key)) return 0;
  ++j;
  if (j >= n || s[j] != ':') return 0;
  // The label's bucket loads while the rest of the definition is read.
  const auto hashed = doc.refs.hashed(key);
  ++j;
  j = skip_spnl(s, j, n);
  std::string_view dest;
  if (j >= n) return 0;
  if (!scan_link_dest(s, j, dest)) return 0;
  std::size_t after_dest = j;
  std::size_t p = skip_spnl(s, j, n);
  bool ws = p > after_dest;
  std::string_view title;
  bool has_title = false;
  std::size_t end = 0;
  if (ws && p < n) {
    std::size_t q = p;
    if (scan_link_title(s, q, title)) {
      while (q < n && is_blank_byte(s[q])) ++q;
      if (q >= n || s[q] == '\n') {
        has_title = true;
        end = q < n ? q + 1 : q;
      }
    }
  }
  if (!has_title) {
    std::size_t q = after_dest;
    while (q < n && is_blank_byte(s[q])) ++q;
    if (q < n && s[q] != '\n') return 0;
    end = q < n ? q + 1 : q;
  }
  // A "[^label]:" definition (read as one where a footnote definition cannot
  // start, as on a line indented into a run of definitions) is consumed, but
  // "[^label]" in text never names it. "[^]:", and a caret before a blank
  // label or one over a line ending, make an ordinary definition.
  if (doc.options.footnotes && label.size() > 1 && label[0] == '^' &&
      label.find_first_of("\n\r") == std::string_view::npos &&
      label.find_first_not_of(" \t\v\f", 1) != std::string_view::npos)
    return end;
  // The first definition of a label wins; one probe finds it or makes its
  // entry.
  if (auto [entry, added] = doc.refs.emplace(hashed); added) {
    LinkDef& def = entry->second;
    std::string_view d = unescape(dest, doc.arena);
    def.dest = d.data() == dest.data() ? doc.arena.store(d) : d;
    if (has_title) {
      std::string_view t = unescape(title, doc.arena);
      def.title = t.data() == title.data() ? doc.arena.store(t) : t;
    }
  }
  return end;
}

}  // namespace quenbrix::markdown::detail
