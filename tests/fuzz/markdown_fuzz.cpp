// libFuzzer target for the Markdown engine: any input parses without a
// crash or out-of-bounds read, and the event stream keeps what the note
// parser's walk relies on. The first byte chooses the options so that both
// sets are explored.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "markdown/markdown.hpp"
#include "walk_invariants.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenbrix::markdown;
  if (size == 0) return 0;
  Options options = (data[0] & 1) ? Options::notes() : Options::commonmark();
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string problem = quenbrix::fuzz::check_walk_invariants(text, options);
  if (!problem.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", problem.c_str());
    std::abort();
  }
  // Every string an event carries must be readable.
  Parser parser(text, options);
  Event ev;
  std::size_t sum = 0;
  while (parser.next(ev)) {
    for (char c : ev.text) sum += static_cast<unsigned char>(c);
    for (char c : ev.dest) sum += static_cast<unsigned char>(c);
    for (char c : ev.title) sum += static_cast<unsigned char>(c);
    for (char c : ev.info) sum += static_cast<unsigned char>(c);
  }
  asm volatile("" : : "r"(sum));  // keep the reads
  return 0;
}
