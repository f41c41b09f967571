// Internal to the factoring library: the divisibility test, and the parts of the table build
// and of a walk over the table that every path shares. The functions are static so that a path
// compiled for a wider instruction set never lends its copy to another path.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#include "factoring/factoring.h"

namespace factoring {

// p * inverse == 1 (mod 2^32) for odd p: p * p == 1 (mod 8), and each Newton step doubles the
// number of correct low bits (3, 6, 12, 24, 48).
static inline std::uint32_t inverse_mod_2_32(std::uint32_t p) {
    std::uint32_t inverse = p;
    for (int step = 0; step < 4; ++step) {
        inverse *= 2U - p * inverse;
    }
    return inverse;
}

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

// The vector paths of the table build try only the candidates prime to 2, 3 and 5: eight to each
// span of 30 numbers, at these offsets.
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
    clear_constants_from(divisors, 0);
    store_two(primes, divisors);
    store_prime(primes, divisors, 1, 3);
    store_prime(primes, divisors, 2, 5);
    return store_wheel_primes(primes, divisors, SLOT_OF_7, 0, 1U);
}

// The prime found last makes way for the terminator, as on the portable path.
static inline void finish_table(Slots primes, DivisorTable& divisors) {
    primes[TABLE_SLOTS - 1] = 0;
    clear_constants_from(divisors, TABLE_SLOTS - 1);
}

// p | m  <=>  m * inverse (mod 2^32) <= limit, for the odd prime p of slot and any 32-bit m
// (Granlund & Montgomery 1994, section 9). Lemire, Kaser & Kurz's test (2019, "Faster
// remainder by direct computation") is another: m * M (mod 2^64) <= M - 1 with
// M = ceil(2^64 / p) asks whether the fraction of m / p in fixed point is below 1 / p; it takes
// any p but 64-bit products, where this one takes 32-bit products, odd p only, and gives the
// quotient m / p of a hit as well, which divide_out uses.
static inline bool divides(const DivisorTable& divisors, std::size_t slot, std::uint32_t m) {
    return m * divisors.inverse[slot] <= divisors.limit[slot];
}

// A factorization in progress: rest is what is left of n to divide.
struct Walk {
    Slots factors;
    Slots exponents;
    std::uint32_t rest;
    std::size_t pairs;
};

// Starts the walk of n > 1 with the prime 2, which is a count of trailing zeros.
static inline Walk start_walk(Slots factors, Slots exponents, std::int32_t n) {
    Walk walk{factors, exponents, static_cast<std::uint32_t>(n), 0};
    const int twos = std::countr_zero(walk.rest);
    if (twos > 0) {
        walk.rest >>= twos;
        walk.factors[0] = 2;
        walk.exponents[0] = twos;
        walk.pairs = 1;
    }
    return walk;
}

// Divides the prime of slot, which divides the rest, out of it as often as it goes.
static inline void divide_out(Walk& walk, ConstSlots primes, const DivisorTable& divisors,
                              std::size_t slot) {
    const std::uint32_t inverse = divisors.inverse[slot];
    const std::uint32_t limit = divisors.limit[slot];
    std::int32_t exponent = 0;
    std::uint32_t quotient = walk.rest * inverse;
    do {
        walk.rest = quotient;
        ++exponent;
        quotient = walk.rest * inverse;
    } while (quotient <= limit);
    walk.factors[walk.pairs] = primes[slot];
    walk.exponents[walk.pairs] = exponent;
    ++walk.pairs;
}

// Divides out the prime of every slot + i with bit i set in hits, lowest first: the vector
// paths' test of one step gives its hits as such a mask. Each hit divides the rest as tested and
// still divides what earlier hits leave.
static inline void divide_out_hits(Walk& walk, ConstSlots primes, const DivisorTable& divisors,
                                   std::size_t slot, std::uint32_t hits) {
    for (; hits != 0; hits &= hits - 1) {
        divide_out(walk, primes, divisors, slot + static_cast<std::size_t>(std::countr_zero(hits)));
    }
}

// Once the walk stopped, the rest is 1 or a prime above every prime tried: the leftover.
static inline std::int32_t finish_walk(Walk& walk) {
    if (walk.rest > 1) {
        walk.factors[walk.pairs] = static_cast<std::int32_t>(walk.rest);
        walk.exponents[walk.pairs] = 1;
        ++walk.pairs;
    }
    walk.factors[walk.pairs] = 0;
    walk.exponents[walk.pairs] = 0;
    return static_cast<std::int32_t>(walk.pairs);
}

// The lists of n <= 1: empty.
static inline std::int32_t no_factors(Slots factors, Slots exponents) {
    factors[0] = 0;
    exponents[0] = 0;
    return 0;
}

// Per-path entry points, chosen in paths.cpp.
void build_prime_table_portable(Slots primes, DivisorTable& divisors);
void build_prime_table_avx2(Slots primes, DivisorTable& divisors);
void build_prime_table_neon(Slots primes, DivisorTable& divisors);
std::int32_t factorize_portable(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                                Slots exponents, std::int32_t n);
std::int32_t factorize_avx2(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                            Slots exponents, std::int32_t n);
std::int32_t factorize_neon(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                            Slots exponents, std::int32_t n);

}  // namespace factoring
