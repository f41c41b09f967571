// The paths that run here, told without the code under test: a path runs where the build
// compiled it (BUILT_PATHS, which CMake lists) and the CPU itself (cpuid and xgetbv) has the
// flags that its row of the table of paths (factoring/paths.txt) needs. Every path of PATHS
// must have its row in the table, and every CPU flag a row of this architecture needs its check
// here, whether or not the build has the path: a new path without them fails instead of
// passing unchecked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "factoring/factoring.h"
#include "path_rows.h"
#include "path_test.h"
#include "paths_table.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

using factoring::Path;

using testing_support::PathRow;
using testing_support::split;

#if defined(__x86_64__) || defined(__i386__)
// XCR0's state components that the operating system saves: the XMM and YMM registers, and for
// AVX-512 its mask registers and the upper halves and the upper sixteen of the ZMM registers.
constexpr unsigned YMM_STATE = 0x6U;
constexpr unsigned ZMM_STATE = 0xe6U;

// Whether the CPU has the feature of cpuid leaf 7's EBX and the operating system saves the
// state it needs (XGETBV).
bool cpu_has_leaf_7(unsigned feature, unsigned state) {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0 ||
        (ecx & bit_AVX) == 0) {
        return false;
    }
    unsigned xcr0 = 0;
    unsigned xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
    if ((xcr0 & state) != state) {
        return false;
    }
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & feature) != 0;
}
#endif

// Whether the CPU has the flag, named as /proc/cpuinfo names it; nothing for a flag without a
// check here.
std::optional<bool> cpu_has(std::string_view flag) {
#if defined(__x86_64__) || defined(__i386__)
    if (flag == "avx2") {
        return cpu_has_leaf_7(bit_AVX2, YMM_STATE);
    }
    if (flag == "avx512f") {
        return cpu_has_leaf_7(bit_AVX512F, ZMM_STATE);
    }
#endif
    static_cast<void>(flag);
    return std::nullopt;
}

// Whether the row's path is for this architecture and the CPU has every flag it needs; a
// failure where a flag has no check.
bool cpu_runs_row(const PathRow& row) {
    if (!testing_support::for_this_architecture(row)) {
        return false;
    }
    if (row.needs == "always") {
        return true;
    }
    bool runs = true;
    for (const std::string& flag : split(row.needs, ',')) {
        const std::optional<bool> has = cpu_has(flag);
        if (!has) {
            ADD_FAILURE() << "the path " << row.name << " needs the CPU flag " << flag
                          << ", which cpu_paths_test.cpp has no check of";
            return false;
        }
        runs = runs && *has;
    }
    return runs;
}

// Asked during static initialisation, which may come before the library's own: the choice
// must be the same as later.
const Path CHOSEN_AT_STATIC_INITIALISATION = factoring::chosen_path();

// The paths that run and the one chosen, as the build, the table and the CPU imply them; under
// an emulated CPU, PRIME_FACTORS_EXPECTED_PATHS also names them as the table's row of that CPU
// does, narrowed to the paths built.
TEST(CpuPaths, TheBuildAndTheCpuDecideWhichPathsRunAndWhichIsChosen) {
    const std::vector<PathRow> rows = testing_support::path_rows();
    const std::vector<std::string> built = split(std::string(testing_support::BUILT_PATHS), ',');
    ASSERT_EQ(rows.size(), factoring::PATHS.size()) << "factoring/paths.txt has a row per path";
    std::string expected_runs;
    std::string library_runs;
    std::optional<Path> expected_choice;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Path path = factoring::PATHS[i];
        const std::string name(factoring::path_name(path));
        ASSERT_EQ(rows[i].name, name) << "the table lists the paths in the order of PATHS";
        const bool cpu_runs = cpu_runs_row(rows[i]);
        const bool runs = cpu_runs && std::find(built.begin(), built.end(), name) != built.end();
        EXPECT_EQ(factoring::path_runs_here(path), runs) << name;
        RecordProperty("runs_" + name, runs ? "yes" : "no");
        if (runs) {
            expected_runs += (expected_runs.empty() ? "" : ",") + name;
            expected_choice = path;
        }
        if (factoring::path_runs_here(path)) {
            library_runs += (library_runs.empty() ? "" : ",") + name;
        }
    }
    ASSERT_TRUE(expected_choice.has_value());
    EXPECT_EQ(factoring::chosen_path(), *expected_choice);
    EXPECT_EQ(CHOSEN_AT_STATIC_INITIALISATION, *expected_choice);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread of the test starts
    if (const char* emulated = std::getenv("PRIME_FACTORS_EXPECTED_PATHS")) {
        EXPECT_EQ(expected_runs, emulated) << "the CPU's flags";
        EXPECT_EQ(library_runs, emulated) << "the library's paths";
        const std::vector<std::string> named = split(emulated, ',');
        ASSERT_FALSE(named.empty());
        EXPECT_EQ(factoring::path_name(factoring::chosen_path()), named.back());
    }
}

}  // namespace
