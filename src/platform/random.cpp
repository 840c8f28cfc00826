/*
 * Fills a buffer from getrandom, looping because a single call may return fewer bytes than were
 * asked for.
 */
#include "platform/random.hpp"

#include <sys/random.h>
#include <cerrno>

namespace quenbrix::platform {

bool fill_random_bytes(void* out, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::getrandom(bytes + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short count only advances the offset, and the loop asks again for the rest.
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace quenbrix::platform
