// Matching semantics of search_text_lines: a table of cases, and agreement
// with a naive per-line reference on random texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/search.hpp"
#include "unicode/unicode.hpp"

namespace qs = quenbrix::search;
namespace qu = quenbrix::unicode;

namespace {

// (line, column, char_offset, line_start, line_end)
using Row = std::array<std::uint64_t, 5>;

// Compiles the query and runs one search with text index 7, an arbitrary value whose only job is
// to be checked as copied into every match. The matches are then flattened into Rows so a whole
// result compares with one EXPECT_EQ.
std::vector<Row> run(const std::string& text, const std::string& query) {
  const auto q = qs::compile_literal_query(query);
  EXPECT_TRUE(q.ok()) << q.error();
  std::vector<qs::SearchMatch> out;
  qs::search_text_lines(text, 7, *q, out);
  std::vector<Row> rows;
  for (const auto& m : out) {
    EXPECT_EQ(m.text_index, 7u);
    // Column and char_offset count code points, column from 1 and char_offset from the start of
    // the whole text, while line_start and line_end are byte offsets. In multibyte_before ("éé
    // abc" searched for "ABC"), column is 4 and char_offset is 3, but the line ends at byte 8
    // because each é takes two bytes.
    rows.push_back({m.line, m.column, m.char_offset, m.line_start, m.line_end});
  }
  return rows;
}

// One table row: the name becomes the test name, and expected lists every match row in order.
struct Case {
  const char* name;
  std::string text;
  std::string query;
  std::vector<Row> expected;
};

class MatchCases : public ::testing::TestWithParam<Case> {};

TEST_P(MatchCases, Rows) {
  const Case& c = GetParam();
  EXPECT_EQ(run(c.text, c.query), c.expected);
}

// Only "\n" splits lines, so a "\r" stays inside the line and is searchable, and at most one match
// is reported per line. In the i cases, i, I, U+0130 and U+0131 all match one another even though
// fold_class gives U+0130 no partners. ß matches ẞ but never "ss": folding is one code point to
// one, with no expansion.
const Case kCases[] = {
    {"ascii_case", "Hello World\nhello", "HELLO", {{1, 1, 0, 0, 11}, {2, 1, 12, 12, 17}}},
    {"i_class_from_i",
     "i\nI\n\u0130\n\u0131\nx",
     "i",
     {{1, 1, 0, 0, 1}, {2, 1, 2, 2, 3}, {3, 1, 4, 4, 6}, {4, 1, 6, 7, 9}}},
    {"i_class_from_dotted",
     "i\nI\n\u0130\n\u0131\nx",
     "\u0130",
     {{1, 1, 0, 0, 1}, {2, 1, 2, 2, 3}, {3, 1, 4, 4, 6}, {4, 1, 6, 7, 9}}},
    {"i_class_from_dotless", "xI\n\u0130y", "\u0131", {{1, 2, 1, 0, 2}, {2, 1, 3, 3, 6}}},
    {"kelvin_from_k", "\u212A\nk\nK", "k", {{1, 1, 0, 0, 3}, {2, 1, 2, 4, 5}, {3, 1, 4, 6, 7}}},
    {"k_from_kelvin",
     "\u212A\nk\nK",
     "\u212A",
     {{1, 1, 0, 0, 3}, {2, 1, 2, 4, 5}, {3, 1, 4, 6, 7}}},
    {"sharp_s_not_ss", "\u00DF\n\u1E9E\nss", "\u00DF", {{1, 1, 0, 0, 2}, {2, 1, 2, 3, 6}}},
    {"ss_not_sharp_s", "\u00DF\n\u1E9E\nss", "SS", {{3, 1, 4, 7, 9}}},
    {"long_s", "\u017Ftra\u00DFe", "STRASSE", {}},
    {"long_s_sharp_s", "x \u017Ftra\u1E9Ee", "stra\u00DFe", {{1, 3, 2, 0, 11}}},
    {"unicode16_pair", "\u1C89\n\u1C8A", "\u1C8A", {{1, 1, 0, 0, 3}, {2, 1, 2, 4, 7}}},
    {"sigma_class", "\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C2", {{1, 1, 0, 0, 6}}},
    {"dot_is_literal", "axb\na.b", ".", {{2, 2, 5, 4, 7}}},
    {"metacharacters", "(x*)[y\\]\n(x)[y\\]", "(X*)[Y\\]", {{1, 1, 0, 0, 8}}},
    {"multibyte_before", "\u00E9\u00E9 abc", "ABC", {{1, 4, 3, 0, 8}}},
    {"outside_bmp", "\U0001F600x\n\U0001F600\U0001F600X", "x", {{1, 2, 1, 0, 5}, {2, 3, 5, 6, 15}}},
    {"crlf_lines", "ab\r\ncd\r\n", "b\r", {{1, 2, 1, 0, 3}}},
    {"crlf_second_line", "ab\r\ncd\r\n", "CD", {{2, 1, 4, 4, 7}}},
    {"last_line_without_newline", "x\nfoo", "FOO", {{2, 1, 2, 2, 5}}},
    {"one_match_per_line", "abab\nab", "ab", {{1, 1, 0, 0, 4}, {2, 1, 5, 5, 7}}},
    {"anchor_after_start", "x\nhe zebra\nThe Zebra", "the zebra", {{3, 1, 11, 11, 20}}},
    {"backward_at_text_start", "he zebra", "the zebra", {}},
    {"kelvin_anchor_variable_lengths", "xx\u212A\u0131tten", "KITTEN", {{1, 3, 2, 0, 11}}},
    {"empty_query_empty_text", "", "", {{1, 1, 0, 0, 0}}},
    {"empty_query_final_newline", "a\n", "", {{1, 1, 0, 0, 1}, {2, 1, 2, 2, 2}}},
    {"empty_query_crlf", "\u00E9\r\nb", "", {{1, 1, 0, 0, 3}, {2, 1, 3, 4, 5}}},
    {"newline_query", "a\nb", "a\nb", {}},
    {"newline_query_alone", "a\nb", "\n", {}},
    {"no_match", "abc\ndef", "xyz", {}},
    {"nul_character", std::string("a\0b", 3), std::string("\0B", 2), {{1, 2, 1, 0, 3}}},
};

// gtest needs each case name to be unique and made of identifier characters.
INSTANTIATE_TEST_SUITE_P(Search, MatchCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Reference: decode, compare class membership character by character.

std::vector<char32_t> decode(const std::string& s) {
  // Relies on decode_utf8 advancing pos on every call, by at least one byte even on malformed
  // input, so the loop always ends.
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) out.push_back(qu::decode_utf8(s, i));
  return out;
}

// Reference rule for one character pair. When either side is one of the four i forms, both must
// be, which unites classes that folding keeps apart. Otherwise the text character matches if it is
// equal to the query character or a member of its fold class.
bool same_letter(char32_t text_cp, char32_t query_cp) {
  auto is_i = [](char32_t c) { return c == U'i' || c == U'I' || c == 0x130 || c == 0x131; };
  if (is_i(query_cp) || is_i(text_cp)) return is_i(query_cp) && is_i(text_cp);
  if (text_cp == query_cp) return true;
  for (const char32_t member : qu::fold_class(query_cp)) {
    if (member == text_cp) return true;
  }
  return false;
}

// Byte length of a code point's UTF-8 encoding. It reproduces source offsets only for well-formed
// input, and every text given to the reference is built from whole encoded alphabet entries.
std::size_t utf8_len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Naive model of the search: split the decoded text at "\n" and report the first start on each
// line where every query character passes same_letter.
std::vector<Row> reference(const std::string& text, const std::string& query) {
  const std::vector<char32_t> t = decode(text);
  const std::vector<char32_t> q = decode(query);
  std::vector<Row> rows;
  for (const char32_t c : q) {
    // A query holding "\n" can never fit inside one line, so it yields no rows at all.
    if (c == U'\n') return rows;
  }
  std::uint64_t line = 1;
  std::size_t i = 0;     // char index of line start
  std::size_t byte = 0;  // byte offset of line start
  while (true) {
    std::size_t j = i;
    std::size_t end_byte = byte;
    while (j < t.size() && t[j] != U'\n') end_byte += utf8_len(t[j++]);
    // With an empty query, the condition holds at s == i, so every line, even an empty one, gets a
    // match at column 1.
    for (std::size_t s = i; s + q.size() <= j; ++s) {
      bool ok = true;
      for (std::size_t k = 0; k < q.size() && ok; ++k) ok = same_letter(t[s + k], q[k]);
      if (ok) {
        // The column is the code-point distance from the line start plus one, and s is already the
        // code-point index in the whole text.
        rows.push_back({line, s - i + 1, s, byte, end_byte});
        // Stops at the first match so each line yields at most one row, like the real search.
        break;
      }
    }
    // The text ends without a further line. After a final "\n", one more pass covers the empty
    // last line, which is why "a\n" with an empty query gives two rows.
    if (j == t.size()) return rows;
    i = j + 1;
    // Adding 1 skips the one-byte "\n" that ended the line.
    byte = end_byte + 1;
    ++line;
  }
}

// Holds whole fold classes (k, K and U+212A; s, S and U+017F; the sigmas), all four i forms, both
// sharp s, CR, LF and a four-byte code point. Random texts therefore hit the class, length and
// line-splitting cases often.
const char* const kAlphabet[] = {"a",      "b",      "k",      "K",      "\u212A",     "s",
                                 "S",      "\u017F", "i",      "I",      "\u0130",     "\u0131",
                                 "\u00DF", "\u1E9E", "\u00E9", "\u00C9", "\u03C3",     "\u03C2",
                                 "\u03A3", " ",      "\n",     "\r",     "\U0001F600", "t"};

// The length is counted in alphabet entries, uniform from 0 to max_chars, so empty texts occur.
std::string random_text(std::mt19937& rng, std::size_t max_chars) {
  std::uniform_int_distribution<std::size_t> len(0, max_chars);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kAlphabet) - 1);
  std::string s;
  for (std::size_t n = len(rng); n > 0; --n) s += kAlphabet[pick(rng)];
  return s;
}

TEST(SearchReference, RandomTextsAgree) {
  // The fixed seed makes every failing round reproducible.
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = random_text(rng, 120);
    std::string query;
    if (round % 3 == 0) {
      // Every third round takes an unrelated query of up to four entries. It rarely matches, and
      // it may be empty or hold newlines.
      query = random_text(rng, 4);
    } else {
      // A piece of the text (so matches are common), case swapped where the
      // alphabet allows, usually without newlines.
      const std::vector<char32_t> t = decode(text);
      // A uniform distribution over [0, size - 1] cannot be formed for an empty text, so the round
      // is skipped.
      if (t.empty()) continue;
      std::uniform_int_distribution<std::size_t> at(0, t.size() - 1);
      const std::size_t s = at(rng);
      // Takes 1 to 5 code points, clamped so the slice never runs past the text end.
      const std::size_t n = std::min<std::size_t>(t.size() - s, 1 + rng() % 5);
      for (std::size_t k = s; k < s + n; ++k) {
        char32_t c = t[k];
        // Newlines are dropped from the slice except when round % 10 == 1, so queries holding "\n"
        // still occur now and then.
        if (c == U'\n' && round % 10 != 1) continue;
        if (rng() % 2 != 0) {
          const auto cls = qu::fold_class(c);
          // An empty class means the character has no case partners (U+0130, digits, spaces), so
          // it is kept as is.
          if (!cls.empty()) c = cls[rng() % cls.size()];
        }
        qu::encode_utf8(query, c);
      }
    }
    // ASSERT stops at the first disagreement and prints the exact text and query so the case can
    // be replayed.
    ASSERT_EQ(run(text, query), reference(text, query)) << "text=" << text << " query=" << query;
  }
}

// Long repetitive lines with queries whose distinguishing character lies far
// from their start make candidate verification expensive, which moves the
// search to its linear fallback; the results must not change.
TEST(SearchReference, RepetitiveLinesAgree) {
  struct Adversarial {
    std::string text;
    std::string query;
  };
  std::string ks;
  // Every seventh character (i % 7 == 3) is the Kelvin sign, so the lines mix one-byte and
  // three-byte members of one class.
  for (int i = 0; i < 3000; ++i) ks += (i % 7 == 3) ? "\u212A" : "k";
  const std::string many_a(5000, 'a');
  // In each case the query's first mismatch with the text lies 80 to 200 characters in. The last
  // case also has no match anywhere.
  const Adversarial cases[] = {
      {ks + "x\n" + ks, std::string(100, 'K') + "X"},
      {ks + "\n" + ks + "y", std::string(90, 'k') + "Y"},
      {many_a + "b\n" + many_a, std::string(200, 'A') + "B"},
      {many_a + "\n" + many_a + "\u00DF", std::string(80, 'a') + "\u1E9E"},
      {many_a, std::string(80, 'a') + "c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.text, c.query), reference(c.text, c.query)) << c.query;
  }
}

TEST(SearchCompile, SizeLimit) {
  const auto large = qs::compile_literal_query(std::string(1000000, 'a'));
  EXPECT_FALSE(large.ok());
  // Compile failure is reported through the result's error, not by throwing.
  EXPECT_EQ(large.error(), "Compiled regex exceeds size limit of 10485760 bytes.");
  // Queries holding "\n" are compiled (and limited) like any other.
  const auto large_newline = qs::compile_literal_query(std::string(1000000, 'a') + "\n");
  EXPECT_FALSE(large_newline.ok());
  EXPECT_FALSE(large_newline.error().empty());

  // Just below the limit, the query must compile, and the compiled size must stay within
  // kCompiledSizeLimit.
  const auto q = qs::compile_literal_query(std::string(100000, 'a'));
  ASSERT_TRUE(q.ok());
  EXPECT_LE(q->compiled_size(), qs::kCompiledSizeLimit);
  std::vector<qs::SearchMatch> out;
  qs::search_text_lines(std::string(100001, 'A'), 0, *q, out);
  ASSERT_EQ(out.size(), 1u);
  // One line of 100001 'A' holds two case-insensitive starts, but only the first, at column 1, is
  // reported.
  EXPECT_EQ(out[0].column, 1u);
}

}  // namespace
