// libFuzzer target: the whole dialogue in-process on arbitrary input bytes, three times, with
// reads of different sizes, and once more with each option that changes how the answers are
// written (and with all of them). It aborts unless the three outputs are the same byte for
// byte, the output answers, in order and rightly, exactly the tokens an independent model of
// the reading finds in the input, and each option's output is theirs with each answer in its
// layout (answer.h, from the options' definitions in docs/behaviour.json). Then, for one input
// in THREADS_SAMPLE, the input repeated until it is ahead of the program, on three threads and
// on one: the same bytes and outcome, also where reads fail at a byte the input chooses.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer.h"
#include "built_table.h"
#include "dialogue.h"
#include "factoring/factoring.h"
#include "input_model.h"
#include "parsed_options.h"
#include "reference_math.h"

namespace {

using factoring::TABLE_SLOTS;
using Slots = std::array<std::int32_t, TABLE_SLOTS>;

// A text of program_texts.h without its newline at the end.
constexpr std::string_view line_of(std::string_view text) {
    return text.substr(0, text.size() - 1);
}

// The text of a format between its first conversion and the next one or its end.
constexpr std::string_view after_first_value(std::string_view format) {
    const std::string_view rest = format.substr(format.find('%') + 2);
    return rest.substr(0, std::min(rest.find('%'), rest.size()));
}

using program_texts::BANNER;
using program_texts::PROMPT;
constexpr std::string_view CORRECTION = line_of(program_texts::CORRECTION);
constexpr std::string_view TOO_LARGE = line_of(program_texts::TOO_LARGE);
constexpr std::string_view IS_PRIME = line_of(after_first_value(program_texts::PRIME));
constexpr std::string_view EQUALS = after_first_value(program_texts::PRODUCT);
constexpr std::string_view CARET = after_first_value(program_texts::POWER);

// text with every byte that is not printable ASCII written as \xNN, for the messages.
std::string printable(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= ' ' && byte < 127 && c != '\\') {
            shown += c;
        } else {
            std::array<char, 8> escape{};
            static_cast<void>(std::snprintf(escape.data(), escape.size(), "\\x%02X", byte));
            shown += escape.data();
        }
    }
    return shown;
}

[[noreturn]] void fail(const std::string& what, std::string_view line) {
    static_cast<void>(
        std::fprintf(stderr, "dialogue_fuzz: %s: \"%s\"\n", what.c_str(), printable(line).c_str()));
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
    const std::size_t caret = term.find(CARET);
    const std::int64_t prime = parse_number(term.substr(0, caret), line);
    std::int64_t exponent = 1;
    if (caret != std::string_view::npos) {
        exponent = parse_number(term.substr(caret + CARET.size()), line);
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
    std::string_view terms = line.substr(equals + EQUALS.size());
    std::int64_t product = 1;
    std::int64_t previous = 1;
    int count = 0;
    for (;;) {
        const std::size_t times = terms.find(program_texts::TIMES);
        product *= check_term(terms.substr(0, times), previous, line);
        ++count;
        if (product > n) {
            fail("product exceeds the number", line);
        }
        if (times == std::string_view::npos) {
            break;
        }
        terms.remove_prefix(times + program_texts::TIMES.size());
    }
    if (product != n) {
        fail("product differs from the number", line);
    }
    if (count == 1 && n == previous) {
        fail("a prime written as a product", line);
    }
    return n;
}

// Checks that line is a right answer to n: the prime's text for a prime, else its factorization.
void check_answer(std::string_view line, std::int64_t n) {
    std::int64_t answered = 0;
    if (line.ends_with(IS_PRIME)) {
        answered = parse_number(line.substr(0, line.size() - IS_PRIME.size()), line);
        if (!reference::is_prime(answered)) {
            fail("not a prime", line);
        }
    } else if (const std::size_t equals = line.find(EQUALS); equals != std::string_view::npos) {
        answered = check_product(line, equals);
    } else {
        fail("not an answer, where " + std::to_string(n) + " is to be answered", line);
    }
    if (answered != n) {
        fail("an answer to another number than " + std::to_string(n), line);
    }
}

// Every path that runs here gives n the lists of the chosen path, which the dialogue's answer
// was checked against: a path that differs from the others on some number fails here, whichever
// path the CPU chose.
void check_paths_agree(std::int64_t n) {
    const testing_support::BuiltTable& table = testing_support::built_table();
    const auto number = static_cast<std::int32_t>(n);
    Slots chosen_factors{};
    Slots chosen_exponents{};
    const std::int32_t pairs = factoring::factorize(table.primes, table.divisors, chosen_factors,
                                                    chosen_exponents, number);
    for (const factoring::Path path : factoring::PATHS) {
        if (!factoring::path_runs_here(path)) {
            continue;
        }
        Slots factors{};
        Slots exponents{};
        const auto count = static_cast<std::size_t>(pairs) + 1;
        if (factoring::factorize(path, table.primes, table.divisors, factors, exponents, number) !=
                pairs ||
            !std::equal(factors.begin(), factors.begin() + static_cast<std::ptrdiff_t>(count),
                        chosen_factors.begin()) ||
            !std::equal(exponents.begin(), exponents.begin() + static_cast<std::ptrdiff_t>(count),
                        chosen_exponents.begin())) {
            fail("the " + std::string(factoring::path_name(path)) +
                     " path's lists differ from the " +
                     std::string(factoring::path_name(factoring::chosen_path())) + " path's for " +
                     std::to_string(n),
                 "");
        }
    }
}

// The token at offset among the characters, for the messages.
std::string_view token_at(std::string_view characters, std::size_t offset) {
    std::size_t end = offset;
    while (end < characters.size() && end - offset < 40 &&
           !input_model::is_space(characters[end])) {
        ++end;
    }
    return characters.substr(offset, end - offset);
}

// Every line after the banner answers the next token of the model, until the output ends
// where the tokens do.
void check_output(std::string_view characters, bool cut_unit_last, std::string_view output) {
    if (output.substr(0, BANNER.size()) != BANNER) {
        fail("banner missing", output.substr(0, BANNER.size()));
    }
    output.remove_prefix(BANNER.size());
    if (!output.empty() && output.back() != '\n') {
        fail("output does not end in a newline", output);
    }
    for (const input_model::Token& token : input_model::tokens_of(characters, cut_unit_last)) {
        const std::string where = "the token at character " + std::to_string(token.offset) +
                                  ", \"" + printable(token_at(characters, token.offset)) + "\"";
        if (output.empty()) {
            fail("output ends before the answer to " + where, "");
        }
        const std::string_view line = output.substr(0, output.find('\n'));
        output.remove_prefix(line.size() + 1);
        switch (token.answer) {
            case input_model::Answer::correction:
                if (line != CORRECTION) {
                    fail("not the correction for 1 for " + where, line);
                }
                break;
            case input_model::Answer::too_large:
                if (line != TOO_LARGE) {
                    fail("not the correction for a number too large for " + where, line);
                }
                break;
            case input_model::Answer::number:
                check_answer(line, token.value);
                check_paths_agree(token.value);
                if (!output.starts_with(PROMPT)) {
                    fail("answer not followed by the prompt", line);
                }
                output.remove_prefix(PROMPT.size());
                break;
        }
    }
    if (!output.empty()) {
        fail("output after the last token, or after 0", output.substr(0, output.find('\n')));
    }
}

struct Transcript {
    std::string output;
    console::Outcome outcome;
};

// The dialogue on input, read in reads of the sizes read_size gives in turn, each also at most
// what the buffer takes and what is left, with the answer options given, on at most threads
// threads; reads fail once fail_at bytes were read, where that is within the input.
Transcript converse(std::string_view input, const std::function<std::size_t()>& read_size,
                    const console::AnswerOptions& answers, unsigned threads,
                    std::size_t fail_at = std::string_view::npos) {
    const testing_support::BuiltTable& table = testing_support::built_table();
    Slots factors{};
    Slots exponents{};
    std::size_t offset = 0;
    const std::size_t end = std::min(fail_at, input.size());
    const console::ReadInput read_input =
        [&](std::span<char> buffer) -> std::optional<std::size_t> {
        if (offset == end && fail_at <= input.size()) {
            return std::nullopt;
        }
        const std::size_t chunk = std::min({read_size(), buffer.size(), end - offset});
        if (chunk > 0) {
            std::memcpy(buffer.data(), input.data() + offset, chunk);
        }
        offset += chunk;
        return chunk;
    };
    Transcript result{"", console::Outcome::finished};
    const console::WriteOutput write_output = [&result](std::span<const char> bytes) {
        result.output.append(bytes.data(), bytes.size());
        return true;
    };
    result.outcome = console::run_dialogue(table.primes, table.divisors, factors, exponents,
                                           read_input, write_output, answers, threads);
    return result;
}

// The output of the dialogue on one thread on input, read as converse reads it.
std::string dialogue_output(std::string_view input, const std::function<std::size_t()>& read_size,
                            const console::AnswerOptions& answers = {}) {
    const Transcript result = converse(input, read_size, answers, 1);
    if (result.outcome != console::Outcome::finished) {
        fail("a source and a sink that never fail, and a failure reported", "");
    }
    return result.output;
}

// The read sizes of the third run, drawn from the input's first two bytes, so that the fuzzer
// varies them with the input: a linear congruential generator seeded with both gives each read
// 1 to limit bytes, limit 16, 128, 1024 or 8192 by the two low bits of the bytes' exclusive or.
// The ends of the reads so fall anywhere in numbers, in the white space between them and in
// UTF-16 code units.
class SplitReads {
  public:
    explicit SplitReads(std::string_view input) {
        const unsigned first = input.empty() ? 0U : static_cast<unsigned char>(input[0]);
        const unsigned second = input.size() < 2 ? 0U : static_cast<unsigned char>(input[1]);
        state_ = first | second << 8U;
        limit_ = 16U << (3U * ((first ^ second) & 3U));
    }

    std::size_t operator()() {
        state_ = state_ * 1664525U + 1013904223U;
        return 1 + (state_ >> 16U) % limit_;
    }

  private:
    std::uint32_t state_;
    std::uint32_t limit_;
};

struct Run {
    const char* name;
    std::string output;
};

// Whether the two outputs differ; if so, says so with the first offset where they do.
bool report_difference(const Run& a, const Run& b) {
    const auto [at_a, at_b] =
        std::mismatch(a.output.begin(), a.output.end(), b.output.begin(), b.output.end());
    if (at_a == a.output.end() && at_b == b.output.end()) {
        return false;
    }
    const auto offset = static_cast<std::size_t>(at_a - a.output.begin());
    // The line each output has at the difference.
    const auto line_at = [offset](std::string_view output) {
        const std::size_t newline = output.substr(0, offset).rfind('\n');
        const std::size_t begin = newline == std::string_view::npos ? 0 : newline + 1;
        return printable(output.substr(begin, output.find('\n', offset) - begin));
    };
    static_cast<void>(std::fprintf(
        stderr,
        "dialogue_fuzz: the outputs of %s and of %s differ from offset %zu: \"%s\" and \"%s\"\n",
        a.name, b.name, offset, line_at(a.output).c_str(), line_at(b.output).c_str()));
    return true;
}

// The input repeated until it is longer than several chunks of the threads, so that reads
// that give all they ask for hand it over to them.
std::string ahead_of_the_program(std::string_view input) {
    constexpr std::size_t AHEAD_BYTES = std::size_t{80} * 1024;
    std::string repeated;
    while (!input.empty() && repeated.size() < AHEAD_BYTES) {
        repeated += input;
    }
    return repeated;
}

// The threads' check answers hundreds of times the bytes of the checks before it: made on one
// input in THREADS_SAMPLE, chosen by the input's bytes so that a finding reproduces, it leaves
// the fuzzer its pace on the rest.
constexpr std::uint32_t THREADS_SAMPLE = 16;

bool sampled_for_threads(std::string_view input) {
    std::uint32_t hash = 2166136261U;  // FNV-1a
    for (const char c : input) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    return hash % THREADS_SAMPLE == 0;
}

// The input ahead of the program on several threads against one: the same bytes and outcome
// with reads that give all they ask for, with reads split where the input says (after which
// one thread takes the input back), and with reads that fail at a byte the input chooses.
void check_threads(std::string_view input) {
    const std::string ahead = ahead_of_the_program(input);
    if (ahead.empty()) {
        return;
    }
    const auto all = [] { return std::numeric_limits<std::size_t>::max(); };
    // Where the input says: its first bytes choose the byte at which reads fail.
    std::uint32_t chosen = 0;
    std::memcpy(&chosen, input.data(), std::min(input.size(), sizeof chosen));
    const std::size_t fail_at = chosen % ahead.size();
    const SplitReads split_input(input);
    const auto split = [split = split_input, reads = 0U]() mutable {
        // Mostly all they ask for, now and then as the input says.
        return ++reads % 5 == 0 ? split() : std::numeric_limits<std::size_t>::max();
    };
    const struct {
        const char* name;
        std::function<std::size_t()> read_size;
        std::size_t fail_at;
        bool quiet;
    } runs[] = {{"reads of all they ask for, --quiet", all, std::string_view::npos, true},
                {"reads now and then split", split, std::string_view::npos, false},
                {"reads that fail where the input says", all, fail_at, false}};
    for (const auto& run : runs) {
        const Transcript one = converse(ahead, run.read_size, {.quiet = run.quiet}, 1, run.fail_at);
        const Transcript three =
            converse(ahead, run.read_size, {.quiet = run.quiet}, 3, run.fail_at);
        if (one.outcome != three.outcome) {
            fail(std::string("on three threads another outcome than on one, ") + run.name, "");
        }
        if (report_difference({"one thread", one.output}, {"three threads", three.output})) {
            static_cast<void>(std::fprintf(stderr, "dialogue_fuzz: %s\n", run.name));
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Reads as large as the buffer: the whole input at once, within tools/fuzz.sh's -max_len.
    // 1-byte reads leave every token to the byte-by-byte reader, since the reader of a token
    // within the buffer gives up at the buffer's end.
    const Run whole{"a single read",
                    dialogue_output(input, [] { return std::numeric_limits<std::size_t>::max(); })};
    const Run bytes{"1-byte reads", dialogue_output(input, [] { return std::size_t{1}; })};
    const Run split{"split reads", dialogue_output(input, SplitReads(input))};
    const bool bytes_differ = report_difference(whole, bytes);
    if (report_difference(whole, split) || bytes_differ) {
        std::abort();
    }
    check_output(input_model::characters_of(input), input_model::ends_in_a_cut_unit(input),
                 whole.output);
    // Each option that changes how the answers are written, and all of them together: the
    // same answers in its layout, in split reads.
    for (const std::vector<std::string_view>& arguments : program_texts::answer_option_runs()) {
        std::string name = "split reads with";
        for (const std::string_view argument : arguments) {
            name += " " + std::string(argument);
        }
        const std::optional<std::string> relaid =
            program_texts::relaid(whole.output, program_texts::Layout(arguments));
        if (!relaid) {
            fail("an output of banner, answers and corrections not read as one", whole.output);
        }
        const Run layout{"a single read, each answer in the layout", *relaid};
        const Run given{name.c_str(),
                        dialogue_output(input, SplitReads(input),
                                        testing_support::parsed_answer_options(arguments))};
        if (report_difference(layout, given)) {
            std::abort();
        }
    }
    if (sampled_for_threads(input)) {
        check_threads(input);
    }
    return 0;
}
