/*
 * Tests the platform layer against real files in a per-test folder under /tmp. It covers
 * whole-file reads, byte-for-byte comparison with a text, refusal of anything but regular files,
 * renames that never replace, and thread naming and process queries. Reads and comparisons report
 * an error number. read_error_text and os_error_text turn that number into "message (os error N)"
 * form, with kPathHasNul and kNotRegularFile as extra codes.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_read.hpp"
#include "platform/os_error.hpp"
#include "platform/rename.hpp"
#include "platform/thread.hpp"

using namespace quenbrix::platform;
namespace fs = std::filesystem;

namespace {

// A fresh scratch folder per test, removed afterwards.
class Scratch : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's of the pattern with a new, unique directory name.
  void SetUp() override {
    char pattern[] = "/tmp/qb-platform-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Written in binary mode, so CRLF and all other bytes land unchanged.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    auto out = read_whole_file(path(name));
    EXPECT_TRUE(out.ok());
    // A failed read is recorded by EXPECT_TRUE, and the empty string lets the test go on to its
    // own checks.
    return out ? std::move(out).value() : std::string();
  }
  fs::path dir_;
};

}  // namespace

TEST(Platform, OsErrorText) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EEXIST), "File exists (os error 17)");
}

TEST_F(Scratch, ReadsWholeFilesExactly) {
  // A little over 3 MiB, so the read spans many buffers; the BOM-and-CRLF file checks that no
  // bytes are stripped or translated.
  std::string big(3 * 1024 * 1024 + 17, 'x');
  big[12345] = '\n';
  write("big", big);
  write("empty", "");
  write("crlf",
        "\xEF\xBB\xBF"
        "a\r\nb");
  EXPECT_EQ(read("big"), big);
  EXPECT_EQ(read("empty"), "");
  EXPECT_EQ(read("crlf"),
            "\xEF\xBB\xBF"
            "a\r\nb");
  // Files whose size the system does not report in advance.
  const auto proc = read_whole_file("/proc/self/status");
  ASSERT_TRUE(proc.ok());
  EXPECT_NE(proc->find("Name:"), std::string::npos);
}

TEST_F(Scratch, ReadFailuresGiveTheErrorNumber) {
  for (const auto& [name, error] :
       std::vector<std::pair<std::string, int>>{{path("missing"), ENOENT},
                                                {dir_.string(), EISDIR},
                                                {std::string("a\0b", 3), kPathHasNul}}) {
    const auto read = read_whole_file(name);
    ASSERT_FALSE(read.ok()) << name;
    EXPECT_EQ(read.error(), error) << name;
    // Each failure gives the same number from read_whole_file and from compare_file.
    const auto compared = compare_file(name, "");
    ASSERT_FALSE(compared.ok()) << name;
    EXPECT_EQ(compared.error(), error) << name;
  }
  EXPECT_EQ(read_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(read_error_text(kPathHasNul), "file name contained an unexpected NUL byte");
  EXPECT_EQ(read_error_text(kNotRegularFile), "not a regular file");
}

// A FIFO without a writer would block an open or read for ever, a device
// like /dev/zero never ends, and a socket cannot be opened: none of them is
// read, directly or through a symbolic link, and each fails at once.
TEST_F(Scratch, OnlyRegularFilesAreRead) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path("zero"));
  fs::create_symlink(path("fifo"), path("fifo-link"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = path("socket");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  // Copies the terminating NUL too; the size check above keeps it within sun_path.
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  // Binding creates the socket's node in the folder, which the loop then tries to read.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  for (const std::string name : {"fifo", "fifo-link", "zero", "socket"}) {
    const auto read = read_whole_file(path(name));
    ASSERT_FALSE(read.ok()) << name;
    EXPECT_EQ(read.error(), kNotRegularFile) << name;
    const auto compared = compare_file(path(name), "");
    ASSERT_FALSE(compared.ok()) << name;
    EXPECT_EQ(compared.error(), kNotRegularFile) << name;
  }
  ::close(sock);
}

struct CompareCase {
  const char* name;
  std::string file;
  std::string expected;
  bool equal;
};

class FileComparison : public Scratch, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(FileComparison, ComparesByteForByte) {
  const CompareCase& c = GetParam();
  write("f", c.file);
  const auto equal = compare_file(path("f"), c.expected);
  ASSERT_TRUE(equal.ok());
  EXPECT_EQ(*equal, c.equal);
}

const std::string kLong(200 * 1024 + 3, 'q');  // several read pieces

// Each case is named in the test output by its name field; the Long cases differ only in the last
// byte, or by one byte of length.
INSTANTIATE_TEST_SUITE_P(
    Platform, FileComparison,
    ::testing::Values(
        CompareCase{"Same", "a\r\nb\n", "a\r\nb\n", true}, CompareCase{"BothEmpty", "", "", true},
        CompareCase{"FileLacksFinalNewline", "ab", "ab\n", false},
        CompareCase{"FileHasMore", "ab\n", "ab", false}, CompareCase{"EmptyFile", "", "ab", false},
        CompareCase{"EmptyText", "ab", "", false},
        CompareCase{"FirstByteDiffers", "xb", "ab", false},
        CompareCase{"LongSame", kLong, kLong, true},
        CompareCase{"LongLastByteDiffers", kLong.substr(0, kLong.size() - 1) + "r", kLong, false},
        CompareCase{"LongOneMore", kLong + "q", kLong, false},
        CompareCase{"LongOneLess", kLong.substr(1), kLong, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The comparison reads no more than the expected text and one byte: a
// (sparse) file of 64 GiB against a short text is answered at once.
TEST_F(Scratch, ComparisonStopsOneBytePastTheText) {
  const int fd = ::open(path("huge").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate extends the file to 64 GiB without writing, so its bytes read as zeros.
  ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
  ::close(fd);
  // The first ten bytes match the ten NUL bytes, so the answer false comes only from the byte past
  // the text.
  const auto huge = compare_file(path("huge"), std::string(10, '\0'));
  ASSERT_TRUE(huge.ok());
  EXPECT_FALSE(*huge);
  // Files whose size the system reports as 0 are still read.
  ASSERT_TRUE(read_whole_file("/proc/self/stat").ok());
  // /proc/self/stat has content, so it differs from the empty text.
  const auto proc_stat = compare_file("/proc/self/stat", "");
  ASSERT_TRUE(proc_stat.ok());
  EXPECT_FALSE(*proc_stat);
}

TEST_F(Scratch, RenameNeverReplaces) {
  write("a", "A");
  write("b", "B");
  fs::create_directory(path("empty-dir"));
  // A file, or even an empty directory, at the target makes the rename fail with EEXIST, and both
  // sources stay as they were.
  EXPECT_EQ(rename_noreplace(path("a").c_str(), path("b").c_str()).error(), EEXIST);
  EXPECT_EQ(rename_noreplace(path("a").c_str(), path("empty-dir").c_str()).error(), EEXIST);
  EXPECT_EQ(read("a"), "A");
  EXPECT_EQ(read("b"), "B");
  EXPECT_EQ(rename_noreplace(path("missing").c_str(), path("c").c_str()).error(), ENOENT);
  EXPECT_TRUE(rename_noreplace(path("a").c_str(), path("c").c_str()).ok());
  EXPECT_FALSE(fs::exists(path("a")));
  EXPECT_EQ(read("c"), "A");
}

TEST(Platform, ThreadNameKeepsTheFirstFifteenBytes) {
  std::string seen;
  std::thread([&] {
    // "quenbrix-parse-12" is 17 bytes; the name is set on a fresh thread so the test's own thread
    // keeps its name.
    EXPECT_TRUE(set_thread_name(pthread_self(), "quenbrix-parse-12").ok());
    char buffer[64] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    seen = buffer;
  }).join();
  EXPECT_EQ(seen, "quenbrix-parse-");
  EXPECT_GE(online_processor_count(), 1u);
  EXPECT_EQ(current_process_id(), getpid());
}
