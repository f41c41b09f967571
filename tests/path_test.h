// Tests that run once on every path of the factoring library.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "factoring/factoring.h"

namespace factoring {
// Test names and messages show the path by its name.
inline void PrintTo(Path path, std::ostream* out) {
    *out << path_name(path);
}
}  // namespace factoring

namespace testing_support {

// The base of a test suite run on every path; a path that does not run here, because the build
// lacks it or this CPU cannot run it, is skipped.
class PathTest : public testing::TestWithParam<factoring::Path> {
  protected:
    void SetUp() override {
        if (!factoring::path_runs_here(GetParam())) {
            GTEST_SKIP() << "the path does not run here (not built, or not for this CPU)";
        }
    }
};

// The name of a test's path, for INSTANTIATE_TEST_SUITE_P.
inline std::string path_test_name(const testing::TestParamInfo<factoring::Path>& info) {
    return std::string(factoring::path_name(info.param));
}

}  // namespace testing_support
