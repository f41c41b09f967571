// Every path of factorize against independent references.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "built_table.h"
#include "factoring/factoring.h"
#include "path_test.h"
#include "reference_math.h"

namespace {

using factoring::Path;
using factoring::TABLE_SLOTS;
using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

struct Result {
    std::int32_t count;
    Pairs pairs;
    bool terminated;  // both lists hold 0 right after the last pair
};

Result factor(Path path, std::int32_t n) {
    const testing_support::BuiltTable& table = testing_support::built_table();
    std::array<std::int32_t, TABLE_SLOTS> factors;
    std::array<std::int32_t, TABLE_SLOTS> exponents;
    factors.fill(-1);
    exponents.fill(-1);
    const std::int32_t count =
        factoring::factorize(path, table.primes, table.divisors, factors, exponents, n);
    Result result{count, {}, false};
    if (count < 0 || count >= static_cast<std::int32_t>(TABLE_SLOTS)) {
        return result;
    }
    const auto size = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < size; ++i) {
        result.pairs.emplace_back(factors[i], exponents[i]);
    }
    result.terminated = factors[size] == 0 && exponents[size] == 0;
    return result;
}

// A factorization is n's only one when its factors are ascending primes and multiply back to n.
void expect_factorization_of(std::int32_t n, const Result& result) {
    ASSERT_TRUE(result.terminated) << n;
    ASSERT_EQ(static_cast<std::size_t>(result.count), result.pairs.size()) << n;
    std::int64_t product = 1;
    std::int32_t previous = 1;
    for (const auto& [p, e] : result.pairs) {
        ASSERT_GT(p, previous) << n;
        ASSERT_TRUE(reference::is_prime(p)) << n << ": " << p;
        ASSERT_GE(e, 1) << n;
        for (std::int32_t i = 0; i < e; ++i) {
            product *= p;
            ASSERT_LE(product, n) << n;
        }
        previous = p;
    }
    ASSERT_EQ(product, n);
}

class FactorizePath : public testing_support::PathTest {
  protected:
    static Result factor(std::int32_t n) {
        return ::factor(GetParam(), n);
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, FactorizePath, testing::ValuesIn(factoring::PATHS),
                         testing_support::path_test_name);

struct KnownCase {
    std::int32_t n;
    Pairs pairs;
};

const std::vector<KnownCase>& known_cases() {
    static const std::vector<KnownCase> cases = {
        {360, {{2, 3}, {3, 2}, {5, 1}}},
        {1024, {{2, 10}}},
        {2, {{2, 1}}},
        {3, {{3, 1}}},
        {4, {{2, 2}}},
        {9, {{3, 2}}},
        {46337, {{46337, 1}}},              // the last table prime
        {46349, {{46349, 1}}},              // the first prime past it
        {46337 * 46337, {{46337, 2}}},      // its square: no leftover
        {2 * 46349, {{2, 1}, {46349, 1}}},  // leftover past the table
        {2147483647, {{2147483647, 1}}},
        {2147483646, {{2, 1}, {3, 2}, {7, 1}, {11, 1}, {31, 1}, {151, 1}, {331, 1}}},
        {1073741824, {{2, 30}}},
        {1162261467, {{3, 19}}},
        {223092870,  // the product of the nine smallest primes
         {{2, 1}, {3, 1}, {5, 1}, {7, 1}, {11, 1}, {13, 1}, {17, 1}, {19, 1}, {23, 1}}},
        {1, {}},
        {0, {}},
        {-1, {}},
        {-360, {}},
        {-2147483647 - 1, {}}};
    return cases;
}

TEST_P(FactorizePath, YieldsTheKnownPairsAndTerminatesBothLists) {
    for (const KnownCase& known : known_cases()) {
        const Result result = factor(known.n);
        EXPECT_EQ(result.count, static_cast<std::int32_t>(known.pairs.size())) << known.n;
        EXPECT_EQ(result.pairs, known.pairs) << known.n;
        EXPECT_TRUE(result.terminated) << known.n;
    }
}

// How far the sieve checks every number, how many random numbers are factored, and how many
// numbers just below 2^31; tests/README.md names them.
constexpr std::int32_t SIEVE_LIMIT = 4'000'000;
constexpr int RANDOM_NUMBERS = 200'000;
constexpr std::int32_t TOP_NUMBERS = 100'000;

TEST_P(FactorizePath, MatchesASieveForEveryNumberUpToFourMillion) {
    constexpr std::int32_t limit = SIEVE_LIMIT;
    static const std::vector<std::int32_t> smallest = reference::smallest_factor_sieve(limit);
    const testing_support::BuiltTable& table = testing_support::built_table();
    std::array<std::int32_t, TABLE_SLOTS> factors{};
    std::array<std::int32_t, TABLE_SLOTS> exponents{};
    for (std::int32_t n = 2; n <= limit; ++n) {
        const std::int32_t count =
            factoring::factorize(GetParam(), table.primes, table.divisors, factors, exponents, n);
        std::int32_t rest = n;
        std::size_t pair = 0;
        while (rest > 1) {
            const std::int32_t p = smallest[static_cast<std::size_t>(rest)];
            std::int32_t e = 0;
            for (; rest % p == 0; rest /= p) {
                ++e;
            }
            ASSERT_EQ(factors[pair], p) << n;
            ASSERT_EQ(exponents[pair], e) << n;
            ++pair;
        }
        ASSERT_EQ(static_cast<std::size_t>(count), pair) << n;
        ASSERT_EQ(factors[pair], 0) << n;
        ASSERT_EQ(exponents[pair], 0) << n;
    }
}

TEST_P(FactorizePath, FactorsRandom31BitNumbersCompletely) {
    std::mt19937 random(20261218);  // NOLINT(cert-msc32-c,cert-msc51-cpp): reproducible cases
    std::uniform_int_distribution<std::int32_t> any(2, 2147483647);
    for (int i = 0; i < RANDOM_NUMBERS; ++i) {
        const std::int32_t n = any(random);
        expect_factorization_of(n, factor(n));
    }
}

TEST_P(FactorizePath, FactorsTheNumbersJustBelow2To31Completely) {
    for (std::int32_t n = 2147483647; n > 2147483647 - TOP_NUMBERS; --n) {
        expect_factorization_of(n, factor(n));
    }
}

// Each table prime in turn sits in every lane of a step and at the early stop: alone, squared,
// as its highest power, times the next prime, times the first prime past the table, and as its
// largest multiple below 2^31, whose quotient is the step's bound itself when the prime is the
// step's first and the walk meets the multiple whole (its quotient has no smaller prime factor).
TEST_P(FactorizePath, FactorsProductsOfEveryTablePrime) {
    const auto& primes = testing_support::built_table().primes;
    constexpr std::int64_t largest = 2147483647;
    for (std::size_t slot = 0; primes[slot] != 0; ++slot) {
        const std::int64_t p = primes[slot];
        const std::int64_t next = primes[slot + 1] != 0 ? primes[slot + 1] : 46349;
        std::int64_t power = p;
        while (power * p <= largest) {
            power *= p;
        }
        for (const std::int64_t n :
             {p, p * p, power, p * next, p * 46349, p * next * next, largest / p * p}) {
            if (n <= largest) {
                expect_factorization_of(static_cast<std::int32_t>(n),
                                        factor(static_cast<std::int32_t>(n)));
            }
        }
    }
}

TEST_P(FactorizePath, FactorsProductsOfTwoPrimesNearTheTableEnd) {
    // The walk must not stop one prime early or late around the square root of the rest.
    for (const std::int32_t p : {46301, 46307, 46309, 46327, 46337}) {
        for (const std::int32_t q : {46307, 46309, 46327, 46337, 46349}) {
            if (static_cast<std::int64_t>(p) * q <= 2147483647) {
                expect_factorization_of(p * q, factor(p * q));
            }
        }
    }
}

TEST(FactorizeChoice, TakesAPathThatRunsHere) {
    EXPECT_TRUE(factoring::path_runs_here(factoring::chosen_path()));
    EXPECT_TRUE(factoring::path_runs_here(Path::portable));
}

}  // namespace
