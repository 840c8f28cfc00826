#pragma once
// Bytes from the system's random source, for seeding hash maps.

#include <cstddef>

namespace quenbrix::platform {

// Fills `size` bytes at `out` from getrandom(2), retrying on interruption.
// Returns false when the kernel cannot supply them (the caller then falls
// back to a weaker seed of its own).
bool fill_random_bytes(void* out, std::size_t size);

}  // namespace quenbrix::platform
