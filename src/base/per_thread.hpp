// The per-line state (coordinate texts, slot values, point pair, result, message) has one copy
// for each thread, as the batch mode evaluates a large file on several threads at once.
#pragma once

#define TARVEK_PER_THREAD thread_local
