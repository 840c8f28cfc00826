#pragma once
// Reads of regular files: whole into one owned buffer, or compared with an
// expected content without reading past it.
//
// Only regular files are read. A FIFO would block the reader until a writer
// comes (forever, and out of reach of Ctrl-C), and a device such as
// /dev/zero never ends; a workspace walk can meet either, also through a
// symbolic link. So the path is checked with stat before it is opened (a
// device is never opened at all), opened without blocking, and what was
// opened is checked again with fstat, in case the path changed in between.

#include <string>
#include <string_view>

#include "platform/expected.hpp"

namespace quenbrix::platform {

// Returned when the path holds a NUL byte; such a path is never handed to
// the system.
inline constexpr int kPathHasNul = -1;
// Returned when the path names something other than a regular file or a
// directory (a FIFO, a socket, a device); a directory gives EISDIR.
inline constexpr int kNotRegularFile = -2;

// Reads the whole regular file at `path`: size query, reads to the end.
// Fails with kPathHasNul, kNotRegularFile, or the system's error number
// (EISDIR for a directory).
Expected<std::string, int> read_whole_file(std::string_view path);

// Compares the regular file at `path` with `expected`, byte for byte: true
// when the file holds exactly `expected`. Reads at most expected.size() + 1
// bytes, in pieces, and stops at the first difference. Fails as
// read_whole_file.
Expected<bool, int> compare_file(std::string_view path, std::string_view expected);

// The text of a failure of the two reads above: "file name contained an
// unexpected NUL byte", "not a regular file", or the system error as
// "{description} (os error {number})".
std::string read_error_text(int error);

}  // namespace quenbrix::platform
