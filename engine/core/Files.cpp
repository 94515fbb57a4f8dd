#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sb::files {

namespace {
std::string megabytes(size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

std::string read(const std::string& path, std::string& contents, size_t maxBytes) {
    contents.clear();
    // Non-blocking, so that opening a FIFO without a writer returns at once; the checks below
    // then refuse it.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "no such file";
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (st.st_size < 0 || size_t(st.st_size) > maxBytes) return "larger than " + megabytes(maxBytes);
    // One byte past the size seen, so that a file growing while it is read still meets the cap.
    contents.resize(size_t(st.st_size) + 1);
    size_t got = 0;
    while (true) {
        if (got == contents.size()) {
            if (got > maxBytes) {
                contents.clear();
                return "larger than " + megabytes(maxBytes);
            }
            contents.resize(std::min(maxBytes + 1, got * 2));
        }
        ssize_t n = ::read(file.fd, contents.data() + got, contents.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            contents.clear();
            return std::string("cannot be read: ") + std::strerror(errno);
        }
        if (n == 0) break;
        got += size_t(n);
    }
    contents.resize(got);
    return {};
}

}  // namespace sb::files
