// Decimal digits of unsigned 32-bit integers, written from the most significant end, two at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace console {

inline constexpr std::size_t MAX_DECIMAL_CHARS = 10;  // "4294967295"

namespace detail {

inline constexpr std::string_view DIGIT_PAIRS =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// pair < 100: its two digits, 0 first where pair < 10.
inline char* append_pair(char* cursor, std::uint32_t pair) {
    std::memcpy(cursor, DIGIT_PAIRS.data() + std::size_t{pair} * 2, 2);
    return cursor + 2;
}

// For each value below 100: its one or two digits, then their count.
inline constexpr auto HEADS = [] {
    std::array<std::array<char, 4>, 100> heads{};
    for (std::size_t value = 0; value < heads.size(); ++value) {
        const auto tens = static_cast<char>('0' + value / 10);
        const auto ones = static_cast<char>('0' + value % 10);
        heads[value] =
            value < 10 ? std::array<char, 4>{ones, 0, 1, 0} : std::array<char, 4>{tens, ones, 2, 0};
    }
    return heads;
}();

// head < 100: its one or two digits, without a branch. Two bytes are always written; where
// head < 10 the second is past the returned end, for what follows to overwrite.
inline char* append_head(char* cursor, std::uint32_t head) {
    std::memcpy(cursor, HEADS[head].data(), 2);
    return cursor + HEADS[head][2];
}

// ceil(2^32 / 100^PAIRS): value x SCALE<PAIRS> holds value / 100^PAIRS in its high 32 bits and
// the rest as a 32-bit fraction, exact enough for PAIRS digit pairs while value < 100^(PAIRS+1),
// for PAIRS of 1 and 2 (the error, value x (SCALE - 2^32 / 100^PAIRS), stays below
// 2^32 / 100^PAIRS).
template <int PAIRS>
inline constexpr std::uint64_t SCALE = PAIRS == 1 ? 42949673U : 429497U;

// value < 100^(PAIRS+1): its digits without leading zeros, where value >= 100^PAIRS / 10.
template <int PAIRS>
inline char* append_scaled(char* cursor, std::uint32_t value) {
    std::uint64_t scaled = value * SCALE<PAIRS>;
    cursor = append_head(cursor, static_cast<std::uint32_t>(scaled >> 32U));
    for (int i = 0; i < PAIRS; ++i) {
        scaled = (scaled & 0xFFFFFFFFU) * 100U;  // the next two digits into the high 32 bits
        cursor = append_pair(cursor, static_cast<std::uint32_t>(scaled >> 32U));
    }
    return cursor;
}

// value < 10^4: exactly four digits, with leading zeros.
inline char* append_four(char* cursor, std::uint32_t value) {
    const std::uint64_t scaled = value * SCALE<1>;
    cursor = append_pair(cursor, static_cast<std::uint32_t>(scaled >> 32U));
    return append_pair(cursor, static_cast<std::uint32_t>(((scaled & 0xFFFFFFFFU) * 100U) >> 32U));
}

}  // namespace detail

// Writes value in decimal at cursor and returns the end; the caller makes room for
// MAX_DECIMAL_CHARS bytes, of which those past the end may be overwritten too.
inline char* append_decimal(char* cursor, std::uint32_t magnitude) {
    if (magnitude < 100) {
        return detail::append_head(cursor, magnitude);
    }
    if (magnitude < 10'000) {
        return detail::append_scaled<1>(cursor, magnitude);
    }
    if (magnitude < 1'000'000) {
        return detail::append_scaled<2>(cursor, magnitude);
    }
    if (magnitude < 100'000'000) {
        cursor = detail::append_scaled<1>(cursor, magnitude / 10'000);
        return detail::append_four(cursor, magnitude % 10'000);
    }
    cursor = detail::append_head(cursor, magnitude / 100'000'000);
    const std::uint32_t rest = magnitude % 100'000'000;
    cursor = detail::append_four(cursor, rest / 10'000);
    return detail::append_four(cursor, rest % 10'000);
}

}  // namespace console
