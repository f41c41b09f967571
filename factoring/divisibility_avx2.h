// Internal to the factoring library: the divisibility test of divisibility.h in eight 32-bit
// lanes, for the AVX2 paths only.
#pragma once

#include <immintrin.h>

namespace factoring {

// All ones in each lane where its odd prime p divides its m, given p's inverse and limit:
//   p | m  <=>  m * inverse (mod 2^32) <= limit  <=>  min(m * inverse, limit) == m * inverse.
__attribute__((target("avx2"))) static inline __m256i divides_lanes(__m256i m, __m256i inverse,
                                                                    __m256i limit) {
    const __m256i quotient = _mm256_mullo_epi32(m, inverse);
    return _mm256_cmpeq_epi32(_mm256_min_epu32(quotient, limit), quotient);
}

}  // namespace factoring
