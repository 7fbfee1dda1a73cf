// A preloaded library that makes one allocation of the program fail: the Nth call of the
// malloc family or of operator new on the main thread, N from TARVEK_FAIL_ALLOCATION. (The
// program's worker threads allocate nothing; what is allocated on them is the thread
// library's or a sanitizer's own, and failing that would test those, not the program.) (An operator new linked
// into the program itself allocates through malloc, so it is counted there.) When it has failed
// that call it creates the file TARVEK_FAIL_ALLOCATION_MARK names, so that the test knows a failure
// was injected. Every other call goes on to the allocator that would have served it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using MallocFunction = void* (*)(std::size_t);
using CallocFunction = void* (*)(std::size_t, std::size_t);
using ReallocFunction = void* (*)(void*, std::size_t);
using FreeFunction = void (*)(void*);
using AlignedFunction = void* (*)(std::size_t, std::size_t);
using PosixMemalignFunction = int (*)(void**, std::size_t, std::size_t);
using NewFunction = void* (*)(std::size_t);
using NothrowNewFunction = void* (*)(std::size_t, const std::nothrow_t&);

MallocFunction next_malloc = nullptr;
CallocFunction next_calloc = nullptr;
ReallocFunction next_realloc = nullptr;
FreeFunction next_free = nullptr;
AlignedFunction next_aligned_alloc = nullptr;
AlignedFunction next_memalign = nullptr;
PosixMemalignFunction next_posix_memalign = nullptr;
NewFunction next_new = nullptr;
NewFunction next_new_array = nullptr;
NothrowNewFunction next_nothrow_new = nullptr;
NothrowNewFunction next_nothrow_new_array = nullptr;

// dlsym may allocate while the functions above are looked up: those few bytes come from here.
alignas(std::max_align_t) char bootstrap[4096];
std::size_t bootstrap_used = 0;
bool resolving = false;

void* bootstrap_allocate(std::size_t size) {
    const std::size_t aligned =
        (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (bootstrap_used + aligned > sizeof bootstrap) {
        return nullptr;
    }
    void* memory = bootstrap + bootstrap_used;
    bootstrap_used += aligned;
    return memory;
}

bool from_bootstrap(const void* memory) {
    const char* p = static_cast<const char*>(memory);
    return p >= bootstrap && p < bootstrap + sizeof bootstrap;
}

template <typename Function> void look_up(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void resolve() {
    if (next_malloc != nullptr || resolving) {
        return;
    }
    resolving = true;
    look_up(next_calloc, "calloc");
    look_up(next_realloc, "realloc");
    look_up(next_free, "free");
    look_up(next_aligned_alloc, "aligned_alloc");
    look_up(next_memalign, "memalign");
    look_up(next_posix_memalign, "posix_memalign");
    look_up(next_new, "_Znwm");
    look_up(next_new_array, "_Znam");
    look_up(next_nothrow_new, "_ZnwmRKSt9nothrow_t");
    look_up(next_nothrow_new_array, "_ZnamRKSt9nothrow_t");
    look_up(next_malloc, "malloc");
    resolving = false;
}

long calls = 0;
long fail_at = -1; // -1 until the environment can be read

// Whether this call is the one to fail. Calls made before the C library has set up the
// environment (a sanitizer runtime's own start-up) are not counted.
bool fails_now() {
    if (fail_at < 0) {
        const char* n = std::getenv("TARVEK_FAIL_ALLOCATION");
        if (n == nullptr) {
            return false;
        }
        fail_at = std::strtol(n, nullptr, 10);
    }
    if (fail_at <= 0 || syscall(SYS_gettid) != getpid() || ++calls != fail_at) {
        return false;
    }
    if (const char* mark = std::getenv("TARVEK_FAIL_ALLOCATION_MARK")) {
        const int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            close(fd);
        }
    }
    errno = ENOMEM;
    return true;
}

} // namespace

extern "C" {

void* malloc(std::size_t size) {
    resolve();
    if (resolving || next_malloc == nullptr) {
        return bootstrap_allocate(size);
    }
    return fails_now() ? nullptr : next_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    resolve();
    if (resolving || next_calloc == nullptr) {
        // The bootstrap block is zero and handed out once.
        return count != 0 && size > sizeof bootstrap / count ? nullptr
                                                             : bootstrap_allocate(count * size);
    }
    return fails_now() ? nullptr : next_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) {
    resolve();
    if (from_bootstrap(memory)) {
        void* moved = malloc(size);
        if (moved != nullptr) {
            const std::size_t room =
                static_cast<std::size_t>(bootstrap + sizeof bootstrap - static_cast<char*>(memory));
            std::memcpy(moved, memory, size < room ? size : room);
        }
        return moved;
    }
    return fails_now() ? nullptr : next_realloc(memory, size);
}

void free(void* memory) {
    if (memory == nullptr || from_bootstrap(memory)) {
        return;
    }
    resolve();
    next_free(memory);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    resolve();
    return fails_now() ? nullptr : next_aligned_alloc(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    resolve();
    return fails_now() ? nullptr : next_memalign(alignment, size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
    resolve();
    return fails_now() ? ENOMEM : next_posix_memalign(memory, alignment, size);
}

} // extern "C"

// For a program whose operator new is in a shared library (a sanitizer's, or the C++ runtime's).
void* operator new(std::size_t size) {
    resolve();
    if (fails_now()) {
        throw std::bad_alloc();
    }
    return next_new(size);
}

void* operator new[](std::size_t size) {
    resolve();
    if (fails_now()) {
        throw std::bad_alloc();
    }
    return next_new_array(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    resolve();
    return fails_now() ? nullptr : next_nothrow_new(size, tag);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    resolve();
    return fails_now() ? nullptr : next_nothrow_new_array(size, tag);
}
