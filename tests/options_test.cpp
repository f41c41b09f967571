// The command line as options.cpp parses it: -j's value in each of its forms, short options
// combined, --, the first option that decides, values out of range, and argc 0.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "options.h"

namespace {

// A command line of the program's name and arguments, as main gets it, kept for as long as the
// options parsed from it, which view its strings.
struct CommandLine {
    explicit CommandLine(const std::vector<std::string>& arguments) : strings(arguments) {
        strings.insert(strings.begin(), "prime-factors");
        for (std::string& argument : strings) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
    }
    console::Options parsed() const {
        return console::parsed(static_cast<int>(strings.size()), argv.data());
    }
    std::vector<std::string> strings;
    std::vector<char*> argv;
};

struct Parsed {
    std::vector<std::string> arguments;
    unsigned threads;  // 0: not given
    bool quiet;
    console::Request request;
};

TEST(Options, TakeEachFormOfAValueAndCombinedShortOptions) {
    using console::Request;
    const std::vector<Parsed> cases = {
        {{}, 0, false, Request::dialogue},
        {{"-j", "4"}, 4, false, Request::dialogue},
        {{"-j4"}, 4, false, Request::dialogue},
        {{"--threads", "64"}, 64, false, Request::dialogue},
        {{"--threads=1"}, 1, false, Request::dialogue},
        {{"-j", "007"}, 7, false, Request::dialogue},
        {{"-qj4"}, 4, true, Request::dialogue},
        {{"-qj", "3"}, 3, true, Request::dialogue},
        {{"-j", "-q"}, 0, false, Request::dialogue},        // -q is -j's value here: an error below
        {{"-j2", "-j", "5"}, 5, false, Request::dialogue},  // the last value counts
        {{"-qh", "-j", "0"}, 0, true, Request::help},       // a text ends the parsing
        {{"-q", "--version", "--help"}, 0, true, Request::version},
        {{"-qx", "-j2"}, 2, false, Request::dialogue},  // -qx is no group of options: ignored
        {{"--", "-q", "-j", "0"}, 0, false, Request::dialogue},
        {{"numbers.txt", "-", "--threadsx=2", "--quiet=1", "-j3"}, 3, false, Request::dialogue},
    };
    for (const Parsed& expected : cases) {
        const CommandLine line{expected.arguments};
        const console::Options options = line.parsed();
        std::string shown;
        for (const std::string& argument : expected.arguments) {
            shown += argument + " ";
        }
        EXPECT_EQ(options.values.threads, expected.threads) << shown;
        EXPECT_EQ(options.answers.quiet, expected.quiet) << shown;
        EXPECT_EQ(options.request, expected.request) << shown;
        const bool bad = expected.arguments == std::vector<std::string>{"-j", "-q"};
        EXPECT_EQ(options.error.has_value(), bad) << shown;
    }
}

TEST(Options, AMissingOrBadValueIsAnErrorNamingTheOptionAsGiven) {
    struct Bad {
        std::vector<std::string> arguments;
        std::string name;
        std::string value;
        bool missing;
    };
    const std::vector<Bad> cases = {
        {{"-j", "0"}, "-j", "0", false},
        {{"-j65"}, "-j", "65", false},
        {{"-j", "x"}, "-j", "x", false},
        {{"-j", "+4"}, "-j", "+4", false},
        {{"-j", "4x"}, "-j", "4x", false},
        {{"--threads=", "-q"}, "--threads", "", false},
        {{"--threads=99999999999999999999"}, "--threads", "99999999999999999999", false},
        {{"-q", "-j"}, "-j", "", true},
        {{"-qj"}, "-j", "", true},
        {{"--threads"}, "--threads", "", true},
        {{"-j", "0", "--help"}, "-j", "0", false},  // the first of the two decides
    };
    for (const Bad& bad : cases) {
        const CommandLine line{bad.arguments};
        const console::Options options = line.parsed();
        ASSERT_TRUE(options.error.has_value()) << bad.arguments[0];
        EXPECT_EQ(options.error->option->name, bad.name);
        EXPECT_EQ(options.error->value, bad.value);
        EXPECT_EQ(options.error->missing, bad.missing);
        EXPECT_EQ(options.request, console::Request::dialogue);
    }
}

// A program started with no arguments at all, not even its name, as execve allows: argv holds
// the null pointer alone, which must not be read as an argument.
TEST(Options, NoArgumentsAtAllAreNoOptions) {
    char* none[] = {nullptr};
    const console::Options options = console::parsed(0, none);
    EXPECT_EQ(options.request, console::Request::dialogue);
    EXPECT_FALSE(options.answers.quiet);
    EXPECT_EQ(options.values.threads, 0U);
    EXPECT_FALSE(options.error.has_value());
    std::string name = "prime-factors";
    char* only_name[] = {name.data(), nullptr};
    EXPECT_FALSE(console::parsed(1, only_name).error.has_value());
}

}  // namespace
