// Internal to the factoring library: the divisibility test of divisibility.h in sixteen 32-bit
// lanes, for the AVX-512 paths only.
#pragma once

#include <immintrin.h>

namespace factoring {

// Bit l set where lane l's odd prime p divides its m, given p's inverse and a bound of
// divisibility.h (its limit, a step's bound, CANDIDATE_BOUND):
//   p | m  <=>  m * inverse (mod 2^32) <= bound, compared unsigned straight into a mask.
__attribute__((target("avx512f"))) static inline __mmask16 divides_mask(__m512i m, __m512i inverse,
                                                                        __m512i bound) {
    return _mm512_cmple_epu32_mask(_mm512_mullo_epi32(m, inverse), bound);
}

// The bits of misses kept where lane l's odd prime p does not divide its m:
//   p does not divide m  <=>  m * inverse (mod 2^32) > bound.
// A chain of these over a step's vectors leaves all ones only where no lane hit in any of them.
__attribute__((target("avx512f"))) static inline __mmask16 keep_misses(__mmask16 misses, __m512i m,
                                                                       __m512i inverse,
                                                                       __m512i bound) {
    return _mm512_mask_cmpgt_epu32_mask(misses, _mm512_mullo_epi32(m, inverse), bound);
}

// The unsigned minimum of each lane, masked with every lane on: GCC 12's plain
// _mm512_min_epu32 takes an undefined vector for its unused source and warns of it.
__attribute__((target("avx512f"))) static inline __m512i least_of(__m512i a, __m512i b) {
    return _mm512_maskz_min_epu32(0xffff, a, b);
}

}  // namespace factoring
