// The dialogue in-process: reads split at any byte, the flush before each read, a sink that
// fails, and the answers in the layout of each option that changes how they are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer.h"
#include "built_table.h"
#include "dialogue.h"
#include "dialogue_transcript.h"
#include "factoring/factoring.h"
#include "parsed_options.h"

namespace {

using factoring::TABLE_SLOTS;
using program_texts::answer;
using testing_support::converse;
using testing_support::Transcript;

const std::string BANNER{program_texts::BANNER};
const std::string PROMPT{program_texts::PROMPT};
const std::string CORRECTION{program_texts::CORRECTION};
const std::string TOO_LARGE{program_texts::TOO_LARGE};

// Whether two outputs of many answers are the same; if not, where they first differ, with a
// little of each around it rather than both whole.
testing::AssertionResult same_output(const std::string& got, const std::string& expected) {
    const auto [at, _] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    if (got == expected) {
        return testing::AssertionSuccess();
    }
    const auto offset = static_cast<std::size_t>(at - got.begin());
    const std::size_t start = offset < 40 ? 0 : offset - 40;
    return testing::AssertionFailure()
           << got.size() << " bytes, " << expected.size() << " expected, differing at byte "
           << offset << ": got \"" << got.substr(start, 120) << "\", expected \""
           << expected.substr(start, 120) << "\"";
}

TEST(Dialogue, TokensSplitAcrossReadsGiveTheSameAnswers) {
    const std::string input =
        "360 +0007 -12 000000000000000000046337 99999999999999999999 abcdef :5 12abc 2147483647\r\n"
        "46337x 1 0";
    const Transcript whole = converse(input, input.size());
    ASSERT_EQ(whole.outcome, console::Outcome::finished);
    EXPECT_EQ(whole.output, BANNER + answer("360: 2^3 3^2 5") + answer("7: 7") + CORRECTION +
                                answer("46337: 46337") + TOO_LARGE + CORRECTION + CORRECTION +
                                answer("12: 2^2 3") + CORRECTION +
                                answer("2147483647: 2147483647") + answer("46337: 46337") +
                                CORRECTION);
    for (const std::size_t chunk : {1U, 2U, 3U, 7U}) {
        EXPECT_EQ(converse(input, chunk).output, whole.output) << "chunk " << chunk;
    }
}

// A read that ends at any byte of a token, or right after it: the token is read whole, by the
// path for tokens within the buffer or by the one for tokens that cross its end.
TEST(Dialogue, AReadMayEndAtEveryByteOfAToken) {
    const std::string& correction = CORRECTION;
    const std::string& too_large = TOO_LARGE;
    const std::array<std::pair<std::string, std::string>, 21> tokens = {{
        {"7", answer("7: 7")},
        {"360", answer("360: 2^3 3^2 5")},
        {"999999999", answer("999999999: 3^4 37 333667")},
        {"1999999999", answer("1999999999: 31 64516129")},
        {"2147483647", answer("2147483647: 2147483647")},
        {"2147483648", too_large},
        {"2999999999", too_large},
        {"4294967309", too_large},  // 13 modulo 2^32
        {"9999999999", too_large},
        {"00000000013", answer("13: 13")},
        {"10000000000", too_large},  // 1410065408 modulo 2^32
        {"21474836470", too_large},  // -10 as a signed 32-bit residue
        {std::string("\0"
                     "13",
                     3),
         correction},  // a NUL byte is a word's, not the input's end
        {"\x08"
         "13",
         correction},  // the bytes either side of the white space from \t to \r
        {"\x0E"
         "13",
         correction},
        {"0000000013", answer("13: 13")},
        {"0360", answer("360: 2^3 3^2 5")},  // written without its leading zero
        {"00000000000000000013", answer("13: 13")},
        {"-12", correction},
        {"12x", answer("12: 2^2 3")},  // the x is the discarded character
        {"12:", answer("12: 2^2 3")},  // the byte after the digit 9
    }};
    // The first read comes with the first token, so the token is the second: the 1.
    const std::string after = correction + answer("5: 5");  // the x and the 5
    for (const auto& [token, answer] : tokens) {
        std::string expected = BANNER + correction;
        expected += answer;
        expected += after;
        const std::string input = "1  " + token + "\tx\n5 ";
        for (std::size_t chunk = 1; chunk <= input.size(); ++chunk) {
            EXPECT_EQ(converse(input, chunk).output, expected)
                << "token " << token << ", reads of " << chunk;
        }
    }
}

// The reader takes eight digits at once where the eight bytes are all digits: any other byte
// among digits, also one that differs from a digit in one bit or that carries when 6 is added,
// ends the number there, as a newline does, and the digits after it are the next number.
TEST(Dialogue, AnyOtherByteAmongDigitsEndsTheNumberThere) {
    // Digits of every value; and only the highest, whose neighbours above are the bytes a
    // test that shifts the range would let pass.
    for (const auto& sample : {std::pair<std::string, std::string>{"987654321", "12345678"},
                               {"999999999", "99999999"}}) {
        const std::string& next = sample.second;
        for (std::size_t count = 1; count <= 8; ++count) {
            const std::string number = sample.first.substr(0, count);
            // "1 ", the number, a byte that ends it, the next number and a newline.
            const auto input = [&](char end) {
                std::string text = "1 ";
                text += number;
                text += end;
                text += next;
                text += '\n';
                return text;
            };
            const std::string expected = converse(input('\n'), 4096).output;
            ASSERT_NE(expected.find(number + " "), std::string::npos);
            ASSERT_NE(expected.find(next + " "), std::string::npos);
            for (const char end :
                 {'/', ':', '?', ' ', '\0', '\x70', '\xB5', '\xF9', '\xFA', '\xFF'}) {
                EXPECT_EQ(converse(input(end), 4096).output, expected)
                    << number << " then byte " << static_cast<int>(static_cast<unsigned char>(end));
            }
        }
    }
}

// A number's count of digits changes at each power of ten: each number around one is written
// with all its digits, 10^k as 2^k x 5^k.
TEST(Dialogue, NumbersAroundEveryPowerOfTenKeepTheirDigits) {
    std::int32_t power = 1;
    for (int k = 1; k <= 9; ++k) {
        power *= 10;
        for (const std::int32_t n : {power - 1, power, power + 1}) {
            const std::string number = std::to_string(n);
            // After a first token, as most numbers come.
            const std::string output = converse("1 " + number + "\n", 4096).output;
            const std::size_t start = BANNER.size() + CORRECTION.size();
            const std::string line = output.substr(start, output.find('\n', start) + 1 - start);
            if (n == power) {
                EXPECT_EQ(line, program_texts::factorization(n, {{2, k}, {5, k}}));
            } else {
                // Its factors are not this test's business, only that the number is whole.
                const std::string product =
                    program_texts::fill(program_texts::PRODUCT, {number, ""});
                EXPECT_TRUE(line.starts_with(product.substr(0, product.size() - 1)) ||
                            line == program_texts::fill(program_texts::PRIME, {number}))
                    << line;
            }
        }
    }
}

// The reader meets END_MARK before the first read too: an InputBuffer seeds its storage, so
// that what the storage held before (here digits and blanks) is never read as a token.
TEST(Dialogue, AFreshInputBufferReadsOnlyWhatIsRead) {
    console::InputStorage<64> storage;
    for (std::size_t i = 0; i < storage.bytes.size(); ++i) {
        storage.bytes[i] = i % 3 == 2 ? ' ' : '1';
    }
    bool read = false;
    const console::ReadInput read_input =
        [&](std::span<char> buffer) -> std::optional<std::size_t> {
        if (std::exchange(read, true)) {
            return 0;
        }
        buffer[0] = '7';
        buffer[1] = '\n';
        return 2;
    };
    console::InputBuffer in{storage, read_input};
    const console::NumberRead first = console::read_number(in);
    EXPECT_EQ(first.reading, console::Reading::number);
    EXPECT_EQ(first.value, 7);
    EXPECT_EQ(console::read_number(in).reading, console::Reading::end_of_input);
}

TEST(Dialogue, EachAnswerIsWrittenBeforeTheNextRead) {
    const testing_support::BuiltTable& table = testing_support::built_table();
    std::array<std::int32_t, TABLE_SLOTS> factors{};
    std::array<std::int32_t, TABLE_SLOTS> exponents{};
    const std::array<std::string, 4> lines = {"6\n", "7\n", "x\n", "0\n"};
    const std::array<std::string, 4> answers = {answer("6: 2 3"), answer("7: 7"), CORRECTION, ""};
    std::size_t reads = 0;
    std::string output;
    std::string expected = BANNER;
    const console::ReadInput read_input =
        [&](std::span<char> buffer) -> std::optional<std::size_t> {
        // What the user has seen when the program waits for line number `reads`.
        EXPECT_EQ(output, expected) << "before read " << reads;
        if (reads == lines.size()) {
            return 0;
        }
        const std::string& line = lines[reads];
        std::copy(line.begin(), line.end(), buffer.begin());
        expected += answers[reads];
        ++reads;
        return line.size();
    };
    const console::WriteOutput write_output = [&](std::span<const char> bytes) {
        output.append(bytes.data(), bytes.size());
        return true;
    };
    EXPECT_EQ(console::Outcome::finished,
              console::run_dialogue(table.primes, table.divisors, factors, exponents, read_input,
                                    write_output));
    EXPECT_EQ(reads, lines.size());  // 0 ended the run; no read after it
    EXPECT_EQ(output, expected);
}

// Answers that fill the output buffer many times over, also within a single read: the
// shortest and the longest answers, at every read size, the whole input in one read too.
TEST(Dialogue, ManyAnswersPassThroughTheBufferIntact) {
    const std::array<std::pair<std::string, std::string>, 7> answers = {{
        {"1024", answer("1024: 2^10")},
        {"2", answer("2: 2")},
        {"7", answer("7: 7")},
        {"2147483647", answer("2147483647: 2147483647")},
        {"446185740", answer("446185740: 2^2 3 5 7 11 13 17 19 23")},
        {"2147483646", answer("2147483646: 2 3^2 7 11 31 151 331")},
        {"1073741824", answer("1073741824: 2^30")},
    }};
    std::string input;
    std::string expected = BANNER;
    for (int i = 0; i < 3000; ++i) {
        const auto& [number, answer] = answers[static_cast<std::size_t>(i) % answers.size()];
        input += number + (i % 3 == 0 ? "\n" : " ");
        expected += answer;
    }
    const std::string only_1024 = [] {
        std::string repeated;
        for (int i = 0; i < 20000; ++i) {
            repeated += "1024 ";
        }
        return repeated;
    }();
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                    std::size_t{4096}, input.size()}) {
        const Transcript result = converse(input, chunk);
        EXPECT_EQ(result.outcome, console::Outcome::finished) << "chunk " << chunk;
        EXPECT_TRUE(same_output(result.output, expected)) << "chunk " << chunk;
    }
    std::string expected_1024 = BANNER;
    for (int i = 0; i < 20000; ++i) {
        expected_1024 += answer("1024: 2^10");
    }
    EXPECT_TRUE(same_output(converse(only_1024, only_1024.size()).output, expected_1024));
}

TEST(Dialogue, AFailedWriteStopsTheRunAndIsReported) {
    std::string input;
    for (int i = 0; i < 100000; ++i) {
        input += "360\n";
    }
    const Transcript banner_only = converse(input, 4096, BANNER.size());
    EXPECT_EQ(banner_only.outcome, console::Outcome::write_failed);
    const Transcript nothing = converse("0\n", 4096, 0);
    EXPECT_EQ(nothing.outcome, console::Outcome::write_failed);  // even the final flush is checked
    EXPECT_EQ(nothing.output, "");

    // Once a write failed, nothing more is handed to the output, though it would take it: here
    // the write that fails is the one of a full buffer, in the middle of the answers to a read.
    std::string many;
    for (int i = 0; i < 2000; ++i) {
        many += "6 ";
    }
    std::size_t writes = 0;
    std::string output;
    const console::WriteOutput fails_once = [&](std::span<const char> bytes) {
        if (++writes == 2) {
            return false;
        }
        output.append(bytes.data(), bytes.size());
        return true;
    };
    const testing_support::BuiltTable& table = testing_support::built_table();
    std::array<std::int32_t, TABLE_SLOTS> factors{};
    std::array<std::int32_t, TABLE_SLOTS> exponents{};
    bool read = false;
    const console::ReadInput read_input =
        [&](std::span<char> buffer) -> std::optional<std::size_t> {
        if (std::exchange(read, true)) {
            return 0;
        }
        std::copy(many.begin(), many.end(), buffer.begin());
        return many.size();
    };
    EXPECT_EQ(console::run_dialogue(table.primes, table.divisors, factors, exponents, read_input,
                                    fails_once),
              console::Outcome::write_failed);
    EXPECT_EQ(output, BANNER);
}

// Once a write has failed, the input is not read again, whatever it holds: input that never
// ends a token (the NUL bytes of /dev/zero, a word), endless white space, or a silent input
// whose next read would wait for ever. Each input here is endless and answers nothing after its
// start; the source gives up after a few thousand reads, so that a dialogue that reads on
// fails rather than hangs. Where nothing was written yet (--quiet before the first answer),
// nothing has failed, and reading goes on to the end.
TEST(Dialogue, NothingIsReadOnceAWriteHasFailed) {
    struct Case {
        const char* name;
        std::string start;  // the input's first bytes
        char endless;       // then this byte for ever
        bool quiet;
        std::size_t reads;  // the reads the dialogue makes before it ends in the failure
    };
    const std::vector<Case> cases = {
        {"NUL bytes, the banner unwritable", "", '\0', false, 0},
        {"white space, the banner unwritable", "", ' ', false, 0},
        {"a word, the banner unwritable", "", 'x', false, 0},
        {"NUL bytes after an answer, --quiet", "6 ", '\0', true, 1},
        {"white space after an answer, --quiet", "6 ", ' ', true, 1},
        {"a word after an answer, --quiet", "6 ", 'x', true, 1},
    };
    constexpr std::size_t GIVEN_UP_AFTER = 5000;
    const testing_support::BuiltTable& table = testing_support::built_table();
    std::array<std::int32_t, TABLE_SLOTS> factors{};
    std::array<std::int32_t, TABLE_SLOTS> exponents{};
    const console::WriteOutput unwritable = [](std::span<const char>) { return false; };
    for (const Case& c : cases) {
        std::size_t reads = 0;
        const console::ReadInput endless =
            [&](std::span<char> buffer) -> std::optional<std::size_t> {
            if (++reads > GIVEN_UP_AFTER) {
                return 0;
            }
            if (reads == 1 && !c.start.empty()) {
                std::copy(c.start.begin(), c.start.end(), buffer.begin());
                return c.start.size();
            }
            std::fill(buffer.begin(), buffer.end(), c.endless);
            return buffer.size();
        };
        EXPECT_EQ(console::run_dialogue(table.primes, table.divisors, factors, exponents, endless,
                                        unwritable, {.quiet = c.quiet}),
                  console::Outcome::write_failed)
            << c.name;
        EXPECT_EQ(reads, c.reads) << c.name;
    }

    // Nothing written, nothing failed: --quiet on white space alone reads it all.
    std::size_t reads = 0;
    const console::ReadInput blanks = [&reads](std::span<char> buffer) {
        std::fill(buffer.begin(), buffer.end(), ' ');
        return std::optional<std::size_t>(++reads <= 100 ? buffer.size() : 0);
    };
    EXPECT_EQ(console::run_dialogue(table.primes, table.divisors, factors, exponents, blanks,
                                    unwritable, {.quiet = true}),
              console::Outcome::finished);
    EXPECT_EQ(reads, 101U);
}

// UTF-16 in either byte order of text, which is ASCII.
std::string utf16(std::string_view text, bool little_endian) {
    std::string units;
    for (const char c : text) {
        units += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return units;
}

// A read error ends the run as a failure, not as the end of the input: each token that ended
// before it is answered, and a token whose end never came is not, as it may have gone on (a
// number without the character after it, a sign, a word before white space). Each input is
// its tokens, each up to the byte that ends it, with what it draws, and then bytes without an
// end, a token or white space, which the end of the input ends. Reading fails at every byte,
// after reads of every size: a cut token meets it in either reader, and a byte order mark or a
// UTF-16 code unit cut by it is the same.
TEST(Dialogue, AReadErrorAnswersOnlyTheTokensThatEndedBeforeIt) {
    struct Ended {
        std::string bytes;   // the token, after the white space before it, and its end
        std::string answer;  // what it draws
    };
    struct Input {
        std::string kind;
        std::vector<Ended> ended;
        std::string rest;         // bytes without an end
        std::string rest_answer;  // what they draw at the end of the input
    };
    const auto le = [](std::string_view text) { return utf16(text, true); };
    const auto be = [](std::string_view text) { return utf16(text, false); };
    const std::vector<Input> inputs = {
        {"numbers",
         {{"360 ", answer("360: 2^3 3^2 5")},
          {"7\n", answer("7: 7")},
          {"12x", answer("12: 2^2 3")},
          {"\t2147483648 ", TOO_LARGE},
          {"0000000013\n", answer("13: 13")},
          {"1 ", CORRECTION}},
         "46337",
         answer("46337: 46337")},
        {"signs",
         {{"-12 ", CORRECTION},
          {"+7\n", answer("7: 7")},
          {"- ", CORRECTION},
          {"+\t", CORRECTION},
          {"-x\n", CORRECTION}},
         "-",
         CORRECTION},
        {"words",
         {{"abc ", CORRECTION},
          {"x\n", CORRECTION},
          {":5\t", CORRECTION},
          {std::string(1, '\0') + "5 ", CORRECTION}},  // a NUL byte is a word's
         "word",
         CORRECTION},
        {"CR LF",
         {{"360\r", answer("360: 2^3 3^2 5")}, {"\n7\r", answer("7: 7")}, {"\nx\r", CORRECTION}},
         "\n",
         ""},
        {"UTF-8 byte order mark",
         {{std::string("\xEF\xBB\xBF") + "360 ", answer("360: 2^3 3^2 5")},
          {"7\n", answer("7: 7")}},
         "12",
         answer("12: 2^2 3")},
        {"UTF-16LE",
         {{"\xFF\xFE" + le("360 "), answer("360: 2^3 3^2 5")}, {le("x\r"), CORRECTION}},
         le("\n7"),
         answer("7: 7")},
        {"UTF-16BE",
         {{"\xFE\xFF" + be("360 "), answer("360: 2^3 3^2 5")}, {be("x\r"), CORRECTION}},
         be("\n7"),
         answer("7: 7")},
    };
    for (const Input& input : inputs) {
        std::string whole;
        std::string answers = BANNER;
        for (const Ended& token : input.ended) {
            whole += token.bytes;
            answers += token.answer;
        }
        whole += input.rest;
        // At the end of the input the last token is answered too.
        const Transcript at_end = converse(whole, whole.size());
        EXPECT_EQ(at_end.outcome, console::Outcome::finished) << input.kind;
        EXPECT_EQ(at_end.output, answers + input.rest_answer) << input.kind;
        bool reported = false;  // an input's first wrong run says enough of it
        for (std::size_t failed_at = 0; failed_at <= whole.size(); ++failed_at) {
            std::string expected = BANNER;
            std::size_t end = 0;
            for (const Ended& token : input.ended) {
                end += token.bytes.size();
                if (end <= failed_at) {
                    expected += token.answer;
                }
            }
            const std::string read = whole.substr(0, failed_at);
            for (std::size_t chunk = 1; chunk <= std::max<std::size_t>(failed_at, 1); ++chunk) {
                const Transcript failed = converse(read, chunk, std::string::npos, true);
                if (reported || (failed.outcome == console::Outcome::read_failed &&
                                 failed.output == expected)) {
                    continue;
                }
                reported = true;
                const std::string where = input.kind + ": reads of " + std::to_string(chunk) +
                                          " bytes, failing after " + testing::PrintToString(read);
                EXPECT_EQ(failed.outcome, console::Outcome::read_failed) << where;
                EXPECT_EQ(failed.output, expected) << where;
            }
        }
    }
}

// 0 ends the run only once the character after it came: a 0 cut by a read error may have been
// 05 or 01, so the run ends in the failure. After a 0 read whole nothing more is read.
TEST(Dialogue, AZeroCutByAReadErrorIsTheFailure) {
    for (const std::size_t chunk : {1U, 4096U}) {
        const Transcript cut = converse("5 0", chunk, std::string::npos, true);
        EXPECT_EQ(cut.outcome, console::Outcome::read_failed) << "chunk " << chunk;
        EXPECT_EQ(cut.output, BANNER + answer("5: 5")) << "chunk " << chunk;
        const Transcript whole = converse("5 0\n", chunk, std::string::npos, true);
        EXPECT_EQ(whole.outcome, console::Outcome::finished) << "chunk " << chunk;
        EXPECT_EQ(whole.output, BANNER + answer("5: 5")) << "chunk " << chunk;
    }
    EXPECT_EQ(converse("5 0", 4096).outcome, console::Outcome::finished);
}

// Each option that changes how the answers are written, and all of them together: the answers
// in its layout (program_texts.h, made of docs/behaviour.json), at every read size and through
// the buffer many times over, the longest answers among them; a failed write or read ends the
// run as without it.
TEST(Dialogue, EachAnswerOptionWritesTheAnswersInItsLayout) {
    const std::vector<std::vector<std::string_view>> runs = program_texts::answer_option_runs();
    ASSERT_FALSE(runs.empty());
    const std::string input =
        "360 7 -12 99999999999999999999 abc 12abc 446185740 1024 1073741824\r\n1 0 5";
    const std::vector<std::string_view> notations = {
        "360: 2^3 3^2 5", "7: 7",
        "correction",     "too_large",
        "correction",     "12: 2^2 3",
        "correction",     "446185740: 2^2 3 5 7 11 13 17 19 23",
        "1024: 2^10",     "1073741824: 2^30",
        "correction"};
    // Many answers, the shortest and the longest with and without powers.
    std::string many;
    for (int i = 0; i < 20000; ++i) {
        many += i % 4 == 0   ? "2 "
                : i % 4 == 1 ? "2147483646\n"
                : i % 4 == 2 ? "1073741824 "
                             : "446185740\t";
    }
    const std::string many_plain = converse(many, many.size()).output;
    for (const std::vector<std::string_view>& arguments : runs) {
        const std::string given = testing::PrintToString(arguments);
        const program_texts::Layout layout(arguments);
        const console::AnswerOptions options = testing_support::parsed_answer_options(arguments);
        std::string expected = layout["banner"];
        for (const std::string_view notation : notations) {
            expected += program_texts::answer(notation, layout);
        }
        for (const std::size_t chunk :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, input.size()}) {
            const Transcript result = converse(input, chunk, std::string::npos, false, options);
            EXPECT_EQ(result.outcome, console::Outcome::finished) << given << ", chunk " << chunk;
            EXPECT_EQ(result.output, expected) << given << ", chunk " << chunk;
        }
        EXPECT_EQ(converse("", 4096, std::string::npos, false, options).output, layout["banner"])
            << given;

        const std::optional<std::string> many_expected = program_texts::relaid(many_plain, layout);
        ASSERT_TRUE(many_expected.has_value()) << given;
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}, many.size()}) {
            EXPECT_TRUE(same_output(converse(many, chunk, std::string::npos, false, options).output,
                                    *many_expected))
                << given << ", chunk " << chunk;
        }

        const Transcript unwritable = converse("6 7", 4096, 0, false, options);
        EXPECT_EQ(unwritable.outcome, console::Outcome::write_failed) << given;
        // The 7, whose end the failed read never gave, is not answered, as without options.
        const Transcript unreadable = converse("6 7", 1, std::string::npos, true, options);
        EXPECT_EQ(unreadable.outcome, console::Outcome::read_failed) << given;
        EXPECT_EQ(unreadable.output, layout["banner"] + program_texts::answer("6: 2 3", layout))
            << given;
    }
}

}  // namespace
