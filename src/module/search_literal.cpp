// search_literal(texts, query): searches every text on the search pool with
// the interpreter lock released and wraps the matches in a SearchMatches.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/binding.hpp"
#include "module/bodies.hpp"
#include "module/convert.hpp"
#include "module/extract.hpp"
#include "module/gil.hpp"
#include "module/instance.hpp"
#include "pool/pool.hpp"
#include "module/search_matches.hpp"
#include "search/search_texts.hpp"

namespace quenbrix::module {

QB_FAST_BODY(search_literal_body) {
  (void)receiver;
  QB_TRY(auto slots, bind<2>(shapes::search_literal, args, nargs, kwnames));
  QB_TRY(std::vector<BorrowedText> texts, extract_texts(slots[0]));
  // The query's UTF-8 bytes live in the str, which the call's arguments keep
  // alive until the call returns; the workers read them in place.
  QB_TRY(std::string_view query, to_str_view(slots[1], "query"));

  std::string error;
  std::optional<search::LiteralQuery> compiled = search::compile_literal_query(query, error);
  if (!compiled) return BoundaryError::value_error("invalid literal search: " + error);

  pool::PoolBuild built = pool::get_or_build_pool(pool::SEARCH_POOL);
  if (!built) return BoundaryError::runtime_error("cannot create search workers: " + built.error);

  std::vector<std::string_view> views;
  views.reserve(texts.size());
  for (const BorrowedText& text : texts) views.push_back(text.view());
  std::vector<search::SearchMatch> matches =
      without_gil([&] { return search::search_texts(*built.instance->pool, views, *compiled); });
  compiled.reset();

  PyTypeObject* type = require_search_matches_type();
  return new_instance(type, SearchMatchesValue{std::move(texts), std::move(matches)});
}

}  // namespace quenbrix::module
