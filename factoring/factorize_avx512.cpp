// The AVX-512 path: 64 table primes tested per step, in four vectors of sixteen 32-bit lanes,
// after a first step of 16. Only this file's functions are compiled for AVX-512, so nothing else
// in the program can pick up its code.
#include <immintrin.h>

#include "divisibility_avx512.h"
#include "kernels.h"
#include "walk.h"

namespace factoring {

namespace {
constexpr std::size_t LANES = 16;
constexpr __mmask16 ALL_LANES = 0xffff;
// Its row of factoring/paths.txt gives the step.
constexpr std::size_t STEP = step_of(Path::avx512);
// Numbers below 61 * 61 (slot 17's prime) end their walk after the first step, of one vector:
// small numbers then pay for no more, where a whole step would test 48 primes none of them needs.
constexpr std::size_t FIRST_STEP = 16;
static_assert(STEP % LANES == 0 && FIRST_STEP % LANES == 0);
// A step's hits fit one 64-bit mask.
static_assert(STEP <= 64);
// Each step starts on an aligned vector: slot 1 is aligned, and every step is whole vectors.
static_assert(LANES * sizeof(std::uint32_t) == DIVISOR_ALIGNMENT);
// A step that starts on the last prime reads STEP slots from there, then the next square.
static_assert(DIVISOR_SLOTS >= TABLE_SLOTS + STEP - 1);

constexpr std::size_t BOUNDED_FROM = bounded_from(Path::avx512);
static_assert(FIRST_STEP == first_step_of(Path::avx512) && STEP % GROUP_SLOTS == 0 &&
              BOUNDED_FROM <= LIMIT_SLOTS && (BOUNDED_FROM - 1) % GROUP_SLOTS == 0);

// Bit l set where the prime of slot first + l divides rest, against bound; first is aligned.
__attribute__((target("avx512f"))) inline __mmask16 vector_hits(const DivisorTable& divisors,
                                                                std::size_t first, __m512i rest,
                                                                __m512i bound) {
    return divides_mask(rest, _mm512_load_si512(&divisors.inverse[first]), bound);
}

// Tests the primes of the VECTORS * LANES slots from slot on, each against its own limit, and
// divides out those that divide the rest. Most steps find none, and only the lanes that missed
// in every vector are kept; no vector lives across the scalar divide-out, where 32-bit x86
// would keep it on its stack, which Windows aligns to 4 bytes only.
template <std::size_t VECTORS>
__attribute__((target("avx512f"))) inline void test_exact_step(Walk& walk, ConstSlots primes,
                                                               const DivisorTable& divisors,
                                                               std::size_t slot) {
    const __m512i rest = _mm512_set1_epi32(static_cast<int>(walk.rest));
    __mmask16 misses = ALL_LANES;
    for (std::size_t vector = 0; vector < VECTORS; ++vector) {
        const std::size_t first = slot + vector * LANES;
        misses = keep_misses(misses, rest, _mm512_load_si512(&divisors.inverse[first]),
                             _mm512_load_si512(&divisors.limit[first]));
    }
    if constexpr (VECTORS == 1) {
        // The one vector's misses are its hits' complement: nothing to test again.
        divide_out_hits(walk, primes, divisors, slot, static_cast<__mmask16>(~misses));
    } else if (misses != ALL_LANES) [[unlikely]] {
        // Tested again into one mask, through a pointer the compiler cannot see through, or it
        // would keep the step's eight loaded vectors for this test, and 32-bit x86, with eight
        // vector registers, would keep one of them on its stack.
        const DivisorTable* again = &divisors;
        __asm__("" : "+r"(again));
        std::uint64_t hits = 0;
        for (std::size_t vector = 0; vector < VECTORS; ++vector) {
            const std::size_t first = slot + vector * LANES;
            hits |= std::uint64_t{divides_mask(rest, _mm512_load_si512(&again->inverse[first]),
                                               _mm512_load_si512(&again->limit[first]))}
                    << (vector * LANES);
        }
        divide_out_hits(walk, primes, divisors, slot, hits);
    }
}
}  // namespace

// Lane l of a step holds the prime of slot + l.
__attribute__((target("avx512f"))) std::int32_t factorize_avx512(ConstSlots primes,
                                                                 const DivisorTable& divisors,
                                                                 Slots factors, Slots exponents,
                                                                 std::int32_t n) {
    if (n <= 1) {
        return no_factors(factors, exponents);
    }
    Walk walk = start_walk(factors, exponents, n);
    // As in every path: a step starts only if its first prime's square is at most the rest, and
    // a later prime p of the step with p * p > rest divides it only if rest == p, the leftover.
    // Steps past the terminator read the padding, which never divides.
    std::size_t slot = 1;
    if (divisors.groups[group_of(slot)].square > walk.rest) {
        return finish_walk(walk);
    }
    // The first steps: each prime against its own limit.
    test_exact_step<FIRST_STEP / LANES>(walk, primes, divisors, slot);
    for (slot += FIRST_STEP;
         slot < BOUNDED_FROM && divisors.groups[group_of(slot)].square <= walk.rest; slot += STEP) {
        test_exact_step<STEP / LANES>(walk, primes, divisors, slot);
    }
    if (slot < BOUNDED_FROM) {
        return finish_walk(walk);
    }
    // The rest: a prime of the step divides the rest exactly when its quotient is at most the
    // step's bound, so the least quotient of the step tells whether any does. Most steps find
    // none, and their whole test is a multiplication and a minimum a vector.
    __m512i rest = _mm512_set1_epi32(static_cast<int>(walk.rest));
    const GroupConstants* group = &divisors.groups[group_of(slot)];
    for (const std::uint32_t* inverse = &divisors.inverse[slot]; group->square <= walk.rest;
         group += STEP / GROUP_SLOTS, inverse += STEP) {
        const __m512i bound = _mm512_set1_epi32(static_cast<int>(group->bound));
        __m512i least = _mm512_mullo_epi32(rest, _mm512_load_si512(inverse));
        for (std::size_t vector = 1; vector < STEP / LANES; ++vector) {
            least = least_of(least,
                             _mm512_mullo_epi32(rest, _mm512_load_si512(inverse + vector * LANES)));
        }
        if (_mm512_cmple_epu32_mask(least, bound) != 0) [[unlikely]] {
            // Tested again into one mask: a loop over the hits alone, with no branch on which of
            // the vectors holds them. The table is read again through a pointer the compiler
            // cannot see through, or it would keep the step's loaded vectors for this test in
            // registers of their own, and load them apart from the multiplications; and the
            // scalar bound with it, or the broadcast above would take three instructions.
            const DivisorTable* again = &divisors;
            __asm__("" : "+r"(again));
            slot = static_cast<std::size_t>(inverse - &divisors.inverse[0]);
            std::uint64_t hits = 0;
            for (std::size_t vector = 0; vector < STEP / LANES; ++vector) {
                hits |= std::uint64_t{vector_hits(*again, slot + vector * LANES, rest, bound)}
                        << (vector * LANES);
            }
            divide_out_hits(walk, primes, divisors, slot, hits,
                            again->groups[group_of(slot)].bound);
            rest = _mm512_set1_epi32(static_cast<int>(walk.rest));
        }
    }
    return finish_walk(walk);
}

}  // namespace factoring
