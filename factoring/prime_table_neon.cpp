// The NEON path of the table build: the wheel's candidates (those prime to 2, 3 and 5), one
// span of 30 numbers two vectors of four 32-bit lanes, two spans a block, each block tried by
// the table's primes from 7 up to the square root of its largest.
#include <arm_neon.h>

#include <array>

#include "divisibility_neon.h"
#include "kernels.h"
#include "wheel.h"

namespace factoring {

namespace {
constexpr std::size_t VECTORS = 4;  // two spans
static_assert(2 * WHEEL_SPAN <= LONGEST_BLOCK, "every candidate must stay below 2^16");
using Lanes = std::array<uint32x4_t, VECTORS>;

// Bit l of a span's mask set where lane l of that span is marked.
std::uint32_t span_mask(uint32x4_t low, uint32x4_t high) {
    constexpr std::array<std::uint32_t, 4> LOW_BITS = {1, 2, 4, 8};
    constexpr std::array<std::uint32_t, 4> HIGH_BITS = {16, 32, 64, 128};
    return vaddvq_u32(vandq_u32(low, vld1q_u32(LOW_BITS.data()))) |
           vaddvq_u32(vandq_u32(high, vld1q_u32(HIGH_BITS.data())));
}
}  // namespace

// As on the AVX2 path: a prime above a candidate's square root that divides it only shows
// again that it is composite.
void build_prime_table_neon(Slots primes, DivisorTable& divisors) {
    std::size_t next_slot = start_wheel_table(primes, divisors);
    std::size_t end = SLOT_OF_7;
    const auto* wheel = reinterpret_cast<const std::uint32_t*>(WHEEL.data());
    const Lanes offsets = {vld1q_u32(wheel), vld1q_u32(wheel + 4),
                           vaddq_u32(vld1q_u32(wheel), vdupq_n_u32(WHEEL_SPAN)),
                           vaddq_u32(vld1q_u32(wheel + 4), vdupq_n_u32(WHEEL_SPAN))};
    const uint32x4_t bound = vdupq_n_u32(CANDIDATE_BOUND);
    for (std::int32_t first = WHEEL_SPAN; next_slot < TABLE_SLOTS; first += 2 * WHEEL_SPAN) {
        const uint32x4_t base = vdupq_n_u32(static_cast<std::uint32_t>(first));
        Lanes candidates;
        Lanes composite;
        for (std::size_t vector = 0; vector < VECTORS; ++vector) {
            candidates[vector] = vaddq_u32(base, offsets[vector]);
            composite[vector] = vdupq_n_u32(0);
        }
        const auto largest = static_cast<std::uint32_t>(first + 2 * WHEEL_SPAN - 1);
        end = trial_end(primes, end, largest);
        for (std::size_t slot = SLOT_OF_7; slot < end; ++slot) {
            const uint32x4_t inverse = vld1q_dup_u32(&divisors.inverse[slot]);
            for (std::size_t vector = 0; vector < VECTORS; ++vector) {
                composite[vector] =
                    vorrq_u32(composite[vector], divides_lanes(candidates[vector], inverse, bound));
            }
        }
        next_slot = store_wheel_primes(primes, divisors, next_slot, first,
                                       span_mask(composite[0], composite[1]));
        next_slot = store_wheel_primes(primes, divisors, next_slot, first + WHEEL_SPAN,
                                       span_mask(composite[2], composite[3]));
    }
    finish_table(primes, divisors);
}

}  // namespace factoring
