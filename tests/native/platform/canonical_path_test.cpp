/*
 * Checks canonical_path on a scratch tree under /tmp. A path through a directory symlink with
 * doubled slashes, "." and ".." resolves to the real directory. A missing path, or one holding a
 * NUL byte, fails with the exact message text shown.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/canonical_path.hpp"

namespace fs = std::filesystem;
using quenbrix::platform::canonical_path;

namespace {

TEST(CanonicalPath, ResolvesLinksDotsAndRepeatedSlashes) {
  char pattern[] = "/tmp/qb-canonical-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // The root is itself canonicalised, so the expected path matches even when /tmp is reached
  // through a link.
  const fs::path root = fs::canonical(pattern);
  fs::create_directories(root / "real/sub");
  fs::create_directory_symlink("real", root / "link");

  const auto resolved = canonical_path(root.string() + "//link/./sub/..");
  ASSERT_TRUE(resolved.ok()) << resolved.error();
  EXPECT_EQ(resolved.value(), (root / "real").string());
  const auto missing = canonical_path((root / "missing").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  const auto with_nul = canonical_path(root.string() + std::string("/\0x", 3));
  ASSERT_FALSE(with_nul.ok());
  EXPECT_EQ(with_nul.error(), "file name contained an unexpected NUL byte");
  fs::remove_all(root);
}

}  // namespace
