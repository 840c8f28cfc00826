#pragma once
// How a Python-facing body fails.
//
// A body returns Result<PyRef> (see module/api.hpp): a new reference, or a
// BoundaryError that the entry guard raises for it. A body never returns with
// an exception pending in the interpreter.
//
// BoundaryError has two forms:
//   lazy    an exception class and its argument kept as native values; the
//           exception object is made only when the guard raises it. Named
//           constructors: type_error, index_error, value_error, runtime_error,
//           file_exists_error, os_error (one message each; the class is
//           called with that single str, so an OSError keeps errno None and
//           is never turned into an errno subclass), and unicode_decode_error
//           (the five arguments "utf-8", bytes, start, end, "invalid utf-8").
//   raised  an exception the interpreter already raised during the body
//           (a C API call returned an error): BoundaryError::raised() takes
//           it out of the error indicator, normalised, and the guard raises
//           it again unchanged.
//
// add_note(parameter) gives the error the note "while processing '{}'" through
// the exception's add_note method (a lazy error is made into an exception
// object for that). Interpreters without add_note get no note.
//
// Internal invariant failures are not BoundaryErrors: a body signals them
// with QB_INVARIANT or platform::fail_invariant (platform/check.hpp; any
// other std::exception is treated alike); the guard catches the exception
// and raises pyo3_runtime.PanicException with its message (destruction
// reports it as unraisable instead). No C++ exception ever reaches the
// interpreter.

#include "module/runtime/py_ref.hpp"
#include "module/runtime/python.hpp"
#include "platform/check.hpp"
#include "platform/expected.hpp"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace quenbrix::module {

// Thrown where the interpreter failed to create an object and left its own
// exception pending, deep inside a conversion that has no error path of its
// own (see builders.hpp); the entry guard raises that exception as it is.
struct PythonErrorPending {};

class BoundaryError {
 public:
  enum class Kind {
    TypeError,
    IndexError,
    ValueError,
    RuntimeError,
    FileExistsError,
    OSError,
    UnicodeDecodeError,
    Raised,
  };

  static BoundaryError type_error(std::string message);
  static BoundaryError index_error(std::string message);
  static BoundaryError value_error(std::string message);
  static BoundaryError runtime_error(std::string message);
  static BoundaryError file_exists_error(std::string message);
  static BoundaryError os_error(std::string message);
  // UnicodeDecodeError("utf-8", bytes, start, end, "invalid utf-8").
  static BoundaryError unicode_decode_error(std::string bytes, std::size_t start, std::size_t end);
  // Takes the interpreter's current exception (normalised). Call it right
  // after a C API call reported failure; with no exception pending it yields a
  // SystemError rather than nothing.
  static BoundaryError raised();

  Kind kind() const noexcept { return kind_; }
  // The message of a lazy error (empty for the decode and raised forms).
  const std::string& message() const noexcept { return message_; }

  // Adds the note "while processing '{parameter}'". Needs the interpreter lock.
  // Returns *this for chaining: `return BoundaryError::raised().add_note("x");`
  BoundaryError& add_note(std::string_view parameter) &;
  BoundaryError&& add_note(std::string_view parameter) &&;

  // Makes this error the interpreter's current exception (consumes it).
  // Needs the interpreter lock. Used by the guards.
  void restore() &&;

  // The exception object this error stands for (made now for a lazy error), or
  // an empty PyRef if even that failed (the failure is then pending).
  PyRef to_exception() &&;

 private:
  BoundaryError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
  void materialize();

  Kind kind_;
  std::string message_;             // lazy message, or the bytes of a decode error
  std::size_t start_ = 0;           // decode error only
  std::size_t end_ = 0;             // decode error only
  PyRef type_, value_, traceback_;  // raised form
};

// Holds a T or a BoundaryError: the native Expected, where a BoundaryError
// also converts to a failed Result directly.
template <class T>
class [[nodiscard]] Result : public platform::Expected<T, BoundaryError> {
 public:
  using platform::Expected<T, BoundaryError>::Expected;
  // Success of a Result<void>; deleted for any other T, which needs a value.
  Result() = default;
  Result(BoundaryError error)
      : platform::Expected<T, BoundaryError>(platform::unexpected(std::move(error))) {}
};

// Success without a value (`return {};`) or a BoundaryError.
using Status = Result<void>;

// QB_TRY(auto x, expr): evaluates expr (a Result); on failure returns its
// BoundaryError from the enclosing function, otherwise moves the value into x.
#define QB_TRY_CONCAT_(a, b) a##b
#define QB_TRY_NAME_(line) QB_TRY_CONCAT_(qb_try_result_, line)
#define QB_TRY(declaration, expression)                                               \
  auto QB_TRY_NAME_(__LINE__) = (expression);                                         \
  if (!QB_TRY_NAME_(__LINE__).ok()) return std::move(QB_TRY_NAME_(__LINE__)).error(); \
  declaration = std::move(QB_TRY_NAME_(__LINE__)).value()

// QB_CHECK(expr): evaluates expr (a Result, typically a Status) and returns its
// BoundaryError from the enclosing function on failure.
#define QB_CHECK(expression)                                                \
  do {                                                                      \
    auto qb_check_result_ = (expression);                                   \
    if (!qb_check_result_.ok()) return std::move(qb_check_result_).error(); \
  } while (false)

// The PanicException class (made on first use with PyErr_NewExceptionWithDoc,
// kept for the process, never added to the module). Borrowed; null with an
// exception set if it cannot be made.
PyObject* panic_exception_type() noexcept;

}  // namespace quenbrix::module
