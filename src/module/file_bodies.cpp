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
#include "parser/files.hpp"
#include "platform/file_read.hpp"
#include "platform/utf8.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quenbrix::module {

namespace {

using parser::ParsedFile;
using parser::ParseFileError;

// An IoFailure becomes OSError with the lossily decoded path and the read error text; any other
// failure must be a Utf8Failure, raised as UnicodeDecodeError over the file's bytes.
BoundaryError raise_parse_file_error(ParseFileError failure) {
  if (auto* io = std::get_if<parser::IoFailure>(&failure)) {
    return BoundaryError::os_error(platform::utf8_lossy(io->path) + ": " + platform::read_error_text(io->error));
  }
  auto& utf8 = std::get<parser::Utf8Failure>(failure);
  const std::size_t start = utf8.error.valid_up_to;
  // With error_len 1, valid_up_to 10 gives the range 10 to 11; without error_len, in a 12-byte
  // file, the range is 10 to 12.
  const std::size_t end = utf8.error.error_len ? start + *utf8.error.error_len : utf8.bytes.size();
  return BoundaryError::unicode_decode_error(std::move(utf8.bytes), start, end);
}

Result<pool::ThreadPool*> parser_pool() {
  pool::PoolBuild built = pool::get_or_build_pool(pool::PARSE_POOL);
  // A build failure becomes RuntimeError carrying the build's message.
  if (!built) return BoundaryError::runtime_error("cannot create parser workers: " + built.error);
  return built.instance->pool.get();
}

}  // namespace

QB_FAST_BODY(parse_files_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<1>(shapes::parse_files, args, nargs, kwnames));
  QB_TRY(std::vector<std::string> paths, extract_paths(slots[0]));
  QB_TRY(pool::ThreadPool * workers, parser_pool());

  parser::FirstError first;
  // Only the first file error is kept in `first`; it is raised after the lock is back, and the
  // parsed files are dropped with it.
  std::vector<ParsedFile> files = without_gil([&] { return parser::parse_files(*workers, paths, first); });
  if (first.error) return raise_parse_file_error(std::move(*first.error));

  // Both live until return, spanning every file's conversion, and the same LinkKinds is passed to
  // each.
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
  // Each BorrowedText holds a reference to its str, which keeps the UTF-8 views valid while the
  // lock is released.
  QB_TRY(std::vector<BorrowedText> texts, extract_texts(slots[1]));
  if (paths.size() != texts.size()) {
    return BoundaryError::value_error("paths and texts must have the same length");
  }
  QB_TRY(pool::ThreadPool * workers, parser_pool());

  // The views are gathered while the lock is still held.
  std::vector<std::string_view> views;
  views.reserve(texts.size());
  for (const BorrowedText& text : texts) views.push_back(text.view());
  const std::vector<std::uint8_t> changed =
      without_gil([&] { return parser::changed_flags(*workers, paths, views); });
  // Returns the index of the first changed flag: flags 0, 0, 1, 1 give 2. None comes back when
  // nothing changed, empty input included.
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
