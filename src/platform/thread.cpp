/*
 * Wraps POSIX calls for processor count, process id and thread naming, turning their failures into
 * a fallback of 1 or an error number.
 */
#include "platform/thread.hpp"

#include <pthread.h>
#include <unistd.h>
#include <string>

namespace quenbrix::platform {

unsigned long online_processor_count() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when the count is unknown; that and 0 both become 1, so a pool always gets at
  // least one thread.
  return n > 0 ? static_cast<unsigned long>(n) : 1;
}

int current_process_id() { return static_cast<int>(::getpid()); }

Expected<void, int> set_thread_name(pthread_t thread, std::string_view name) {
  // Cutting first shortens a long name instead of having the call reject it.
  const std::string kernel_name(name.substr(0, kKernelThreadNameMax));
  if (const int error = ::pthread_setname_np(thread, kernel_name.c_str()); error != 0)
    return unexpected(error);
  return {};
}

}  // namespace quenbrix::platform
