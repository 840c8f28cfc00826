/*
 * Checks observe_physical_fact, which takes a workspace root and a path and reports it as missing,
 * as canonical with its path relative to the root, or as opaque when it leaves the root, dangles,
 * loops or has a name that is not UTF-8. The fixture builds a fresh tree of real files and
 * symbolic links before each test and removes it after, so every case reads the disk. The last
 * test covers the kinds' text tags and fact equality.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "workspace/physical_fact.hpp"

using namespace quenbrix::workspace;
namespace fs = std::filesystem;

namespace {

// Joins as plain text rather than with fs::path's operator/, which would drop the left side when
// the right begins with "/" and would not keep spellings such as "//ws" or an embedded NUL exactly
// as given.
std::string joined(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

// A workspace in a fresh scratch folder (canonical, so the root is given as
// realpath would give it), with a sibling folder outside the workspace:
//   outside/secret.md
//   ws/notes/plan.md, ws/notes/sub/, ws/top.md
//   ws/inside -> notes/plan.md, ws/dir-link -> notes, ws/escape -> ../outside/secret.md
//   ws/dangling -> nowhere, ws/loop -> loop, ws/up -> ..
class ObservePhysicalFact : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qb-workspace-XXXXXX";
    char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    // mkdtemp fills the X's in place; canonical resolves any links in the temp folder's own path,
    // so root_ is spelled as a resolved path would be.
    scratch_ = fs::canonical(made);
    root_ = (scratch_ / "ws").string();
    fs::create_directories(scratch_ / "outside");
    fs::create_directories(scratch_ / "ws/notes/sub");
    touch("outside/secret.md");
    touch("ws/notes/plan.md");
    touch("ws/top.md");
    link("notes/plan.md", "ws/inside");
    link("notes", "ws/dir-link");
    link("../outside/secret.md", "ws/escape");
    link("nowhere", "ws/dangling");
    link("loop", "ws/loop");
    link("..", "ws/up");
  }
  void TearDown() override { fs::remove_all(scratch_); }

  void touch(const std::string& rel) { std::ofstream(scratch_ / rel) << "x"; }
  void link(const std::string& target, const std::string& at) {
    fs::create_symlink(target, scratch_ / at);
  }

  fs::path scratch_;
  std::string root_;
};

TEST_F(ObservePhysicalFact, InsideOutsideDanglingLooping) {
  using F = PhysicalFact;
  // Worked trace: "up" names the scratch folder above the root and is opaque, but "up/ws/top.md"
  // climbs out and back in and ends at ws/top.md, so it is canonical "top.md"; only where a path
  // finally lands counts.
  const std::vector<std::pair<std::string, F>> cases{
      {"notes/plan.md", F::canonical("notes/plan.md")},
      {"notes/./sub/../plan.md", F::canonical("notes/plan.md")},
      {"notes", F::canonical("notes")},
      {"notes/sub/", F::canonical("notes/sub")},
      {"inside", F::canonical("notes/plan.md")},
      {"dir-link/plan.md", F::canonical("notes/plan.md")},
      {"escape", F::opaque()},
      {"dangling", F::opaque()},
      {"loop", F::opaque()},
      {"up", F::opaque()},
      {"up/ws/top.md", F::canonical("top.md")},
      {"nothing.md", F::missing()},
      {"top.md/below", F::missing()},
      {"notes/plan.md/", F::missing()},
      {"", F::canonical("")},
      {".", F::canonical("")},
      {"..", F::opaque()},
      {"../outside/secret.md", F::opaque()},
  };
  for (const auto& [rel, expected] : cases) {
    PhysicalFact got = observe_physical_fact(root_, rel);
    EXPECT_EQ(got, expected) << rel << " gave " << physical_fact_tag(got.kind) << " " << got.path;
  }
}

TEST_F(ObservePhysicalFact, RootSpelledDifferently) {
  const std::string parent = scratch_.string();
  for (const char* spelling : {"/ws/", "/ws//", "//ws", "/./ws", "/./ws/."}) {
    const std::string root = joined(parent, spelling);
    EXPECT_EQ(observe_physical_fact(root, "inside"), PhysicalFact::canonical("notes/plan.md"))
        << root;
    EXPECT_EQ(observe_physical_fact(root, ""), PhysicalFact::canonical("")) << root;
  }
  // A root that is a textual prefix of another folder is not its parent.
  fs::create_directories(scratch_ / "ws2");
  touch("ws2/a.md");
  // ws2's path begins with the text of root_, yet both ways of reaching a.md, by ".." and through
  // the up link, must be judged outside.
  EXPECT_EQ(observe_physical_fact(root_, "../ws2/a.md"), PhysicalFact::opaque());
  EXPECT_EQ(observe_physical_fact(root_, "up/ws2/a.md"), PhysicalFact::opaque());
}

TEST_F(ObservePhysicalFact, AbsoluteRelativePathIsTakenAsIs) {
  // An absolute relative path is not joined under the root; it is judged by where it lands, so one
  // under root_ gives a root-relative path and one beside it is opaque.
  EXPECT_EQ(observe_physical_fact(root_, joined(root_, "/top.md")),
            PhysicalFact::canonical("top.md"));
  EXPECT_EQ(observe_physical_fact(root_, joined(scratch_.string(), "/outside/secret.md")),
            PhysicalFact::opaque());
}

TEST_F(ObservePhysicalFact, NulByteIsMissingEvenWhenThePrefixExists) {
  // Were the path handed to the system as a C string, it would stop at the
  // NUL and name top.md, which exists.
  std::string rel = std::string("top.md") + '\0' + "junk";
  EXPECT_EQ(observe_physical_fact(root_, rel), PhysicalFact::missing());
  std::string root_with_nul = joined(root_, std::string(1, '\0'));
  EXPECT_EQ(observe_physical_fact(root_with_nul, "top.md"), PhysicalFact::missing());
}

TEST_F(ObservePhysicalFact, NonUtf8NameIsOpaque) {
  touch("ws/bad\xff.md");
  link("bad\xff.md", "ws/to-bad");
  EXPECT_EQ(observe_physical_fact(root_, "to-bad"), PhysicalFact::opaque());
}

TEST_F(ObservePhysicalFact, UnreadableDirectory) {
  // Permission bits do not stop a process with effective uid 0, so the lookup would succeed there.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fs::create_directories(scratch_ / "ws/locked");
  touch("ws/locked/a.md");
  // Mode 0 denies search on the folder, so a.md cannot be reached and counts as missing, not
  // opaque; the mode is set back afterwards so TearDown's remove_all can enter the folder.
  chmod((scratch_ / "ws/locked").c_str(), 0);
  EXPECT_EQ(observe_physical_fact(root_, "locked/a.md"), PhysicalFact::missing());
  chmod((scratch_ / "ws/locked").c_str(), 0700);
}

TEST(PhysicalFactTags, RoundTripAndExactness) {
  for (auto kind :
       {PhysicalFact::Kind::Missing, PhysicalFact::Kind::Canonical, PhysicalFact::Kind::Opaque})
    EXPECT_EQ(physical_fact_kind_from_tag(physical_fact_tag(kind)), kind);
  // Tag parsing is exact: the enumerator's own name and the empty string are both rejected.
  EXPECT_EQ(physical_fact_kind_from_tag("Canonical"), std::nullopt);
  EXPECT_EQ(physical_fact_kind_from_tag(""), std::nullopt);
  EXPECT_NE(PhysicalFact::canonical("a"), PhysicalFact::canonical("b"));
  EXPECT_NE(PhysicalFact::missing(), PhysicalFact::opaque());
  EXPECT_EQ(PhysicalFact::canonical(""), PhysicalFact::canonical(""));
}

}  // namespace
