#include "platform/os_error.hpp"

#include <string.h>

namespace quenbrix::platform {

namespace {

// strerror_r comes in two flavours; overloads pick whichever the C library has.
[[maybe_unused]] const char* pick(int rc, const char* buffer) {
  return rc == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* pick(const char* text, const char*) { return text; }

}  // namespace

std::string os_error_text(int error_number) {
  char buffer[256] = {};
  const char* text = pick(strerror_r(error_number, buffer, sizeof buffer), buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace quenbrix::platform
