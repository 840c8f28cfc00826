// The parser's four regular expressions, each compiled once per process on
// first use (thread-safe) and shared read-only by every thread. Matching is
// leftmost-first; "[[:space:]]" is the ASCII class (tab, "\n", "\v", "\f",
// "\r", space); "^" and "$" match at the ends of the searched text only,
// except that TAG_RE's "(?m)" lets "^" match after every "\n". Tags and
// block ids are found by byte scans that give exactly these patterns'
// matches (line_facts.hpp); the patterns define them and the tests hold the
// scans to them.
#pragma once

#include <re2/re2.h>

namespace quenbrix::parser {

// "#label" at a line start or after ASCII white space; group 1 the label.
const re2::RE2& TAG_RE();
// "^anchor" at the end of a line (blanks after it allowed); group 1 the anchor.
const re2::RE2& BLOCK_ID_RE();
// "[^label]: body" with at most three spaces before it; groups label, body.
const re2::RE2& FOOTNOTE_RE();
// The closing run of "#" of an ATX heading with the blanks around it.
const re2::RE2& CLOSING_HEADING_RE();

}  // namespace quenbrix::parser
