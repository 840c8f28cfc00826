#pragma once
// Conversions of single arguments into native values.
//
// Each takes a borrowed object and the parameter's name; on failure it
// returns a BoundaryError carrying the interpreter's exception (its own class
// and message) with the note "while processing '{parameter}'". Pass an empty
// parameter name to get the failure without a note (e.g. for an item nested
// in a larger argument, where the caller adds the note once). All need the
// interpreter lock.
//
// Type-mismatch messages read "'{type}' object is not an instance of '{expected}'",
// {type} being the object's type's __qualname__; for bool, None reads
// "'None' is not an instance of 'bool'".

#include "module/runtime/boundary.hpp"
#include "module/runtime/py_ref.hpp"
#include "module/runtime/python.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrix::module {

// The UTF-8 text of a str, held without a copy: a strong reference to the
// str plus a view of the UTF-8 form that the interpreter keeps inside it (an
// ASCII str's characters are that form). The bytes stay valid and
// unchanged as long as `owner` is held, so worker threads may read view()
// without the interpreter lock; nothing may touch `owner` then. Destroying a
// BorrowedText releases `owner` at once on a thread that holds the lock
// (attach count above 0), otherwise through the deferred-release list.
// Move-only.
struct BorrowedText {
  PyRef owner;
  const char* data = nullptr;
  std::uint64_t len = 0;

  std::string_view view() const noexcept { return {data, static_cast<std::size_t>(len)}; }
};

// str or str subclass -> its UTF-8 text (see BorrowedText). Anything else
// fails with "'{type}' object is not an instance of 'str'"; a lone surrogate
// fails with the interpreter's UnicodeEncodeError ("surrogates not allowed").
Result<BorrowedText> to_text(PyObject* object, std::string_view parameter);
// The same, copied.
Result<std::string> to_str(PyObject* object, std::string_view parameter);

// int (or __index__) -> unsigned 64-bit. Negative or >= 2**64: OverflowError.
Result<std::uint64_t> to_u64(PyObject* object, std::string_view parameter);
// int (or __index__) -> signed 64-bit. Out of range: OverflowError.
Result<std::int64_t> to_i64(PyObject* object, std::string_view parameter);

// Exactly True/False, or numpy's bool scalars (type named "bool_" or "bool"
// in module "numpy", truth from their __bool__). Anything else (int, None,
// ...) is a TypeError.
Result<bool> to_bool(PyObject* object, std::string_view parameter);

// A tuple of exactly `length` items -> its items (borrowed from the tuple).
// Other lengths: ValueError "expected tuple of length {}, but got tuple of
// length {}"; non-tuples: TypeError with 'tuple'.
Result<std::vector<PyObject*>> to_tuple_items(PyObject* object, std::size_t length,
                                              std::string_view parameter);

// A dict (or subclass) -> the same object, borrowed. Others: TypeError with 'dict'.
Result<PyObject*> to_dict(PyObject* object, std::string_view parameter);

// Sets TypeError "'{qualname of type(object)}' object is not an instance of
// '{expected}'" (or "'None' is not an instance of '{expected}'" when
// `none_form` is set and object is None) and returns it as a raised error,
// without a note. Shared with the sequence extractors.
BoundaryError not_instance_error(PyObject* object, std::string_view expected,
                                 bool none_form = false);

// The __qualname__ of the object's type, or "<unknown>" if it cannot be read.
std::string type_qualname(PyObject* object);

}  // namespace quenbrix::module
