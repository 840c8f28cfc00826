#pragma once
// Text of an operating-system error number, as shown in every message that
// reports one.

#include <string>

namespace quenbrix::platform {

// "{description} (os error {number})", the description from strerror_r.
std::string os_error_text(int error_number);

}  // namespace quenbrix::platform
