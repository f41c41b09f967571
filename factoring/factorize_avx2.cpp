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
static_assert(STEP % LANES == 0);
// A step that starts on the last prime reads STEP slots from there, then the next square.
static_assert(DIVISOR_SLOTS >= TABLE_SLOTS + STEP - 1);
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
    for (std::size_t slot = 1; divisors.square[slot] <= walk.rest; slot += STEP) {
        const __m256i rest = _mm256_set1_epi32(static_cast<int>(walk.rest));
        const auto* inverse = reinterpret_cast<const __m256i*>(&divisors.inverse[slot]);
        const auto* limit = reinterpret_cast<const __m256i*>(&divisors.limit[slot]);
        std::uint32_t hits = 0;
        for (std::size_t vector = 0; vector < VECTORS; ++vector) {
            const __m256i hit = divides_lanes(rest, _mm256_load_si256(inverse + vector),
                                              _mm256_load_si256(limit + vector));
            hits |= static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(hit)))
                    << (vector * LANES);
        }
        // Most steps find no divisor; with the divide-out out of the loop's way, 32-bit x86
        // keeps the loop's slot and table in registers.
        if (hits != 0) [[unlikely]] {
            divide_out_hits(walk, primes, divisors, slot, hits);
        }
    }
    return finish_walk(walk);
}

}  // namespace factoring
