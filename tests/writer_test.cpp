// The decimal writer against std::to_chars: every value where the count of digits or the way
// of writing them changes, all values below 2^24, and a sample of the rest; and the bytes it
// and each text may touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "decimal.h"
#include "format.h"
#include "texts.h"

namespace {

constexpr char UNTOUCHED = '#';

// The text append_decimal writes for value, or a description of what went wrong.
std::string written(std::uint32_t value) {
    std::array<char, console::MAX_DECIMAL_CHARS + 8> bytes{};
    bytes.fill(UNTOUCHED);
    const char* const end = console::append_decimal(bytes.data(), value);
    if (end < bytes.data() || end > bytes.data() + console::MAX_DECIMAL_CHARS) {
        return "an end outside the room";
    }
    for (std::size_t i = console::MAX_DECIMAL_CHARS; i < bytes.size(); ++i) {
        if (bytes[i] != UNTOUCHED) {
            return "a byte written past the room";
        }
    }
    return {bytes.data(), static_cast<std::size_t>(end - bytes.data())};
}

std::string expected(std::uint32_t value) {
    std::array<char, 16> bytes{};
    const auto result = std::to_chars(bytes.data(), bytes.data() + bytes.size(), value);
    return {bytes.data(), result.ptr};
}

// Every value below it is written and compared; tests/README.md names it.
constexpr std::uint32_t EVERY_VALUE_BELOW = 1U << 24U;

TEST(Decimal, EveryValueBelow2To24IsWrittenAsToChars) {
    for (std::uint32_t value = 0; value < EVERY_VALUE_BELOW; ++value) {
        const std::string text = written(value);
        if (text != expected(value)) {
            FAIL() << value << " written as " << text;
        }
    }
}

// Around each power of ten (the count of digits changes) and of two, and the largest values.
TEST(Decimal, ValuesAroundPowersAndTheLargestAreWrittenAsToChars) {
    std::vector<std::uint32_t> values;
    for (std::uint64_t power = 10; power <= std::numeric_limits<std::uint32_t>::max();
         power *= 10) {
        for (std::uint64_t value = power - 1000; value < power + 1000; ++value) {
            values.push_back(static_cast<std::uint32_t>(value));
        }
    }
    for (unsigned bit = 24; bit < 32; ++bit) {
        for (std::uint32_t offset = 0; offset < 1000; ++offset) {
            values.push_back((1U << bit) - 500 + offset);
        }
    }
    for (std::uint32_t offset = 0; offset < 1000; ++offset) {
        values.push_back(std::numeric_limits<std::uint32_t>::max() - offset);
    }
    for (const std::uint32_t value : values) {
        EXPECT_EQ(written(value), expected(value)) << value;
    }
}

TEST(Decimal, ASampleOfAllValuesIsWrittenAsToChars) {
    std::mt19937 random(20261218);  // NOLINT(cert-msc32-c,cert-msc51-cpp): reproducible cases
    std::uniform_int_distribution<std::uint32_t> any;
    for (int i = 0; i < 2'000'000; ++i) {
        const std::uint32_t value = any(random);
        const std::string text = written(value);
        if (text != expected(value)) {
            FAIL() << value << " written as " << text;
        }
    }
}

// Each text written alone, with its values at their longest and at their shortest, keeps to
// its most_bytes, the room an answer reserves for it: no byte past them is touched.
template <const auto& FORMAT, std::size_t VALUES = FORMAT.piece_starts.size() - 2>
void expect_within_most_bytes(const char* name) {
    for (const std::int32_t value : {std::numeric_limits<std::int32_t>::max(), 1}) {
        std::array<std::int32_t, VALUES> values{};
        values.fill(value);
        std::vector<char> bytes(FORMAT.most_bytes + 64, UNTOUCHED);
        const char* const end = console::append<FORMAT>(bytes.data(), values);
        EXPECT_LE(end, bytes.data() + FORMAT.most_bytes) << name;
        EXPECT_EQ(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(FORMAT.most_bytes),
                             bytes.end(), UNTOUCHED),
                  64)
            << name << " with values " << value;
    }
}

TEST(Texts, EachTextKeepsToItsMostBytes) {
    namespace texts = console::texts;
    expect_within_most_bytes<texts::BANNER>("BANNER");
    expect_within_most_bytes<texts::RANGE>("RANGE");
    expect_within_most_bytes<texts::CORRECTION>("CORRECTION");
    expect_within_most_bytes<texts::TOO_LARGE>("TOO_LARGE");
    expect_within_most_bytes<texts::PRODUCT>("PRODUCT");
    expect_within_most_bytes<texts::POWER_TERM>("POWER_TERM");
    expect_within_most_bytes<texts::TERM>("TERM");
    expect_within_most_bytes<texts::PRIME_ANSWER>("PRIME_ANSWER");
    expect_within_most_bytes<texts::LAST_POWER_ANSWER>("LAST_POWER_ANSWER");
    expect_within_most_bytes<texts::LAST_ANSWER>("LAST_ANSWER");
    expect_within_most_bytes<texts::VERSION>("VERSION");
    expect_within_most_bytes<texts::USAGE>("USAGE");
}

// --help is read on a terminal: none of its lines may wrap on one of 80 columns.
TEST(Texts, NoLineOfTheUsageIsWiderThan80Columns) {
    std::string_view rest = console::texts::USAGE.piece(0);
    while (!rest.empty()) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        EXPECT_LE(line.size(), 80U) << line;
    }
}

}  // namespace
