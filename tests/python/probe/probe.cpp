// _probe: a test-only extension that reaches what the public module never
// shows on its own: the entry guards' paths it never takes on purpose
// (internal failures, releases from threads without the interpreter lock, a
// type object that cannot be built), the conversion rules one by one, and the
// full lower-casing that slugs and the index's case-insensitive keys apply
// before they filter or store. Built only with the tests; never installed.

#include "module/runtime/attach.hpp"
#include "module/runtime/binding.hpp"
#include "module/runtime/boundary.hpp"
#include "module/runtime/builders.hpp"
#include "module/runtime/convert.hpp"
#include "module/runtime/gil.hpp"
#include "module/runtime/guard.hpp"
#include "module/runtime/py_ref.hpp"
#include "module/runtime/type_builder.hpp"

#include "unicode/unicode.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

namespace quenbrix::module {
namespace {

constexpr std::string_view kMessageParam[] = {"message"};
constexpr CallShape kPanicShape{"panic()", kMessageParam, 1};

// panic(message): an internal failure inside a body.
Result<PyRef> panic_body(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(kPanicShape, args, nargs, kwnames));
  QB_TRY(std::string message, to_str(slots[0], "message"));
  platform::fail_invariant(message);
}

// panic_without_message(): a failure that carries no text.
Result<PyRef> panic_without_message_body(PyObject*) { throw 42; }

// panic_in_destruction(): a destruction body that fails; reported as unraisable.
void failing_dealloc(PyObject*) { platform::fail_invariant("destruction failed"); }
Result<PyRef> panic_in_destruction_body(PyObject* self) {
  dealloc_trampoline(failing_dealloc, self);
  return PyRef::borrow(Py_None);
}

constexpr std::string_view kObjectParam[] = {"object"};
constexpr CallShape kReleaseShape{"release_without_lock()", kObjectParam, 1};

// release_without_lock(object): takes a reference to `object`, releases the
// interpreter lock and drops the reference on a fresh thread (attach count
// 0). Returns how many releases were queued at that point; the reference is
// released once the lock is back.
Result<PyRef> release_without_lock_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                        PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(kReleaseShape, args, nargs, kwnames));
  PyRef held = PyRef::borrow(slots[0]);
  const std::size_t queued = without_gil([&] {
    std::thread([&] { held.reset(); }).join();
    return deferred_release_count();
  });
  return PyRef::steal(PyLong_FromSize_t(queued));
}

PyObject* failing_build() {
  PyErr_SetString(PyExc_ValueError, "no type today");
  return nullptr;
}

// failing_type(): the error of a type object that cannot be built.
Result<PyRef> failing_type_body(PyObject*) {
  static PyTypeObject* slot = nullptr;
  QB_TRY(PyTypeObject * type, cached_type(&slot, failing_build, "Broken"));
  return PyRef::borrow(reinterpret_cast<PyObject*>(type));
}

constexpr std::string_view kConvertParams[] = {"kind", "value"};
constexpr CallShape kConvertShape{"convert()", kConvertParams, 2};

// convert(kind, value): runs one single-argument conversion on `value`
// (parameter name "value") and hands the native result back as Python sees
// it. kind: "str", "str_pair" (a 2-tuple of str), "u64", "i64", "bool",
// "tuple2" (a 2-tuple), "dict".
Result<PyRef> convert_body(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  QB_TRY(auto slots, bind<2>(kConvertShape, args, nargs, kwnames));
  QB_TRY(std::string kind, to_str(slots[0], "kind"));
  PyObject* value = slots[1];
  if (kind == "str") {
    QB_TRY(const BorrowedText text, to_text(value, "value"));
    return PyRef::steal(PyUnicode_FromStringAndSize(text.data, static_cast<Py_ssize_t>(text.len)));
  }
  if (kind == "str_pair") {
    // Both items of a 2-tuple held at once, as a body holding two texts.
    QB_TRY(auto items, to_tuple_items(value, 2, "value"));
    QB_TRY(const BorrowedText first, to_text(items[0], "value"));
    QB_TRY(const BorrowedText second, to_text(items[1], "value"));
    return PyRef::steal(Py_BuildValue("(s#s#)", first.data, static_cast<Py_ssize_t>(first.len),
                                      second.data, static_cast<Py_ssize_t>(second.len)));
  }
  if (kind == "u64") {
    QB_TRY(std::uint64_t number, to_u64(value, "value"));
    return PyRef::steal(PyLong_FromUnsignedLongLong(number));
  }
  if (kind == "i64") {
    QB_TRY(std::int64_t number, to_i64(value, "value"));
    return PyRef::steal(PyLong_FromLongLong(number));
  }
  if (kind == "bool") {
    QB_TRY(bool truth, to_bool(value, "value"));
    return PyRef::borrow(truth ? Py_True : Py_False);
  }
  if (kind == "tuple2") {
    QB_TRY(auto items, to_tuple_items(value, 2, "value"));
    return PyRef::steal(PyTuple_Pack(2, items[0], items[1]));
  }
  if (kind == "dict") {
    QB_TRY(PyObject * dict, to_dict(value, "value"));
    return PyRef::borrow(dict);
  }
  platform::fail_invariant("unknown conversion " + kind);
}

// lazy_error(kind): returns the module's lazy error of that kind, raised by
// the guard: "type", "index", "value", "runtime", "file_exists", "os" with the
// message "message of <kind>", and "decode" with the bytes b"ab\xffc", 2, 3.
Result<PyRef> lazy_error_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(kPanicShape, args, nargs, kwnames));
  QB_TRY(std::string kind, to_str(slots[0], "message"));
  std::string message = "message of " + kind;
  if (kind == "type") return BoundaryError::type_error(message);
  if (kind == "index") return BoundaryError::index_error(message);
  if (kind == "value") return BoundaryError::value_error(message);
  if (kind == "runtime") return BoundaryError::runtime_error(message);
  if (kind == "file_exists") return BoundaryError::file_exists_error(message);
  if (kind == "os") return BoundaryError::os_error(message);
  if (kind == "decode")
    return BoundaryError::unicode_decode_error(std::string("ab\xff"
                                                           "c"),
                                               2, 3);
  if (kind == "os_bad_utf8") return BoundaryError::os_error("bad \xff path");
  platform::fail_invariant("unknown lazy error " + kind);
}

constexpr std::string_view kTextParam[] = {"text"};
constexpr CallShape kLowerShape{"lower()", kTextParam, 1};

// lower(text): unicode::to_lower of `text`, as the slugs and the index keys
// compute it before they use it.
Result<PyRef> lower_body(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(kLowerShape, args, nargs, kwnames));
  QB_TRY(const BorrowedText text, to_text(slots[0], "text"));
  return new_str(unicode::to_lower(text.view()), OnFailure::raise());
}

constexpr int kFast = METH_FASTCALL | METH_KEYWORDS;

constexpr std::string_view kFailureParam[] = {"on_failure"};
constexpr CallShape kFailedCreationShape{"failed_creation()", kFailureParam, 1};

// failed_creation(on_failure): a result builder whose object cannot be made
// (MemoryError pending), deep inside a conversion, after a str and before a
// tuple. on_failure "raise" lets the interpreter's exception through; any
// other text is the result named in the internal error.
Result<PyRef> failed_creation_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(kFailedCreationShape, args, nargs, kwnames));
  QB_TRY(std::string what, to_str(slots[0], "on_failure"));
  const OnFailure on_failure =
      what == "raise" ? OnFailure::raise() : OnFailure::internal(what.c_str());
  PyRef made_first = new_str("made first", on_failure);
  PyErr_NoMemory();
  return new_tuple({std::move(made_first), made(nullptr, on_failure)}, on_failure);
}

PyMethodDef g_functions[] = {
    {"panic", as_cfunction(QB_FAST_ENTRY(panic_body)), kFast, nullptr},
    {"panic_without_message", as_cfunction(QB_NOARGS_ENTRY(panic_without_message_body)),
     METH_NOARGS, nullptr},
    {"panic_in_destruction", as_cfunction(QB_NOARGS_ENTRY(panic_in_destruction_body)), METH_NOARGS,
     nullptr},
    {"release_without_lock", as_cfunction(QB_FAST_ENTRY(release_without_lock_body)), kFast,
     nullptr},
    {"failing_type", as_cfunction(QB_NOARGS_ENTRY(failing_type_body)), METH_NOARGS, nullptr},
    {"lazy_error", as_cfunction(QB_FAST_ENTRY(lazy_error_body)), kFast, nullptr},
    {"convert", as_cfunction(QB_FAST_ENTRY(convert_body)), kFast, nullptr},
    {"failed_creation", as_cfunction(QB_FAST_ENTRY(failed_creation_body)), kFast, nullptr},
    {"lower", as_cfunction(QB_FAST_ENTRY(lower_body)), kFast, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_definition = {
    PyModuleDef_HEAD_INIT, "_probe", nullptr, 0, g_functions, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace quenbrix::module

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__probe() {
  return PyModule_Create(&quenbrix::module::g_definition);
}
