// Internal to the factoring library: the steps of each path's walk, and where they start to share
// one bound, with the bound's math contract. The walks and their tests read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "factoring/factoring.h"

namespace factoring {

// The group of a slot from 1 on, whose square and bound a step starting there reads.
constexpr std::size_t group_of(std::size_t slot) {
    return (slot - 1) / GROUP_SLOTS;
}

// The bound of a step whose first prime is first:
//   p | m  <=>  m * inverse(p) (mod 2^32) <= floor((2^31 - 1) / first)
// for every m < 2^31 and odd prime p of the step, if floor((2^31 - 1) / first) <=
// floor((2^32 - 1) / last), last the step's largest prime. A multiple m = p * q passes, as
// q <= (2^31 - 1) / p <= (2^31 - 1) / first; any other m gives a product above
// floor((2^32 - 1) / p) >= floor((2^32 - 1) / last) (Granlund & Montgomery), so above the bound.
inline constexpr std::uint32_t LARGEST_REST = 2147483647U;
constexpr std::uint32_t step_bound(std::uint32_t first) {
    return LARGEST_REST / first;
}
constexpr bool one_bound_serves(std::uint32_t first, std::uint32_t last) {
    return step_bound(first) <= 0xffffffffU / last;
}

// The first step of a walk: a whole step, but on the AVX-512 walk, whose first step is one
// vector, all that numbers below 61 * 61 need.
constexpr std::size_t first_step_of(Path path) {
    return path == Path::avx512 ? 16 : step_of(path);
}

// The slots of the table's first primes, found at compile time, as far as bounded_from looks.
inline constexpr std::size_t PLANNED_SLOTS = 4 * LIMIT_SLOTS;
constexpr std::array<std::uint32_t, PLANNED_SLOTS> first_primes() {
    std::array<std::uint32_t, PLANNED_SLOTS> primes{};
    std::size_t found = 0;
    for (std::uint32_t candidate = 2; found < PLANNED_SLOTS; ++candidate) {
        bool prime = true;
        for (std::size_t slot = 0; slot < found && primes[slot] * primes[slot] <= candidate;
             ++slot) {
            prime = prime && candidate % primes[slot] != 0;
        }
        if (prime) {
            primes[found++] = candidate;
        }
    }
    return primes;
}

// The first slot of path's walk from which every step tests its primes against its group's
// bound: the start of the first step that one bound serves. The steps before it test each prime
// against its own limit, which the table keeps for the first LIMIT_SLOTS slots; the steps after
// it, whose last and first primes come ever closer in ratio, are held to the bound's condition
// over the whole table by PrimeTable.OneBoundServesEveryBoundedStep.
constexpr std::size_t bounded_from(Path path) {
    constexpr std::array<std::uint32_t, PLANNED_SLOTS> PRIMES = first_primes();
    std::size_t slot = 1;
    std::size_t step = first_step_of(path);
    while (slot + step <= PLANNED_SLOTS &&
           !one_bound_serves(PRIMES[slot], PRIMES[slot + step - 1])) {
        slot += step;
        step = step_of(path);
    }
    return slot;
}

}  // namespace factoring
