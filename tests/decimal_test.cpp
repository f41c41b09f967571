// The decimal writer against std::to_chars: every value where the count of digits or the way
// of writing them changes, all values below 2^24, and a sample of the rest; and the bytes it
// may touch.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "decimal.h"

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

TEST(Decimal, EveryValueBelow2To24IsWrittenAsToChars) {
    for (std::uint32_t value = 0; value < (1U << 24U); ++value) {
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
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::uint32_t> any;
    for (int i = 0; i < 2'000'000; ++i) {
        const std::uint32_t value = any(random);
        const std::string text = written(value);
        if (text != expected(value)) {
            FAIL() << value << " written as " << text;
        }
    }
}

}  // namespace
