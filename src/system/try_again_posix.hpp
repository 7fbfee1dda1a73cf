// The one answer, for reads and writes alike, to a call on a descriptor that did not go
// through.
#pragma once

#include <poll.h>

#include <cerrno>

namespace tarvek {

// After a read or write of fd failed: whether to make it again, as a blocking call would have
// waited. An interrupted call is made again; on a descriptor that whoever shared it left
// non-blocking, once poll says it is ready for events (POLLIN or POLLOUT).
inline bool try_again(int fd, short events) {
    if (errno == EINTR) {
        return true;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready{fd, events, 0};
        return poll(&ready, 1, -1) >= 0 || errno == EINTR;
    }
    return false;
}

} // namespace tarvek
