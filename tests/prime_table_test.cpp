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
#include "walk_plan.h"

namespace {

using factoring::DIVISOR_SLOTS;
using factoring::GROUP_SLOTS;
using factoring::LIMIT_SLOTS;
using factoring::Path;
using factoring::TABLE_SLOTS;

using Built = testing_support::BuiltTable;

Built built_table(Path path) {
    Built built;
    // A slot the builder forgets stays visibly wrong.
    built.primes.fill(-1);
    built.divisors.inverse.values.fill(0xdeadbeef);
    built.divisors.limit.values.fill(0xdeadbeef);
    built.divisors.groups.fill({0xdeadbeef, 0xdeadbeef});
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
        if (slot < LIMIT_SLOTS) {
            ASSERT_EQ(built.divisors.limit[slot], 0xffffffffU / p) << p;
        }
    }
    for (std::size_t group = 0; 1 + group * GROUP_SLOTS < TABLE_SLOTS - 1; ++group) {
        const auto p = static_cast<std::uint64_t>(built.primes[1 + group * GROUP_SLOTS]);
        ASSERT_EQ(built.divisors.groups[group].square, p * p) << "group " << group;
        ASSERT_EQ(built.divisors.groups[group].bound, 2147483647U / p) << "group " << group;
    }
}

// Past the last prime no constant may report a divisor against any bound or let a walk go on.
TEST_P(PrimeTable, TerminatorAndPaddingStopEveryWalk) {
    const Built built = PrimeTable::built();
    for (std::size_t slot = TABLE_SLOTS - 1; slot < DIVISOR_SLOTS; ++slot) {
        for (const std::uint32_t m : {1U, 2U, 46349U, 2147483647U}) {
            EXPECT_GT(m * built.divisors.inverse[slot], 2147483647U) << slot;
        }
    }
    for (std::size_t group = factoring::group_of(TABLE_SLOTS - 1 + GROUP_SLOTS - 1);
         group < factoring::DIVISOR_GROUPS; ++group) {
        EXPECT_EQ(built.divisors.groups[group].square, std::numeric_limits<std::uint32_t>::max())
            << group;
    }
}

// Each walk tests the primes of a step from bounded_from on against the bound of the step's first
// prime: that is exact only while floor((2^31 - 1) / first) <= floor((2^32 - 1) / last), last
// the step's largest prime, which must hold for every such step of the table as built.
TEST_P(PrimeTable, OneBoundServesEveryBoundedStep) {
    const Path path = GetParam();
    const Built built = PrimeTable::built();
    const std::size_t step = factoring::step_of(path);
    ASSERT_LE(factoring::bounded_from(path), LIMIT_SLOTS) << "the first steps need limits";
    ASSERT_GT(factoring::bounded_from(path), factoring::first_step_of(path));
    ASSERT_EQ((factoring::bounded_from(path) - 1 - factoring::first_step_of(path)) % step, 0U)
        << "bounded_from must start a step";
    for (std::size_t slot = factoring::bounded_from(path); slot < TABLE_SLOTS - 1; slot += step) {
        const auto first = static_cast<std::uint32_t>(built.primes[slot]);
        const auto last =
            static_cast<std::uint32_t>(built.primes[std::min(slot + step, TABLE_SLOTS - 1) - 1]);
        const std::uint32_t bound = built.divisors.groups[factoring::group_of(slot)].bound;
        ASSERT_GE(bound, 2147483647U / first)
            << "slot " << slot << ": a multiple of " << first << " below 2^31 would fail the bound";
        ASSERT_LE(bound, 0xffffffffU / last)
            << "slot " << slot << ": a number " << last << " does not divide could pass the bound";
    }
}

// Where each side of a step's bound is tightest: the largest multiple of the step's first prime
// below 2^31, whose quotient is the greatest any multiple there has, must pass it; and of the
// step's last prime p, the number below p whose product is the least any number p does not
// divide has, floor((2^32 - 1) / p) + 1, must not.
TEST_P(PrimeTable, StepBoundsTellTheirTightestNumbers) {
    const Path path = GetParam();
    const Built built = PrimeTable::built();
    const std::size_t step = factoring::step_of(path);
    for (std::size_t slot = factoring::bounded_from(path); slot < TABLE_SLOTS - 1; slot += step) {
        const std::uint32_t bound = built.divisors.groups[factoring::group_of(slot)].bound;
        const auto first = static_cast<std::uint32_t>(built.primes[slot]);
        const std::uint32_t multiple = 2147483647U / first * first;
        ASSERT_LE(multiple * built.divisors.inverse[slot], bound) << multiple << " / " << first;
        const std::size_t last_slot = std::min(slot + step, TABLE_SLOTS - 1) - 1;
        const auto last = static_cast<std::uint32_t>(built.primes[last_slot]);
        const std::uint32_t other = last * (0xffffffffU / last + 1);  // mod 2^32: below last
        ASSERT_EQ(other * built.divisors.inverse[last_slot], 0xffffffffU / last + 1) << last;
        ASSERT_GT(other * built.divisors.inverse[last_slot], bound)
            << other << " is no multiple of " << last << ", yet passes the bound " << bound;
    }
}

// Slot 1 of every column, where each walk starts, begins an aligned block wherever a table is
// held: on the stack, on the heap and in static storage, as main, the verifier and the tests
// hold theirs.
TEST(DivisorLayout, SlotOneOfEachColumnIsAlignedWhereverTheTableIsHeld) {
    const auto aligned = [](const factoring::DivisorTable& table) {
        const std::array<const std::uint32_t*, 2> columns = {&table.inverse[1], &table.limit[1]};
        return std::ranges::all_of(columns, [](const std::uint32_t* slot_one) {
            return reinterpret_cast<std::uintptr_t>(slot_one) % factoring::DIVISOR_ALIGNMENT == 0;
        });
    };
    const factoring::DivisorTable on_stack{};
    const auto on_heap = std::make_unique<factoring::DivisorTable>();
    EXPECT_TRUE(aligned(on_stack));
    EXPECT_TRUE(aligned(*on_heap));
    EXPECT_TRUE(aligned(testing_support::built_table().divisors));
}

}  // namespace
