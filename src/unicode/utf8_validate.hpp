// UTF-8 validation that reports where and how a byte string stops being
// UTF-8, and a lossy decoding for showing arbitrary bytes in messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenbrix::unicode {

struct Utf8Error {
  // Number of bytes before the first invalid sequence (all valid UTF-8).
  std::size_t valid_up_to = 0;
  // Length (1 to 3) of the invalid sequence; absent when the input ends
  // inside a sequence that more bytes could have completed.
  std::optional<std::uint8_t> error_len;
};

// Nothing when the bytes are UTF-8 (surrogates and values above U+10FFFF are
// not), else the first failure.
std::optional<Utf8Error> validate_utf8(std::string_view bytes);

// The bytes as UTF-8, every invalid sequence (and an unfinished one at the
// end) replaced by one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace quenbrix::unicode
