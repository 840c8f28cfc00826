// Notes read from files in bulk: the per-file job, the first-error slot and
// the comparison with held texts, on a real pool over a scratch folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "parser/files.hpp"
#include "platform/file_read.hpp"

namespace fs = std::filesystem;
using namespace quenbrix;

namespace {

// SetUp creates a unique scratch folder and starts a pool of 3 workers, and TearDown removes the
// folder with everything written into it. Each test gets a fresh folder and pool.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so pattern holds the new folder's path once the call
    // succeeds.
    char pattern[] = "/tmp/qb-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // start returns a result holding either the pool or an error. The error is printed if startup
    // fails; otherwise the pool is moved out into workers_.
    auto started = pool::ThreadPool::start("qb-files-test", 3);
    ASSERT_TRUE(started) << started.error();
    workers_ = std::move(started).value();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The file is written in binary mode, so the bytes land unchanged, and the temporary stream
  // closes at the end of the statement, before the path is returned.
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path dir_;
  std::unique_ptr<pool::ThreadPool> workers_;
};

// Every file has different contents, so matching files[i] against paths[i] shows that results come
// back in input order and not in completion order.
TEST_F(Files, ParsesEveryFileIntoItsOwnSlot) {
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i) {
    paths.push_back(write("n" + std::to_string(i) + ".md",
                          "# Title " + std::to_string(i) + "\n#tag" + std::to_string(i) + "\n"));
  }
  parser::FirstError first;
  const std::vector<parser::ParsedFile> files = parser::parse_files(*workers_, paths, first);
  ASSERT_FALSE(first.error.has_value());
  ASSERT_EQ(files.size(), paths.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(files[i].text, "# Title " + n + "\n#tag" + n + "\n");
    ASSERT_EQ(files[i].facts.tags.size(), 1u) << i;
    EXPECT_EQ(files[i].facts.tags[0], "tag" + n);
    ASSERT_EQ(files[i].facts.headings.size(), 1u) << i;
    EXPECT_EQ(files[i].facts.headings[0].text, "Title " + n);
  }
}

struct FailureCase {
  const char* name;
  const char* bytes;        // written to the one bad file; null: no file at all
  int io_error;             // expected IoFailure error, or 0 for a Utf8Failure
  std::size_t valid_up_to;  // for a Utf8Failure
};
// Lets the test output name each case rather than dump its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FileFailures : public Files, public ::testing::WithParamInterface<FailureCase> {};

// The bad file sits at index 20 of 41, among readable files on both sides. The first error must be
// recorded whole, and the stop flag must be set.
TEST_P(FileFailures, FirstFailureIsRecordedWhole) {
  const FailureCase& c = GetParam();
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) paths.push_back(write("ok" + std::to_string(i) + ".md", "text\n"));
  const std::string bad = c.bytes ? write("bad.md", c.bytes) : (dir_ / "absent.md").string();
  paths.insert(paths.begin() + 20, bad);

  parser::FirstError first;
  parser::parse_files(*workers_, paths, first);
  ASSERT_TRUE(first.error.has_value());
  EXPECT_TRUE(first.stop.load());
  if (c.io_error != 0) {
    const auto* io = std::get_if<parser::IoFailure>(&*first.error);
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, bad);
    EXPECT_EQ(io->error, c.io_error);
  } else {
    const auto* utf8 = std::get_if<parser::Utf8Failure>(&*first.error);
    ASSERT_NE(utf8, nullptr);
    // valid_up_to is the count of valid bytes before the failure: 2 for "ab" followed by a stray
    // byte, and 3 for "abc" followed by a sequence cut short at the end.
    EXPECT_EQ(utf8->bytes, c.bytes);
    EXPECT_EQ(utf8->error.valid_up_to, c.valid_up_to);
  }
}

// The last argument names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(Failures, FileFailures,
                         ::testing::Values(FailureCase{"Missing", nullptr, ENOENT, 0},
                                           FailureCase{"NotUtf8",
                                                       "ab\xFF"
                                                       "cd",
                                                       0, 2},
                                           FailureCase{"CutSequenceAtTheEnd", "abc\xE2\x82", 0, 3}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Files, ParseFileRefusesWhatIsNoRegularFile) {
  const std::string fifo = (dir_ / "pipe").string();
  // A FIFO is refused with platform::kNotRegularFile, while a directory reports EISDIR.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto parsed = parser::parse_file(fifo);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(std::get<parser::IoFailure>(parsed.error()).error, platform::kNotRegularFile);

  auto dir = parser::parse_file(dir_.string());
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(std::get<parser::IoFailure>(dir.error()).error, EISDIR);
}

TEST_F(Files, RecordKeepsTheFirstFailure) {
  parser::FirstError first;
  // The second record is ignored, so the first failure stays in the slot.
  first.record(parser::IoFailure{"one", ENOENT});
  first.record(parser::IoFailure{"two", EACCES});
  ASSERT_TRUE(first.error.has_value());
  EXPECT_EQ(std::get<parser::IoFailure>(*first.error).path, "one");
}

// Each path is compared with the text at the same index. Only same.md read against "abc" gives 0;
// a longer file, a differing byte, a missing file, a FIFO and the same file read against "ab" all
// give 1. Empty inputs give an empty result.
TEST_F(Files, ChangedFlagsComparePairByPair) {
  const std::string same = write("same.md", "abc");
  const std::string longer = write("longer.md", "abcd");
  const std::string other = write("other.md", "abd");
  const std::string fifo = (dir_ / "pipe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> paths = {same, longer, other, (dir_ / "absent").string(),
                                          fifo, same};
  const std::vector<std::string_view> texts = {"abc", "abc", "abc", "", "", "ab"};
  EXPECT_EQ(parser::changed_flags(*workers_, paths, texts),
            (std::vector<std::uint8_t>{0, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(parser::changed_flags(*workers_, {}, {}).empty());
}

}  // namespace
