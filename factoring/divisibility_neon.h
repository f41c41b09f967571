// Internal to the factoring library: the divisibility test of divisibility.h in four 32-bit
// lanes, for the NEON paths only.
#pragma once

#include <arm_neon.h>

namespace factoring {

// All ones in each lane where its odd prime p divides its m, given p's inverse and a bound of
// divisibility.h (its limit, a step's bound, CANDIDATE_BOUND):
//   p | m  <=>  m * inverse (mod 2^32) <= bound.
static inline uint32x4_t divides_lanes(uint32x4_t m, uint32x4_t inverse, uint32x4_t bound) {
    return vcleq_u32(vmulq_u32(m, inverse), bound);
}

}  // namespace factoring
