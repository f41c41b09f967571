// Eight decimal digits at once, in one 64-bit integer: a number of eight, nine or ten digits
// (nine and ten are the common ones) takes one test and one conversion for eight of them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace console::detail {

// Returns the eight bytes from at on as one integer, the byte at at in its lowest byte.
inline std::uint64_t eight_bytes_at(const char* at) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, at, sizeof word);
    } else {
        for (int i = 7; i >= 0; --i) {
            word = word << 8U | static_cast<unsigned char>(at[i]);
        }
    }
    return word;
}

// Whether every byte of word is a digit, that is, its high half is 3, also after 6 is added to
// it. A carry out of a byte only comes from one above 0xF9, which fails the test itself.
inline bool all_digits(std::uint64_t word) {
    constexpr std::uint64_t HIGH_HALVES = 0xF0F0F0F0F0F0F0F0U;
    return ((word & HIGH_HALVES) | ((word + 0x0606060606060606U) & HIGH_HALVES) >> 4U) ==
           0x3333333333333333U;
}

// Returns the value of the eight digits in word, of which all_digits(word) holds; the digit in
// the lowest byte is the most significant. Pairs, then fours, then the eight combine in three
// multiplications (Lemire, "Fast float parsing in practice", 2020).
inline std::uint32_t eight_digits_value(std::uint64_t word) {
    constexpr std::uint64_t LOW_OF_HALVES = 0x000000FF000000FFU;
    constexpr std::uint64_t HUNDRED_AND_MILLION = 100U + (1'000'000ULL << 32U);
    constexpr std::uint64_t ONE_AND_TEN_THOUSAND = 1U + (10'000ULL << 32U);
    word -= 0x3030303030303030U;
    word = word * 10 + (word >> 8U);  // each even byte now holds the value of its pair
    word = ((word & LOW_OF_HALVES) * HUNDRED_AND_MILLION +
            ((word >> 16U) & LOW_OF_HALVES) * ONE_AND_TEN_THOUSAND) >>
           32U;
    return static_cast<std::uint32_t>(word);
}

}  // namespace console::detail
