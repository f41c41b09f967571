// Runs the dialogue in-process on given input, read in pieces of a given size.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "built_table.h"
#include "dialogue.h"
#include "factoring/factoring.h"

namespace testing_support {

struct Transcript {
    std::string output;
    console::Outcome outcome;
    bool wrote_after_failure = false;  // a write was handed over after one had failed
};

// How the input is handed over: the most bytes each read gives, taken in turn (a read that
// is given all it asks for finds the input ahead); once the input is used up, reads fail if
// read_fails, else they report its end. before_read, where given, is called before each read
// with the bytes handed over so far, whether the read before gave all it was asked for, and
// the output so far.
struct Reads {
    std::vector<std::size_t> sizes{std::string::npos};
    bool read_fails = false;
    std::function<void(std::size_t offset, bool after_full, const std::string& output)>
        before_read{};
    // Where given, gets where each read would end if it were given all it asks for.
    std::vector<std::size_t>* full_read_ends = nullptr;
};

// Runs the dialogue on input read as reads says; at most writable bytes can be written.
// answers are the options given that change how the answers are written; threads the most
// threads that factor.
inline Transcript converse_in(const std::string& input, const Reads& reads,
                              std::size_t writable = std::string::npos,
                              const console::AnswerOptions& answers = {}, unsigned threads = 1) {
    const BuiltTable& table = built_table();
    std::array<std::int32_t, factoring::TABLE_SLOTS> factors{};
    std::array<std::int32_t, factoring::TABLE_SLOTS> exponents{};
    std::size_t offset = 0;
    std::size_t count = 0;
    bool after_full = false;
    Transcript result{"", console::Outcome::finished};
    std::atomic<bool> failed = false;  // the writes may come from another thread than the reads
    const console::ReadInput read_input =
        [&](std::span<char> buffer) -> std::optional<std::size_t> {
        if (reads.before_read) {
            reads.before_read(offset, after_full, result.output);
        }
        if (reads.full_read_ends != nullptr) {
            reads.full_read_ends->push_back(offset + buffer.size());
        }
        if (reads.read_fails && offset == input.size()) {
            return std::nullopt;
        }
        const std::size_t most = reads.sizes[count++ % reads.sizes.size()];
        const std::size_t size = std::min({most, buffer.size(), input.size() - offset});
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(offset), size, buffer.begin());
        offset += size;
        after_full = size == buffer.size();
        return size;
    };
    const console::WriteOutput write_output = [&](std::span<const char> bytes) {
        result.wrote_after_failure = result.wrote_after_failure || failed;
        if (result.output.size() + bytes.size() > writable) {
            failed = true;
            return false;
        }
        result.output.append(bytes.data(), bytes.size());
        return true;
    };
    result.outcome = console::run_dialogue(table.primes, table.divisors, factors, exponents,
                                           read_input, write_output, answers, threads);
    return result;
}

// Runs the dialogue on input handed over at most chunk bytes per read; once the input is
// used up, reads fail if read_fails, else they report its end. At most writable bytes can be
// written. answers are the options given that change how the answers are written.
inline Transcript converse(const std::string& input, std::size_t chunk,
                           std::size_t writable = std::string::npos, bool read_fails = false,
                           const console::AnswerOptions& answers = {}) {
    return converse_in(input, {{chunk}, read_fails}, writable, answers);
}

}  // namespace testing_support
