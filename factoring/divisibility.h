// Internal to the factoring library: the divisibility test by multiplication that every path
// shares, with its math contract. The functions are static so that a path compiled for a wider
// instruction set never lends its copy to another path.
#pragma once

#include <cstddef>
#include <cstdint>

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

// p | m  <=>  m * inverse (mod 2^32) <= limit, for an odd prime p, its limit
// floor((2^32 - 1) / p) and any 32-bit m (Granlund & Montgomery 1994, section 9); the same
// with any bound b in [floor(M / p), floor((2^32 - 1) / p)], for every m <= M, as the walks'
// step bounds (walk_plan.h) and the table builds' CANDIDATE_BOUND are. Lemire, Kaser & Kurz's
// test (2019, "Faster remainder by direct computation") is another: m * M (mod 2^64) <= M - 1
// with M = ceil(2^64 / p) asks whether the fraction of m / p in fixed point is below 1 / p; it
// takes any p but 64-bit products, where this one takes 32-bit products, odd p only, and gives
// the quotient m / p of a hit as well, which divide_out uses.
static inline bool divides(std::uint32_t inverse, std::uint32_t bound, std::uint32_t m) {
    return m * inverse <= bound;
}

// The table builds' candidates are all below 2^16, and so are their primes p: every multiple's
// quotient is below 2^16, and every other candidate gives a product above
// floor((2^32 - 1) / p) >= 2^16 + 1. One bound then serves every prime:
//   p | c  <=>  c * inverse(p) (mod 2^32) <= 2^16 - 1, for odd p < 2^16 and c < 2^16.
inline constexpr std::uint32_t CANDIDATE_BOUND = 0xffffU;

}  // namespace factoring
