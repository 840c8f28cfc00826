// Malformed and hostile inputs: the event stream keeps its guarantees
// (balanced, ranges inside the text on character boundaries, starts in
// order) and deep nesting costs no stack.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "event_invariants.hpp"
#include "markdown/markdown.hpp"
#include "pathological_inputs.hpp"

namespace quenbrix::markdown {
namespace {

// Each generator is built at size 3000, and the same text is checked under both option sets. An
// empty string from check_invariants means every guarantee held; otherwise its message is shown
// beside the generator's name.
TEST(Robustness, PathologicalInputsKeepInvariants) {
  for (const auto& p : testing::pathological_inputs()) {
    std::string text = p.make(3000);
    EXPECT_EQ(testing::check_invariants(text, Options::notes()), "") << p.name;
    EXPECT_EQ(testing::check_invariants(text, Options::commonmark()), "") << p.name;
  }
}

// Two nested runs follow each other, 100000 levels and then 100 levels. The parser must therefore
// unwind a very deep structure and then start a new one.
TEST(Robustness, DeepNestingNeedsNoStack) {
  // Deep enough that recursion per level would overflow the stack.
  for (const std::string& unit :
       {std::string("> "), std::string("- "), std::string("1. "), std::string("[^a]: ")}) {
    std::string text = testing::repeat(unit, 100000) + "x\n" + testing::repeat(unit, 100) + "y";
    std::size_t count = 0;
    // The third argument receives a count from check_invariants. It must exceed the repetition
    // count, so the deep nesting has to be reported in full and not cut short.
    EXPECT_EQ(testing::check_invariants(text, Options::notes(), &count), "") << unit;
    EXPECT_GT(count, 100000u) << unit;
  }
}

TEST(Robustness, EdgeInputs) {
  // The cases cover empty and line-ending-only texts, openers with nothing after them, tabs,
  // multibyte and invalid UTF-8, and HTML blocks. The two-NUL case is built with an explicit
  // length, because a literal would end at its first NUL.
  const std::string cases[] = {
      "",
      "\n",
      "\r",
      "\r\n\r\n",
      "#",
      "```",
      "---",
      "---\n",
      "---\nx",
      "|",
      "|\n|-|",
      "[^]: x",
      "[]: x",
      "- [ ]",
      "<",
      "&",
      "&#;",
      "\\",
      "a\\",
      "`",
      "*",
      "> ",
      "\t>\t-\t```\t",
      "  \t \t  code\n\t\tmore",
      "a\xC3\xA9*b*\xE2\x80\x83_c_\xF0\x9F\x98\x80",
      std::string("\0\0", 2),
      "\xFF\xFE invalid \x80 bytes *a*",
      "- a\n\n  b\n-\n\n  c\n1) x\n2. y",
      "[a]: u\n---\n[b]: v\n===",
      "<div>\n*a*\n\n<!-- x\n-->\n<?php ?>\n<![CDATA[ ]]>\n<!X >\n<pre>\n</pre>",
  };
  // Every case runs under both option sets, and the raw text is printed when a check fails.
  for (const std::string& text : cases) {
    EXPECT_EQ(testing::check_invariants(text, Options::notes()), "") << text;
    EXPECT_EQ(testing::check_invariants(text, Options::commonmark()), "") << text;
  }
}

// Random documents built from Markdown's syntax tokens, with a fixed seed so
// that the run is the same every time.
TEST(Robustness, RandomTokenSoup) {
  // Each token is complete, valid UTF-8, so every concatenation is valid UTF-8 too. The tokens
  // include all three line-ending forms, so texts mix them freely.
  const char* tokens[] = {"\n",
                          "\r\n",
                          "\r",
                          "\t",
                          "    ",
                          "> ",
                          "- ",
                          "* ",
                          "1. ",
                          "2) ",
                          "# ",
                          "### ",
                          "===",
                          "---",
                          "...",
                          "```",
                          "~~~",
                          "`",
                          "``",
                          "*",
                          "**",
                          "_",
                          "__",
                          "~",
                          "~~",
                          "[",
                          "]",
                          "![",
                          "](",
                          ")",
                          "(",
                          "][",
                          "[^",
                          "]:",
                          "<",
                          ">",
                          "<http://a.b>",
                          "<a@b.c>",
                          "<div>",
                          "<!--",
                          "-->",
                          "<?",
                          "&amp;",
                          "&#35;",
                          "\\",
                          "|",
                          "|-|",
                          ":-:",
                          "[ ] ",
                          "[x] ",
                          "\"",
                          "'",
                          "a",
                          "b ",
                          "word ",
                          "\xC3\xA9",
                          "\xE2\x80\x83",
                          "  \n",
                          "\\\n"};
  // The std::mt19937 sequence for a given seed is fixed by the C++ standard, and the modulo
  // reductions below are plain arithmetic. The same 3000 documents are therefore built on every
  // platform.
  std::mt19937 rng(7);
  for (int doc = 0; doc < 3000; ++doc) {
    std::string text;
    // Each document has 1 to 60 tokens.
    int len = 1 + int(rng() % 60);
    for (int i = 0; i < len; ++i) text += tokens[rng() % (sizeof tokens / sizeof *tokens)];
    // Odd documents use the notes options and even documents use commonmark, so each option set
    // gets 1500 documents.
    Options options = doc % 2 ? Options::notes() : Options::commonmark();
    // ASSERT stops at the first failing document and prints its text, so the failure can be
    // replayed directly.
    ASSERT_EQ(testing::check_invariants(text, options), "") << text;
  }
}

}  // namespace
}  // namespace quenbrix::markdown
