// Math masking: pairs "$$" delimiters, blanks "$$" and "$" math spans, and
// returns the note's excluded ranges together with the masked text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/byte_ranges.hpp"

namespace quenbrix::parser {

struct MaskedSource {
  // Code, metadata, front matter and math spans, sorted and merged.
  ExcludedRanges excluded;
  // The source with every excluded byte other than "\n" a space.
  std::string masked;
  // Display-math pairs, each from an opening "$$" to after its closing "$$".
  std::vector<ByteRange> display_math;
};

// `walk_ranges` are the code and metadata ranges of the Markdown walk.
MaskedSource mask_math(std::string_view source, std::optional<ByteRange> front_matter,
                       std::vector<ByteRange> walk_ranges);

}  // namespace quenbrix::parser
