/*
 * Checks how a link target and its base directory become the ordered list of paths to look up, how
 * normalize_relative_path folds a path, and which paths already count as normalised. to_posix_path
 * gives the spelling a normalised path must keep unchanged, so each normalisation result is
 * checked against it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "workspace/path_candidates.hpp"
#include "workspace/path_components.hpp"

using namespace quenbrix::workspace;

namespace {

// The names and ".." components of `path` joined by "/" (a leading "/" and
// "." components left out): a normalised path comes back unchanged.
std::string to_posix_path(std::string_view path) {
  std::string out;
  // `first` puts "/" only between kept components, so the result has no leading or trailing
  // separator; empty components never reach the callback, as the "/a//./b/../c/" case shows.
  bool first = true;
  for_each_component(path, [&](std::string_view c) {
    if (c == ".") return;
    if (!first) out += '/';
    out.append(c);
    first = false;
  });
  return out;
}

// One table row: the target and base go to explicit_path_candidates with exts, and expected lists
// the candidates in order.
struct CandidateCase {
  std::string target;
  std::string base;
  std::vector<std::string> exts;
  std::vector<std::string> expected;
};

void PrintTo(const CandidateCase& c, std::ostream* os) {
  *os << '"' << c.target << "\" from \"" << c.base << '"';
}

class ExplicitPathCandidates : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(ExplicitPathCandidates, Table) {
  const CandidateCase& c = GetParam();
  EXPECT_EQ(explicit_path_candidates(c.target, c.base, c.exts), c.expected)
      << c.target << " from " << c.base;
}

const std::vector<std::string> kMd{".md"};

// The first candidate keeps inner spelling (notes/./plan, notes//plan) but drops root slashes,
// ignoring the base for a root-relative target; the extension candidates drop '.' and doubled
// separators but keep '..'. A last name with a dot after its first character (release1.2, ..a,
// Plan B.md) already has an extension and gets none, while .hidden and plan. still do; an empty or
// ".." last name gets none, and "./" from notes yields notes.md. Duplicate and empty extensions
// add nothing, and %2F decodes to a separator.
INSTANTIATE_TEST_SUITE_P(
    Table, ExplicitPathCandidates,
    ::testing::Values(
        CandidateCase{"plan", "notes", kMd, {"notes/plan", "notes/plan.md"}},
        CandidateCase{"./plan", "notes", kMd, {"notes/./plan", "notes/plan.md"}},
        CandidateCase{"/notes/plan", "elsewhere", kMd, {"notes/plan", "notes/plan.md"}},
        CandidateCase{"//notes//plan", "", kMd, {"notes//plan", "notes/plan.md"}},
        CandidateCase{"Plan%20B.md", "", kMd, {"Plan B.md"}},
        CandidateCase{"a%2Fb", "", kMd, {"a/b", "a/b.md"}},
        CandidateCase{"notes/release1.2", "", kMd, {"notes/release1.2"}},
        CandidateCase{"notes/plan.", "", kMd, {"notes/plan.", "notes/plan..md"}},
        CandidateCase{".hidden", "", kMd, {".hidden", ".hidden.md"}},
        CandidateCase{"..a", "", kMd, {"..a"}},
        CandidateCase{"../x", "notes", kMd, {"notes/../x", "notes/../x.md"}},
        CandidateCase{"./", "notes", kMd, {"notes/./", "notes.md"}},
        CandidateCase{"..", "notes", kMd, {"notes/.."}},
        CandidateCase{"plan", "notes/", kMd, {"notes/plan", "notes/plan.md"}},
        CandidateCase{"", "", kMd, {""}}, CandidateCase{"/", "notes", kMd, {""}},
        CandidateCase{".", "", kMd, {"."}},
        CandidateCase{"plan", "", {".md", ".markdown"}, {"plan", "plan.md", "plan.markdown"}},
        CandidateCase{"plan", "", {".md", ".md"}, {"plan", "plan.md"}},
        CandidateCase{"plan", "", {"", ".md"}, {"plan", "plan.md"}},
        CandidateCase{"./plan", "", {""}, {"./plan"}}, CandidateCase{"plan", "", {}, {"plan"}},
        // Nothing decoded when an escape would break UTF-8.
        CandidateCase{"a%FFb", "", kMd, {"a%FFb", "a%FFb.md"}}));

// '.', '..' and empty components fold away; an absolute path or a '..' that would climb above the
// root, as in notes/../../x, gives nullopt, while notes/.. lands on the root and gives "".
TEST(NormalizeRelativePath, Table) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"notes/./plan", "notes/plan"},
      {"notes/../x", "x"},
      {"notes/..", ""},
      {"./", ""},
      {"", ""},
      {"a//b/", "a/b"},
      {"a/b/../../c/./d", "c/d"},
      {"../x", std::nullopt},
      {"notes/../../x", std::nullopt},
      {"/etc/x", std::nullopt},
      {"a/../..", std::nullopt},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(normalize_relative_path(path), expected) << path;
    // Every successful result must already be normalised: to_posix_path leaves it unchanged and
    // the predicate accepts it.
    if (expected) {
      EXPECT_EQ(to_posix_path(*expected), *expected) << path;
      EXPECT_TRUE(is_normalized_relative_path(*expected)) << path;
    }
  }
}

// The paths a snapshot may name: exactly those that normalise to themselves.
TEST(IsNormalizedRelativePath, Table) {
  // Dots inside a name (..a, a.., ...) and backslashes are ordinary characters, and "" names the
  // root.
  for (const char* path :
       {"", "a", "a/b", "a.md", ".a", "..a", "a..", "...", "a b/c d", "a\\..", "é/ü"}) {
    EXPECT_TRUE(is_normalized_relative_path(path)) << path;
    EXPECT_EQ(normalize_relative_path(path), std::string(path)) << path;
  }
  // A root slash, a trailing or doubled separator, or a '.' or '..' component makes each of these
  // non-normalised, so normalisation returns some other text or nullopt.
  for (const char* path : {"/", "/a", "//a", "a/", "a//b", ".", "..", "./a", "a/.", "a/./b", "../a",
                           "a/..", "a/../b", "../../../etc/passwd", "/etc/shadow"}) {
    EXPECT_FALSE(is_normalized_relative_path(path)) << path;
    EXPECT_NE(normalize_relative_path(path), std::string(path)) << path;
  }
}

// The root slash, empty and '.' components vanish, '..' stays as written, and a backslash is not a
// separator.
TEST(ToPosixPath, DropsRootAndDotsKeepsParents) {
  EXPECT_EQ(to_posix_path("/a//./b/../c/"), "a/b/../c");
  EXPECT_EQ(to_posix_path("./"), "");
  EXPECT_EQ(to_posix_path("a\\b"), "a\\b");
}

}  // namespace
