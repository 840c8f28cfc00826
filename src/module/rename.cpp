// rename_noreplace(source, destination): renames without ever replacing an
// existing destination. Runs on the calling thread holding the interpreter
// lock; a rename is one system call.

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/extract.hpp"
#include "platform/os_error.hpp"
#include "platform/rename.hpp"
#include "platform/utf8.hpp"

#include <cerrno>
#include <string>

namespace quenbrix::module {

QB_FAST_BODY(rename_noreplace_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::rename_noreplace, args, nargs, kwnames));
  QB_TRY(const std::string source, extract_path(slots[0], "source"));
  QB_TRY(const std::string destination, extract_path(slots[1], "destination"));

  // A path holding a NUL byte is never handed to the system.
  int error = EINVAL;
  if (source.find('\0') == std::string::npos && destination.find('\0') == std::string::npos) {
    error = platform::rename_noreplace(source.c_str(), destination.c_str());
    if (error == 0) return PyRef::borrow(Py_None);
  }
  std::string message = "cannot rename " + platform::utf8_lossy(source) + " to " +
                        platform::utf8_lossy(destination) +
                        " without replacing: " + platform::os_error_text(error);
  if (error == EEXIST) return BoundaryError::file_exists_error(std::move(message));
  return BoundaryError::os_error(std::move(message));
}

}  // namespace quenbrix::module
