// The text functions: parse_text(source), tag_positions(source) and
// slugify(text). One str each, worked on the calling thread with the
// interpreter lock held; the text is read through the str's own UTF-8
// buffer, without a copy. The collector is paused while a result is built:
// it could find no garbage in a result still being made.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/api.hpp"
#include "module/note_facts_to_py.hpp"
#include "module/runtime/binding.hpp"
#include "module/runtime/builders.hpp"
#include "module/runtime/collector_pause.hpp"
#include "module/runtime/convert.hpp"
#include "module/runtime/guard.hpp"
#include "parser/parser.hpp"
#include "slug/slugify.hpp"

namespace quenbrix::module {
namespace {

constexpr std::string_view kSource[] = {"source"};
constexpr std::string_view kText[] = {"text"};
constexpr CallShape kParseText{"parse_text()", kSource, 1};
constexpr CallShape kTagPositions{"tag_positions()", kSource, 1};
constexpr CallShape kSlugify{"slugify()", kText, 1};

constexpr OnFailure kParseResult = OnFailure::internal("a parse result");

Result<PyRef> parse_text_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(kParseText, args, nargs, kwnames));
  QB_TRY(const BorrowedText source, to_text(slots[0], "source"));
  parser::NoteFacts facts = parser::parse_note(source.view());
  CollectorPause pause;
  return note_facts_to_py_tuple(std::move(facts));
}

Result<PyRef> tag_positions_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                 PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(kTagPositions, args, nargs, kwnames));
  QB_TRY(const BorrowedText source, to_text(slots[0], "source"));
  std::vector<parser::TagPosition> tags = parser::tag_positions(source.view());
  CollectorPause pause;
  return new_list(
      tags,
      [](const parser::TagPosition& tag) {
        return new_tuple({new_str(tag.label, kParseResult), new_u64(tag.offset, kParseResult)},
                         kParseResult);
      },
      kParseResult);
}

Result<PyRef> slugify_body(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  QB_TRY(auto slots, bind<1>(kSlugify, args, nargs, kwnames));
  QB_TRY(const BorrowedText text, to_text(slots[0], "text"));
  return new_str(slug::slugify_text(text.view()), OnFailure::raise());
}

PyMethodDef g_rows[] = {
    {"parse_text", as_cfunction(QB_FAST_ENTRY(parse_text_body)), kModuleFunctionFlags,
     "parse_text(source)\n--\n\n"},
    {"tag_positions", as_cfunction(QB_FAST_ENTRY(tag_positions_body)), kModuleFunctionFlags,
     "tag_positions(source)\n--\n\n"},
    {"slugify", as_cfunction(QB_FAST_ENTRY(slugify_body)), kModuleFunctionFlags,
     "slugify(text)\n--\n\n"
     "Match github-slugger 1.5.0's Unicode-category filtering."},
};

}  // namespace

std::span<PyMethodDef> text_function_rows() { return g_rows; }

}  // namespace quenbrix::module
