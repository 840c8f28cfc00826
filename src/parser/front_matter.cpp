#include "parser/front_matter.hpp"

#include <cstring>

namespace quenbrix::parser {

namespace {

// The end of the line that starts at `p`: its "\n", or the text's end.
std::size_t line_end(std::string_view text, std::size_t p) {
  const void* lf = std::memchr(text.data() + p, '\n', text.size() - p);
  return lf ? std::size_t(static_cast<const char*>(lf) - text.data()) : text.size();
}

// The line [p, e) without one final "\r".
std::string_view line_at(std::string_view text, std::size_t p, std::size_t e) {
  std::string_view line = text.substr(p, e - p);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

// Reads the lines straight from the text, one after another: front matter of
// millions of lines needs no line index listed for them.
std::optional<FrontMatter> find_front_matter(std::string_view text) {
  const std::size_t first_end = line_end(text, 0);
  if (first_end == text.size() || line_at(text, 0, first_end) != "---") return std::nullopt;
  const std::size_t body_start = first_end + 1;
  for (std::size_t p = body_start;;) {
    const std::size_t e = line_end(text, p);
    const std::string_view line = line_at(text, p, e);
    if (line == "---" || line == "...") {
      // The body ends before the break that ends the line before this one.
      std::size_t body_end = p;
      if (p > body_start) {
        --body_end;
        if (body_end > body_start && text[body_end - 1] == '\r') --body_end;
      }
      return FrontMatter{text.substr(body_start, body_end - body_start),
                         ByteRange{0, e < text.size() ? e + 1 : text.size()}};
    }
    if (e == text.size()) return std::nullopt;
    p = e + 1;
  }
}

}  // namespace quenbrix::parser
