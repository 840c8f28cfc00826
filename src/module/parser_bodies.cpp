// parse_text(source) and tag_positions(source): one note passed as a str,
// parsed on the calling thread with the interpreter lock held. The source is
// read through the str's own UTF-8 buffer, without a copy.

#include "module/bodies.hpp"
#include "module/binding.hpp"
#include "module/convert.hpp"
#include "module/note_facts_to_py.hpp"
#include "module/result_objects.hpp"
#include "parser/parser.hpp"

namespace quenbrix::module {

QB_FAST_BODY(parse_text_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<1>(shapes::parse_text, args, nargs, kwnames));
  QB_TRY(std::string_view source, to_str_view(slots[0], "source"));
  return note_facts_to_py_tuple(parser::parse_note(source));
}

QB_FAST_BODY(tag_positions_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<1>(shapes::tag_positions, args, nargs, kwnames));
  QB_TRY(std::string_view source, to_str_view(slots[0], "source"));
  std::vector<parser::TagPosition> tags = parser::tag_positions(source);
  PyRef list = checked_result(PyList_New(static_cast<Py_ssize_t>(tags.size())), "a parse result");
  for (std::size_t i = 0; i < tags.size(); ++i) {
    PyRef str = result_str(tags[i].label, "a parse result");
    PyRef offset = result_u64(tags[i].offset, "a parse result");
    PyRef pair = checked_result(PyTuple_New(2), "a parse result");
    PyTuple_SetItem(pair.get(), 0, str.release());
    PyTuple_SetItem(pair.get(), 1, offset.release());
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), pair.release());
  }
  return list;
}

}  // namespace quenbrix::module
