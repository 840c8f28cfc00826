// search_literal(texts, query): searches every text on the search pool with
// the interpreter lock released and wraps the matches in a SearchMatches.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/api.hpp"
#include "module/runtime/binding.hpp"
#include "module/runtime/convert.hpp"
#include "module/runtime/extract.hpp"
#include "module/runtime/gil.hpp"
#include "module/runtime/guard.hpp"
#include "module/runtime/instance.hpp"
#include "module/search_matches.hpp"
#include "pool/pool.hpp"
#include "search/search_texts.hpp"

namespace quenbrix::module {
namespace {

// Parameter names in call order; bind matches positional and keyword arguments against them.
constexpr std::string_view kTextsQuery[] = {"texts", "query"};
// The final 2 is the number of required parameters, so both texts and query must be passed;
// build_index's shape gives 9 of its 12 names the same way, matching the defaults in its
// docstring.
constexpr CallShape kSearchLiteral{"search_literal()", kTextsQuery, 2};

Result<PyRef> search_literal_body(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                  PyObject* kwnames) {
  QB_TRY(auto slots, bind<2>(kSearchLiteral, args, nargs, kwnames));
  QB_TRY(std::vector<BorrowedText> texts, extract_texts(slots[0]));
  QB_TRY(const BorrowedText query, to_text(slots[1], "query"));

  std::optional<search::LiteralQuery> compiled;  // freed before the result is built
  {
    platform::Expected<search::LiteralQuery, std::string> literal =
        search::compile_literal_query(query.view());
    // A query that does not compile becomes a ValueError carrying the compiler's message, returned
    // before the search pool is touched.
    if (!literal) return BoundaryError::value_error("invalid literal search: " + literal.error());
    compiled.emplace(std::move(literal).value());
  }

  pool::PoolBuild built = pool::get_or_build_pool(pool::SEARCH_POOL);
  // Failure to obtain the search pool is reported as a RuntimeError with the pool's own message.
  if (!built) return BoundaryError::runtime_error("cannot create search workers: " + built.error());

  // The views point into the strs that texts keeps alive, so they stay valid while the workers
  // read them without the lock and after texts is moved into the result.
  std::vector<std::string_view> views;
  views.reserve(texts.size());
  for (const BorrowedText& text : texts) views.push_back(text.view());
  std::vector<search::SearchMatch> matches =
      without_gil([&] { return search::search_texts(*(*built)->pool, views, *compiled); });
  compiled.reset();

  PyTypeObject* type = require_search_matches_type();
  // The strs move into the instance so that rows can later slice the matched lines out of them.
  return new_instance(type, SearchMatchesValue{std::move(texts), std::move(matches)});
}

PyMethodDef g_rows[] = {
    {"search_literal", as_cfunction(QB_FAST_ENTRY(search_literal_body)), kModuleFunctionFlags,
     "search_literal(texts, query)\n--\n\n"},
};

}  // namespace

// g_rows has no null sentinel row; the span's length alone bounds it.
std::span<PyMethodDef> search_function_rows() { return g_rows; }

}  // namespace quenbrix::module
