#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "factoring/factoring.h"
#include "reference_math.h"

namespace {

using factoring::TABLE_SLOTS;
using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

const std::array<std::int32_t, TABLE_SLOTS>& table() {
    static const auto primes = [] {
        std::array<std::int32_t, TABLE_SLOTS> built{};
        factoring::build_prime_table(built);
        return built;
    }();
    return primes;
}

struct Result {
    std::int32_t count;
    Pairs pairs;
    bool terminated;  // both lists hold 0 right after the last pair
};

Result factor(std::int32_t n) {
    std::array<std::int32_t, TABLE_SLOTS> factors;
    std::array<std::int32_t, TABLE_SLOTS> exponents;
    factors.fill(-1);
    exponents.fill(-1);
    const std::int32_t count = factoring::factorize(table(), factors, exponents, n);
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

struct KnownCase {
    std::int32_t n;
    Pairs pairs;
};

class FactorizeKnown : public testing::TestWithParam<KnownCase> {};

TEST_P(FactorizeKnown, YieldsThePairsAndTerminatesBothLists) {
    const Result result = factor(GetParam().n);
    EXPECT_EQ(result.count, static_cast<std::int32_t>(GetParam().pairs.size()));
    EXPECT_EQ(result.pairs, GetParam().pairs);
    EXPECT_TRUE(result.terminated);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FactorizeKnown,
    testing::Values(
        KnownCase{360, {{2, 3}, {3, 2}, {5, 1}}}, KnownCase{1024, {{2, 10}}},
        KnownCase{2, {{2, 1}}}, KnownCase{3, {{3, 1}}}, KnownCase{4, {{2, 2}}},
        KnownCase{46337, {{46337, 1}}},              // the last table prime
        KnownCase{46349, {{46349, 1}}},              // the first prime past it
        KnownCase{46337 * 46337, {{46337, 2}}},      // its square: no leftover
        KnownCase{2 * 46349, {{2, 1}, {46349, 1}}},  // leftover past the table
        KnownCase{2147483647, {{2147483647, 1}}},
        KnownCase{2147483646, {{2, 1}, {3, 2}, {7, 1}, {11, 1}, {31, 1}, {151, 1}, {331, 1}}},
        KnownCase{1073741824, {{2, 30}}},
        KnownCase{223092870,  // the product of the nine smallest primes
                  {{2, 1}, {3, 1}, {5, 1}, {7, 1}, {11, 1}, {13, 1}, {17, 1}, {19, 1}, {23, 1}}},
        KnownCase{1, {}}, KnownCase{0, {}}, KnownCase{-1, {}}, KnownCase{-360, {}},
        KnownCase{-2147483647 - 1, {}}));

TEST(Factorize, MatchesASieveForEveryNumberUpToFourMillion) {
    constexpr std::int32_t limit = 4'000'000;
    const std::vector<std::int32_t> smallest = reference::smallest_factor_sieve(limit);
    std::array<std::int32_t, TABLE_SLOTS> factors{};
    std::array<std::int32_t, TABLE_SLOTS> exponents{};
    for (std::int32_t n = 2; n <= limit; ++n) {
        const std::int32_t count = factoring::factorize(table(), factors, exponents, n);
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

TEST(Factorize, FactorsRandom31BitNumbersCompletely) {
    std::mt19937 random(20261218);  // NOLINT(cert-msc32-c,cert-msc51-cpp): reproducible cases
    std::uniform_int_distribution<std::int32_t> any(2, 2147483647);
    for (int i = 0; i < 200'000; ++i) {
        const std::int32_t n = any(random);
        expect_factorization_of(n, factor(n));
    }
}

TEST(Factorize, FactorsTheNumbersJustBelow2To31Completely) {
    for (std::int32_t n = 2147483647; n > 2147483647 - 100'000; --n) {
        expect_factorization_of(n, factor(n));
    }
}

TEST(Factorize, FactorsProductsOfTwoPrimesNearTheTableEnd) {
    // The walk must not stop one prime early or late around the square root of the rest.
    for (const std::int32_t p : {46301, 46307, 46309, 46327, 46337}) {
        for (const std::int32_t q : {46307, 46309, 46327, 46337, 46349}) {
            if (static_cast<std::int64_t>(p) * q <= 2147483647) {
                expect_factorization_of(p * q, factor(p * q));
            }
        }
    }
}

}  // namespace
