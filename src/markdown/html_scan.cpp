// Recognisers for raw HTML: tags, comments, processing instructions,
// declarations, CDATA sections, and the start and end conditions of HTML
// blocks.
#include <cstring>

#include "markdown/internal.hpp"

namespace quenbrix::markdown::detail {

namespace {

bool is_ws(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::size_t skip_ws(std::string_view s, std::size_t i) {
  while (i < s.size() && is_ws(s[i])) ++i;
  return i;
}

// Tag name at s[i]; returns the index after it or 0.
std::size_t scan_tag_name(std::string_view s, std::size_t i) {
  if (i >= s.size() || !is_alpha(s[i])) return 0;
  ++i;
  while (i < s.size() && (is_alnum(s[i]) || s[i] == '-')) ++i;
  return i;
}

std::size_t scan_open_tag(std::string_view s) {
  std::size_t i = scan_tag_name(s, 1);
  if (!i) return 0;
  std::size_t n = s.size();
  for (;;) {
    std::size_t j = skip_ws(s, i);
    if (j >= n) return 0;
    if (s[j] == '>') return j + 1;
    if (s[j] == '/') return (j + 1 < n && s[j + 1] == '>') ? j + 2 : 0;
    if (j == i) return 0;  // attributes need white space before them
    char c = s[j];
    if (!(is_alpha(c) || c == '_' || c == ':')) return 0;
    ++j;
    while (j < n && (is_alnum(s[j]) || s[j] == '_' || s[j] == '.' || s[j] == ':' || s[j] == '-'))
      ++j;
    i = j;
    std::size_t k = skip_ws(s, j);
    if (k < n && s[k] == '=') {
      k = skip_ws(s, k + 1);
      if (k >= n) return 0;
      char q = s[k];
      if (q == '"' || q == '\'') {
        std::size_t e = s.find(q, k + 1);
        if (e == std::string_view::npos) return 0;
        i = e + 1;
      } else {
        // An unquoted value ends at a space or line ending and at any of
        // "'=<>`; tabs, vertical tabs and form feeds belong to it.
        std::size_t e = k;
        while (e < n && (s[e] == '\0' || !std::strchr("\"'=<>` \n\r", s[e]))) ++e;
        if (e == k) return 0;
        i = e;
      }
    }
  }
}

std::size_t scan_closing_tag(std::string_view s) {
  if (s.size() < 3 || s[1] != '/') return 0;
  std::size_t i = scan_tag_name(s, 2);
  if (!i) return 0;
  // No line ending before the ">" of a closing tag.
  while (i < s.size() && is_ws(s[i]) && s[i] != '\n' && s[i] != '\r') ++i;
  return (i < s.size() && s[i] == '>') ? i + 1 : 0;
}

bool starts_with_ci(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(s[i]) != prefix[i]) return false;
  return true;
}

const char* const kBlockTags[] = {
    "address",  "article",  "aside",    "base",       "basefont", "blockquote", "body",   "caption",
    "center",   "col",      "colgroup", "dd",         "details",  "dialog",     "dir",    "div",
    "dl",       "dt",       "fieldset", "figcaption", "figure",   "footer",     "form",   "frame",
    "frameset", "h1",       "h2",       "h3",         "h4",       "h5",         "h6",     "head",
    "header",   "hr",       "html",     "iframe",     "legend",   "li",         "link",   "main",
    "menu",     "menuitem", "nav",      "noframes",   "ol",       "optgroup",   "option", "p",
    "param",    "search",   "section",  "summary",    "table",    "tbody",      "td",     "tfoot",
    "th",       "thead",    "title",    "tr",         "track",    "ul"};

}  // namespace

std::size_t scan_html_tag(std::string_view s) {
  if (s.size() < 2 || s[0] != '<') return 0;
  return s[1] == '/' ? scan_closing_tag(s) : scan_open_tag(s);
}

std::size_t scan_inline_html(std::string_view whole, std::size_t p, HtmlMemo& memo) {
  std::string_view s = whole.substr(p);
  std::size_t n = s.size();
  if (n < 3 || s[0] != '<') return 0;
  // Searches for a closing sequence that failed once fail for every later
  // start too; the memo turns repeated unclosed openers into constant work.
  auto find_end = [&](std::string_view closing, std::size_t from,
                      std::size_t& no_end) -> std::size_t {
    if (from >= no_end) return 0;
    std::size_t e = whole.find(closing, from);
    if (e == std::string_view::npos) {
      no_end = from;
      return 0;
    }
    return e + closing.size() - p;
  };
  char c = s[1];
  if (is_alpha(c)) return scan_open_tag(s);
  if (c == '/') return scan_closing_tag(s);
  if (c == '?') return find_end("?>", p + 2, memo.no_pi_end);
  if (c != '!') return 0;
  if (s.substr(0, 4) == "<!--") {
    if (s.substr(0, 5) == "<!-->") return 5;
    if (s.substr(0, 6) == "<!--->") return 6;
    return find_end("-->", p + 4, memo.no_comment_end);
  }
  if (s.substr(0, 9) == "<![CDATA[") {
    // The section ends at its first run of "]" if a ">" follows that run,
    // and is no section otherwise. Openers come in text order, so a "]"
    // found for an earlier opener is the first one for a later opener too
    // when it lies after it.
    std::size_t r;
    if (memo.cdata_bracket != SIZE_MAX && memo.cdata_bracket >= p + 9) {
      r = memo.cdata_bracket + 1 - p;
    } else {
      r = find_end("]", p + 9, memo.no_cdata_end);
      if (!r) return 0;
      memo.cdata_bracket = p + r - 1;
    }
    while (r < n && s[r] == ']') ++r;
    return r < n && s[r] == '>' ? r + 1 : 0;
  }
  if (is_alpha(s[2])) return find_end(">", p + 3, memo.no_decl_end);
  return 0;
}

namespace {

// The closing tag that ends a kind 1 block opened by `line`.
std::string_view raw_text_end_tag(std::string_view line) {
  static constexpr std::string_view kNames[] = {"script", "pre", "style", "textarea"};
  static constexpr std::string_view kEnds[] = {"</script>", "</pre>", "</style>", "</textarea>"};
  for (std::size_t t = 0; t < 4; ++t) {
    std::size_t i = 1 + kNames[t].size();
    if (starts_with_ci(line.substr(1), kNames[t]) &&
        (i == line.size() || is_ws(line[i]) || line[i] == '>'))
      return kEnds[t];
  }
  return {};
}

bool blank_rest(std::string_view line, std::size_t k) {
  for (; k < line.size(); ++k)
    if (!is_blank_byte(line[k])) return false;
  return true;
}

}  // namespace

int html_block_start(std::string_view line, bool can_be_type7) {
  if (line.size() < 2 || line[0] != '<') return 0;
  if (!raw_text_end_tag(line).empty()) return 1;
  if (line.substr(0, 4) == "<!--") return 2;
  if (line[1] == '?') return 3;
  if (line.substr(0, 9) == "<![CDATA[") return 5;
  if (line[1] == '!' && line.size() > 2 && is_alpha(line[2])) return 4;
  std::size_t i = line[1] == '/' ? 2 : 1;
  std::size_t j = i;
  while (j < line.size() && is_alnum(line[j])) ++j;
  if (j > i) {
    std::string_view name = line.substr(i, j - i);
    char lowered[16];
    if (name.size() < sizeof lowered) {
      for (std::size_t k = 0; k < name.size(); ++k) lowered[k] = lower(name[k]);
      std::string_view ln(lowered, name.size());
      for (const char* tag : kBlockTags) {
        if (ln == tag) {
          if (j == line.size() || line[j] == ' ' || line[j] == '\t' || line[j] == '>' ||
              (line[j] == '/' && j + 1 < line.size() && line[j + 1] == '>'))
            return 6;
        }
      }
    }
  }
  if (!can_be_type7) return 0;
  // Any other complete tag alone on its line, closing tags of script, pre,
  // style and textarea included.
  std::size_t len = scan_html_tag(line);
  return len && blank_rest(line, len) ? 7 : 0;
}

std::string_view html_block_end_marker(int type, std::string_view opener) {
  switch (type) {
    case 1:
      return raw_text_end_tag(opener);
    case 2:
      return "-->";
    case 3:
      return "?>";
    case 4:
      return ">";
    case 5:
      return "]]>";
    default:
      return {};
  }
}

}  // namespace quenbrix::markdown::detail
