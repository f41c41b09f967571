// The bound of a walk's step at each x86 vector width: see step_bound.h. Each step covers as
// many table primes as the path's walk does, four vectors, over as many steps as cover the
// table's primes from slot 1.
#include "step_bound.h"

#include <immintrin.h>

#include <bit>

#include "divisibility_avx512.h"

namespace bench {

namespace {
constexpr std::size_t PRIMES = factoring::TABLE_SLOTS - 2;  // slots 1 to 4791

// Out of line, so that the step's test stays a branch, as the walk's, and is not made a
// conditional move.
[[gnu::noinline, gnu::cold]] std::uint32_t hits_of(unsigned mask) {
    return static_cast<std::uint32_t>(std::popcount(mask));
}
}  // namespace

__attribute__((target("avx2"))) std::uint32_t bound_steps_avx2(
    const factoring::DivisorTable& divisors, std::uint32_t rest, std::uint32_t bound) {
    constexpr std::size_t LANES = 8;
    constexpr std::size_t STEP = 4 * LANES;
    const __m256i rests = _mm256_set1_epi32(static_cast<int>(rest));
    const __m256i bounds = _mm256_set1_epi32(static_cast<int>(bound));
    std::uint32_t hits = 0;
    for (std::size_t slot = 1; slot < 1 + PRIMES; slot += STEP) {
        const auto* inverse = reinterpret_cast<const __m256i*>(&divisors.inverse[slot]);
        __m256i least = _mm256_mullo_epi32(rests, _mm256_load_si256(inverse));
        for (std::size_t vector = 1; vector < 4; ++vector) {
            least = _mm256_min_epu32(
                least, _mm256_mullo_epi32(rests, _mm256_load_si256(inverse + vector)));
        }
        const __m256i hit = _mm256_cmpeq_epi32(_mm256_min_epu32(least, bounds), least);
        const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(hit));
        if (mask != 0) [[unlikely]] {
            hits += hits_of(static_cast<unsigned>(mask));
        }
    }
    return hits;
}

__attribute__((target("avx512f"))) std::uint32_t bound_steps_avx512(
    const factoring::DivisorTable& divisors, std::uint32_t rest, std::uint32_t bound) {
    constexpr std::size_t LANES = 16;
    constexpr std::size_t STEP = 4 * LANES;
    const __m512i rests = _mm512_set1_epi32(static_cast<int>(rest));
    const __m512i bounds = _mm512_set1_epi32(static_cast<int>(bound));
    std::uint32_t hits = 0;
    for (std::size_t slot = 1; slot < 1 + PRIMES; slot += STEP) {
        __m512i least = _mm512_mullo_epi32(rests, _mm512_load_si512(&divisors.inverse[slot]));
        for (std::size_t vector = 1; vector < 4; ++vector) {
            least = factoring::least_of(
                least, _mm512_mullo_epi32(
                           rests, _mm512_load_si512(&divisors.inverse[slot + vector * LANES])));
        }
        const __mmask16 mask = _mm512_cmple_epu32_mask(least, bounds);
        if (mask != 0) [[unlikely]] {
            hits += hits_of(mask);
        }
    }
    return hits;
}

}  // namespace bench
