// Inputs known to drive Markdown parsers into quadratic time or deep
// recursion, built at a chosen size. Used by the robustness tests and by the
// benchmark, which times each at n and 2n.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quenbrix::markdown::testing {

// Pairs a name with a builder for its input; `make` takes a size and returns the whole text.
struct Pathological {
  const char* name;
  // A plain function pointer, so only lambdas without captures fit here. What n means depends on
  // the entry: for most it counts repeats of a pattern, for some it is a byte target the loop
  // reaches, and line-based entries divide it (n / 4, n / 5, n / 20, n / 25) to get a count of
  // lines or items.
  std::string (*make)(std::size_t n);
};

// Reserves the full size first, so building n copies takes one allocation; n of 0 gives an empty
// string.
inline std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Lines each indented `step` columns more than the one before, until the
// text holds about `n` bytes: every line opens one more nested block.
inline std::string nested_by_indent(std::size_t n, const std::string& line, std::size_t step) {
  std::string s;
  // The size is checked before each line, so the text may pass n by up to one line. Line i carries
  // i * step spaces, so lines grow longer as they go: with step 2 and "- x\n", n = 10 gives "-
  // x\n" (4 bytes) then "  - x\n" (6), and stops at 10.
  for (std::size_t i = 0; s.size() < n; ++i) s += std::string(i * step, ' ') + line;
  return s;
}

// A function-local static, built once on the first call; the returned reference stays valid for
// the rest of the run.
inline const std::vector<Pathological>& pathological_inputs() {
  static const std::vector<Pathological> all = {
      {"nested strong emphasis",
       [](std::size_t n) { return repeat("*a **a ", n) + "b" + repeat(" a** a*", n); }},
      {"emphasis closers without openers", [](std::size_t n) { return repeat("a_ ", n); }},
      {"emphasis openers without closers", [](std::size_t n) { return repeat("_a ", n); }},
      {"mismatched emphasis", [](std::size_t n) { return repeat("*a_ ", n); }},
      {"closers in multiples of three", [](std::size_t n) { return "a**b" + repeat("c* ", n); }},
      {"long delimiter runs", [](std::size_t n) { return repeat("*", n) + "a" + repeat("_", n); }},
      {"tilde runs", [](std::size_t n) { return repeat("~a ~~b ", n); }},
      {"emphasis and tilde delimiters mixed", [](std::size_t n) { return repeat("_a~*", n); }},
      {"emphasis and double tildes with brackets",
       [](std::size_t n) { return repeat("_a~~*[", n); }},
      {"link closers without openers", [](std::size_t n) { return repeat("a]", n); }},
      {"link openers without closers", [](std::size_t n) { return repeat("[a", n); }},
      {"link openers and emphasis closers", [](std::size_t n) { return repeat("[ a_", n); }},
      {"bracket paren pattern", [](std::size_t n) { return repeat("[ (](", n); }},
      {"nested brackets", [](std::size_t n) { return repeat("[", n) + "a" + repeat("]", n); }},
      {"nested images", [](std::size_t n) { return repeat("![", n) + "a" + repeat("](b)", n); }},
      {"links each followed by an open bracket", [](std::size_t n) { return repeat("[](c)[", n); }},
      {"links inside unclosed brackets", [](std::size_t n) { return repeat("[a[b](c)\n", n); }},
      {"nested footnote brackets with link labels defined",
       [](std::size_t n) { return "[x]: /u\n\n" + repeat("[^a", n) + repeat("]", n); }},
      {"unclosed links with angle destination", [](std::size_t n) { return repeat("[a](<b", n); }},
      {"unclosed links with bare destination", [](std::size_t n) { return repeat("[a](b", n); }},
      {"unclosed link titles", [](std::size_t n) { return repeat("[a](b \"c", n); }},
      {"backtick runs",
       [](std::size_t n) {
         std::string s;
         // Starting at i = 1, each pass appends "e" and i % 2000 + 1 backticks, so runs grow 2, 3,
         // … up to 2000, then wrap to 1, 2, …; i = 1 gives "e``" (3 bytes). Building stops once
         // the text reaches 8n bytes.
         for (std::size_t i = 1; s.size() < n * 8; ++i) s += "e" + std::string(i % 2000 + 1, '`');
         return s;
       }},
      {"unmatched backticks", [](std::size_t n) { return repeat("`a``b", n); }},
      {"unclosed html comments", [](std::size_t n) { return repeat("a <!-- ", n); }},
      {"unclosed processing instructions", [](std::size_t n) { return repeat("a <? ", n); }},
      {"unclosed cdata", [](std::size_t n) { return repeat("a <![CDATA[ ", n); }},
      {"unclosed declarations", [](std::size_t n) { return repeat("a <!A ", n); }},
      {"unclosed attribute quotes", [](std::size_t n) { return repeat("<a b='c ", n); }},
      {"nested block quotes", [](std::size_t n) { return repeat("> ", n) + "a\n"; }},
      {"block quote lines", [](std::size_t n) { return repeat(repeat(">", 50) + " a\n", n / 25); }},
      {"nested list markers", [](std::size_t n) { return repeat("- ", n) + "a\n"; }},
      {"list lines", [](std::size_t n) { return repeat("- a\n  - b\n    - c\n", n / 4); }},
      {"blank lines in nested list items",
       [](std::size_t n) { return repeat("- ", n) + "x" + repeat("\n", n); }},
      {"blank lines in nested ordered items",
       [](std::size_t n) { return repeat("1. ", n) + "x" + repeat("\n", n); }},
      {"blank lines after a quote in nested items",
       [](std::size_t n) { return repeat("- ", n) + "> x" + repeat("\n", n); }},
      {"blank lines in code in nested items",
       [](std::size_t n) { return repeat("- ", n) + "```" + repeat("\n", n); }},
      {"code spans across lazy lines in nested items",
       [](std::size_t n) { return repeat("1. ", n) + repeat("`\n", n); }},
      {"lists nested by indentation",
       [](std::size_t n) { return nested_by_indent(n, "- x\n", 2); }},
      {"ordered lists nested by indentation",
       [](std::size_t n) { return nested_by_indent(n, "1. x\n", 3); }},
      {"lists nested by tabs",
       [](std::size_t n) {
         // Each tab is four columns: items two columns deep, so the tabs of
         // every line are partly consumed level after level.
         std::string s;
         // Line i gets i / 2 tabs and alternates between the two markers: i = 0 "- x", i = 1 "  -
         // x", i = 2 "\t- x", i = 3 "\t  - x".
         for (std::size_t i = 0; s.size() < n; ++i)
           s += repeat("\t", i / 2) + (i % 2 ? "  - x\n" : "- x\n");
         return s;
       }},
      {"deeply nested star lists", [](std::size_t n) { return nested_by_indent(n, "* a\n", 2); }},
      {"many reference definitions",
       [](std::size_t n) {
         std::string s;
         // Defines n / 4 labels r0, r1, … each once, then uses them all on a single line that
         // follows; n = 8 gives "[r0]: /u0\n[r1]: /u1\n[r0] [r1] ".
         for (std::size_t i = 0; i < n / 4; ++i)
           s += "[r" + std::to_string(i) + "]: /u" + std::to_string(i) + "\n";
         for (std::size_t i = 0; i < n / 4; ++i) s += "[r" + std::to_string(i) + "] ";
         return s;
       }},
      {"colliding reference labels",
       [](std::size_t n) {
         // Labels that differ only in case, inner white space or the digits
         // at their end, defined and then used.
         std::string s;
         for (std::size_t i = 0; s.size() < n; ++i) {
           // Definitions alternate "A" and "a" after a double space, with the index appended,
           // until the text holds n bytes; i = 0 gives "[Label  A0]: /u\n".
           s += "[Label  " + std::string(i % 2 ? "a" : "A") + std::to_string(i) + "]: /u\n";
         }
         // The definition bytes are kept so the uses can be sized to match them.
         std::size_t defs = s.size();
         // Uses are added until the text is twice the definition bytes. Use i spells index i with
         // the opposite case and a single space, e.g. "[label a0] " against "[Label  A0]".
         for (std::size_t i = 0; s.size() < 2 * defs; ++i)
           s += "[label " + std::string(i % 2 ? "A" : "a") + std::to_string(i) + "] ";
         return s;
       }},
      {"many footnotes",
       [](std::size_t n) {
         std::string s;
         // n / 4 references, all in one paragraph, then a blank line and n / 4 definitions with
         // the same numbers.
         for (std::size_t i = 0; i < n / 4; ++i) s += "a[^" + std::to_string(i) + "] ";
         s += "\n\n";
         for (std::size_t i = 0; i < n / 4; ++i) s += "[^" + std::to_string(i) + "]: x\n";
         return s;
       }},
      {"wide table",
       [](std::size_t n) {
         // The header and delimiter rows have n / 4 cells each, while the body row has n / 2
         // cells, twice as many, and no closing pipe.
         return "|" + repeat("a|", n / 4) + "\n|" + repeat("-|", n / 4) + "\n" +
                repeat("|b", n / 2) + "\n";
       }},
      {"many table rows",
       [](std::size_t n) { return "|a|b|\n|-|-|\n" + repeat("|x|y|\n", n / 4); }},
      // Blocks that end at a marker, opened by a long first line: each later
      // line must cost its own bytes, not the first line's again.
      {"html comment openers then empty lines",
       [](std::size_t n) { return repeat("<!--", n / 4) + repeat("\n", n / 4); }},
      {"script block with a long first line in a quote",
       [](std::size_t n) {
         // n bytes of "x" on the first line, then n / 4 quoted lines; n = 4 gives ">
         // <script>xxxx\n> y\n".
         return "> <script>" + std::string(n, 'x') + "\n" + repeat("> y\n", n / 4);
       }},
      {"processing instruction with a long first line in an item",
       [](std::size_t n) { return "- <?" + std::string(n, 'x') + "\n" + repeat("  y\n", n / 4); }},
      // A "---" that could open a metadata block inside a container, where no
      // line starts with the closing "---" or "...".
      {"metadata openers in quotes", [](std::size_t n) { return repeat(">---\n", n / 5); }},
      {"metadata openers in list items",
       [](std::size_t n) { return repeat("- item\n\n  ---\n  text\n", n / 20); }},
      {"entities", [](std::size_t n) { return repeat("&amp;&#123;&#x1F600;&bogus; ", n / 4); }},
      {"nul bytes", [](std::size_t n) { return repeat(std::string("abc\0de\0", 7), n); }},
  };
  // The same vector comes back from every call, so callers may keep the reference.
  return all;
}

}  // namespace quenbrix::markdown::testing
