// The dispatch of factoring/paths.cpp, linked with kernels that only record which of them a call
// reached (fake_kernels.cpp, which tests/CMakeLists.txt generates, one for each kernel of the
// library): a call on a path reaches that path's kernels, and a call without a path the chosen
// path's, on the first call, which chooses, as on later ones. A path left out of the dispatch
// (no kernels in its entry) fails its test here as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "factoring/factoring.h"
#include "path_test.h"

namespace testing_support {
// The kernel the last call reached, and the library's kernels, comma-separated.
extern std::string_view reached_kernel;
extern const std::string_view KERNELS;
}  // namespace testing_support

namespace {

using factoring::Path;
using testing_support::reached_kernel;

struct Arrays {
    std::array<std::int32_t, factoring::TABLE_SLOTS> primes{};
    std::array<std::int32_t, factoring::TABLE_SLOTS> factors{};
    std::array<std::int32_t, factoring::TABLE_SLOTS> exponents{};
    factoring::DivisorTable divisors{};
};
Arrays arrays;

bool library_has(std::string_view kernel) {
    std::string_view rest = testing_support::KERNELS;
    while (!rest.empty()) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        if (rest.substr(0, comma) == kernel) {
            return true;
        }
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return false;
}

// A path's table build is its own, or the portable path's where it has none.
std::string table_build_of(Path path) {
    const std::string own = "build_prime_table_" + std::string(factoring::path_name(path));
    return library_has(own) ? own : "build_prime_table_portable";
}

std::string factorize_of(Path path) {
    return "factorize_" + std::string(factoring::path_name(path));
}

// Each test runs in a process of its own: the first call of the loop is the one that chooses.
TEST(DispatchChoice, CallsWithoutAPathReachTheChosenPathsKernelsFromTheFirstOn) {
    for (int call = 0; call < 2; ++call) {
        reached_kernel = {};
        factoring::factorize(arrays.primes, arrays.divisors, arrays.factors, arrays.exponents, 12);
        const Path chosen = factoring::chosen_path();
        EXPECT_EQ(reached_kernel, factorize_of(chosen)) << "call " << call;
        reached_kernel = {};
        factoring::build_prime_table(arrays.primes, arrays.divisors);
        EXPECT_EQ(reached_kernel, table_build_of(chosen)) << "call " << call;
    }
}

// Every path whose kernels the library has, whether or not this CPU runs it: the kernels here
// only record.
class Dispatch : public testing::TestWithParam<Path> {
  protected:
    void SetUp() override {
        if (!library_has(factorize_of(GetParam()))) {
            GTEST_SKIP() << "the build does not have the path";
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, Dispatch, testing::ValuesIn(factoring::PATHS),
                         testing_support::path_test_name);

TEST_P(Dispatch, ReachesThePathsOwnKernels) {
    reached_kernel = {};
    factoring::factorize(GetParam(), arrays.primes, arrays.divisors, arrays.factors,
                         arrays.exponents, 12);
    EXPECT_EQ(reached_kernel, factorize_of(GetParam()));
    reached_kernel = {};
    factoring::build_prime_table(GetParam(), arrays.primes, arrays.divisors);
    EXPECT_EQ(reached_kernel, table_build_of(GetParam()));
}

}  // namespace
