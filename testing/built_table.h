// The prime table and its divisor constants, built once per program for tests, fuzzers and
// benchmarks.
#pragma once

#include <array>
#include <cstdint>

#include "factoring/factoring.h"

namespace testing_support {

struct BuiltTable {
    std::array<std::int32_t, factoring::TABLE_SLOTS> primes;
    factoring::DivisorTable divisors;
};

inline const BuiltTable& built_table() {
    static const BuiltTable table = [] {
        BuiltTable built{};
        factoring::build_prime_table(built.primes, built.divisors);
        return built;
    }();
    return table;
}

}  // namespace testing_support
