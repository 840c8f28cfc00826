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

std::optional<std::string> canonical_path(const std::string& path, std::string& reason) {
  if (path.find('\0') != std::string::npos) {
    reason = "file name contained an unexpected NUL byte";
    return std::nullopt;
  }
  std::unique_ptr<char, FreeDeleter> resolved(::realpath(path.c_str(), nullptr));
  if (resolved) return std::string(resolved.get());
  reason = os_error_text(errno);
  return std::nullopt;
}

}  // namespace quenbrix::platform
