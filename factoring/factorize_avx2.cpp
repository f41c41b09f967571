// The AVX2 path: 32 table primes tested per step, in four vectors of eight 32-bit lanes. Only
// this function is compiled for AVX2, so nothing else in the program can pick up its code.
#include <immintrin.h>

#include "divisibility_avx2.h"
#include "kernels.h"
#include "walk.h"

namespace factoring {

namespace {
constexpr std::size_t LANES = 8;
// Its row of factoring/paths.txt gives the step.
constexpr std::size_t STEP = step_of(Path::avx2);
constexpr std::size_t VECTORS = STEP / LANES;
constexpr std::size_t BOUNDED_FROM = bounded_from(Path::avx2);
static_assert(STEP % LANES == 0 && STEP % GROUP_SLOTS == 0 && BOUNDED_FROM <= LIMIT_SLOTS &&
              (BOUNDED_FROM - 1) % GROUP_SLOTS == 0);
// A step that starts on the last prime reads STEP slots from there, then the next square.
static_assert(DIVISOR_SLOTS >= TABLE_SLOTS + STEP - 1);

__attribute__((target("avx2"))) inline const __m256i* vectors_of(const std::uint32_t& first) {
    return reinterpret_cast<const __m256i*>(&first);
}

__attribute__((target("avx2"))) inline std::uint32_t lane_mask(__m256i lanes) {
    return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(lanes)));
}
}  // namespace

// Lane l of a step holds the prime of slot + l. The vectors live only within one step, so none is
// kept on the stack across the scalar divide-out: 32-bit Windows does not align its stack to 32
// bytes.
__attribute__((target("avx2"))) std::int32_t factorize_avx2(ConstSlots primes,
                                                            const DivisorTable& divisors,
                                                            Slots factors, Slots exponents,
                                                            std::int32_t n) {
    if (n <= 1) {
        return no_factors(factors, exponents);
    }
    Walk walk = start_walk(factors, exponents, n);
    // A step starts only if its first prime's square is at most the rest. A later prime p of
    // the step with p * p > rest can only divide it if rest == p: then it is the leftover prime,
    // found here instead. Steps past the terminator read the padding, which never divides.
    std::size_t slot = 1;
    // The first steps: each prime against its own limit.
    for (; slot < BOUNDED_FROM && divisors.groups[group_of(slot)].square <= walk.rest;
         slot += STEP) {
        const __m256i rest = _mm256_set1_epi32(static_cast<int>(walk.rest));
        const __m256i* inverse = vectors_of(divisors.inverse[slot]);
        const __m256i* limit = vectors_of(divisors.limit[slot]);
        std::uint32_t hits = 0;
        for (std::size_t vector = 0; vector < VECTORS; ++vector) {
            hits |= lane_mask(divides_lanes(rest, _mm256_load_si256(inverse + vector),
                                            _mm256_load_si256(limit + vector)))
                    << (vector * LANES);
        }
        divide_out_hits(walk, primes, divisors, slot, hits);
    }
    if (slot < BOUNDED_FROM) {
        return finish_walk(walk);
    }
    // The rest: a prime of the step divides the rest exactly when its quotient is at most the
    // step's bound, so the least quotient of the step tells whether any does. Most steps find
    // none, and their whole test is a multiplication and a minimum a vector.
    __m256i rest = _mm256_set1_epi32(static_cast<int>(walk.rest));
    const GroupConstants* group = &divisors.groups[group_of(slot)];
    for (const __m256i* inverse = vectors_of(divisors.inverse[slot]); group->square <= walk.rest;
         group += STEP / GROUP_SLOTS, inverse += VECTORS) {
        const __m256i bound = _mm256_set1_epi32(static_cast<int>(group->bound));
        __m256i least = _mm256_mullo_epi32(rest, _mm256_load_si256(inverse));
        for (std::size_t vector = 1; vector < VECTORS; ++vector) {
            least = _mm256_min_epu32(least,
                                     _mm256_mullo_epi32(rest, _mm256_load_si256(inverse + vector)));
        }
        if (lane_mask(divides_lanes(least, bound)) != 0) [[unlikely]] {
            slot = static_cast<std::size_t>(reinterpret_cast<const std::uint32_t*>(inverse) -
                                            &divisors.inverse[0]);
            std::uint32_t hits = 0;
            for (std::size_t vector = 0; vector < VECTORS; ++vector) {
                const __m256i quotient =
                    _mm256_mullo_epi32(rest, _mm256_load_si256(inverse + vector));
                hits |= lane_mask(divides_lanes(quotient, bound)) << (vector * LANES);
            }
            // The bound read again, through a pointer the compiler cannot see through: with the
            // step's own copy kept for this, the broadcast above would be three instructions.
            const GroupConstants* again = group;
            __asm__("" : "+r"(again));
            divide_out_hits(walk, primes, divisors, slot, hits, again->bound);
            rest = _mm256_set1_epi32(static_cast<int>(walk.rest));
        }
    }
    return finish_walk(walk);
}

}  // namespace factoring
