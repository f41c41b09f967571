// Buffered, formatted output to a byte sink.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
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

// A printf-style text whose only conversions are VALUES times %d, split at compile time into
// the fixed pieces around them.
template <std::size_t VALUES>
struct Format {
    std::array<std::string_view, VALUES + 1> pieces;
    std::size_t most_bytes;  // the longest text it can produce
};

namespace detail {
void format_has_other_conversions_than_its_values();  // never defined: a compile-time error
}

template <std::size_t VALUES>
consteval Format<VALUES> format(std::string_view text) {
    constexpr std::size_t MAX_DECIMAL_CHARS = 11;  // "-2147483648"
    Format<VALUES> result{};
    result.most_bytes = text.size() + VALUES * MAX_DECIMAL_CHARS;
    for (std::size_t i = 0; i < VALUES; ++i) {
        const std::size_t at = text.find("%d");
        if (at == std::string_view::npos) {
            detail::format_has_other_conversions_than_its_values();
        }
        result.pieces[i] = text.substr(0, at);
        text.remove_prefix(at + 2);
    }
    if (text.find('%') != std::string_view::npos) {
        detail::format_has_other_conversions_than_its_values();
    }
    result.pieces[VALUES] = text;
    return result;
}

// Hands everything buffered to the sink.
void flush(OutputBuffer& out);

// Appends format with each %d replaced by the next of values, in decimal.
template <std::size_t VALUES>
void put(OutputBuffer& out, const Format<VALUES>& format,
         const std::array<std::int32_t, VALUES>& values = {}) {
    if (out.buffer.size() - out.used < format.most_bytes) {
        flush(out);
    }
    char* cursor = out.buffer.data() + out.used;
    for (std::size_t i = 0; i < VALUES; ++i) {
        std::memcpy(cursor, format.pieces[i].data(), format.pieces[i].size());
        cursor += format.pieces[i].size();
        cursor = std::to_chars(cursor, out.buffer.data() + out.buffer.size(), values[i]).ptr;
    }
    std::memcpy(cursor, format.pieces[VALUES].data(), format.pieces[VALUES].size());
    cursor += format.pieces[VALUES].size();
    out.used = static_cast<std::size_t>(cursor - out.buffer.data());
}

}  // namespace console
