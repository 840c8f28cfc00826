// parse_note over many notes behind one C call, for bench_parse_text.py to
// time inside the Python process (through ctypes), alternated with
// parse_text, so that both run under the same conditions.
#include <cstddef>
#include <string_view>

#include "parser/parser.hpp"

// Parses texts[i] (sizes[i] bytes) for every i < count and returns the number
// of facts found, so that the work cannot be left out.
extern "C" std::size_t qb_bench_parse_notes(const char* const* texts, const std::size_t* sizes,
                                            std::size_t count) {
  std::size_t facts = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto f = quenbrix::parser::parse_note(std::string_view(texts[i], sizes[i]));
    facts += f.tags.size() + f.links.size() + f.headings.size();
  }
  return facts;
}
