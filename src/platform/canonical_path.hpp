#pragma once
// A path with every symbolic link, ".", ".." and repeated "/" resolved.

#include <string>

#include "platform/expected.hpp"

namespace quenbrix::platform {

// The absolute canonical form of `path`, read from the filesystem. When it
// cannot be made, the reason is "file name contained an unexpected NUL byte"
// (such a path is never handed to the system) or the system error as
// "{description} (os error {number})".
Expected<std::string, std::string> canonical_path(const std::string& path);

}  // namespace quenbrix::platform
