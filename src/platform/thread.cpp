#include "platform/thread.hpp"

#include <pthread.h>
#include <string>
#include <unistd.h>

namespace quenbrix::platform {

unsigned long online_processor_count() {
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned long>(n) : 1;
}

int current_process_id() { return static_cast<int>(::getpid()); }

void set_current_thread_name(std::string_view name) {
    const std::string kernel_name(name.substr(0, kKernelThreadNameMax));
    ::pthread_setname_np(::pthread_self(), kernel_name.c_str());
}

}  // namespace quenbrix::platform
