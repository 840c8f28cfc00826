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

namespace quenbrix::platform {

// Returned when the path holds a NUL byte; such a path is never handed to
// the system.
inline constexpr int kPathHasNul = -1;
// Returned when the path names something other than a regular file or a
// directory (a FIFO, a socket, a device); a directory gives EISDIR.
inline constexpr int kNotRegularFile = -2;

// Reads the whole regular file at `path` into `out` (replacing its content):
// size query, reads to the end. Returns 0 on success, kPathHasNul,
// kNotRegularFile, or the system's error number (EISDIR for a directory);
// `out` is unspecified on failure.
int read_whole_file(std::string_view path, std::string& out);

// Compares the regular file at `path` with `expected`, byte for byte:
// `equal` is set when the file holds exactly `expected`. Reads at most
// expected.size() + 1 bytes, in pieces, and stops at the first difference.
// Returns 0 when the comparison was made, else a failure as read_whole_file.
int compare_file(std::string_view path, std::string_view expected, bool& equal);

// The text of a failure of the two reads above: "file name contained an
// unexpected NUL byte", "not a regular file", or the system error as
// "{description} (os error {number})".
std::string read_error_text(int error);

}  // namespace quenbrix::platform
