// The NEON path of 64-bit ARM: 32 table primes tested per step, in eight vectors of four 32-bit
// lanes. Every AArch64 CPU has NEON, so this path needs no run-time check.
#include <arm_neon.h>

#include <array>

#include "divisibility_neon.h"
#include "kernels.h"
#include "walk.h"

namespace factoring {

namespace {
constexpr std::size_t LANES = 4;
// Its row of factoring/paths.txt gives the step.
constexpr std::size_t STEP = step_of(Path::neon);
constexpr std::size_t VECTORS = STEP / LANES;
constexpr std::size_t BOUNDED_FROM = bounded_from(Path::neon);
static_assert(STEP % LANES == 0 && STEP % GROUP_SLOTS == 0 && BOUNDED_FROM <= LIMIT_SLOTS &&
              (BOUNDED_FROM - 1) % GROUP_SLOTS == 0);
// A step that starts on the last prime reads STEP slots from there, then the next square.
static_assert(DIVISOR_SLOTS >= TABLE_SLOTS + STEP - 1);

using Hits = std::array<uint32x4_t, VECTORS>;

// Bit v * LANES + l set where lane l of vector v hit; taken only when a step has a hit.
inline std::uint32_t hit_mask(const Hits& hits) {
    constexpr std::array<std::uint32_t, LANES> BITS = {1, 2, 4, 8};
    const uint32x4_t bits = vld1q_u32(BITS.data());
    std::uint32_t mask = 0;
    for (std::size_t vector = 0; vector < VECTORS; ++vector) {
        mask |= vaddvq_u32(vandq_u32(hits[vector], bits)) << (vector * LANES);
    }
    return mask;
}
}  // namespace

// Lane l of a step holds the prime of slot + l.
std::int32_t factorize_neon(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                            Slots exponents, std::int32_t n) {
    if (n <= 1) {
        return no_factors(factors, exponents);
    }
    Walk walk = start_walk(factors, exponents, n);
    // As in every path: a step starts only if its first prime's square is at most the rest, and
    // a later prime p of the step with p * p > rest divides it only if rest == p, the leftover.
    // Steps past the terminator read the padding, which never divides.
    std::size_t slot = 1;
    // The first steps: each prime against its own limit.
    for (; slot < BOUNDED_FROM && divisors.groups[group_of(slot)].square <= walk.rest;
         slot += STEP) {
        const uint32x4_t rest = vdupq_n_u32(walk.rest);
        Hits hits;
        uint32x4_t any = vdupq_n_u32(0);
        for (std::size_t vector = 0; vector < VECTORS; ++vector) {
            const std::size_t first = slot + vector * LANES;
            hits[vector] = divides_lanes(rest, vld1q_u32(&divisors.inverse[first]),
                                         vld1q_u32(&divisors.limit[first]));
            any = vorrq_u32(any, hits[vector]);
        }
        if (vmaxvq_u32(any) != 0) {
            divide_out_hits(walk, primes, divisors, slot, hit_mask(hits));
        }
    }
    if (slot < BOUNDED_FROM) {
        return finish_walk(walk);
    }
    // The rest: a prime of the step divides the rest exactly when its quotient is at most the
    // step's bound, so the least quotient of the step tells whether any does.
    uint32x4_t rest = vdupq_n_u32(walk.rest);
    for (; divisors.groups[group_of(slot)].square <= walk.rest; slot += STEP) {
        const std::uint32_t bound = divisors.groups[group_of(slot)].bound;
        uint32x4_t least = vmulq_u32(rest, vld1q_u32(&divisors.inverse[slot]));
        for (std::size_t vector = 1; vector < VECTORS; ++vector) {
            least = vminq_u32(least,
                              vmulq_u32(rest, vld1q_u32(&divisors.inverse[slot + vector * LANES])));
        }
        if (vminvq_u32(least) <= bound) [[unlikely]] {
            const uint32x4_t bounds = vdupq_n_u32(bound);
            Hits hits;
            for (std::size_t vector = 0; vector < VECTORS; ++vector) {
                hits[vector] = divides_lanes(
                    rest, vld1q_u32(&divisors.inverse[slot + vector * LANES]), bounds);
            }
            divide_out_hits(walk, primes, divisors, slot, hit_mask(hits), bound);
            rest = vdupq_n_u32(walk.rest);
        }
    }
    return finish_walk(walk);
}

}  // namespace factoring
