// A chunk's messages put together by a worker, once the lines before the chunk are counted: the
// writer then only copies them, as it copies the results.
#include "batch/chunk.hpp"

#include "report/line_error.hpp"

#include <cstring>

namespace tarvek {

void format_chunk_messages(Chunk& chunk) {
    std::array<std::size_t, most_messages> lengths{};
    for (std::size_t i = 0; i < chunk.message_count; ++i) {
        lengths[i] = std::strlen(chunk.messages[i]);
    }
    char* const end = chunk.out + chunk.out_size;
    char* const room_end = chunk.out + chunk.out_capacity;
    char* put = end;
    const char* at = chunk.out;
    // A message that finds no room stays a mark, and so does every one after it.
    const auto room_for = [&](const char* mark, std::size_t more) {
        const auto index = static_cast<unsigned char>(mark[1]);
        return static_cast<std::size_t>(room_end - put) >=
               more + line_error_frame_bytes + lengths[index];
    };
    for (;;) {
        const void* found = std::memchr(at, '\0', static_cast<std::size_t>(end - at));
        if (found == nullptr) {
            return;
        }
        char* const first = chunk.out + (static_cast<const char*>(found) - chunk.out);
        if (!room_for(first, sizeof(MessageRun))) {
            return;
        }
        char* const header = put;
        put += sizeof(MessageRun);
        MessageRun run;
        const char* mark = first;
        do {
            const auto index = static_cast<unsigned char>(mark[1]);
            ChunkLine line;
            std::memcpy(&line, mark + 2, sizeof line);
            put = format_line_error(put, chunk.line_base + line, chunk.messages[index],
                                    lengths[index]);
            mark += mark_bytes;
            ++run.marks;
        } while (mark < end && *mark == '\0' && room_for(mark, 0));
        run.bytes = static_cast<std::uint32_t>(put - header - sizeof run);
        std::memcpy(header, &run, sizeof run);
        first[1] = static_cast<char>(formatted_run);
        if (mark < end && *mark == '\0') {
            return;
        }
        at = mark;
    }
}

} // namespace tarvek
