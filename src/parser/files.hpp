#pragma once
// Notes read from files in bulk: each file read whole, checked to be UTF-8
// and parsed, and files compared with texts the caller holds. The work is
// spread over a worker pool in ranges; results come back in the caller's
// order. Nothing here touches Python: callers release the interpreter lock
// around these calls themselves.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "parser/parser.hpp"
#include "platform/expected.hpp"
#include "pool/pool.hpp"
#include "unicode/utf8_validate.hpp"

namespace quenbrix::parser {

// Reading the file failed. `error` is the system's error number, or
// platform::kPathHasNul for a path that was never handed to the system, or
// platform::kNotRegularFile.
struct IoFailure {
  std::string path;
  int error;
};

// The file was read but is not UTF-8; `bytes` is what was read.
struct Utf8Failure {
  std::string bytes;
  unicode::Utf8Error error;
};

using ParseFileError = std::variant<IoFailure, Utf8Failure>;

// Reads, checks and parses one file. The read buffer becomes the text,
// uncopied.
platform::Expected<ParsedFile, ParseFileError> parse_file(const std::string& path);

// The first failure recorded in time, shared by the workers of one call. The
// mutex is only ever tried: a failure that finds it taken is dropped, since
// another one is being recorded. `stop` tells the other workers to give up.
struct FirstError {
  std::mutex mutex;
  std::optional<ParseFileError> error;
  std::atomic<bool> stop{false};

  void record(ParseFileError failure);
};

// Parses every file of `paths` on `workers`, each into its own slot. After
// a failure (recorded in `first`) the slots are of no use.
std::vector<ParsedFile> parse_files(pool::ThreadPool& workers, std::span<const std::string> paths,
                                    FirstError& first);

// True when the file at `path` cannot be read, is no regular file, or holds
// other bytes than `text`. At most the text's length plus one byte is read.
bool text_differs_from_file(const std::string& path, std::string_view text);

// text_differs_from_file for every pair (same lengths), on `workers`: one
// byte per pair, 1 for a change.
std::vector<std::uint8_t> changed_flags(pool::ThreadPool& workers,
                                        std::span<const std::string> paths,
                                        std::span<const std::string_view> texts);

}  // namespace quenbrix::parser
