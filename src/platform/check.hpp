// The one way to signal a broken internal invariant: QB_INVARIANT(cond, message)
// throws InvariantFailure carrying `message` when `cond` is false, and
// fail_invariant(message) throws it unconditionally. Never an input error:
// input errors are returned as values (see expected.hpp). The module's entry
// guard turns an InvariantFailure into PanicException with its message.
#pragma once

#include <stdexcept>
#include <string>

namespace quenbrix::platform {

class InvariantFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

[[noreturn]] inline void fail_invariant(const char* message) { throw InvariantFailure(message); }
[[noreturn]] inline void fail_invariant(const std::string& message) {
  throw InvariantFailure(message);
}

}  // namespace quenbrix::platform

#define QB_INVARIANT(cond, message)                             \
  do {                                                          \
    if (!(cond)) ::quenbrix::platform::fail_invariant(message); \
  } while (0)
