#pragma once
// A path with every symbolic link, ".", ".." and repeated "/" resolved.

#include <optional>
#include <string>

namespace quenbrix::platform {

// The absolute canonical form of `path`, read from the filesystem; nothing
// when it cannot be made, with `reason` set to "file name contained an
// unexpected NUL byte" (such a path is never handed to the system) or the
// system error as "{description} (os error {number})".
std::optional<std::string> canonical_path(const std::string& path, std::string& reason);

}  // namespace quenbrix::platform
