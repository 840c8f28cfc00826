// BoundaryError: raising lazy errors, carrying raised ones, the parameter
// note, and the PanicException class.

#include "module/runtime/boundary.hpp"

#include <string>

namespace quenbrix::module {
namespace {

// Maps a lazy kind to the interpreter's built-in exception class. Raised has no class and gets
// null, but materialize returns before it would ask for one.
PyObject* lazy_class(BoundaryError::Kind kind) {
  switch (kind) {
    case BoundaryError::Kind::TypeError:
      return PyExc_TypeError;
    case BoundaryError::Kind::IndexError:
      return PyExc_IndexError;
    case BoundaryError::Kind::ValueError:
      return PyExc_ValueError;
    case BoundaryError::Kind::RuntimeError:
      return PyExc_RuntimeError;
    case BoundaryError::Kind::FileExistsError:
      return PyExc_FileExistsError;
    case BoundaryError::Kind::OSError:
      return PyExc_OSError;
    case BoundaryError::Kind::UnicodeDecodeError:
      return PyExc_UnicodeDecodeError;
    case BoundaryError::Kind::Raised:
      break;
  }
  return nullptr;
}

// A message as a str; bytes that are not UTF-8 show as U+FFFD rather than
// losing the whole message.
PyRef message_str(const std::string& text) {
  // With the "replace" handler, invalid bytes do not fail the decode. A null result (creation
  // failed, exception pending) leaves the PyRef empty.
  return PyRef::steal(
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
}

}  // namespace

// The named constructors only record the kind and a std::string. No interpreter object is created
// until materialize.
BoundaryError BoundaryError::type_error(std::string m) { return {Kind::TypeError, std::move(m)}; }
BoundaryError BoundaryError::index_error(std::string m) { return {Kind::IndexError, std::move(m)}; }
BoundaryError BoundaryError::value_error(std::string m) { return {Kind::ValueError, std::move(m)}; }
BoundaryError BoundaryError::runtime_error(std::string m) {
  return {Kind::RuntimeError, std::move(m)};
}
BoundaryError BoundaryError::file_exists_error(std::string m) {
  return {Kind::FileExistsError, std::move(m)};
}
BoundaryError BoundaryError::os_error(std::string m) { return {Kind::OSError, std::move(m)}; }

// For this kind the message field holds the offending bytes, and start and end are byte offsets
// into them, passed to the exception unchanged.
BoundaryError BoundaryError::unicode_decode_error(std::string bytes, std::size_t start,
                                                  std::size_t end) {
  BoundaryError error(Kind::UnicodeDecodeError, std::move(bytes));
  error.start_ = start;
  error.end_ = end;
  return error;
}

BoundaryError BoundaryError::raised() {
  BoundaryError error(Kind::Raised, std::string());
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  // With nothing pending, a SystemError is set and fetched, so a raised error never carries an
  // empty type.
  if (type == nullptr) {
    PyErr_SetString(PyExc_SystemError, "error return without exception set");
    PyErr_Fetch(&type, &value, &traceback);
  }
  // Normalising makes value an exception instance, which both the traceback attachment and the
  // add_note lookup require.
  PyErr_NormalizeException(&type, &value, &traceback);
  // Attaching the traceback to the value keeps it when only the value travels on, as in
  // to_exception.
  if (traceback != nullptr && value != nullptr) PyException_SetTraceback(value, traceback);
  error.type_ = PyRef::steal(type);
  error.value_ = PyRef::steal(value);
  error.traceback_ = PyRef::steal(traceback);
  return error;
}

// Converts a lazy error to the raised form by setting it as the interpreter's error and fetching
// it back through raised(). A raised error is left untouched, so repeated calls are harmless.
void BoundaryError::materialize() {
  if (kind_ == Kind::Raised) return;
  PyRef argument;
  if (kind_ == Kind::UnicodeDecodeError) {
    // Format "(sy#nns)" builds the five arguments of UnicodeDecodeError: the encoding str, the
    // bytes with explicit length, two Py_ssize_t offsets, and the reason str.
    argument = PyRef::steal(Py_BuildValue(
        "(sy#nns)", "utf-8", message_.data(), static_cast<Py_ssize_t>(message_.size()),
        static_cast<Py_ssize_t>(start_), static_cast<Py_ssize_t>(end_), "invalid utf-8"));
  } else {
    argument = message_str(message_);
  }
  // Without an argument the interpreter's error (MemoryError) is the one raised.
  if (argument) PyErr_SetObject(lazy_class(kind_), argument.get());
  *this = raised();
}

BoundaryError& BoundaryError::add_note(std::string_view parameter) & {
  materialize();
  // With no exception object there is nothing to attach a note to, and the error stays as it is.
  if (!value_) return *this;
  std::string note = "while processing '";
  note.append(parameter);
  note.push_back('\'');
  // Interpreters before 3.11 have no add_note; a failing note is dropped and
  // the original exception goes on unchanged.
  PyRef method = PyRef::steal(PyObject_GetAttrString(value_.get(), "add_note"));
  // The call's result is kept only so it gets released. A failure of the call leaves the original
  // exception unchanged.
  if (method) {
    PyRef text = message_str(note);
    PyRef done;
    if (text) done = PyRef::steal(PyObject_CallFunctionObjArgs(method.get(), text.get(), nullptr));
  }
  // Clears a missing-attribute error or a failed call alike, so no exception is left pending
  // beside the one this error carries.
  PyErr_Clear();
  return *this;
}

// The rvalue overload lets a temporary be noted and returned in one expression.
BoundaryError&& BoundaryError::add_note(std::string_view parameter) && {
  add_note(parameter);
  return std::move(*this);
}

// The three references are released into the interpreter, which takes them over, leaving this
// error's PyRefs empty.
void BoundaryError::restore() && {
  materialize();
  PyErr_Restore(type_.release(), value_.release(), traceback_.release());
}

// Only the value is handed out. The traceback stays reachable through it because raised() attached
// it.
PyRef BoundaryError::to_exception() && {
  materialize();
  return std::move(value_);
}

// The null check and the creation rely on the interpreter lock for exclusion. If creation fails,
// type stays null and the next call tries again.
PyObject* panic_exception_type() noexcept {
  static PyObject* type = nullptr;  // created once, under the interpreter lock
  if (type == nullptr) {
    type = PyErr_NewExceptionWithDoc(
        "pyo3_runtime.PanicException",
        "Raised when the native core meets a broken internal invariant.\n\n"
        "It derives from BaseException, so `except Exception` handlers do not\n"
        "swallow it.",
        PyExc_BaseException, nullptr);
  }
  // Borrowed: the static holds the only reference and never releases it.
  return type;
}

}  // namespace quenbrix::module
