// The AVX-512 path of the table build: the wheel's candidates (those prime to 2, 3 and 5), two
// spans of 30 numbers a vector of sixteen 32-bit lanes, four vectors a block, each block tried
// by the table's primes from 7 up to the square root of its largest.
#include <immintrin.h>

#include <array>

#include "divisibility_avx512.h"
#include "kernels.h"
#include "wheel.h"

namespace factoring {

namespace {
constexpr std::size_t LANES = 16;
constexpr std::size_t SPANS_PER_VECTOR = LANES / WHEEL.size();
constexpr std::int32_t VECTOR_SPAN = static_cast<std::int32_t>(SPANS_PER_VECTOR) * WHEEL_SPAN;
// With the bound, a prime's inverse and their product, seven of the eight vector registers that
// 32-bit x86 has: more would be spilled to the stack. Each candidate's mask, in a mask register,
// keeps the lanes no prime has divided yet.
constexpr std::size_t VECTORS = 4;
constexpr std::int32_t BLOCK = static_cast<std::int32_t>(VECTORS) * VECTOR_SPAN;
static_assert(BLOCK <= LONGEST_BLOCK, "every candidate must stay below 2^16");
constexpr __mmask16 ALL_LANES = 0xffff;

// The wheel's offsets for the two spans of a vector, from its first number.
constexpr std::array<std::int32_t, LANES> two_spans() {
    std::array<std::int32_t, LANES> offsets{};
    for (std::size_t lane = 0; lane < LANES; ++lane) {
        offsets[lane] = WHEEL[lane % WHEEL.size()] +
                        static_cast<std::int32_t>(lane / WHEEL.size()) * WHEEL_SPAN;
    }
    return offsets;
}
constexpr std::array<std::int32_t, LANES> TWO_SPANS = two_spans();

// Stores the primes of a vector's two spans from first on, those whose bit in prime is set;
// returns the next free slot.
std::size_t store_two_spans(Slots primes, DivisorTable& divisors, std::size_t next_slot,
                            std::int32_t first, __mmask16 prime) {
    const auto composite = static_cast<std::uint32_t>(~prime & ALL_LANES);
    next_slot = store_wheel_primes(primes, divisors, next_slot, first, composite & 0xffU);
    return store_wheel_primes(primes, divisors, next_slot, first + WHEEL_SPAN,
                              composite >> WHEEL.size());
}
}  // namespace

// A prime p with p * p above a candidate that divides it only shows again that the candidate
// is composite (it is not p itself: p is already stored), so the whole block can be tried by
// the primes up to the square root of its largest.
__attribute__((target("avx512f"))) void build_prime_table_avx512(Slots primes,
                                                                 DivisorTable& divisors) {
    std::size_t next_slot = start_wheel_table(primes, divisors);
    std::size_t end = SLOT_OF_7;
    const __m512i offsets = _mm512_loadu_si512(TWO_SPANS.data());
    const __m512i bound = _mm512_set1_epi32(static_cast<int>(CANDIDATE_BOUND));
    for (std::int32_t first = WHEEL_SPAN; next_slot < TABLE_SLOTS; first += BLOCK) {
        // Plain arrays: std::array would drop the vector type's alignment attributes.
        __m512i candidates[VECTORS];
        __mmask16 prime[VECTORS];
        for (std::size_t vector = 0; vector < VECTORS; ++vector) {
            candidates[vector] = _mm512_add_epi32(
                _mm512_set1_epi32(first + static_cast<std::int32_t>(vector) * VECTOR_SPAN),
                offsets);
            prime[vector] = ALL_LANES;
        }
        const auto largest = static_cast<std::uint32_t>(first + BLOCK - 1);
        end = trial_end(primes, end, largest);
        for (std::size_t slot = SLOT_OF_7; slot < end; ++slot) {
            const __m512i inverse = _mm512_set1_epi32(static_cast<int>(divisors.inverse[slot]));
            for (std::size_t vector = 0; vector < VECTORS; ++vector) {
                prime[vector] = keep_misses(prime[vector], candidates[vector], inverse, bound);
            }
        }
        for (std::size_t vector = 0; vector < VECTORS; ++vector) {
            next_slot = store_two_spans(primes, divisors, next_slot,
                                        first + static_cast<std::int32_t>(vector) * VECTOR_SPAN,
                                        prime[vector]);
        }
    }
    finish_table(primes, divisors);
}

}  // namespace factoring
