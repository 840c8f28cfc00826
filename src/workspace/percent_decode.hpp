#pragma once
// Decoding of "%" escapes in link targets and fragments.

#include <string>
#include <string_view>

namespace quenbrix::workspace {

// Every "%" followed by two hexadecimal digits becomes the byte they spell,
// in a single pass; any other "%" stays. All or nothing: when the decoded
// bytes are not UTF-8 the text comes back unchanged. Callers learn whether
// anything was decoded by comparing the result with the argument.
std::string percent_decode(std::string_view text);

}  // namespace quenbrix::workspace
