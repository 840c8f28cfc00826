/*
 * Checks UTF-8 by reading ASCII in eight-byte words and checking multi-byte sequences by lead
 * byte, reporting the first failure. utf8_lossy runs the validator repeatedly: it keeps the valid
 * prefix, writes one U+FFFD, then skips the bad bytes.
 */
#include "unicode/utf8_validate.hpp"

#include <cstring>

#include "unicode/unicode.hpp"

namespace quenbrix::unicode {

std::optional<Utf8Error> validate_utf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // ASCII runs, eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      // A word holding any byte of 0x80 or above falls through to the single-byte checks.
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    // Width of the sequence and the allowed range of its second byte.
    std::size_t width;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      width = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      width = 3;
      // A lead byte of E0 needs a second byte of at least A0, which rules out overlong three-byte
      // forms; F0 with 90 does the same for four bytes.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      width = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      return Utf8Error{i, 1};
    }
    for (std::size_t k = 1; k < width; ++k) {
      // A sequence cut off by the end of input gets no error_len.
      if (i + k >= n) return Utf8Error{i, std::nullopt};
      const unsigned char c = s[i + k];
      const bool ok = k == 1 ? (c >= lo && c <= hi) : is_utf8_continuation(c);
      // For example, E2 82 41 fails at k = 2, giving error_len 2.
      if (!ok) return Utf8Error{i, static_cast<std::uint8_t>(k)};
    }
    i += width;
  }
  return std::nullopt;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto error = validate_utf8(bytes);
    if (!error) {
      out.append(bytes);
      break;
    }
    out.append(bytes.substr(0, error->valid_up_to));
    out.append("\xEF\xBF\xBD");
    const std::size_t skip =
        error->error_len ? *error->error_len : bytes.size() - error->valid_up_to;
    bytes.remove_prefix(error->valid_up_to + skip);
  }
  return out;
}

}  // namespace quenbrix::unicode
