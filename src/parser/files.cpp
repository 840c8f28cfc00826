#include "parser/files.hpp"

#include "platform/file_read.hpp"

namespace quenbrix::parser {
namespace {

// Files differ widely in size, and a range once started is never split
// again, so the paths start out in ranges of about this many files; idle
// workers then take whole ranges rather than wait for one that holds every
// large file.
constexpr std::size_t kFilesPerRange = 16;

}  // namespace

platform::Expected<ParsedFile, ParseFileError> parse_file(const std::string& path) {
  platform::Expected<std::string, int> read = platform::read_whole_file(path);
  if (!read) return platform::unexpected(ParseFileError{IoFailure{path, read.error()}});
  std::string bytes = std::move(read).value();
  if (const auto bad = unicode::validate_utf8(bytes)) {
    return platform::unexpected(ParseFileError{Utf8Failure{std::move(bytes), *bad}});
  }
  ParsedFile file;
  file.facts = parse_note(bytes);
  file.text = std::move(bytes);  // the read buffer becomes the text, uncopied
  return file;
}

void FirstError::record(ParseFileError failure) {
  if (std::unique_lock lock(mutex, std::try_to_lock); lock.owns_lock() && !error) {
    error = std::move(failure);
  }
  stop.store(true, std::memory_order_relaxed);
}

std::vector<ParsedFile> parse_files(pool::ThreadPool& workers, std::span<const std::string> paths,
                                    FirstError& first) {
  // Each file lands in its own slot, so no range's results are moved again.
  std::vector<ParsedFile> files(paths.size());
  struct Done {};
  pool::parallel_reduce<Done>(
      workers, paths.size(),
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          auto parsed = parse_file(paths[i]);
          if (!parsed) {
            first.record(std::move(parsed).error());
            break;
          }
          // A file finished after another one failed is of no use any more.
          if (first.stop.load(std::memory_order_relaxed)) break;
          files[i] = std::move(parsed).value();
        }
        return Done{};
      },
      [](Done, Done) { return Done{}; }, &first.stop, paths.size() / kFilesPerRange);
  return files;
}

bool text_differs_from_file(const std::string& path, std::string_view text) {
  const platform::Expected<bool, int> equal = platform::compare_file(path, text);
  return !equal || !*equal;
}

std::vector<std::uint8_t> changed_flags(pool::ThreadPool& workers,
                                        std::span<const std::string> paths,
                                        std::span<const std::string_view> texts) {
  // One byte per pair (not vector<bool>): workers write neighbouring slots.
  std::vector<std::uint8_t> changed(paths.size(), 0);
  pool::parallel_for(workers, paths.size(), [&](std::size_t i) {
    changed[i] = text_differs_from_file(paths[i], texts[i]);
  });
  return changed;
}

}  // namespace quenbrix::parser
