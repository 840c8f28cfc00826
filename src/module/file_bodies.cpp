// parse_files(paths) and changed_text_index(paths, texts): per-file work
// spread over the parser pool with the interpreter lock released; results in
// the caller's order.

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/collector_pause.hpp"
#include "module/extract.hpp"
#include "module/gil.hpp"
#include "module/note_facts_to_py.hpp"
#include "pool/pool.hpp"
#include "parser/parser.hpp"
#include "platform/file_read.hpp"
#include "platform/utf8.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quenbrix::module {

namespace {

using parser::ParsedFile;

// Reading the file failed. `error` is the system's error number, or
// platform::kPathHasNul for a path that was never handed to the system, or
// platform::kNotRegularFile.
struct IoFailure {
  std::string path;
  int error;
};

// The file was read but is not UTF-8.
struct Utf8Failure {
  std::string bytes;
  platform::Utf8Error error;
};

using ParseFileError = std::variant<IoFailure, Utf8Failure>;

std::variant<ParsedFile, ParseFileError> parse_file(const std::string& path) {
  std::string bytes;
  if (const int error = platform::read_whole_file(path, bytes); error != 0) {
    return ParseFileError{IoFailure{path, error}};
  }
  if (const auto bad = platform::validate_utf8(bytes)) {
    return ParseFileError{Utf8Failure{std::move(bytes), *bad}};
  }
  ParsedFile file;
  file.facts = parser::parse_note(bytes);
  file.text = std::move(bytes);  // the read buffer becomes the text, uncopied
  return file;
}

// The first failure recorded in time, shared by the workers of one call. The
// mutex is only ever tried: a failure that finds it taken is dropped, since
// another one is being recorded.
struct FirstError {
  std::mutex mutex;
  std::optional<ParseFileError> error;
  std::atomic<bool> stop{false};

  void record(ParseFileError failure) {
    if (std::unique_lock lock(mutex, std::try_to_lock); lock.owns_lock() && !error) {
      error = std::move(failure);
    }
    stop.store(true, std::memory_order_relaxed);
  }
};

// Files differ widely in size, and a range once started is never split
// again, so the paths start out in ranges of about this many files; idle
// workers then take whole ranges rather than wait for one that holds every
// large file.
constexpr std::size_t kFilesPerRange = 16;

std::vector<ParsedFile> collect_parsed_files(pool::ThreadPool& workers, const std::vector<std::string>& paths,
                                             FirstError& first) {
  // Each file lands in its own slot, so no range's results are moved again.
  std::vector<ParsedFile> files(paths.size());
  struct Done {};
  pool::parallel_reduce<Done>(
      workers, paths.size(),
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          auto parsed = parse_file(paths[i]);
          if (auto* failure = std::get_if<ParseFileError>(&parsed)) {
            first.record(std::move(*failure));
            break;
          }
          // A file finished after another one failed is of no use any more.
          if (first.stop.load(std::memory_order_relaxed)) break;
          files[i] = std::move(std::get<ParsedFile>(parsed));
        }
        return Done{};
      },
      [](Done, Done) { return Done{}; }, &first.stop, paths.size() / kFilesPerRange);
  return files;
}

// A file that cannot be read, or is no regular file, counts as changed. At
// most the text's length plus one byte of the file is read.
bool text_differs_from_file(const std::string& path, std::string_view text) {
  bool equal = false;
  if (platform::compare_file(path, text, equal) != 0) return true;
  return !equal;
}

std::vector<std::uint8_t> collect_changed_flags(pool::ThreadPool& workers, const std::vector<std::string>& paths,
                                                const std::vector<BorrowedText>& texts) {
  // One byte per pair (not vector<bool>): workers write neighbouring slots.
  std::vector<std::uint8_t> changed(paths.size(), 0);
  pool::parallel_for(workers, paths.size(),
                     [&](std::size_t i) { changed[i] = text_differs_from_file(paths[i], texts[i].view()); });
  return changed;
}

BoundaryError raise_parse_file_error(ParseFileError failure) {
  if (auto* io = std::get_if<IoFailure>(&failure)) {
    return BoundaryError::os_error(platform::utf8_lossy(io->path) + ": " + platform::read_error_text(io->error));
  }
  auto& utf8 = std::get<Utf8Failure>(failure);
  const std::size_t start = utf8.error.valid_up_to;
  const std::size_t end = utf8.error.error_len ? start + *utf8.error.error_len : utf8.bytes.size();
  return BoundaryError::unicode_decode_error(std::move(utf8.bytes), start, end);
}

Result<pool::ThreadPool*> parser_pool() {
  pool::PoolBuild built = pool::get_or_build_pool(pool::PARSE_POOL);
  if (!built) return BoundaryError::runtime_error("cannot create parser workers: " + built.error);
  return built.instance->pool.get();
}

}  // namespace

QB_FAST_BODY(parse_files_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<1>(shapes::parse_files, args, nargs, kwnames));
  QB_TRY(std::vector<std::string> paths, extract_paths(slots[0]));
  QB_TRY(pool::ThreadPool * workers, parser_pool());

  FirstError first;
  std::vector<ParsedFile> files = without_gil([&] { return collect_parsed_files(*workers, paths, first); });
  if (first.error) return raise_parse_file_error(std::move(*first.error));

  CollectorPause pause;
  LinkKinds kinds;
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(files.size())));
  if (!list) return BoundaryError::raised();
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Each file's buffer is freed as soon as its str exists.
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), parsed_file_to_py_tuple(std::move(files[i]), kinds).release());
  }
  return list;
}

QB_FAST_BODY(changed_text_index_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::changed_text_index, args, nargs, kwnames));
  QB_TRY(std::vector<std::string> paths, extract_paths(slots[0]));
  QB_TRY(std::vector<BorrowedText> texts, extract_texts(slots[1]));
  if (paths.size() != texts.size()) {
    return BoundaryError::value_error("paths and texts must have the same length");
  }
  QB_TRY(pool::ThreadPool * workers, parser_pool());

  const std::vector<std::uint8_t> changed =
      without_gil([&] { return collect_changed_flags(*workers, paths, texts); });
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i]) {
      PyObject* index = PyLong_FromSize_t(i);
      if (index == nullptr) return BoundaryError::raised();
      return PyRef::steal(index);
    }
  }
  return PyRef::borrow(Py_None);
}

}  // namespace quenbrix::module
