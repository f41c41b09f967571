// The AVX2 path of the table build: 16 consecutive odd candidates at a time, in two vectors of
// eight 32-bit lanes, each tried by the table's primes up to the square root of the largest.
#include <immintrin.h>

#include "divisibility.h"
#include "divisibility_avx2.h"

namespace factoring {

namespace {
constexpr int LANES = 8;
constexpr std::int32_t BLOCK = 2 * LANES;  // candidates per block
}  // namespace

// A prime p with p * p above a candidate that divides it only shows again that the candidate
// is composite (it is not p itself: p is already stored), so the whole block can be tried by
// the primes up to the square root of its largest candidate. From the first block on, at 7,
// that root is below the block, so those primes are all stored by then; a slot not yet filled
// has the square 2^32 - 1 and ends the trial there.
__attribute__((target("avx2"))) void build_prime_table_avx2(Slots primes, DivisorTable& divisors) {
    clear_constants_from(divisors, 0);
    store_two(primes, divisors);
    store_prime(primes, divisors, 1, 3);
    store_prime(primes, divisors, 2, 5);
    std::size_t next_slot = 3;
    const __m256i odd_steps = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
    for (std::int32_t first = 7; next_slot < TABLE_SLOTS; first += 2 * BLOCK) {
        const __m256i low = _mm256_add_epi32(_mm256_set1_epi32(first), odd_steps);
        const __m256i high = _mm256_add_epi32(low, _mm256_set1_epi32(2 * LANES));
        const auto largest = static_cast<std::uint32_t>(first + 2 * (BLOCK - 1));
        __m256i low_composite = _mm256_setzero_si256();
        __m256i high_composite = _mm256_setzero_si256();
        for (std::size_t slot = 1; divisors.square[slot] <= largest; ++slot) {
            const __m256i inverse = _mm256_set1_epi32(static_cast<int>(divisors.inverse[slot]));
            const __m256i limit = _mm256_set1_epi32(static_cast<int>(divisors.limit[slot]));
            low_composite = _mm256_or_si256(low_composite, divides_lanes(low, inverse, limit));
            high_composite = _mm256_or_si256(high_composite, divides_lanes(high, inverse, limit));
        }
        const auto composite =
            static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(low_composite))) |
            static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(high_composite)))
                << LANES;
        for (std::int32_t lane = 0; lane < BLOCK && next_slot < TABLE_SLOTS; ++lane) {
            if ((composite >> lane & 1U) == 0) {
                store_prime(primes, divisors, next_slot, first + 2 * lane);
                ++next_slot;
            }
        }
    }
    // As on the portable path, the prime found last makes way for the terminator.
    primes[TABLE_SLOTS - 1] = 0;
    clear_constants_from(divisors, TABLE_SLOTS - 1);
}

}  // namespace factoring
