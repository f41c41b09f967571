// The least work known for a step of a vector walk, at the path's width, for the walks to be
// timed beside (factoring_bench's BM_step_bound). x86 only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "factoring/factoring.h"

namespace bench {

// Per vector of a step's inverses one multiplication by the rest and one unsigned minimum, per
// step of four vectors one comparison of the minimum with the broadcast bound and one test:
// what a step of the walk without a hit cannot do without, over the table's inverse column from
// slot 1, as many steps as cover its primes. Returns the lanes that hit, none for a prime near
// 2^31: the test is a branch, as the walk's, that is never taken.
std::uint32_t bound_steps_avx2(const factoring::DivisorTable& divisors, std::uint32_t rest,
                               std::uint32_t bound);
std::uint32_t bound_steps_avx512(const factoring::DivisorTable& divisors, std::uint32_t rest,
                                 std::uint32_t bound);

}  // namespace bench
