#include "platform/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os_error.hpp"

namespace quenbrix::platform {

namespace {

// 0 for a regular file, EISDIR for a directory, kNotRegularFile otherwise.
int regular_file_check(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  return kNotRegularFile;
}

// Closes the descriptor when the read is over, whichever way it ends.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Opens `path` for reading if it is a regular file: 0, or the failure.
  int open(std::string_view path, struct stat& st) {
    if (path.find('\0') != std::string_view::npos) return kPathHasNul;
    const std::string c_path(path);
    // Checked before opening, so that no FIFO or device is ever opened
    // on purpose: opening some devices acts on them.
    if (::stat(c_path.c_str(), &st) != 0) return errno;
    if (const int check = regular_file_check(st); check != 0) return check;
    // Without blocking, in case a FIFO took the file's place meanwhile;
    // the flag does nothing to the reads of a regular file.
    do {
      fd_ = ::open(c_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return errno;
    if (::fstat(fd_, &st) != 0) return errno;
    return regular_file_check(st);
  }

  // Reads up to `size` bytes into `buffer`: the count, or -1 with errno set.
  ssize_t read(char* buffer, std::size_t size) {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0 || errno != EINTR) return got;
    }
  }

 private:
  int fd_ = -1;
};

}  // namespace

Expected<std::string, int> read_whole_file(std::string_view path) {
  OpenFile file;
  struct stat st {};
  if (const int error = file.open(path, st); error != 0) return unexpected(error);

  const std::size_t capacity = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  // One byte beyond the reported size lets a single read see the end of
  // file without growing the buffer.
  std::string out;
  out.resize(capacity + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(out.size() < 4096 ? 8192 : out.size() * 2);
    const ssize_t got = file.read(out.data() + used, out.size() - used);
    if (got < 0) return unexpected(errno);
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  out.resize(used);
  return out;
}

Expected<bool, int> compare_file(std::string_view path, std::string_view expected) {
  OpenFile file;
  struct stat st {};
  if (const int error = file.open(path, st); error != 0) return unexpected(error);

  // Pieces of at most this size: memory stays small however long the
  // expected text or the file is.
  char buffer[64 * 1024];
  std::size_t compared = 0;
  for (;;) {
    // Up to one byte beyond the expected text: enough to see that the
    // file ends there, or that it is longer.
    const std::size_t want = std::min(sizeof buffer, expected.size() - compared + 1);
    const ssize_t got = file.read(buffer, want);
    if (got < 0) return unexpected(errno);
    const auto n = static_cast<std::size_t>(got);
    if (n == 0) return compared == expected.size();
    if (n > expected.size() - compared || std::memcmp(buffer, expected.data() + compared, n) != 0) {
      return false;
    }
    compared += n;
  }
}

std::string read_error_text(int error) {
  if (error == kPathHasNul) return "file name contained an unexpected NUL byte";
  if (error == kNotRegularFile) return "not a regular file";
  return os_error_text(error);
}

}  // namespace quenbrix::platform
