// Prime table and trial-division factoriser over caller-owned arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace factoring {

// Slots of the prime table and of each result list: 4792 primes plus a terminating 0.
inline constexpr std::size_t TABLE_SLOTS = 4793;

using Slots = std::span<std::int32_t, TABLE_SLOTS>;
using ConstSlots = std::span<const std::int32_t, TABLE_SLOTS>;

// Fills primes with the 4792 primes whose square is at most 2147483647, ascending, then a 0.
void build_prime_table(Slots primes);

// Writes the distinct prime factors of n ascending into factors and their exponents into
// exponents, ends both lists with a 0 and returns the number of pairs (0 for n <= 1).
std::int32_t factorize(ConstSlots primes, Slots factors, Slots exponents, std::int32_t n);

}  // namespace factoring
