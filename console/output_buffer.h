// Buffered, formatted output to a byte sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

namespace console {

// Writes all of bytes to the output; returns false if that failed.
using WriteOutput = std::function<bool(std::span<const char> bytes)>;

struct OutputBuffer {
    std::span<char> buffer;
    const WriteOutput& sink;
    std::size_t used = 0;
    bool failed = false;  // once set, nothing more is written
};

// Appends format with each %d replaced by the next of values, in decimal.
void put(OutputBuffer& out, std::string_view format, std::initializer_list<std::int32_t> values);

// Hands everything buffered to the sink.
void flush(OutputBuffer& out);

}  // namespace console
