#pragma once
// Renaming that never replaces an existing destination.

#include "platform/expected.hpp"

namespace quenbrix::platform {

// Renames `source` to `destination` atomically, failing with EEXIST when the
// destination exists: the kernel's renameat2 with RENAME_NOREPLACE, relative
// paths taken from the current directory. The call is looked up once per
// process at run time; when the C library lacks it the result is ENOSYS.
// There is no fallback to a plain rename (not even when a filesystem refuses
// the flag with EINVAL), so an existing destination is never replaced.
// Fails with the error number.
Expected<void, int> rename_noreplace(const char* source, const char* destination);

}  // namespace quenbrix::platform
