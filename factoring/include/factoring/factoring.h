// Prime table and trial-division factoriser over caller-owned arrays.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "factoring/path_list.h"

namespace factoring {

// Slots of the prime table and of each result list: 4792 primes plus a terminating 0.
inline constexpr std::size_t TABLE_SLOTS = 4793;

// Slots of each divisor constant: the table's, plus padding so that a walk may read a whole
// step of the longest (path_list.h) past the terminator.
inline constexpr std::size_t DIVISOR_SLOTS = TABLE_SLOTS + LONGEST_STEP;

// The alignment of slot 1 of each divisor constant, where every walk's first step starts: the
// widest vector of any path (AVX-512's 64 bytes), which is also a cache line. A step of a whole
// number of vectors from there loads only aligned vectors, none split across two lines.
inline constexpr std::size_t DIVISOR_ALIGNMENT = 64;

using Slots = std::span<std::int32_t, TABLE_SLOTS>;
using ConstSlots = std::span<const std::int32_t, TABLE_SLOTS>;

// One divisor constant for each of the DIVISOR_SLOTS slots, stored after LEAD unused values so
// that &column[1] is aligned to DIVISOR_ALIGNMENT: the alignment is carried by the type, and
// every table built in it, on the stack, static or on the heap, has it.
struct alignas(DIVISOR_ALIGNMENT) DivisorColumn {
    static constexpr std::size_t LEAD = DIVISOR_ALIGNMENT / sizeof(std::uint32_t) - 1;
    std::array<std::uint32_t, LEAD + DIVISOR_SLOTS> values;

    constexpr std::uint32_t& operator[](std::size_t slot) {
        return values[LEAD + slot];
    }
    constexpr const std::uint32_t& operator[](std::size_t slot) const {
        return values[LEAD + slot];
    }
};
static_assert((DivisorColumn::LEAD + 1) * sizeof(std::uint32_t) == DIVISOR_ALIGNMENT &&
                  offsetof(DivisorColumn, values) == 0 &&
                  alignof(DivisorColumn) == DIVISOR_ALIGNMENT,
              "slot 1 of a column must start a block of DIVISOR_ALIGNMENT bytes");

// Constants of the prime in the same slot of the table, for divisibility by multiplication
// (Granlund & Montgomery 1994, section 9). For an odd prime p and any 32-bit m:
//   p divides m  <=>  m * inverse (mod 2^32) <= limit, and then m * inverse == m / p.
// square is p * p; at the terminator and in the padding it is 2^32 - 1, above any number a walk
// is left with, and inverse 1 with limit 0 never reports a divisor there. Slot 0 (the prime 2)
// has square 4 and takes no part in the test.
struct DivisorTable {
    DivisorColumn inverse;  // p * inverse == 1 (mod 2^32)
    DivisorColumn limit;    // floor((2^32 - 1) / p)
    DivisorColumn square;   // p * p
};

// The ways the table is built and factorize tests its primes (factoring/README.md): Path and
// PATHS, every path of factoring/paths.txt in its order, from the slowest, are generated from it.
// Every path gives the same table and the same lists.
std::string_view path_name(Path path);

// Whether this build has path and this CPU can run it.
bool path_runs_here(Path path);

// The path taken on this CPU: the fastest one that runs here, the last of PATHS. Fixed on the
// first call, which may come from a static initialiser.
Path chosen_path();

// Fills primes with the 4792 primes whose square is at most 2147483647, ascending, then a 0,
// and divisors with the constants of each of them.
void build_prime_table(Slots primes, DivisorTable& divisors);

// The same on the given path, which must run here.
void build_prime_table(Path path, Slots primes, DivisorTable& divisors);

// Writes the distinct prime factors of n ascending into factors and their exponents into
// exponents, ends both lists with a 0 and returns the number of pairs (0 for n <= 1).
// primes and divisors come from build_prime_table.
std::int32_t factorize(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                       Slots exponents, std::int32_t n);

// The same on the given path, which must run here.
std::int32_t factorize(Path path, ConstSlots primes, const DivisorTable& divisors, Slots factors,
                       Slots exponents, std::int32_t n);

}  // namespace factoring
