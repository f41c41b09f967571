// Internal to the factoring library: the parts of the table build that every path shares, the
// storing of a prime with its divisor constants and the constants that end every walk. Static,
// as in divisibility.h.
#pragma once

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
// a block of the wheel builds ends at most 240 numbers past it.
static_assert(TABLE_SLOTS * 11 + 240 < 0x10000);

// Stores prime in slot with its constants: its inverse, its limit where the table keeps one, and
// its square and step bound where it is a group's first prime.
static inline void store_prime(Slots primes, DivisorTable& divisors, std::size_t slot,
                               std::int32_t prime) {
    const auto p = static_cast<std::uint32_t>(prime);
    primes[slot] = prime;
    divisors.inverse[slot] = inverse_mod_2_32(p);
    if (slot < LIMIT_SLOTS) {
        divisors.limit[slot] = ALL_ONES / p;
    }
    if ((slot - 1) % GROUP_SLOTS == 0) {
        divisors.groups[group_of(slot)].square = p * p;
        divisors.groups[group_of(slot)].bound = step_bound(p);
    }
}

// Slot 0 holds 2, which is divided out by a shift, never by the test.
static inline void store_two(Slots primes, DivisorTable& divisors) {
    primes[0] = 2;
    divisors.inverse[0] = 1;
    divisors.limit[0] = 0;
}

// From slot on: constants that never divide, and the groups that start there stop every walk.
static inline void clear_constants_from(DivisorTable& divisors, std::size_t slot) {
    for (std::size_t each = slot; each < DIVISOR_SLOTS; ++each) {
        divisors.inverse[each] = ALL_ONES;
        if (each < LIMIT_SLOTS) {
            divisors.limit[each] = 0;
        }
    }
    for (std::size_t group = slot == 0 ? 0 : group_of(slot + GROUP_SLOTS - 1);
         group < DIVISOR_GROUPS; ++group) {
        divisors.groups[group].square = ALL_ONES;
        divisors.groups[group].bound = 0;
    }
}

// Every build finds one prime beyond the kept ones; its slot becomes the terminator, and its
// constants and the padding never divide and stop every walk.
static inline void finish_table(Slots primes, DivisorTable& divisors) {
    primes[TABLE_SLOTS - 1] = 0;
    clear_constants_from(divisors, TABLE_SLOTS - 1);
}

// The end of the trial of the candidates up to largest, from end, that of a trial up to a
// smaller largest, on: the first slot whose prime's square is above largest. The slots read hold
// primes already found, as a prime above the root of largest is stored before it is needed.
static inline std::size_t trial_end(ConstSlots primes, std::size_t end, std::uint32_t largest) {
    for (;; ++end) {
        const auto p = static_cast<std::uint32_t>(primes[end]);
        if (p * p > largest) {
            return end;
        }
    }
}

}  // namespace factoring
