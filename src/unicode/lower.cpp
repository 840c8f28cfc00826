// Full lower-casing: the lower-case mapping of every code point, with the
// multi-character mappings and the final-sigma rule.
#include "unicode/tables.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::unicode {

namespace {

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;
constexpr char32_t kReplacement = 0xFFFD;

// Whether a cased character follows `pos` with only case-ignorable characters
// in between: every case-ignorable character is passed over, cased or not,
// and the first one that is not decides (the end of the text is not cased).
// Over a whole text the scans stay linear: a capital sigma is not
// case-ignorable, so a scan never passes the next capital sigma, and the
// scans of successive sigmas cover disjoint stretches of the text.
bool cased_follows(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const std::uint8_t flags = detail::case_record(decode_utf8(text, pos)).flags;
    if (!(flags & detail::kCaseIgnorable)) return (flags & detail::kCased) != 0;
  }
  return false;
}

}  // namespace

void append_lower(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  // True when the last character of the text so far that is not
  // case-ignorable is cased: the "preceded" half of the final-sigma rule.
  bool after_cased = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (byte >= 'A' && byte <= 'Z') {
        out.push_back(static_cast<char>(byte + 32));
        after_cased = true;
      } else {
        out.push_back(static_cast<char>(byte));
        if (byte >= 'a' && byte <= 'z') {
          after_cased = true;
        } else if (!(detail::case_record(byte).flags & detail::kCaseIgnorable)) {
          after_cased = false;
        }
      }
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const char32_t cp = decode_utf8(text, pos);
    const detail::CaseRecord& rec = detail::case_record(cp);
    if (cp == kCapitalSigma) {
      encode_utf8(out, after_cased && !cased_follows(text, pos) ? kFinalSigma : kSmallSigma);
    } else if (rec.flags & detail::kMultiLower) {
      out.append(detail::kSpecialLower[rec.lower]);
    } else if (rec.lower != 0 || cp == kReplacement) {
      // A malformed byte decodes to U+FFFD and is written as such, so the
      // output is always valid UTF-8.
      encode_utf8(out, static_cast<char32_t>(static_cast<std::int32_t>(cp) + rec.lower));
    } else {
      out.append(text.data() + start, pos - start);
    }
    // A case-ignorable character leaves the state as it was, even when it is
    // cased too (U+02B0, U+0345): the rule passes over it.
    if (!(rec.flags & detail::kCaseIgnorable)) after_cased = (rec.flags & detail::kCased) != 0;
  }
}

std::string to_lower(std::string_view text) {
  std::string out;
  append_lower(out, text);
  return out;
}

}  // namespace quenbrix::unicode
