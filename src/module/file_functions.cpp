// The file functions: parse_files(paths) and changed_text_index(paths,
// texts), whose per-file work runs on the parser pool with the interpreter
// lock released (results in the caller's order), and
// rename_noreplace(source, destination), one system call on the calling
// thread with the lock held.

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "module/api.hpp"
#include "module/note_facts_to_py.hpp"
#include "module/runtime/binding.hpp"
#include "module/runtime/builders.hpp"
#include "module/runtime/collector_pause.hpp"
#include "module/runtime/extract.hpp"
#include "module/runtime/gil.hpp"
#include "module/runtime/guard.hpp"
#include "parser/files.hpp"
#include "platform/file_read.hpp"
#include "platform/os_error.hpp"
#include "platform/rename.hpp"
#include "platform/utf8.hpp"
#include "pool/pool.hpp"

namespace quenbrix::module {
namespace {

// The shapes that bind<N> checks the arguments against; in each, the count equals the number of
// parameter names and the N used at its bind call, so changing a parameter list means changing all
// three together.
constexpr std::string_view kPaths[] = {"paths"};
constexpr std::string_view kPathsTexts[] = {"paths", "texts"};
constexpr std::string_view kSourceDestination[] = {"source", "destination"};
constexpr CallShape kParseFiles{"parse_files()", kPaths, 1};
constexpr CallShape kChangedTextIndex{"changed_text_index()", kPathsTexts, 2};
constexpr CallShape kRenameNoreplace{"rename_noreplace()", kSourceDestination, 2};

// A failed file is either an I/O failure, which becomes OSError with the lossily decoded path
// followed by the read error's text, or invalid UTF-8, which becomes UnicodeDecodeError over the
// file's bytes.
BoundaryError raise_parse_file_error(parser::ParseFileError failure) {
  if (auto* io = std::get_if<parser::IoFailure>(&failure)) {
    return BoundaryError::os_error(platform::utf8_lossy(io->path) + ": " +
                                   platform::read_error_text(io->error));
  }
  auto& utf8 = std::get<parser::Utf8Failure>(failure);
  const std::size_t start = utf8.error.valid_up_to;
  // The bad range starts where the valid prefix ends; given a length it is that wide, otherwise it
  // runs to the end of the bytes: valid_up_to 5 with length 1 gives [5, 6), and with no length in
  // 8 bytes gives [5, 8).
  const std::size_t end = utf8.error.error_len ? start + *utf8.error.error_len : utf8.bytes.size();
  return BoundaryError::unicode_decode_error(std::move(utf8.bytes), start, end);
}

// Returns the shared parse pool, building it on first use; a failed build becomes RuntimeError
// carrying the pool's reason.
Result<pool::ThreadPool*> parser_pool() {
  pool::PoolBuild built = pool::get_or_build_pool(pool::PARSE_POOL);
  if (!built) return BoundaryError::runtime_error("cannot create parser workers: " + built.error());
  return (*built)->pool.get();
}

// Binding, path extraction and the pool lookup all happen while the lock is still held, because
// they read Python objects or raise Python errors.
Result<PyRef> parse_files_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(kParseFiles, args, nargs, kwnames));
  QB_TRY(std::vector<std::string> paths, extract_paths(slots[0]));
  QB_TRY(pool::ThreadPool * workers, parser_pool());

  // Records the first failing file while the workers run; a single failure makes the whole call
  // raise that error, and no list is built.
  parser::FirstError first;
  std::vector<parser::ParsedFile> files =
      without_gil([&] { return parser::parse_files(*workers, paths, first); });
  // The exception is only built here, after without_gil has taken the lock back.
  if (first.error) return raise_parse_file_error(std::move(*first.error));

  // The pause lives until the function returns, so it spans the whole list build.
  CollectorPause pause;
  // Each file's buffer is freed as soon as its str exists.
  return new_list(
      files, [](parser::ParsedFile& file) { return parsed_file_to_py_tuple(std::move(file)); },
      OnFailure::raise());
}

// Returns the position of the first path whose text is flagged as changed, or None when no path is
// flagged, including when both lists are empty.
Result<PyRef> changed_text_index_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                      PyObject* kwnames) {
  QB_TRY(auto slots, bind<2>(kChangedTextIndex, args, nargs, kwnames));
  QB_TRY(std::vector<std::string> paths, extract_paths(slots[0]));
  QB_TRY(std::vector<BorrowedText> texts, extract_texts(slots[1]));
  // Checked before the pool lookup, so a length mismatch raises ValueError without building
  // workers.
  if (paths.size() != texts.size()) {
    return BoundaryError::value_error("paths and texts must have the same length");
  }
  QB_TRY(pool::ThreadPool * workers, parser_pool());

  // The views point into the buffers of `texts`, which outlives the without_gil call, so the
  // workers read those bytes without touching any Python object.
  std::vector<std::string_view> views;
  views.reserve(texts.size());
  for (const BorrowedText& text : texts) views.push_back(text.view());
  const std::vector<std::uint8_t> changed =
      without_gil([&] { return parser::changed_flags(*workers, paths, views); });
  // Every pair is checked before this scan, which keeps only the first hit: flags {0, 0, 1, 1}
  // return 2.
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i]) return new_u64(i, OnFailure::raise());
  }
  return none();
}

Result<PyRef> rename_noreplace_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                    PyObject* kwnames) {
  QB_TRY(auto slots, bind<2>(kRenameNoreplace, args, nargs, kwnames));
  QB_TRY(const std::string source, extract_path(slots[0], "source"));
  QB_TRY(const std::string destination, extract_path(slots[1], "destination"));

  // A path holding a NUL byte is never handed to the system.
  int error = EINVAL;
  // c_str ends at the first NUL, so a path containing one would reach the system as a shorter,
  // different path; such a path skips the call and keeps EINVAL, which becomes OSError.
  if (source.find('\0') == std::string::npos && destination.find('\0') == std::string::npos) {
    error = platform::rename_noreplace(source.c_str(), destination.c_str());
    if (error == 0) return none();
  }
  std::string message = "cannot rename " + platform::utf8_lossy(source) + " to " +
                        platform::utf8_lossy(destination) +
                        " without replacing: " + platform::os_error_text(error);
  // Only EEXIST maps to FileExistsError; every other error number, EINVAL from a NUL included,
  // becomes OSError with the same message naming both paths.
  if (error == EEXIST) return BoundaryError::file_exists_error(std::move(message));
  return BoundaryError::os_error(std::move(message));
}

// Each docstring starts with "name(args)\n--\n\n", the form from which the interpreter takes a
// builtin's __text_signature__.
PyMethodDef g_rows[] = {
    {"parse_files", as_cfunction(QB_FAST_ENTRY(parse_files_body)), kModuleFunctionFlags,
     "parse_files(paths)\n--\n\n"},
    {"changed_text_index", as_cfunction(QB_FAST_ENTRY(changed_text_index_body)),
     kModuleFunctionFlags, "changed_text_index(paths, texts)\n--\n\n"},
    {"rename_noreplace", as_cfunction(QB_FAST_ENTRY(rename_noreplace_body)), kModuleFunctionFlags,
     "rename_noreplace(source, destination)\n--\n\n"},
};

}  // namespace

// module_init searches these rows by name when it adds the module functions, so each ml_name must
// match an entry in its function order.
std::span<PyMethodDef> file_function_rows() { return g_rows; }

}  // namespace quenbrix::module
