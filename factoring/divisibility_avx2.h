// Internal to the factoring library: the divisibility test of divisibility.h in eight 32-bit
// lanes, for the AVX2 paths only.
#pragma once

#include <immintrin.h>

namespace factoring {

// All ones in each lane where the quotient m * inverse (mod 2^32) is at most its bound:
//   min(quotient, bound) == quotient  <=>  quotient <= bound, unsigned.
__attribute__((target("avx2"))) static inline __m256i divides_lanes(__m256i quotient,
                                                                    __m256i bound) {
    return _mm256_cmpeq_epi32(_mm256_min_epu32(quotient, bound), quotient);
}

// All ones in each lane where its odd prime p divides its m, given p's inverse and a bound of
// divisibility.h (its limit, a step's bound, CANDIDATE_BOUND):
//   p | m  <=>  m * inverse (mod 2^32) <= bound.
__attribute__((target("avx2"))) static inline __m256i divides_lanes(__m256i m, __m256i inverse,
                                                                    __m256i bound) {
    return divides_lanes(_mm256_mullo_epi32(m, inverse), bound);
}

}  // namespace factoring
