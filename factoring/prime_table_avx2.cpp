// The AVX2 path of the table build: the candidates prime to 2, 3 and 5, eight to each span of
// 30 numbers (30k + 1, 7, 11, 13, 17, 19, 23, 29), one span a vector of eight 32-bit lanes and
// two spans a block, each tried by the table's primes from 7 up to the square root of the
// block's largest.
#include <immintrin.h>

#include <array>

#include "divisibility.h"
#include "divisibility_avx2.h"

namespace factoring {

namespace {
constexpr std::size_t LANES = 8;
constexpr std::int32_t SPAN = 30;
constexpr std::array<std::int32_t, LANES> WHEEL = {1, 7, 11, 13, 17, 19, 23, 29};
constexpr std::size_t SLOT_OF_7 = 3;

// Stores base + WHEEL[lane] for each lane not marked composite, lowest first, while slots are
// left.
std::size_t store_primes(Slots primes, DivisorTable& divisors, std::size_t next_slot,
                         std::int32_t base, std::uint32_t composite) {
    for (std::size_t lane = 0; lane < LANES && next_slot < TABLE_SLOTS; ++lane) {
        if ((composite >> lane & 1U) == 0) {
            store_prime(primes, divisors, next_slot, base + WHEEL[lane]);
            ++next_slot;
        }
    }
    return next_slot;
}

__attribute__((target("avx2"))) std::uint32_t lane_mask(__m256i lanes) {
    return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(lanes)));
}
}  // namespace

// A prime p with p * p above a candidate that divides it only shows again that the candidate
// is composite (it is not p itself: p is already stored), so the whole block can be tried by
// the primes up to the square root of its largest. The first span, below 49, holds no
// composite but 1; from the first block on, at 30, that root is below the block, so those
// primes are all stored by then.
__attribute__((target("avx2"))) void build_prime_table_avx2(Slots primes, DivisorTable& divisors) {
    clear_constants_from(divisors, 0);
    store_two(primes, divisors);
    store_prime(primes, divisors, 1, 3);
    store_prime(primes, divisors, 2, 5);
    const __m256i wheel = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(WHEEL.data()));
    std::size_t next_slot = store_primes(primes, divisors, SLOT_OF_7, 0, 1U);
    for (std::int32_t first = SPAN; next_slot < TABLE_SLOTS; first += 2 * SPAN) {
        const __m256i low = _mm256_add_epi32(_mm256_set1_epi32(first), wheel);
        const __m256i high = _mm256_add_epi32(low, _mm256_set1_epi32(SPAN));
        const auto largest = static_cast<std::uint32_t>(first + 2 * SPAN - 1);
        __m256i low_composite = _mm256_setzero_si256();
        __m256i high_composite = _mm256_setzero_si256();
        for (std::size_t slot = SLOT_OF_7; divisors.square[slot] <= largest; ++slot) {
            const __m256i inverse = _mm256_set1_epi32(static_cast<int>(divisors.inverse[slot]));
            const __m256i limit = _mm256_set1_epi32(static_cast<int>(divisors.limit[slot]));
            low_composite = _mm256_or_si256(low_composite, divides_lanes(low, inverse, limit));
            high_composite = _mm256_or_si256(high_composite, divides_lanes(high, inverse, limit));
        }
        next_slot = store_primes(primes, divisors, next_slot, first, lane_mask(low_composite));
        next_slot =
            store_primes(primes, divisors, next_slot, first + SPAN, lane_mask(high_composite));
    }
    // As on the portable path, the prime found last makes way for the terminator.
    primes[TABLE_SLOTS - 1] = 0;
    clear_constants_from(divisors, TABLE_SLOTS - 1);
}

}  // namespace factoring
