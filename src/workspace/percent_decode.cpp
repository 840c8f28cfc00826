/*
 * Decodes percent escapes in one left-to-right pass, and a UTF-8 check on the result decides
 * whether the decoded or the original text is returned.
 */
#include "workspace/percent_decode.hpp"

#include "unicode/utf8_validate.hpp"

namespace quenbrix::workspace {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t p = 0;
  while (p < text.size()) {
    int hi = -1, lo = -1;
    if (text[p] == '%' && text.size() - p >= 3) {
      hi = hex_value(text[p + 1]);
      lo = hex_value(text[p + 2]);
    }
    if (hi >= 0 && lo >= 0) {
      // Example: "%2f" gives hi 2 and lo 15, byte 47 ("/"); bytes this produces are not rescanned,
      // so "%252F" becomes "%2F".
      out.push_back(static_cast<char>(hi * 16 + lo));
      p += 3;
    } else {
      out.push_back(text[p]);
      p += 1;
    }
  }
  if (unicode::validate_utf8(out)) return std::string(text);
  return out;
}

}  // namespace quenbrix::workspace
