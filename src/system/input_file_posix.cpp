/*
 * Carries out the input operations with POSIX calls on a plain file descriptor. Reads repeat where
 * a failure is only temporary, so a caller gets data, end of file or -1. The queries ask fstat
 * about the open descriptor, not a name, so they describe the file being read.
 */
#include "system/input_file.hpp"

#include "system/try_again_posix.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarvek {
namespace {

bool same_regular_file(const struct stat& a, int fd) {
    struct stat b;
    return fstat(fd, &b) == 0 && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

InputHandle open_input(const char* name) {
    int fd;
    do {
        fd = open(name, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

long read_input(InputHandle input, unsigned char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = read(input, buffer, size);
        if (got >= 0) {
            return static_cast<long>(got);
        }
        if (!try_again(input, POLLIN)) {
            return -1;
        }
    }
}

long read_input_at(InputHandle input, unsigned char* buffer, std::size_t size, long long offset) {
    for (;;) {
        const ssize_t got = pread(input, buffer, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR) {
            return static_cast<long>(got);
        }
    }
}

// When fdopen fails, the descriptor stays open and is still the caller's to close.
std::FILE* input_stream(InputHandle input) {
    return fdopen(input, "rb");
}

bool close_input(InputHandle input) {
    // An interrupted close counts as done: Linux has already released the descriptor, and a second
    // close could hit a file another thread just opened.
    return close(input) == 0 || errno == EINTR;
}

bool input_may_wait(InputHandle input) {
    struct stat info;
    // An input that fstat cannot examine counts as one that may wait.
    return fstat(input, &info) != 0 || !S_ISREG(info.st_mode);
}

long long input_size(InputHandle input) {
    struct stat info;
    return fstat(input, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size)
                                                             : -1;
}

unsigned input_is_output(InputHandle input) {
    struct stat info;
    if (fstat(input, &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    const off_t position = lseek(input, 0, SEEK_CUR);
    // At the end nothing is left to read: an empty file gives 0 >= 0 and returns 0, while position
    // 40 of 100 goes on to the comparison.
    if (position < 0 || position >= info.st_size) {
        return 0;
    }
    return (same_regular_file(info, STDOUT_FILENO) ? input_is_stdout : 0) |
           (same_regular_file(info, STDERR_FILENO) ? input_is_stderr : 0);
}

} // namespace tarvek
