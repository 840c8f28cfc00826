// Link destinations, titles and link reference definitions.
#include <array>

#include "markdown/internal.hpp"

namespace quenbrix::markdown::detail {

namespace {
// Parentheses nest at most one deeper than this in a bare destination;
// deeper nesting is no destination, which keeps unclosed "(" runs from
// rescanning the text.
constexpr int kMaxParenDepth = 32;

// Bytes a bare destination must look at: a backslash may escape, parentheses
// nest, space and control characters end it. Every other byte is skipped by
// one table lookup.
constexpr auto kDestStop = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c <= 0x20; ++c) t[c] = true;
  t['\\'] = t['('] = t[')'] = true;
  return t;
}();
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
    while (i < n && !kDestStop[static_cast<unsigned char>(s[i])]) ++i;
    if (i == n) break;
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

bool scan_link_title(std::string_view s, std::size_t& pos, std::string_view& raw, bool in_table,
                     bool inline_link) {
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
    if (inline_link && dropped_line_escape(s, i)) {
      ++i;  // the byte after it is read as it stands, an escape too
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

namespace {

// A link reference definition read but not yet recorded.
struct ReadDef {
  std::size_t used = 0;  // bytes it takes, ending at a line end; 0 for none
  bool named = false;    // false for a "[^label]:" form, which is only consumed
  platform::TextMap<LinkDef>::HashedKey label;
  std::string_view dest, title;
  bool has_title = false;
};

// Reads the definition at the start of s; its normalised label goes to
// `key`, which must stay as it is until the definition is recorded.
ReadDef read_link_def(std::string_view s, Document& doc, std::string& key) {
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
  if (i >= n || s[i] != '[') return {};
  std::size_t j = i + 1;
  while (j < n) {
    char c = s[j];
    if (c == '\\' && j + 1 < n && is_ascii_punct(s[j + 1])) {
      j += 2;
      continue;
    }
    if (c == '[') return {};
    if (c == ']') break;
    ++j;
  }
  // Most brackets that open a paragraph start a link, not a definition:
  // the colon is looked for before the label is normalised.
  if (j + 1 >= n || s[j + 1] != ':') return {};
  std::string_view label = s.substr(i + 1, j - i - 1);
  if (!normalize_label(label, key)) return {};
  ++j;
  ReadDef def;
  // The label's bucket starts loading now (see parse_link_defs).
  def.label = doc.refs.hashed(key);
  ++j;
  j = skip_spnl(s, j, n);
  std::string_view dest;
  if (j >= n) return {};
  if (!scan_link_dest(s, j, dest)) return {};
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
    if (q < n && s[q] != '\n') return {};
    end = q < n ? q + 1 : q;
  }
  def.used = end;
  def.dest = dest;
  def.title = title;
  def.has_title = has_title;
  // A "[^label]:" definition (read as one where a footnote definition cannot
  // start, as on a line indented into a run of definitions) is consumed, but
  // "[^label]" in text never names it. "[^]:", and a caret before a blank
  // label or one over a line ending, make an ordinary definition.
  def.named = !(doc.options.footnotes && label.size() > 1 && label[0] == '^' &&
                label.find_first_of("\n\r") == std::string_view::npos &&
                label.find_first_not_of(" \t\v\f", 1) != std::string_view::npos);
  return def;
}

// Records a definition read by read_link_def; the first definition of a
// label wins.
void record_link_def(const ReadDef& read, Document& doc) {
  if (!read.named) return;
  if (auto [entry, added] = doc.refs.emplace(read.label); added) {
    LinkDef& def = entry->second;
    std::string_view d = unescape(read.dest, doc.arena);
    def.dest = d.data() == read.dest.data() ? doc.arena.store(d) : d;
    if (read.has_title) {
      std::string_view t = unescape(read.title, doc.arena);
      def.title = t.data() == read.title.data() ? doc.arena.store(t) : t;
    }
  }
}

}  // namespace

std::size_t parse_link_defs(std::string_view s, Document& doc, bool more_may_follow) {
  // Each definition is recorded once the next one has been read, so that
  // the probe for its label, which in a table of many labels misses the
  // caches, overlaps that reading. Recording stays in order.
  ReadDef defs[2];
  int cur = 0;
  bool pending = false;
  std::size_t pos = 0, last_start = 0;
  while (pos < s.size() && s[pos] == '[') {
    defs[cur] = read_link_def(s.substr(pos), doc, doc.label_keys[cur]);
    if (defs[cur].used == 0) break;
    if (pending) record_link_def(defs[cur ^ 1], doc);
    pending = true;
    last_start = pos;
    pos += defs[cur].used;
    cur ^= 1;
  }
  // A definition followed by the start of another one ("[" after its line
  // end) is whole whatever comes later; the last one read may not be.
  if (more_may_follow) return last_start;
  if (pending) record_link_def(defs[cur ^ 1], doc);
  return pos;
}

}  // namespace quenbrix::markdown::detail
