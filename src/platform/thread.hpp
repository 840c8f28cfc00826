#pragma once
// Process and thread facts used by the worker pools.

#include <pthread.h>
#include <cstddef>
#include <string_view>

#include "platform/expected.hpp"

namespace quenbrix::platform {

// Number of online processors; 1 when the system cannot tell.
unsigned long online_processor_count();

// Process id of the calling process.
int current_process_id();

// Longest thread name the kernel keeps, in bytes (without the terminator).
inline constexpr std::size_t kKernelThreadNameMax = 15;

// Gives `thread` (of this process) the kernel name `name`, cut to its first
// kKernelThreadNameMax bytes (what /proc/self/task/*/comm shows). Fails
// with the error number.
Expected<void, int> set_thread_name(pthread_t thread, std::string_view name);

}  // namespace quenbrix::platform
