// The formats of the program's texts: printf-style texts whose only conversion is %d, split
// into their fixed pieces at compile time, and the writing of one at a cursor, with its values
// in decimal. Where the bytes go, and the room for them, is the output buffer's part
// (output_buffer.h).
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "decimal.h"
#include "platform.h"

namespace console {

// A printf-style text whose only conversions are VALUES times %d, split at compile time into
// the fixed pieces around them, with each newline already turned into LINE_END.
template <std::size_t VALUES, std::size_t CAPACITY>
struct Format {
    std::array<char, CAPACITY> bytes;  // the pieces, one after the other
    std::array<std::size_t, VALUES + 2> piece_starts;
    std::size_t most_bytes;  // the longest text it can produce

    [[nodiscard]] constexpr std::string_view piece(std::size_t i) const {
        return {bytes.data() + piece_starts[i], piece_starts[i + 1] - piece_starts[i]};
    }
};

namespace detail {
void format_has_other_conversions_than_its_values();  // never defined: a compile-time error
}

template <std::size_t VALUES, std::size_t SIZE>
consteval auto format(const char (&text)[SIZE]) {
    Format<VALUES, SIZE * 2> result{};
    std::size_t used = 0;
    std::size_t piece = 0;
    result.piece_starts[0] = 0;
    for (std::size_t i = 0; i + 1 < SIZE; ++i) {
        if (text[i] == '%' && text[i + 1] == 'd' && piece < VALUES) {
            result.piece_starts[++piece] = used;
            ++i;
        } else if (text[i] == '%') {
            detail::format_has_other_conversions_than_its_values();
        } else if (text[i] == '\n') {
            for (const char c : LINE_END) {
                result.bytes[used++] = c;
            }
        } else {
            result.bytes[used++] = text[i];
        }
    }
    if (piece != VALUES) {
        detail::format_has_other_conversions_than_its_values();
    }
    result.piece_starts[VALUES + 1] = used;
    result.most_bytes = used + VALUES * MAX_DECIMAL_CHARS;
    return result;
}

// Returns first with the text of then, which has no values, appended to its last piece, so
// that the two are copied as one piece.
template <std::size_t VALUES, std::size_t CAPACITY, std::size_t THEN_CAPACITY>
consteval auto followed_by(const Format<VALUES, CAPACITY>& first,
                           const Format<0, THEN_CAPACITY>& then) {
    Format<VALUES, CAPACITY + THEN_CAPACITY> result{};
    const std::size_t used = first.piece_starts[VALUES + 1];
    for (std::size_t i = 0; i < used; ++i) {
        result.bytes[i] = first.bytes[i];
    }
    const std::string_view text = then.piece(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        result.bytes[used + i] = text[i];
    }
    result.piece_starts = first.piece_starts;
    result.piece_starts[VALUES + 1] = used + text.size();
    result.most_bytes = first.most_bytes + then.most_bytes;
    return result;
}

namespace detail {
// Copies FORMAT's piece I, whose size is known at compile time, and returns the end. The copy
// goes in chunks of at most 16 bytes, each a few moves: 32-bit x86 without SSE copies a longer
// piece in a loop.
template <const auto& FORMAT, std::size_t I>
inline char* append_piece(char* cursor) {
    constexpr std::string_view PIECE = FORMAT.piece(I);
    constexpr std::size_t CHUNK = 16;
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        (std::memcpy(cursor + K * CHUNK, PIECE.data() + K * CHUNK,
                     std::min(CHUNK, PIECE.size() - K * CHUNK)),
         ...);
    }
    (std::make_index_sequence<(PIECE.size() + CHUNK - 1) / CHUNK>{});
    return cursor + PIECE.size();
}

// Writes FORMAT from its piece FIRST on and returns the end: each piece followed by the next of
// values, in decimal, then the last piece.
template <const auto& FORMAT, std::size_t FIRST, std::size_t VALUES>
inline char* append_from(char* cursor, const std::array<std::int32_t, VALUES>& values) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((assert(values[I] >= 0), cursor = append_decimal(append_piece<FORMAT, FIRST + I>(cursor),
                                                          static_cast<std::uint32_t>(values[I]))),
         ...);
    }
    (std::make_index_sequence<VALUES>{});
    static_assert(FIRST + VALUES + 2 == FORMAT.piece_starts.size());
    return append_piece<FORMAT, FIRST + VALUES>(cursor);
}
}  // namespace detail

// Writes FORMAT at cursor with each %d replaced by the next of values, none negative, in
// decimal, and returns the end. There must be room for FORMAT.most_bytes.
template <const auto& FORMAT, std::size_t VALUES = FORMAT.piece_starts.size() - 2>
inline char* append(char* cursor, const std::array<std::int32_t, VALUES>& values = {}) {
    return detail::append_from<FORMAT, 0>(cursor, values);
}

// Writes the rest of FORMAT after its first %d, which the caller has written: the same as
// append from there on, values taking the %d after the first.
template <const auto& FORMAT, std::size_t VALUES = FORMAT.piece_starts.size() - 3>
inline char* append_after_first(char* cursor, const std::array<std::int32_t, VALUES>& values = {}) {
    return detail::append_from<FORMAT, 1>(cursor, values);
}

}  // namespace console
