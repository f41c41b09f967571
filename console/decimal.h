// Decimal digits of unsigned 32-bit integers, written from the most significant end, two at a
// time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace console {

// The most digits an unsigned 32-bit integer has: those of 4294967295.
inline constexpr std::size_t MAX_DECIMAL_CHARS = 10;

namespace detail {

// The two digits of each value below 100, in order: those of pair start at 2 x pair.
inline constexpr std::string_view DIGIT_PAIRS =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of pair, which is below 100, with a leading 0 where it is below 10,
// and returns the end.
inline char* append_pair(char* cursor, std::uint32_t pair) {
    std::memcpy(cursor, DIGIT_PAIRS.data() + std::size_t{pair} * 2, 2);
    return cursor + 2;
}

// For each value below 100, its one or two digits and then their count, so that append_head
// writes either without a branch.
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

// Writes the one or two digits of head, which is below 100, without a branch, and returns the
// end. Two bytes are always written; where head is below 10, the second lies past the returned
// end, for what follows to overwrite.
inline char* append_head(char* cursor, std::uint32_t head) {
    std::memcpy(cursor, HEADS[head].data(), 2);
    return cursor + HEADS[head][2];
}

// James Anhalt's method (jeaiii's itoa): one multiplication turns value into a 32.32
// fixed-point number whose integer part is the leading digits; each multiplication of the
// fraction by 100 then brings the next two digits into the integer part.
//
// SCALE<PAIRS> is ceil(2^32 / 100^PAIRS). The product value x SCALE<PAIRS> holds
// value / 100^PAIRS in its high 32 bits and the rest as a 32-bit fraction. For PAIRS of 1 and 2
// the fraction is exact enough for PAIRS digit pairs while value is below 100^(PAIRS+1): the
// error, value x (SCALE - 2^32 / 100^PAIRS), stays below 2^32 / 100^PAIRS.
template <int PAIRS>
inline constexpr std::uint64_t SCALE = PAIRS == 1 ? 42949673U : 429497U;

// Writes the digits of value, without leading zeros, and returns the end. value is below
// 100^(PAIRS+1) and at least 100^PAIRS / 10, so that the head has one or two digits.
template <int PAIRS>
inline char* append_scaled(char* cursor, std::uint32_t value) {
    std::uint64_t scaled = value * SCALE<PAIRS>;
    cursor = append_head(cursor, static_cast<std::uint32_t>(scaled >> 32U));
    for (int i = 0; i < PAIRS; ++i) {
        scaled = (scaled & 0xFFFFFFFFU) * 100U;  // brings the next two digits into the high half
        cursor = append_pair(cursor, static_cast<std::uint32_t>(scaled >> 32U));
    }
    return cursor;
}

// Writes value, which is below 10^4, as exactly four digits, with leading zeros, and returns
// the end.
inline char* append_four(char* cursor, std::uint32_t value) {
    const std::uint64_t scaled = value * SCALE<1>;
    cursor = append_pair(cursor, static_cast<std::uint32_t>(scaled >> 32U));
    return append_pair(cursor, static_cast<std::uint32_t>(((scaled & 0xFFFFFFFFU) * 100U) >> 32U));
}

}  // namespace detail

// Writes value in decimal at cursor and returns the end. The caller makes room for
// MAX_DECIMAL_CHARS bytes, of which those past the end may be overwritten too.
inline char* append_decimal(char* cursor, std::uint32_t value) {
    if (value < 100) {
        return detail::append_head(cursor, value);
    }
    if (value < 10'000) {
        return detail::append_scaled<1>(cursor, value);
    }
    if (value < 1'000'000) {
        return detail::append_scaled<2>(cursor, value);
    }
    if (value < 100'000'000) {
        cursor = detail::append_scaled<1>(cursor, value / 10'000);
        return detail::append_four(cursor, value % 10'000);
    }
    cursor = detail::append_head(cursor, value / 100'000'000);
    const std::uint32_t rest = value % 100'000'000;
    cursor = detail::append_four(cursor, rest / 10'000);
    return detail::append_four(cursor, rest % 10'000);
}

}  // namespace console
