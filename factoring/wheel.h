// Internal to the factoring library: the wheel of the vector paths' table builds, which try only
// the candidates prime to 2, 3 and 5: eight to each span of 30 numbers. Static, as in
// divisibility.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "factoring/factoring.h"
#include "table_build.h"

namespace factoring {

// The offsets of the candidates in a span.
inline constexpr std::int32_t WHEEL_SPAN = 30;
inline constexpr std::array<std::int32_t, 8> WHEEL = {1, 7, 11, 13, 17, 19, 23, 29};
inline constexpr std::size_t SLOT_OF_7 = 3;

// Stores base + WHEEL[lane] for each lane whose bit in composite is clear, lowest first, while
// slots are left; returns the next free slot.
static inline std::size_t store_wheel_primes(Slots primes, DivisorTable& divisors,
                                             std::size_t next_slot, std::int32_t base,
                                             std::uint32_t composite) {
    for (std::size_t lane = 0; lane < WHEEL.size() && next_slot < TABLE_SLOTS; ++lane) {
        if ((composite >> lane & 1U) == 0) {
            store_prime(primes, divisors, next_slot, base + WHEEL[lane]);
            ++next_slot;
        }
    }
    return next_slot;
}

// Starts a wheel build: 2, 3 and 5, then the first span, where every candidate but 1 is prime
// (none is as large as 7 * 7). From the next span on, the square root of a block's largest is
// below the block, so every prime a block is tried by is stored by then.
static inline std::size_t start_wheel_table(Slots primes, DivisorTable& divisors) {
    store_two(primes, divisors);
    store_prime(primes, divisors, 1, 3);
    store_prime(primes, divisors, 2, 5);
    return store_wheel_primes(primes, divisors, SLOT_OF_7, 0, 1U);
}

}  // namespace factoring
