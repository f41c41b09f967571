#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "factoring/factoring.h"
#include "reference_math.h"

namespace {

using factoring::DIVISOR_SLOTS;
using factoring::TABLE_SLOTS;

struct Built {
    std::array<std::int32_t, TABLE_SLOTS> primes;
    factoring::DivisorTable divisors;
};

Built built_table() {
    Built built;
    // A slot the builder forgets stays visibly wrong.
    built.primes.fill(-1);
    built.divisors.inverse.fill(0xdeadbeef);
    built.divisors.limit.fill(0xdeadbeef);
    built.divisors.square.fill(0xdeadbeef);
    factoring::build_prime_table(built.primes, built.divisors);
    return built;
}

TEST(PrimeTable, HoldsExactlyTheFirstPrimesOfAnIndependentSieve) {
    const Built built = built_table();
    const std::vector<std::int32_t> smallest = reference::smallest_factor_sieve(50000);
    std::size_t slot = 0;
    for (std::int32_t n = 2; slot < TABLE_SLOTS - 1; ++n) {
        if (smallest[static_cast<std::size_t>(n)] == n) {
            ASSERT_EQ(built.primes[slot], n) << "slot " << slot;
            ++slot;
        }
    }
}

TEST(PrimeTable, KnownSlotsAndTheTerminator) {
    const auto& primes = built_table().primes;
    EXPECT_EQ((std::array<std::int32_t, 5>{primes[0], primes[1], primes[2], primes[3], primes[4]}),
              (std::array<std::int32_t, 5>{2, 3, 5, 7, 11}));
    EXPECT_EQ(primes[TABLE_SLOTS - 2], 46337);
    EXPECT_EQ(primes[TABLE_SLOTS - 1], 0);
    EXPECT_EQ(std::count(primes.begin(), primes.end(), 0), 1);
}

// The constants against their definitions, in 64-bit arithmetic.
TEST(PrimeTable, DivisorConstantsOfEveryOddPrime) {
    const Built built = built_table();
    for (std::size_t slot = 1; slot < TABLE_SLOTS - 1; ++slot) {
        const auto p = static_cast<std::uint64_t>(built.primes[slot]);
        ASSERT_EQ(p * built.divisors.inverse[slot] % (std::uint64_t{1} << 32), 1U) << p;
        ASSERT_EQ(built.divisors.limit[slot], 0xffffffffU / p) << p;
        ASSERT_EQ(built.divisors.square[slot], p * p) << p;
    }
    EXPECT_EQ(built.divisors.square[0], 4U);
}

// Past the last prime no constant may report a divisor or let a walk go on.
TEST(PrimeTable, TerminatorAndPaddingStopEveryWalk) {
    const Built built = built_table();
    for (std::size_t slot = TABLE_SLOTS - 1; slot < DIVISOR_SLOTS; ++slot) {
        EXPECT_EQ(built.divisors.square[slot], std::numeric_limits<std::uint32_t>::max()) << slot;
        for (const std::uint32_t m : {1U, 2U, 46349U, 2147483647U}) {
            EXPECT_GT(m * built.divisors.inverse[slot], built.divisors.limit[slot]) << slot;
        }
    }
}

}  // namespace
