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
  // Display-math pairs, each from an opening "$$" to after its closing "$$";
  // pairs that touch are one range.
  std::vector<ByteRange> display_math;

  // The source with every excluded byte other than "\n" a space: the source
  // itself when nothing is excluded (no copy is made then), else a copy.
  std::string_view masked() const { return blanked ? std::string_view(*blanked) : source; }

  std::string_view source;             // the text mask_math read; must outlive this
  std::optional<std::string> blanked;  // the masked copy, when anything is excluded
};

// `walk_ranges` are the code and metadata ranges of the Markdown walk. With
// `text_only` only the masked text is made: `excluded` and `display_math`
// stay empty, so that a note of millions of spans needs no room for them.
MaskedSource mask_math(std::string_view source, std::optional<ByteRange> front_matter,
                       std::vector<ByteRange> walk_ranges, bool text_only = false);

}  // namespace quenbrix::parser
