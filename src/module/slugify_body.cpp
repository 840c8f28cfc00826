// slugify(text): the slug of one str.

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/convert.hpp"
#include "parser/slugify.hpp"

namespace quenbrix::module {

QB_FAST_BODY(slugify_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<1>(shapes::slugify, args, nargs, kwnames));
  // The view reads the str's own UTF-8 bytes in place, with no copy.
  QB_TRY(std::string_view text, to_str_view(slots[0], "text"));
  const std::string slug = parser::slugify_text(text);
  PyObject* out = PyUnicode_FromStringAndSize(slug.data(), static_cast<Py_ssize_t>(slug.size()));
  // A null result leaves the interpreter's error set, and raised() passes it on; steal then adopts
  // the new reference.
  if (out == nullptr) return BoundaryError::raised();
  return PyRef::steal(out);
}

}  // namespace quenbrix::module
