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

// Slots of the inverse column: the table's, plus padding so that a walk may read a whole step of
// the longest (path_list.h) past the terminator.
inline constexpr std::size_t DIVISOR_SLOTS = TABLE_SLOTS + LONGEST_STEP;

// The slots are grouped from slot 1 on, GROUP_SLOTS a group: every step of every walk is whole
// groups and starts on the first slot of one, and the constants of a step are those of its
// group. DIVISOR_GROUPS covers every group a walk of DIVISOR_SLOTS slots reads, and the one
// after it, whose square ends the walk.
inline constexpr std::size_t GROUP_SLOTS = 16;
inline constexpr std::size_t DIVISOR_GROUPS = (DIVISOR_SLOTS - 1) / GROUP_SLOTS + 1;

// The slots whose exact limit the table keeps: the first steps of every walk, whose primes are
// too far apart for one bound (walk_plan.h), test each prime against its own. Slot 0 and five
// groups.
inline constexpr std::size_t LIMIT_SLOTS = 1 + 5 * GROUP_SLOTS;

// The alignment of slot 1 of each column, where every walk's first step starts: the widest
// vector of any path (AVX-512's 64 bytes), which is also a cache line. A step of a whole number
// of vectors from there loads only aligned vectors, none split across two lines.
inline constexpr std::size_t DIVISOR_ALIGNMENT = 64;

using Slots = std::span<std::int32_t, TABLE_SLOTS>;
using ConstSlots = std::span<const std::int32_t, TABLE_SLOTS>;

// One constant for each of SLOTS slots, stored after LEAD unused values so that &column[1] is
// aligned to DIVISOR_ALIGNMENT: the alignment is carried by the type, and every table built in
// it, on the stack, static or on the heap, has it.
template <std::size_t SLOTS>
struct alignas(DIVISOR_ALIGNMENT) DivisorColumn {
    static constexpr std::size_t LEAD = DIVISOR_ALIGNMENT / sizeof(std::uint32_t) - 1;
    std::array<std::uint32_t, LEAD + SLOTS> values;

    constexpr std::uint32_t& operator[](std::size_t slot) {
        return values[LEAD + slot];
    }
    constexpr const std::uint32_t& operator[](std::size_t slot) const {
        return values[LEAD + slot];
    }
};
static_assert((DivisorColumn<1>::LEAD + 1) * sizeof(std::uint32_t) == DIVISOR_ALIGNMENT &&
                  offsetof(DivisorColumn<1>, values) == 0 &&
                  alignof(DivisorColumn<1>) == DIVISOR_ALIGNMENT,
              "slot 1 of a column must start a block of DIVISOR_ALIGNMENT bytes");

// Constants of the primes of the table, for divisibility by multiplication (Granlund &
// Montgomery 1994, section 9; divisibility.h and walk_plan.h give the contracts). For an odd
// prime p and any m below 2^31:
//   p divides m  <=>  m * inverse (mod 2^32) <= b, and then m * inverse == m / p,
// where b is p's limit, or the bound of a group whose first prime is at most p and whose step
// meets the bound's condition (walk_plan.h). Past the last prime, the inverse 2^32 - 1 makes
// m * inverse == 2^32 - m, above every bound, and the square 2^32 - 1 ends every walk. Slot 0
// (the prime 2) takes no part in the test.
struct GroupConstants {
    std::uint32_t square;  // of the group's first prime
    std::uint32_t bound;   // floor((2^31 - 1) / that prime)
};
struct DivisorTable {
    DivisorColumn<DIVISOR_SLOTS> inverse;  // p * inverse == 1 (mod 2^32), slot by slot
    DivisorColumn<LIMIT_SLOTS> limit;      // floor((2^32 - 1) / p), for the first slots only
    std::array<GroupConstants, DIVISOR_GROUPS> groups;  // side by side, as a step reads both
};

// A walk reads the whole table but the unused values, and nothing else of it but the primes it
// divides out: all of it must stay in a 32 KB L1 data cache, the smallest of the CPUs measured
// (PLATFORMS.md), with room to spare for the stack and the lists. Older x86-64 CPUs with less,
// 16 KB or 24 KB, run the portable path and read part of the table from L2 on the longest walks.
inline constexpr std::size_t L1_DATA_BYTES = std::size_t{32} * 1024;
static_assert(sizeof(DivisorTable) <= L1_DATA_BYTES * 3 / 4,
              "a walk's constants must fit well inside the L1 data cache");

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
