// The front matter of a note: a first line "---", any lines, then a line
// "---" or "..." (a final "\r" allowed on each delimiter line).
#pragma once

#include <optional>
#include <string_view>

#include "parser/byte_ranges.hpp"

namespace quenbrix::parser {

struct FrontMatter {
  // The lines between the delimiter lines, without the line break that ends
  // the last of them; a view into the note's text.
  std::string_view body;
  // From 0 to the start of the line after the closing delimiter line (or the
  // text's end when that line is the last).
  ByteRange range;
};

std::optional<FrontMatter> find_front_matter(std::string_view text);

}  // namespace quenbrix::parser
