#include "platform/file_read.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenbrix::platform {

int read_whole_file(std::string_view path, std::string& out) {
    if (path.find('\0') != std::string_view::npos) return kPathHasNul;
    const std::string c_path(path);
    int fd;
    do {
        fd = ::open(c_path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;

    struct stat st {};
    std::size_t capacity = 0;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) capacity = static_cast<std::size_t>(st.st_size);
    // One byte beyond the reported size lets a single read see the end of
    // file without growing the buffer.
    out.resize(capacity + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == out.size()) out.resize(out.size() < 4096 ? 8192 : out.size() * 2);
        const ssize_t got = ::read(fd, out.data() + used, out.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    out.resize(used);
    return 0;
}

}  // namespace quenbrix::platform
