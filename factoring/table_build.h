// Internal to the factoring library: the parts of the table build that every path shares, the
// storing of a prime with its inverse, the constants the finished table adds from its primes,
// and the end of a trial. Static, as in divisibility.h.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "divisibility.h"
#include "factoring/factoring.h"
#include "walk_plan.h"

namespace factoring {

inline constexpr std::uint32_t ALL_ONES = std::numeric_limits<std::uint32_t>::max();

// Every candidate a build tries is below 2^16, as CANDIDATE_BOUND needs: the 4793rd prime, the
// last one a build finds, is below n (ln n + ln ln n) < 11 n for n = TABLE_SLOTS (Rosser), and
// a block of the wheel builds ends at most LONGEST_BLOCK numbers past it (each wheel build
// asserts its block within it).
inline constexpr std::int32_t LONGEST_BLOCK = 240;
static_assert(TABLE_SLOTS * 11 + LONGEST_BLOCK < 0x10000);

// Stores prime in slot with its inverse, which the table builds test their candidates with; the
// other constants are the finished table's (finish_table).
static inline void store_prime(Slots primes, DivisorTable& divisors, std::size_t slot,
                               std::int32_t prime) {
    primes[slot] = prime;
    divisors.inverse[slot] = inverse_mod_2_32(static_cast<std::uint32_t>(prime));
}

// Slot 0 holds 2, which is divided out by a shift, never by the test.
static inline void store_two(Slots primes, DivisorTable& divisors) {
    primes[0] = 2;
    divisors.inverse[0] = 1;
}

// Every build finds one prime beyond the kept ones; its slot becomes the terminator, and its
// inverse and the padding's never divide. Then the walks' other constants, from the primes: the
// limits of the first slots, and each group's square and bound of its first prime, where the
// groups past the last prime stop every walk.
static inline void finish_table(Slots primes, DivisorTable& divisors) {
    primes[TABLE_SLOTS - 1] = 0;
    for (std::size_t slot = TABLE_SLOTS - 1; slot < DIVISOR_SLOTS; ++slot) {
        divisors.inverse[slot] = ALL_ONES;
    }
    divisors.limit[0] = 0;
    for (std::size_t slot = 1; slot < LIMIT_SLOTS; ++slot) {
        divisors.limit[slot] = ALL_ONES / static_cast<std::uint32_t>(primes[slot]);
    }
    for (std::size_t group = 0; group < DIVISOR_GROUPS; ++group) {
        const std::size_t first = 1 + group * GROUP_SLOTS;
        const auto p = first < TABLE_SLOTS - 1 ? static_cast<std::uint32_t>(primes[first]) : 0;
        divisors.groups[group] =
            p != 0 ? GroupConstants{p * p, step_bound(p)} : GroupConstants{ALL_ONES, 0};
    }
}

// The end of the trial of the candidates up to largest, from end, that of a trial up to a
// smaller largest, on: the first slot whose prime's square is above largest. The slots read hold
// primes already found, as a prime above the root of largest is stored before it is needed.
static inline std::size_t trial_end(ConstSlots primes, std::size_t end, std::uint32_t largest) {
    for (;; ++end) {
        assert(end < TABLE_SLOTS - 1);
        const auto p = static_cast<std::uint32_t>(primes[end]);
        if (p * p > largest) {
            return end;
        }
    }
}

}  // namespace factoring
