// Buffered output to a byte sink, and the writing of a format (format.h) into it.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "format.h"

namespace console {

// Writes all of bytes to the output; returns false if that failed.
using WriteOutput = std::function<bool(std::span<const char> bytes)>;

struct OutputBuffer {
    std::span<char> buffer;
    const WriteOutput& sink;
    std::size_t used = 0;
    std::size_t reserved = 0;  // the room the last reserve made, from used on
    bool failed = false;       // once set, nothing more is written
};

// Hands everything buffered to the sink.
void flush(OutputBuffer& out);

// Makes room for bytes more, flushing first if needed, and returns where they go. bytes is at
// most the buffer's size, which the callers check at compile time for every text and answer.
inline char* reserve(OutputBuffer& out, std::size_t bytes) {
    assert(bytes <= out.buffer.size());
    if (out.buffer.size() - out.used < bytes) {
        flush(out);
    }
    out.reserved = bytes;
    return out.buffer.data() + out.used;
}

// Takes what was written from reserve's result up to cursor into the buffer. This is the one
// place where the fill grows: in a build with assertions, it checks that the writing kept to
// the reservation and to the buffer.
inline void commit(OutputBuffer& out, const char* cursor) {
    const auto filled = static_cast<std::size_t>(cursor - out.buffer.data());
    assert(filled >= out.used && filled - out.used <= out.reserved && filled <= out.buffer.size());
    out.used = filled;
}

// Appends FORMAT with each %d replaced by the next of values to the buffer.
template <const auto& FORMAT, std::size_t VALUES = FORMAT.piece_starts.size() - 2>
void put(OutputBuffer& out, const std::array<std::int32_t, VALUES>& values = {}) {
    commit(out, append<FORMAT>(reserve(out, FORMAT.most_bytes), values));
}

}  // namespace console
