// libFuzzer target: the whole dialogue in-process on arbitrary input bytes, read in chunks of
// varying size. It aborts unless the output is well formed and every answer is right.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "built_table.h"
#include "dialogue.h"
#include "factoring/factoring.h"
#include "reference_math.h"

namespace {

using factoring::TABLE_SLOTS;
using Slots = std::array<std::int32_t, TABLE_SLOTS>;

constexpr std::string_view BANNER =
    "This program lists all the prime factors of a given natural number\n"
    "  between 2 and 2147483647  or input zero to terminate program\n\n";
constexpr std::string_view CORRECTION = "Please input zero to terminate, or a natural number > 1";
constexpr std::string_view TOO_LARGE =
    "Please input zero to terminate, or a natural number up to 2147483647";
constexpr std::string_view PROMPT = "Input zero or natural number";

[[noreturn]] void fail(const char* what, std::string_view line) {
    static_cast<void>(std::fprintf(stderr, "dialogue_fuzz: %s: \"%.*s\"\n", what,
                                   static_cast<int>(line.size()), line.data()));
    std::abort();
}

// A decimal number as the dialogue writes one: no sign, no leading zero, within int32.
std::int64_t parse_number(std::string_view text, std::string_view line) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 ||
        std::to_string(value) != text) {
        fail("not a canonical number", line);
    }
    return value;
}

// "p" or "p^e" with e >= 2; returns p^e and checks the primes ascend.
std::int64_t check_term(std::string_view term, std::int64_t& previous, std::string_view line) {
    const std::size_t caret = term.find('^');
    const std::int64_t prime = parse_number(term.substr(0, caret), line);
    std::int64_t exponent = 1;
    if (caret != std::string_view::npos) {
        exponent = parse_number(term.substr(caret + 1), line);
        if (exponent < 2) {
            fail("exponent 1 written", line);
        }
    }
    if (prime <= previous || !reference::is_prime(prime)) {
        fail("factor not an ascending prime", line);
    }
    previous = prime;
    std::int64_t power = 1;
    for (std::int64_t i = 0; i < exponent; ++i) {
        power *= prime;
        if (power > std::numeric_limits<std::int32_t>::max()) {
            fail("power out of range", line);
        }
    }
    return power;
}

// Checks the product line and returns its number.
std::int64_t check_product(std::string_view line, std::size_t equals) {
    const std::int64_t n = parse_number(line.substr(0, equals), line);
    std::string_view terms = line.substr(equals + 5);
    std::int64_t product = 1;
    std::int64_t previous = 1;
    int count = 0;
    for (;;) {
        const std::size_t times = terms.find(" x ");
        product *= check_term(terms.substr(0, times), previous, line);
        ++count;
        if (product > n) {
            fail("product exceeds the number", line);
        }
        if (times == std::string_view::npos) {
            break;
        }
        terms.remove_prefix(times + 3);
    }
    if (product != n) {
        fail("product differs from the number", line);
    }
    if (count == 1 && n == previous) {
        fail("a prime written as a product", line);
    }
    return n;
}

// Each answered number must be, in order, the value of a maximal run of digits in the input:
// an answer to a number that was never typed (a wrapped or misread one) fails.
struct DigitRuns {
    std::string_view input;
    std::size_t next = 0;
};

void expect_next_run(DigitRuns& runs, std::int64_t n, std::string_view line) {
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    while (runs.next < runs.input.size()) {
        if (!is_digit(runs.input[runs.next])) {
            ++runs.next;
            continue;
        }
        std::int64_t value = 0;
        for (; runs.next < runs.input.size() && is_digit(runs.input[runs.next]); ++runs.next) {
            value = std::min<std::int64_t>(value * 10 + (runs.input[runs.next] - '0'),
                                           std::int64_t{1} << 40);
        }
        if (value == n) {
            return;
        }
    }
    fail("answer to a number that is not in the input", line);
}

// The characters of input as the numbers are read from them: after a UTF-16 byte order mark
// one per code unit, a unit beyond ASCII as a character that is no digit.
std::string characters_of(std::string_view input) {
    const bool little = input.starts_with("\xFF\xFE");
    if (!little && !input.starts_with("\xFE\xFF")) {
        return std::string(input);
    }
    std::string characters;
    for (std::size_t i = 2; i + 1 < input.size(); i += 2) {
        const auto low = static_cast<unsigned char>(input[little ? i : i + 1]);
        const auto high = static_cast<unsigned char>(input[little ? i + 1 : i]);
        characters += high == 0 && low < 128 ? static_cast<char>(low) : '?';
    }
    return characters;
}

// Every line after the banner is a correction, or an answer followed by "" and the prompt.
void check_output(std::string_view input, std::string_view output) {
    const std::string characters = characters_of(input);
    DigitRuns runs{characters};
    if (output.substr(0, BANNER.size()) != BANNER) {
        fail("banner missing", output.substr(0, BANNER.size()));
    }
    output.remove_prefix(BANNER.size());
    if (!output.empty() && output.back() != '\n') {
        fail("output does not end in a newline", output);
    }
    while (!output.empty()) {
        const std::string_view line = output.substr(0, output.find('\n'));
        output.remove_prefix(line.size() + 1);
        if (line == CORRECTION || line == TOO_LARGE) {
            continue;
        }
        constexpr std::string_view is_prime = " is a prime";
        const std::size_t equals = line.find("  =  ");
        if (line.size() > is_prime.size() &&
            line.substr(line.size() - is_prime.size()) == is_prime) {
            const std::int64_t n =
                parse_number(line.substr(0, line.size() - is_prime.size()), line);
            if (!reference::is_prime(n)) {
                fail("not a prime", line);
            }
            expect_next_run(runs, n, line);
        } else if (equals != std::string_view::npos) {
            expect_next_run(runs, check_product(line, equals), line);
        } else {
            fail("not a text of the dialogue", line);
        }
        const std::string prompt = "\n" + std::string(PROMPT) + "\n";
        if (output.substr(0, prompt.size()) != prompt) {
            fail("answer not followed by the prompt", line);
        }
        output.remove_prefix(prompt.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const testing_support::BuiltTable& table = testing_support::built_table();
    Slots factors{};
    Slots exponents{};
    constexpr std::array<std::size_t, 6> chunks = {1, 7, 2, 4096, 3, 64};
    std::size_t offset = 0;
    std::size_t reads = 0;
    const console::ReadInput read_input = [&](std::span<char> buffer) {
        const std::size_t chunk =
            std::min({chunks[reads++ % chunks.size()], buffer.size(), size - offset});
        if (chunk > 0) {
            std::memcpy(buffer.data(), data + offset, chunk);
        }
        offset += chunk;
        return chunk;
    };
    std::string output;
    const console::WriteOutput write_output = [&output](std::span<const char> bytes) {
        output.append(bytes.data(), bytes.size());
        return true;
    };
    if (console::Outcome::finished != console::run_dialogue(table.primes, table.divisors, factors,
                                                            exponents, read_input, write_output)) {
        fail("a sink that never fails reported a failure", "");
    }
    check_output(std::string_view(reinterpret_cast<const char*>(data), size), output);
    return 0;
}
