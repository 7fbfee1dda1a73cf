// A preloaded library that makes the program's input or output fail part way, as a bad disk
// would: with TARVEK_FAIL_READ_AFTER=N, reads of files (any descriptor but the three standard
// streams) hand out N bytes in all and then fail with EIO; with TARVEK_FAIL_WRITE_AFTER=N,
// writes to standard output take N bytes in all and then fail with EIO.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

// The bytes still to let through, or -1 for no limit; set from the environment on first use.
long long read_budget = -2;
long long write_budget = -2;

long long budget_from(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoll(value) : -1;
}

// How much of a transfer of size bytes the budget allows; -1 when it allows nothing more.
long long allow(long long& budget, const char* name, std::size_t size) {
    if (budget == -2) {
        budget = budget_from(name);
    }
    if (budget < 0) {
        return static_cast<long long>(size);
    }
    if (budget == 0 && size > 0) {
        return -1;
    }
    return static_cast<long long>(size) < budget ? static_cast<long long>(size) : budget;
}

ssize_t limited_read(int fd, void* buffer, std::size_t size) {
    if (fd <= 2) {
        return syscall(SYS_read, fd, buffer, size);
    }
    const long long allowed = allow(read_budget, "TARVEK_FAIL_READ_AFTER", size);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    const ssize_t got = syscall(SYS_read, fd, buffer, static_cast<std::size_t>(allowed));
    if (got > 0 && read_budget >= 0) {
        read_budget -= got;
    }
    return got;
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t size) {
    return limited_read(fd, buffer, size);
}

// What a fortified build calls for read.
extern "C" ssize_t __read_chk(int fd, void* buffer, std::size_t size, std::size_t) {
    return limited_read(fd, buffer, size);
}

extern "C" ssize_t write(int fd, const void* buffer, std::size_t size) {
    if (fd != STDOUT_FILENO) {
        return syscall(SYS_write, fd, buffer, size);
    }
    const long long allowed = allow(write_budget, "TARVEK_FAIL_WRITE_AFTER", size);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    const ssize_t put = syscall(SYS_write, fd, buffer, static_cast<std::size_t>(allowed));
    if (put > 0 && write_budget >= 0) {
        write_budget -= put;
    }
    return put;
}
