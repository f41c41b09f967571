// Internal to the factoring library: what paths.cpp dispatches to, one Implementation per path.
// IMPLEMENTATIONS, generated from factoring/paths.txt into implementations.h, holds one for each
// path of PATHS, in its order.
#pragma once

#include <cstdint>
#include <string_view>

#include "factoring/factoring.h"

namespace factoring {

struct Implementation {
    Path path;
    std::string_view name;
    // Whether this CPU runs the path: false, whatever the CPU, for a path this build lacks.
    bool (*runs_here)();
    // The path's kernels; none where this build lacks the path.
    void (*build_prime_table)(Slots primes, DivisorTable& divisors);
    std::int32_t (*factorize)(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                              Slots exponents, std::int32_t n);
};

}  // namespace factoring
