// Binding fast-call arguments to parameter slots.

#include "module/runtime/binding.hpp"

#include <string>
#include <vector>

namespace quenbrix::module {
namespace {

std::string quoted(std::string_view name) {
  std::string out = "'";
  out.append(name);
  out.push_back('\'');
  return out;
}

// Builds the interpreter-style message for surplus positionals. When every parameter is required
// it states one count, otherwise a range. For example, 1 required of 2 parameters with 3 given
// yields "f() takes from 1 to 2 positional arguments but 3 were given".
BoundaryError too_many(const CallShape& shape, Py_ssize_t given) {
  std::string message(shape.callable);
  const std::size_t count = shape.parameters.size();
  if (shape.required == count) {
    message += " takes " + std::to_string(count);
  } else {
    message += " takes from " + std::to_string(shape.required) + " to " + std::to_string(count);
  }
  message += " positional arguments but " + std::to_string(given) +
             (given == 1 ? " was" : " were") + " given";
  return BoundaryError::type_error(std::move(message));
}

// Collects every required slot still null, in parameter order, so one message names all missing
// arguments rather than only the first.
BoundaryError missing(const CallShape& shape, std::span<PyObject*> slots) {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < shape.required; ++i) {
    if (slots[i] == nullptr) names.push_back(shape.parameters[i]);
  }
  std::string message(shape.callable);
  message += " missing " + std::to_string(names.size()) + " required positional " +
             (names.size() == 1 ? "argument" : "arguments") + ": ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      // Two names are joined by " and " with no comma. Three or more take commas and a final ",
      // and", for example 'a', 'b', and 'c'.
      if (names.size() == 2) {
        message += " and ";
      } else {
        message += (i + 1 == names.size()) ? ", and " : ", ";
      }
    }
    message += quoted(names[i]);
  }
  return BoundaryError::type_error(std::move(message));
}

}  // namespace

Status bind_arguments(const CallShape& shape, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames, std::span<PyObject*> slots) {
  // A slot count that differs from the parameter list is a mistake in the calling body, not in the
  // caller's arguments. It fails as an invariant (PanicException), not as a TypeError.
  if (slots.size() != shape.parameters.size()) {
    platform::fail_invariant("argument slots do not match the parameters of " +
                             std::string(shape.callable));
  }
  // Slots are cleared first so that a null slot afterwards always means "not given". The
  // duplicate-keyword check and the required check both depend on this.
  for (PyObject*& slot : slots) slot = nullptr;

  // A negative count is treated as zero positional arguments.
  if (nargs < 0) nargs = 0;
  // Extra positional arguments are rejected before any is copied into a slot, so a call such as
  // f(a, b, c) on two parameters fails here with the too-many message.
  if (static_cast<std::size_t>(nargs) > slots.size()) return too_many(shape, nargs);
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[static_cast<std::size_t>(i)] = args[i];

  // Keyword values follow the positional ones in args, in the same order as their names in
  // kwnames, hence the index nargs + k below.
  if (kwnames != nullptr) {
    const Py_ssize_t count = PyTuple_Size(kwnames);
    if (count < 0) return BoundaryError::raised();
    for (Py_ssize_t k = 0; k < count; ++k) {
      PyObject* name = PyTuple_GetItem(kwnames, k);
      if (name == nullptr) return BoundaryError::raised();
      Py_ssize_t size = 0;
      const char* data = PyUnicode_AsUTF8AndSize(name, &size);
      if (data == nullptr) return BoundaryError::raised();
      const std::string_view keyword(data, static_cast<std::size_t>(size));
      // A linear scan with an exact byte comparison of the UTF-8 name; no normalisation is applied
      // to the keyword.
      std::size_t index = 0;
      while (index < slots.size() && shape.parameters[index] != keyword) ++index;
      if (index == slots.size()) {
        return BoundaryError::type_error(std::string(shape.callable) +
                                         " got an unexpected keyword argument " + quoted(keyword));
      }
      // A non-null slot was already filled, either positionally or by an earlier keyword of the
      // same name.
      if (slots[index] != nullptr) {
        return BoundaryError::type_error(std::string(shape.callable) +
                                         " got multiple values for argument " + quoted(keyword));
      }
      slots[index] = args[nargs + k];
    }
  }

  // Only the first `required` slots are checked. At the first null one, missing() rescans and
  // reports all of them together.
  for (std::size_t i = 0; i < shape.required; ++i) {
    if (slots[i] == nullptr) return missing(shape, slots);
  }
  return {};
}

}  // namespace quenbrix::module
