// Tests that run once on every path of the factoring library.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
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

// The base of a test suite run on every path; a path that does not run here, because the build
// lacks it or this CPU cannot run it, is skipped, with the reason.
class PathTest : public testing::TestWithParam<factoring::Path> {
  protected:
    void SetUp() override {
        if (!factoring::path_runs_here(GetParam())) {
            GTEST_SKIP() << why_not_here(GetParam());
        }
    }
};

// The name of a test's path, for INSTANTIATE_TEST_SUITE_P.
inline std::string path_test_name(const testing::TestParamInfo<factoring::Path>& info) {
    return std::string(factoring::path_name(info.param));
}

}  // namespace testing_support
