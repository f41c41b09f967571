#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "built_table.h"
#include "factoring/factoring.h"
#include "path_test.h"
#include "reference_math.h"

namespace {

using factoring::DIVISOR_SLOTS;
using factoring::Path;
using factoring::TABLE_SLOTS;

using Built = testing_support::BuiltTable;

Built built_table(Path path) {
    Built built;
    // A slot the builder forgets stays visibly wrong.
    built.primes.fill(-1);
    built.divisors.inverse.values.fill(0xdeadbeef);
    built.divisors.limit.values.fill(0xdeadbeef);
    built.divisors.square.values.fill(0xdeadbeef);
    factoring::build_prime_table(path, built.primes, built.divisors);
    return built;
}

class PrimeTable : public testing_support::PathTest {
  protected:
    static Built built() {
        return built_table(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, PrimeTable, testing::ValuesIn(factoring::PATHS),
                         testing_support::path_test_name);

TEST_P(PrimeTable, HoldsExactlyTheFirstPrimesOfAnIndependentSieve) {
    const Built built = PrimeTable::built();
    const std::vector<std::int32_t> smallest = reference::smallest_factor_sieve(50000);
    std::size_t slot = 0;
    for (std::int32_t n = 2; slot < TABLE_SLOTS - 1; ++n) {
        if (smallest[static_cast<std::size_t>(n)] == n) {
            ASSERT_EQ(built.primes[slot], n) << "slot " << slot;
            ++slot;
        }
    }
}

TEST_P(PrimeTable, KnownSlotsAndTheTerminator) {
    const auto primes = PrimeTable::built().primes;
    EXPECT_EQ((std::array<std::int32_t, 5>{primes[0], primes[1], primes[2], primes[3], primes[4]}),
              (std::array<std::int32_t, 5>{2, 3, 5, 7, 11}));
    EXPECT_EQ(primes[TABLE_SLOTS - 2], 46337);
    EXPECT_EQ(primes[TABLE_SLOTS - 1], 0);
    EXPECT_EQ(std::count(primes.begin(), primes.end(), 0), 1);
}

// The constants against their definitions, in 64-bit arithmetic.
TEST_P(PrimeTable, DivisorConstantsOfEveryOddPrime) {
    const Built built = PrimeTable::built();
    for (std::size_t slot = 1; slot < TABLE_SLOTS - 1; ++slot) {
        const auto p = static_cast<std::uint64_t>(built.primes[slot]);
        ASSERT_EQ(p * built.divisors.inverse[slot] % (std::uint64_t{1} << 32), 1U) << p;
        ASSERT_EQ(built.divisors.limit[slot], 0xffffffffU / p) << p;
        ASSERT_EQ(built.divisors.square[slot], p * p) << p;
    }
    EXPECT_EQ(built.divisors.square[0], 4U);
}

// Past the last prime no constant may report a divisor or let a walk go on.
TEST_P(PrimeTable, TerminatorAndPaddingStopEveryWalk) {
    const Built built = PrimeTable::built();
    for (std::size_t slot = TABLE_SLOTS - 1; slot < DIVISOR_SLOTS; ++slot) {
        EXPECT_EQ(built.divisors.square[slot], std::numeric_limits<std::uint32_t>::max()) << slot;
        for (const std::uint32_t m : {1U, 2U, 46349U, 2147483647U}) {
            EXPECT_GT(m * built.divisors.inverse[slot], built.divisors.limit[slot]) << slot;
        }
    }
}

// Slot 1 of every column, where each walk starts, begins an aligned block wherever a table is
// held: on the stack, on the heap and in static storage, as main, the verifier and the tests
// hold theirs.
TEST(DivisorLayout, SlotOneOfEachColumnIsAlignedWhereverTheTableIsHeld) {
    const auto aligned = [](const factoring::DivisorTable& table) {
        const std::array<const factoring::DivisorColumn*, 3> columns = {
            &table.inverse, &table.limit, &table.square};
        return std::ranges::all_of(columns, [](const factoring::DivisorColumn* column) {
            return reinterpret_cast<std::uintptr_t>(&(*column)[1]) % factoring::DIVISOR_ALIGNMENT ==
                   0;
        });
    };
    const factoring::DivisorTable on_stack{};
    const auto on_heap = std::make_unique<factoring::DivisorTable>();
    EXPECT_TRUE(aligned(on_stack));
    EXPECT_TRUE(aligned(*on_heap));
    EXPECT_TRUE(aligned(testing_support::built_table().divisors));
}

}  // namespace
