// The AVX2 path of the table build: the wheel's candidates (those prime to 2, 3 and 5), one
// span of 30 numbers a vector of eight 32-bit lanes, two spans a block, each block tried by
// the table's primes from 7 up to the square root of its largest.
#include <immintrin.h>

#include "divisibility_avx2.h"
#include "kernels.h"
#include "wheel.h"

namespace factoring {

namespace {
static_assert(2 * WHEEL_SPAN <= LONGEST_BLOCK, "every candidate must stay below 2^16");

__attribute__((target("avx2"))) std::uint32_t lane_mask(__m256i lanes) {
    return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(lanes)));
}
}  // namespace

// A prime p with p * p above a candidate that divides it only shows again that the candidate
// is composite (it is not p itself: p is already stored), so the whole block can be tried by
// the primes up to the square root of its largest.
__attribute__((target("avx2"))) void build_prime_table_avx2(Slots primes, DivisorTable& divisors) {
    std::size_t next_slot = start_wheel_table(primes, divisors);
    std::size_t end = SLOT_OF_7;
    const __m256i wheel = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(WHEEL.data()));
    const __m256i bound = _mm256_set1_epi32(static_cast<int>(CANDIDATE_BOUND));
    for (std::int32_t first = WHEEL_SPAN; next_slot < TABLE_SLOTS; first += 2 * WHEEL_SPAN) {
        const __m256i low = _mm256_add_epi32(_mm256_set1_epi32(first), wheel);
        const __m256i high = _mm256_add_epi32(low, _mm256_set1_epi32(WHEEL_SPAN));
        const auto largest = static_cast<std::uint32_t>(first + 2 * WHEEL_SPAN - 1);
        __m256i low_composite = _mm256_setzero_si256();
        __m256i high_composite = _mm256_setzero_si256();
        end = trial_end(primes, end, largest);
        for (std::size_t slot = SLOT_OF_7; slot < end; ++slot) {
            const __m256i inverse = _mm256_set1_epi32(static_cast<int>(divisors.inverse[slot]));
            low_composite = _mm256_or_si256(low_composite, divides_lanes(low, inverse, bound));
            high_composite = _mm256_or_si256(high_composite, divides_lanes(high, inverse, bound));
        }
        next_slot =
            store_wheel_primes(primes, divisors, next_slot, first, lane_mask(low_composite));
        next_slot = store_wheel_primes(primes, divisors, next_slot, first + WHEEL_SPAN,
                                       lane_mask(high_composite));
    }
    finish_table(primes, divisors);
}

}  // namespace factoring
