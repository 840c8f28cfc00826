#include "platform/thread.hpp"

#include <pthread.h>
#include <unistd.h>
#include <string>

namespace quenbrix::platform {

unsigned long online_processor_count() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned long>(n) : 1;
}

int current_process_id() { return static_cast<int>(::getpid()); }

int set_thread_name(pthread_t thread, std::string_view name) {
  const std::string kernel_name(name.substr(0, kKernelThreadNameMax));
  return ::pthread_setname_np(thread, kernel_name.c_str());
}

}  // namespace quenbrix::platform
