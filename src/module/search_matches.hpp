#pragma once
// The SearchMatches class: a process-wide heap type whose instances hold one
// SearchMatchesValue inline (see instance.hpp). Not instantiable or
// subclassable from Python, no __dict__, no weak references; len() is the
// number of matches (mapping length slot), and truth testing follows it.

#include "module/boundary.hpp"
#include "module/extract.hpp"
#include "module/python.hpp"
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

// The type object, built on first use and kept for the process. On a failed
// build: RuntimeError "An error occurred while initializing class
// SearchMatches" whose __cause__ is the build's error; a later call retries.
Result<PyTypeObject*> search_matches_type();

// For bodies that create instances: the type object, or, if it cannot be
// built, the failure is reported as unraisable and InternalError("failed to
// create type object for `SearchMatches`") is thrown (PanicException).
PyTypeObject* require_search_matches_type();

}  // namespace quenbrix::module
