#pragma once
// The SearchMatches class: a process-wide heap type whose instances hold one
// SearchMatchesValue inline (see runtime/instance.hpp). Not instantiable or
// subclassable from Python, no __dict__, no weak references; len() is the
// number of matches (mapping length slot), and truth testing follows it.

#include "module/runtime/boundary.hpp"
#include "module/runtime/extract.hpp"
#include "module/runtime/python.hpp"
#include "search/search.hpp"

#include <cstddef>
#include <vector>

namespace quenbrix::module {

// The native value of one SearchMatches instance: the searched strs (kept
// alive so that rows can copy their lines later) and the matches, ordered by
// text and, within a text, by position. Immutable once the instance exists;
// destroyed by the destruction slot.
struct SearchMatchesValue {
  std::vector<BorrowedText> texts;
  std::vector<search::SearchMatch> matches;

  // Number of matches: what len() reports.
  std::size_t size() const noexcept { return matches.size(); }
};

// For bodies that create instances: the type object (search_matches_type()
// in api.hpp), or, if it cannot be built, the failure is reported as
// unraisable and InvariantFailure("failed to create type object for
// `SearchMatches`") is thrown (PanicException).
PyTypeObject* require_search_matches_type();

}  // namespace quenbrix::module
