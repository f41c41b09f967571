// Tests that run once on every path of the factoring library.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "factoring/factoring.h"
#include "path_rows.h"
#include "paths_table.h"

namespace factoring {
// Test names and messages show the path by its name.
inline void PrintTo(Path path, std::ostream* out) {
    *out << path_name(path);
}
}  // namespace factoring

namespace testing_support {

// Why a path that does not run here does not, as the table of paths and the build tell it: not
// built for this architecture, left out of this build, or not run by this CPU.
inline std::string why_not_here(factoring::Path path) {
    const std::string name(factoring::path_name(path));
    std::string prefix = "the " + name + " path does not run here: ";
    const std::vector<PathRow> rows = path_rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const PathRow& each) { return each.name == name; });
    if (row == rows.end()) {
        return prefix + "it has no row in factoring/paths.txt";
    }
    if (!for_this_architecture(*row)) {
        return prefix + "it is built for " + row->architectures + ", not " +
               std::string(ARCHITECTURE);
    }
    const std::vector<std::string> built = split(std::string(BUILT_PATHS), ',');
    if (std::find(built.begin(), built.end(), name) == built.end()) {
        std::string option = "PRIME_FACTORS_HAVE_" + name;
        std::transform(option.begin(), option.end(), option.begin(),
                       [](char c) { return static_cast<char>(std::toupper(c)); });
        return prefix + "this build does not have it (" + option +
               " is off, or the compiler does not take its code)";
    }
    return prefix + "this CPU lacks a flag it needs (" + row->needs + ")";
}

// Far longer than a table build and a walk take, under a sanitizer or an emulator too: well
// under a millisecond.
inline constexpr auto HANG_SECONDS = std::chrono::seconds(5);

// Builds the path's table and walks 2147483647, a prime that tries every table prime, on a
// thread of its own: if that has not ended within HANG_SECONDS, says which of the two hangs and
// ends the test program (the thread cannot be stopped), so that the hang fails the test in
// seconds rather than at CTest's time-out.
inline void end_unless_path_ends(factoring::Path path) {
    struct Walk {
        std::array<std::int32_t, factoring::TABLE_SLOTS> primes;
        factoring::DivisorTable divisors;
        std::array<std::int32_t, factoring::TABLE_SLOTS> factors;
        std::array<std::int32_t, factoring::TABLE_SLOTS> exponents;
        std::atomic<bool> built{false};
        std::promise<void> ended;
    };
    auto walk = std::make_shared<Walk>();
    std::future<void> ended = walk->ended.get_future();
    std::thread([walk, path] {
        factoring::build_prime_table(path, walk->primes, walk->divisors);
        walk->built.store(true);
        static_cast<void>(factoring::factorize(path, walk->primes, walk->divisors, walk->factors,
                                               walk->exponents, 2147483647));
        walk->ended.set_value();
    }).detach();
    if (ended.wait_for(HANG_SECONDS) != std::future_status::ready) {
        const std::string what = walk->built.load() ? "the walk of 2147483647" : "the table build";
        static_cast<void>(std::printf("hang: %s on %s has not ended within %lld s\n", what.c_str(),
                                      std::string(factoring::path_name(path)).c_str(),
                                      static_cast<long long>(HANG_SECONDS.count())));
        static_cast<void>(std::fflush(stdout));
        std::_Exit(1);
    }
}

// The base of a test suite run on every path; a path that does not run here, because the build
// lacks it or this CPU cannot run it, is skipped, with the reason. A hang of the path ends the
// test in seconds.
class PathTest : public testing::TestWithParam<factoring::Path> {
  protected:
    void SetUp() override {
        if (!factoring::path_runs_here(GetParam())) {
            GTEST_SKIP() << why_not_here(GetParam());
        }
        end_unless_path_ends(GetParam());
    }
};

// The name of a test's path, for INSTANTIATE_TEST_SUITE_P.
inline std::string path_test_name(const testing::TestParamInfo<factoring::Path>& info) {
    return std::string(factoring::path_name(info.param));
}

}  // namespace testing_support
