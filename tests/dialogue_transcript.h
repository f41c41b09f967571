// Runs the dialogue in-process on given input, read in pieces of a given size.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "built_table.h"
#include "dialogue.h"
#include "factoring/factoring.h"

namespace testing_support {

struct Transcript {
    std::string output;
    console::Outcome outcome;
};

// Runs the dialogue on input handed over at most chunk bytes per read; once the input is
// used up, reads fail if read_fails, else they report its end. At most writable bytes can be
// written. answers are the options given that change how the answers are written.
inline Transcript converse(const std::string& input, std::size_t chunk,
                           std::size_t writable = std::string::npos, bool read_fails = false,
                           const console::AnswerOptions& answers = {}) {
    const BuiltTable& table = built_table();
    std::array<std::int32_t, factoring::TABLE_SLOTS> factors{};
    std::array<std::int32_t, factoring::TABLE_SLOTS> exponents{};
    std::size_t offset = 0;
    Transcript result{"", console::Outcome::finished};
    const console::ReadInput read_input =
        [&](std::span<char> buffer) -> std::optional<std::size_t> {
        if (read_fails && offset == input.size()) {
            return std::nullopt;
        }
        const std::size_t size = std::min({chunk, buffer.size(), input.size() - offset});
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(offset), size, buffer.begin());
        offset += size;
        return size;
    };
    const console::WriteOutput write_output = [&](std::span<const char> bytes) {
        if (result.output.size() + bytes.size() > writable) {
            return false;
        }
        result.output.append(bytes.data(), bytes.size());
        return true;
    };
    result.outcome = console::run_dialogue(table.primes, table.divisors, factors, exponents,
                                           read_input, write_output, answers);
    return result;
}

}  // namespace testing_support
