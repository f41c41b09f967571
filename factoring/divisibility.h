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

// p | m  <=>  m * inverse (mod 2^32) <= limit, for the odd prime p of slot and any 32-bit m
// (Granlund & Montgomery 1994, section 9). Lemire, Kaser & Kurz's test (2019, "Faster
// remainder by direct computation") is another: m * M (mod 2^64) <= M - 1 with
// M = ceil(2^64 / p) asks whether the fraction of m / p in fixed point is below 1 / p; it takes
// any p but 64-bit products, where this one takes 32-bit products, odd p only, and gives the
// quotient m / p of a hit as well, which divide_out uses.
static inline bool divides(const DivisorTable& divisors, std::size_t slot, std::uint32_t m) {
    return m * divisors.inverse[slot] <= divisors.limit[slot];
}

}  // namespace factoring
