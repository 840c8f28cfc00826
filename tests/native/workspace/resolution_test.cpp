/*
 * Checks percent_decode against a table: %XX escapes decode in either hex case, a stray, short or
 * non-hex escape stays as written, and decoding happens in one pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workspace/percent_decode.hpp"
#include "workspace/resolution.hpp"

using namespace quenbrix::workspace;

namespace {

// Worked rows: "%%41" keeps the lone '%' and decodes "%41" to give "%A"; "a%20%FF" stays whole, so
// one bad byte also undoes the valid "%20".
TEST(PercentDecode, Table) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"notes%20and%20ideas", "notes and ideas"},
      {"%e2%82%ac", "\u20ac"},
      {"%E2%82%AC", "\u20ac"},
      {"50%", "50%"},
      {"a%4", "a%4"},
      {"a%41", "aA"},
      {"%zz", "%zz"},
      {"%4g", "%4g"},
      {"a%20%FF", "a%20%FF"},
      {"a%20%C3%A9", "a \u00e9"},
      {"%00", std::string(1, '\0')},
      {"", ""},
      {"%%41", "%A"},
      {"%2541", "%41"},
      {"a%2Fb", "a/b"},
      {"Caf%C3%A9", "Caf\u00e9"},
      // An escape that spells only part of a character fails the whole text.
      {"%C3", "%C3"},
      {"%ED%A0%80", "%ED%A0%80"},
      {"plain", "plain"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

}  // namespace
