// The per-line state (coordinate texts, slot values, point pair, result, message) has one copy
// for each thread where the batch mode evaluates a file on several threads. The Windows build
// has no threads, and there it stays plain global state.
#pragma once

#if defined(_WIN32)
#define TARVEK_PER_THREAD
#else
#define TARVEK_PER_THREAD thread_local
#endif
