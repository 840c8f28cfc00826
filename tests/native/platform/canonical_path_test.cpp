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
    const fs::path root = fs::canonical(pattern);
    fs::create_directories(root / "real/sub");
    fs::create_directory_symlink("real", root / "link");

    std::string reason;
    EXPECT_EQ(canonical_path(root.string() + "//link/./sub/..", reason), (root / "real").string());
    EXPECT_EQ(canonical_path((root / "missing").string(), reason), std::nullopt);
    EXPECT_EQ(reason, "No such file or directory (os error 2)");
    EXPECT_EQ(canonical_path(root.string() + std::string("/\0x", 3), reason), std::nullopt);
    EXPECT_EQ(reason, "file name contained an unexpected NUL byte");
    fs::remove_all(root);
}

}  // namespace
