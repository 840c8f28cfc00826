#pragma once
// Sequence arguments and file paths turned into native values.
//
// Every extractor runs on the calling thread holding the interpreter lock,
// before any bulk work. A failure is a raised-form BoundaryError carrying the
// interpreter's exception (its own class and message) with the note
// "while processing '{parameter}'"; nothing converted so far is kept.
//
// Sequence rules shared by the three extractors:
//   - a str (or subclass) fails first with TypeError "Can't extract `str` to `Vec`";
//   - an object that fails the interpreter's sequence check (dict, set,
//     generator, None, ...) fails with TypeError "'{type}' object is not an
//     instance of 'Sequence'" ("'None' is not an instance of 'Sequence'");
//   - the length is only a size hint (a failing __len__ is ignored); the
//     items are taken by iteration, in order, and an iterator that raises
//     fails the extraction with its exception.
//
// Typical use (search_literal):
//
//     QB_TRY(std::vector<BorrowedText> texts, extract_texts(slots[0]));
//     ... without_gil: workers read texts[i].view() ...
//     // the vector (or an object it was moved into) releases the strs
//     // later, holding the lock or through the deferred-release list.

#include "module/runtime/boundary.hpp"
#include "module/runtime/convert.hpp"
#include "module/runtime/py_ref.hpp"
#include "module/runtime/python.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrix::module {

// A sequence of str -> BorrowedText in input order. Items that are not str
// fail with "'{type}' object is not an instance of 'str'"; a lone surrogate
// fails with the interpreter's UnicodeEncodeError.
Result<std::vector<BorrowedText>> extract_texts(PyObject* object,
                                                std::string_view parameter = "texts");

// A sequence of path-like objects -> owned filesystem-encoded paths, in input
// order, each by extract_path.
Result<std::vector<std::string>> extract_paths(PyObject* object,
                                               std::string_view parameter = "paths");

// A sequence of sequences of str -> owned UTF-8 strings; an inner failure
// fails the whole argument, with the note (naming `parameter`) added once.
Result<std::vector<std::vector<std::string>>> extract_nested_str_lists(PyObject* object,
                                                                       std::string_view parameter);

// A sequence of str -> owned UTF-8 copies (a non-str item fails with
// "'{type}' object is not an instance of 'str'").
Result<std::vector<std::string>> extract_str_list(PyObject* object, std::string_view parameter);

// The sequence steps above with convert(PyObject* item) -> Result<T> as the
// per-item rule; for arguments of other shapes (e.g. lists of tuples). With
// an empty `parameter` no note is added (for an inner sequence, whose outer
// extraction adds it once).
template <class T, class Convert>
Result<std::vector<T>> extract_sequence(PyObject* object, std::string_view parameter,
                                        Convert convert);

// One path: os.fspath(object), which must give a str (bytes fail with
// "'bytes' object is not an instance of 'str'"), encoded with the filesystem
// encoding (surrogate escapes give back the original bytes). The bytes may
// hold a NUL; whoever hands the path to the system rejects it. A failure
// carries the note naming `parameter`, or none when it is empty (an item of
// a sequence, whose extraction adds the note once).
Result<std::string> extract_path(PyObject* object, std::string_view parameter);

// ---------------------------------------------------------------------------

namespace detail {
// TypeError "'{type}' object is not an instance of 'Sequence'", the name
// read from collections.abc.Sequence (imported once per process).
BoundaryError not_a_sequence_error(PyObject* object);
// len(object), or 0 when asking fails (the failure is cleared).
std::size_t length_hint(PyObject* object);
}  // namespace detail

template <class T, class Convert>
Result<std::vector<T>> extract_sequence(PyObject* object, std::string_view parameter,
                                        Convert convert) {
  // Everything converted so far dies with `out` when a failure returns.
  auto fail = [&](BoundaryError error) -> BoundaryError {
    if (!parameter.empty()) error.add_note(parameter);
    return error;
  };
  if (PyUnicode_Check(object))
    return fail(BoundaryError::type_error("Can't extract `str` to `Vec`"));
  if (!PySequence_Check(object)) return fail(detail::not_a_sequence_error(object));
  std::vector<T> out;
  try {
    out.reserve(detail::length_hint(object));
  } catch (const std::exception&) {
    // Only a hint: a length that no allocation can hold is not an error.
  }
  PyRef iterator = PyRef::steal(PyObject_GetIter(object));
  if (!iterator) return fail(BoundaryError::raised());
  while (PyRef item = PyRef::steal(PyIter_Next(iterator.get()))) {
    Result<T> converted = convert(item.get());
    if (!converted) return fail(std::move(converted).error());
    out.push_back(std::move(converted).value());
  }
  if (PyErr_Occurred() != nullptr) return fail(BoundaryError::raised());
  return out;
}

}  // namespace quenbrix::module
