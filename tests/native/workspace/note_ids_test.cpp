#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "workspace/note_ids.hpp"

using namespace quenbrix::workspace;

namespace {

struct StripCase {
  std::string path;
  std::vector<std::string> exts;
  std::string expected;
};

void PrintTo(const StripCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class StripNoteExt : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripNoteExt, RemovesFirstMatchingExtension) {
  const StripCase& c = GetParam();
  std::string_view got = strip_note_ext(c.path, c.exts);
  EXPECT_EQ(got, c.expected);
  // The result is a leading part of the argument, not a copy.
  EXPECT_EQ(got.data(), c.path.data());
}

const std::vector<std::string> kMdMarkdown{".md", ".markdown"};

INSTANTIATE_TEST_SUITE_P(
    Table, StripNoteExt,
    ::testing::Values(StripCase{"Notes/Plan.MD", kMdMarkdown, "Notes/Plan"},
                      StripCase{"a.markdown", kMdMarkdown, "a"},
                      StripCase{"a.txt", kMdMarkdown, "a.txt"}, StripCase{".md", kMdMarkdown, ""},
                      StripCase{"a.md.md", {".md"}, "a.md"},
                      StripCase{"a.md.txt", {".md", ".md.txt"}, "a"},
                      StripCase{"a.md", {"", ".md"}, "a.md"}, StripCase{"a.md", {"md"}, "a."},
                      StripCase{"md", {".md"}, "md"},
                      // Full lower-casing on both sides, not just ASCII.
                      StripCase{"Ω.ÉTÉ", {".été"}, "Ω"},
                      // ".é" is three bytes; the stretch starting inside "é" of "xé" is
                      // never compared, even though its bytes could match after lower-casing.
                      StripCase{"x\xC3\xA9", {"\xA9"}, "x\xC3\xA9"},
                      // U+212A KELVIN SIGN lower-cases to "k" but is three bytes: only a
                      // stretch of the extension's own byte length is compared.
                      StripCase{"a.\xE2\x84\xAA", {".k"}, "a.\xE2\x84\xAA"},
                      StripCase{"a.\xE2\x84\xAA", {"\xE2\x84\xAA"}, "a."},
                      StripCase{"a.K", {"\xE2\x84\xAA"}, "a.K"}));

TEST(NoteStem, Table) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"docs/README.md", "README"},
      {"index", "index"},
      {"a/b.c.md", "b.c"},
      {"a/.index", ".index"},
      {"a/.index.md", ".index"},
      {"a/", ""},
      {".readme", ".readme"},
      {"", ""},
      {"a.b/c", "c"},
  };
  for (const auto& [path, stem] : cases) {
    std::string_view got = note_stem(path);
    EXPECT_EQ(got, stem) << path;
    EXPECT_GE(got.data(), path.data());
    EXPECT_LE(got.data() + got.size(), path.data() + path.size());
  }
}

struct SuffixCase {
  std::vector<std::string_view> paths;
  std::vector<std::string> expected;
};

void PrintTo(const SuffixCase& c, std::ostream* os) {
  for (std::string_view p : c.paths) *os << '"' << p << "\" ";
}

class ShortestUniqueSuffixes : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(ShortestUniqueSuffixes, Table) {
  EXPECT_EQ(shortest_unique_suffixes(GetParam().paths), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortestUniqueSuffixes,
    ::testing::Values(SuffixCase{{}, {}}, SuffixCase{{"projects/alpha/Plan"}, {"Plan"}},
                      SuffixCase{{"projects/alpha/plan", "projects/beta/plan"},
                                 {"alpha/plan", "beta/plan"}},
                      SuffixCase{{"a/b/c/d", "x/y/c/d"}, {"b/c/d", "y/c/d"}},
                      SuffixCase{{"a/b", "x/a/b"}, {"a/b", "x/a/b"}},
                      SuffixCase{{"x/a/b", "a/b"}, {"x/a/b", "a/b"}},
                      SuffixCase{{"Plan", "Work/Plan", "home/work/plan"},
                                 {"Plan", "Work/Plan", "home/work/plan"}},
                      SuffixCase{{"a/Note", "b/note"}, {"a/Note", "b/note"}},
                      SuffixCase{{"Docs/Readme", "docs/readme"}, {"Docs/Readme", "docs/readme"}},
                      SuffixCase{{"/abs//x/"}, {"x"}}, SuffixCase{{"", "/"}, {"", ""}},
                      SuffixCase{{""}, {""}},
                      // Alone with its file name although the directories are shared.
                      SuffixCase{{"p/q/one", "p/q/two"}, {"one", "two"}},
                      // Same components, different spelling: both keep every component.
                      SuffixCase{{"a/b", "/a//b"}, {"a/b", "a/b"}},
                      // Each member widens to the longest run it shares with either
                      // neighbour in the sorted group, plus one.
                      SuffixCase{{"r/z/y/x/f", "r/w/x/f", "r/v/y/x/f", "r/u/f"},
                                 {"z/y/x/f", "w/x/f", "v/y/x/f", "u/f"}},
                      SuffixCase{{"r/m/n/f", "r/k/f", "r/s/n/f"}, {"m/n/f", "k/f", "s/n/f"}},
                      SuffixCase{{"r/b/a/f", "r/c/a/f", "r/d/f"}, {"b/a/f", "c/a/f", "d/f"}},
                      // Full lower-casing groups names: a word-final capital sigma matches
                      // the final small sigma (not the medial one), U+0130 matches "i\u0307".
                      SuffixCase{{"a/ΟΔΟΣ", "b/οδος"}, {"a/ΟΔΟΣ", "b/οδος"}},
                      SuffixCase{{"a/ΟΔΟΣ", "b/οδοσ"}, {"ΟΔΟΣ", "οδοσ"}},
                      SuffixCase{{"a/İx", "b/i̇x"}, {"a/İx", "b/i̇x"}}));

}  // namespace
