// A preloaded library that makes the program's input or output fail part way, as a bad disk
// would: with TARVEK_FAIL_READ_AFTER=N, the bytes of a file (any descriptor but the three
// standard streams) from offset N on cannot be read: a read or pread that reaches them hands
// out the bytes before and then fails with EIO; with TARVEK_FAIL_READ_ONCE_AT=N the fault
// passes: the first read or pread that reaches the byte at offset N hands out the bytes
// before it, the next one to start there fails with EIO, and every read after that goes
// through, from any thread; with TARVEK_FAIL_WHOLE_AFTER=N, a read or pread that reaches the
// bytes from N on fails with EIO at once, handing out nothing, as some file systems fail (a
// read past the end of the file reaches no byte, and a file that ends before N has none); with
// TARVEK_FAIL_WRITE_AFTER=N, writes to standard output take N bytes in all and then fail with
// EIO, and so do those to standard error where it is the same file or pipe (2>&1): the two
// share the budget, as they share a disk that fills; with TARVEK_FAIL_CLOSE set, closing a file it
// read closes it and fails with EIO, as on a network file system that reports a failed write-back.
// A file that changes while it is read: with TARVEK_GROW_FROM=N it ends at N until a read reaches
// that end, and holds all its bytes after that read; with TARVEK_SHRINK_AT=N the first read that
// reaches the byte at N finds that the file ends there, and so does every read after.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

// The bytes still to let through, or -1 for no limit; set from the environment on first use.
long long read_budget = -2;
long long write_budget = -2;
long long read_once_at = -2;
long long whole_budget = -2;
long long grow_from = -2;
long long shrink_at = -2;
std::atomic<bool> read_once_failed{false};
std::atomic<bool> grown{false};
std::atomic<bool> shrunk{false};
std::atomic<int> last_read_fd{-1}; // the file a close fails for, with TARVEK_FAIL_CLOSE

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

// Reads size bytes at offset (the file position when offset is -1), up to the bad bytes.
ssize_t limited_read(int fd, void* buffer, std::size_t size, long long offset) {
    if (fd <= 2) {
        return syscall(SYS_read, fd, buffer, size);
    }
    last_read_fd.store(fd);
    if (read_budget == -2) {
        read_budget = budget_from("TARVEK_FAIL_READ_AFTER");
        read_once_at = budget_from("TARVEK_FAIL_READ_ONCE_AT");
        whole_budget = budget_from("TARVEK_FAIL_WHOLE_AFTER");
        grow_from = budget_from("TARVEK_GROW_FROM");
        shrink_at = budget_from("TARVEK_SHRINK_AT");
    }
    const long long at = offset >= 0 ? offset : lseek(fd, 0, SEEK_CUR);
    const auto end = at + static_cast<long long>(size);
    if (whole_budget >= 0 && at >= 0 && size > 0 && end > whole_budget) {
        struct stat info;
        if (fstat(fd, &info) != 0 || (whole_budget < info.st_size && at < info.st_size)) {
            errno = EIO;
            return -1;
        }
    }
    // The end of a file that changes, for this read.
    long long file_end = -1;
    if (grow_from >= 0 && at >= 0 && !grown.load()) {
        file_end = grow_from;
        if (end >= grow_from) {
            grown.store(true);
        }
    }
    if (shrink_at >= 0 && at >= 0) {
        if (at <= shrink_at && shrink_at < end) {
            shrunk.store(true);
        }
        if (shrunk.load()) {
            file_end = file_end >= 0 ? std::min(file_end, shrink_at) : shrink_at;
        }
    }
    if (file_end >= 0) {
        if (at >= file_end) {
            return 0;
        }
        size = std::min(size, static_cast<std::size_t>(file_end - at));
    }
    if (read_once_at >= 0 && at >= 0 && at <= read_once_at &&
        read_once_at < at + static_cast<long long>(size) && !read_once_failed.load()) {
        if (at < read_once_at) {
            size = static_cast<std::size_t>(read_once_at - at);
        } else if (!read_once_failed.exchange(true)) {
            errno = EIO;
            return -1;
        }
    }
    if (read_budget >= 0 && at >= 0 && size > 0) {
        if (at >= read_budget) {
            errno = EIO;
            return -1;
        }
        if (static_cast<long long>(size) > read_budget - at) {
            size = static_cast<std::size_t>(read_budget - at);
        }
    }
    return offset >= 0 ? syscall(SYS_pread64, fd, buffer, size, offset)
                       : syscall(SYS_read, fd, buffer, size);
}

// Whether standard error is the file or pipe standard output is, as after 2>&1.
bool stderr_is_stdout() {
    static const bool same = [] {
        struct stat out;
        struct stat err;
        return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
               out.st_dev == err.st_dev && out.st_ino == err.st_ino;
    }();
    return same;
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t size) {
    return limited_read(fd, buffer, size, -1);
}

extern "C" ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) {
    return limited_read(fd, buffer, size, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, std::size_t size, off_t offset) {
    return limited_read(fd, buffer, size, offset);
}

// What a fortified build calls for read and pread.
extern "C" ssize_t __read_chk(int fd, void* buffer, std::size_t size, std::size_t) {
    return limited_read(fd, buffer, size, -1);
}

extern "C" ssize_t __pread_chk(int fd, void* buffer, std::size_t size, off_t offset, std::size_t) {
    return limited_read(fd, buffer, size, offset);
}

extern "C" ssize_t __pread64_chk(int fd, void* buffer, std::size_t size, off_t offset,
                                 std::size_t) {
    return limited_read(fd, buffer, size, offset);
}

extern "C" int close(int fd) {
    const int closed = static_cast<int>(syscall(SYS_close, fd));
    if (closed == 0 && fd > 2 && fd == last_read_fd.load() && std::getenv("TARVEK_FAIL_CLOSE")) {
        errno = EIO;
        return -1;
    }
    return closed;
}

extern "C" ssize_t write(int fd, const void* buffer, std::size_t size) {
    if (fd != STDOUT_FILENO && (fd != STDERR_FILENO || !stderr_is_stdout())) {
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
