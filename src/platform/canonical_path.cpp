/*
 * Resolves a path with realpath and returns its canonical text, or else the NUL-byte message or
 * the system error text.
 */
#include "platform/canonical_path.hpp"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/os_error.hpp"

namespace quenbrix::platform {
namespace {

struct FreeDeleter {
  void operator()(char* p) const noexcept { std::free(p); }
};

}  // namespace

Expected<std::string, std::string> canonical_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    return unexpected(std::string("file name contained an unexpected NUL byte"));
  }
  // A null buffer makes realpath allocate the result with malloc, so FreeDeleter releases it with
  // free.
  std::unique_ptr<char, FreeDeleter> resolved(::realpath(path.c_str(), nullptr));
  if (resolved) return std::string(resolved.get());
  return unexpected(os_error_text(errno));
}

}  // namespace quenbrix::platform
