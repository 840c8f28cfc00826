#include "parser/front_matter.hpp"

namespace quenbrix::parser {

namespace {

// Line [start, end) without its final "\n", then without one final "\r".
std::string_view strip_line_break(std::string_view text, std::uint64_t start,
                                  std::uint64_t end) {
  std::string_view line = text.substr(start, end - start);
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::optional<FrontMatter> find_front_matter(std::string_view text,
                                             const std::vector<std::uint64_t>& line_starts) {
  const std::size_t lines = line_starts.size();
  if (lines < 2) return std::nullopt;
  if (strip_line_break(text, 0, line_starts[1]) != "---") return std::nullopt;
  for (std::size_t i = 1; i < lines; ++i) {
    const std::uint64_t start = line_starts[i];
    const std::uint64_t end = i + 1 < lines ? line_starts[i + 1] : text.size();
    const std::string_view line = strip_line_break(text, start, end);
    if (line != "---" && line != "...") continue;
    // Body: lines 1 .. i-1 less the break that ends line i-1.
    const std::uint64_t body_start = line_starts[1];
    std::uint64_t body_end = start;
    if (i > 1) {
      // Line i-1 ends with "\n" (it is followed by line i).
      --body_end;
      if (body_end > body_start && text[body_end - 1] == '\r') --body_end;
    }
    FrontMatter fm;
    fm.body.assign(text.substr(body_start, body_end - body_start));
    fm.range = ByteRange{0, end};
    return fm;
  }
  return std::nullopt;
}

}  // namespace quenbrix::parser
