// Internal to the factoring library: the parts of a walk over the table that every path shares,
// its start with the prime 2, the divide-out of a prime that divides, and the leftover. Static,
// as in divisibility.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "factoring/factoring.h"
#include "walk_plan.h"

namespace factoring {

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

// Divides the prime of slot, which divides the rest, out of it as often as it goes; bound is its
// limit or its step's bound, either of which tells its multiples below 2^31 (divisibility.h).
static inline void divide_out(Walk& walk, ConstSlots primes, const DivisorTable& divisors,
                              std::size_t slot, std::uint32_t bound) {
    const std::uint32_t inverse = divisors.inverse[slot];
    std::int32_t exponent = 0;
    std::uint32_t quotient = walk.rest * inverse;
    do {
        walk.rest = quotient;
        ++exponent;
        quotient = walk.rest * inverse;
    } while (quotient <= bound);
    walk.factors[walk.pairs] = primes[slot];
    walk.exponents[walk.pairs] = exponent;
    ++walk.pairs;
}

// Divides out the prime of every slot + i with bit i set in hits, lowest first: the vector
// paths' test of one step gives its hits as such a mask. Each hit divides the rest as tested and
// still divides what earlier hits leave. With a step bound, bound is it; with none, each prime's
// own limit.
template <typename Mask>
static inline void divide_out_hits(Walk& walk, ConstSlots primes, const DivisorTable& divisors,
                                   std::size_t slot, Mask hits, std::uint32_t bound) {
    for (; hits != 0; hits &= hits - 1) {
        divide_out(walk, primes, divisors, slot + static_cast<std::size_t>(std::countr_zero(hits)),
                   bound);
    }
}
template <typename Mask>
static inline void divide_out_hits(Walk& walk, ConstSlots primes, const DivisorTable& divisors,
                                   std::size_t slot, Mask hits) {
    for (; hits != 0; hits &= hits - 1) {
        const std::size_t hit = slot + static_cast<std::size_t>(std::countr_zero(hits));
        divide_out(walk, primes, divisors, hit, divisors.limit[hit]);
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

}  // namespace factoring
