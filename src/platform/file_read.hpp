#pragma once
// Whole-file reads into one owned buffer.

#include <string>
#include <string_view>

namespace quenbrix::platform {

// Returned by read_whole_file when the path holds a NUL byte; such a path is
// never handed to the system.
inline constexpr int kPathHasNul = -1;

// Reads the whole file at `path` into `out` (replacing its content): open,
// size query, reads to the end, close. Returns 0 on success, kPathHasNul, or
// the system's error number; `out` is unspecified on failure.
int read_whole_file(std::string_view path, std::string& out);

}  // namespace quenbrix::platform
