#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "factoring/factoring.h"
#include "reference_math.h"

namespace {

using factoring::TABLE_SLOTS;
using Table = std::array<std::int32_t, TABLE_SLOTS>;

Table built_table() {
    Table primes;
    primes.fill(-1);  // a slot the builder forgets stays visibly wrong
    factoring::build_prime_table(primes);
    return primes;
}

TEST(PrimeTable, HoldsExactlyTheFirstPrimesOfAnIndependentSieve) {
    const Table primes = built_table();
    const std::vector<std::int32_t> smallest = reference::smallest_factor_sieve(50000);
    std::size_t slot = 0;
    for (std::int32_t n = 2; slot < TABLE_SLOTS - 1; ++n) {
        if (smallest[static_cast<std::size_t>(n)] == n) {
            ASSERT_EQ(primes[slot], n) << "slot " << slot;
            ++slot;
        }
    }
}

TEST(PrimeTable, KnownSlotsAndTheTerminator) {
    const Table primes = built_table();
    EXPECT_EQ((std::array<std::int32_t, 5>{primes[0], primes[1], primes[2], primes[3], primes[4]}),
              (std::array<std::int32_t, 5>{2, 3, 5, 7, 11}));
    EXPECT_EQ(primes[TABLE_SLOTS - 2], 46337);
    EXPECT_EQ(primes[TABLE_SLOTS - 1], 0);
    EXPECT_EQ(std::count(primes.begin(), primes.end(), 0), 1);
}

}  // namespace
