#include "parser/front_matter.hpp"

namespace quenbrix::parser {

std::optional<FrontMatter> find_front_matter(std::string_view text, const LineIndex& index) {
  const std::uint64_t lines = index.line_count();
  if (lines < 2) return std::nullopt;
  if (line_content(index, text, 0) != "---") return std::nullopt;
  for (std::uint64_t i = 1; i < lines; ++i) {
    const std::string_view line = line_content(index, text, i);
    if (line != "---" && line != "...") continue;
    // Body: lines 1 .. i-1 less the break that ends line i-1.
    const std::uint64_t start = index.line_start(i);
    const std::uint64_t body_start = index.line_start(1);
    std::uint64_t body_end = start;
    if (i > 1) {
      // Line i-1 ends with "\n" (it is followed by line i).
      --body_end;
      if (body_end > body_start && text[body_end - 1] == '\r') --body_end;
    }
    FrontMatter fm;
    fm.body.assign(text.substr(body_start, body_end - body_start));
    fm.range = ByteRange{0, i + 1 < lines ? index.line_start(i + 1) : text.size()};
    return fm;
  }
  return std::nullopt;
}

}  // namespace quenbrix::parser
