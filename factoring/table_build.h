// Internal to the factoring library: the parts of the table build that every path shares, the
// storing of a prime with its divisor constants and the constants that end every walk. Static,
// as in divisibility.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "divisibility.h"
#include "factoring/factoring.h"

namespace factoring {

inline constexpr std::uint32_t ALL_ONES = std::numeric_limits<std::uint32_t>::max();

// Stores prime in slot with its constants.
static inline void store_prime(Slots primes, DivisorTable& divisors, std::size_t slot,
                               std::int32_t prime) {
    const auto p = static_cast<std::uint32_t>(prime);
    primes[slot] = prime;
    divisors.inverse[slot] = inverse_mod_2_32(p);
    divisors.limit[slot] = ALL_ONES / p;
    divisors.square[slot] = p * p;
}

// Slot 0 holds 2, which is divided out by a shift, never by the test.
static inline void store_two(Slots primes, DivisorTable& divisors) {
    primes[0] = 2;
    divisors.inverse[0] = 1;
    divisors.limit[0] = 0;
    divisors.square[0] = 4;
}

// From slot on: constants that never divide and stop every walk.
static inline void clear_constants_from(DivisorTable& divisors, std::size_t slot) {
    for (; slot < DIVISOR_SLOTS; ++slot) {
        divisors.inverse[slot] = 1;
        divisors.limit[slot] = 0;
        divisors.square[slot] = ALL_ONES;
    }
}

// Every build finds one prime beyond the kept ones; its slot becomes the terminator, and its
// constants and the padding never divide and stop every walk.
static inline void finish_table(Slots primes, DivisorTable& divisors) {
    primes[TABLE_SLOTS - 1] = 0;
    clear_constants_from(divisors, TABLE_SLOTS - 1);
}

}  // namespace factoring
