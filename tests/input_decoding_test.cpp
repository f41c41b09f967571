// Input as Windows tools save it: byte order marks, UTF-16 in either byte order, Ctrl-Z.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "built_table.h"
#include "dialogue.h"
#include "dialogue_transcript.h"
#include "input_decoding.h"

namespace {

using console::Encoding;

// Each character of the ASCII text as one UTF-16 code unit, after the mark.
std::string utf16(const std::string& text, bool little_endian) {
    // The mark is U+FEFF in the byte order of the text that follows: FF FE for little endian, FE
    // FF for big endian.
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : text) {
        // An ASCII character's high byte is zero, so only the zero's place differs: '7' becomes 37
        // 00 in little endian and 00 37 in big endian. A byte above 7F in the text would not come
        // out as its character.
        bytes += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return bytes;
}

TEST(InputDecoding, MarkedInputIsAnsweredAsThePlainInputAtAnyReadSize) {
    // No blank or line end follows the last word, so only the end of the input can end it.
    const std::string plain =
        "360 +0007 -12 000000000000000000046337 99999999999999999999 abcdef 12abc 2147483647\r\n"
        "46337x 1 0";
    // The expected output comes from the same dialogue, so this test shows that the encodings
    // agree, not that the answers are right.
    const std::string expected = testing_support::converse(plain, plain.size()).output;
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + plain},
        {"UTF-16LE", utf16(plain, true)},
        {"UTF-16BE", utf16(plain, false)},
    };
    for (const auto& [name, input] : inputs) {
        // Reads of 1 byte split every mark and every UTF-16 unit, and odd sizes such as 3 and 7
        // end in the middle of a unit; 4096 is more than the longest input, 192 bytes.
        for (const std::size_t chunk : {1U, 2U, 3U, 7U, 4096U}) {
            const testing_support::Transcript got = testing_support::converse(input, chunk);
            EXPECT_EQ(got.outcome, console::Outcome::finished) << name << ", chunk " << chunk;
            EXPECT_EQ(got.output, expected) << name << ", chunk " << chunk;
        }
    }
}

// The start of a mark that the input's end cuts short is a word, and once the input has ended
// nothing more is read (on a terminal that would wait for a second end of input).
TEST(InputDecoding, TheEndAfterTheStartOfAMarkIsTheEnd) {
    const testing_support::BuiltTable& table = testing_support::built_table();
    std::array<std::int32_t, factoring::TABLE_SLOTS> factors{};
    std::array<std::int32_t, factoring::TABLE_SLOTS> exponents{};
    int reads = 0;
    // The first call gives the single byte EF and each later one gives 0 bytes, the end of input.
    // The count includes the calls that report the end, so a read after the end would show.
    const console::ReadInput read_input = [&reads](std::span<char> buffer) {
        buffer[0] = '\xEF';
        return std::optional<std::size_t>(reads++ == 0 ? 1 : 0);
    };
    std::string output;
    const console::WriteOutput write_output = [&output](std::span<const char> bytes) {
        output.append(bytes.data(), bytes.size());
        return true;
    };
    EXPECT_EQ(console::run_dialogue(table.primes, table.divisors, factors, exponents, read_input,
                                    write_output),
              console::Outcome::finished);
    // One read for the byte and one that finds the end; a third would mean that the end was asked
    // for again.
    EXPECT_EQ(reads, 2);
    // The lone EF must be answered like any other one-character word that is no number.
    EXPECT_EQ(output, testing_support::converse("x", 1).output);
}

// A UTF-16 code unit that the end of the input cuts short, one byte of it read, ends the token
// before it as a character beyond ASCII does, and makes it a word, which draws the correction:
// a number before it is not answered, as the unit may have been one of its digits (360 cut to
// 36). Each input is answered as the plain one beside it, in either byte order, at every read
// size, with the cut byte a digit or not.
TEST(InputDecoding, AUtf16UnitCutByTheEndIsAWordsLastCharacter) {
    struct Cut {
        std::string text;   // the whole units, ASCII
        std::string plain;  // the input answered the same, without UTF-16
    };
    const std::vector<Cut> cuts = {
        {"360 36", "360 x"},   // after a number
        {"5 ", "5 x"},         // after white space
        {"", "x"},             // the only byte after the mark
        {"12abc", "12abc"},    // within a word
        {"-", "-"},            // after a sign
        {"0", "x"},            // a 0 that it ends does not end the run
        {"99999999999", "x"},  // a number above the largest
    };
    for (const Cut& cut : cuts) {
        const std::string expected = testing_support::converse(cut.plain, cut.plain.size()).output;
        for (const bool little_endian : {true, false}) {
            for (const char last : {'0', '\x16'}) {
                const std::string input = utf16(cut.text, little_endian) + last;
                for (const std::size_t chunk : {1U, 2U, 3U, 4096U}) {
                    const testing_support::Transcript got = testing_support::converse(input, chunk);
                    const std::string name = "\"" + cut.text + "\" and a cut unit, " +
                                             (little_endian ? "LE" : "BE") + ", chunk " +
                                             std::to_string(chunk);
                    EXPECT_EQ(got.outcome, console::Outcome::finished) << name;
                    EXPECT_EQ(got.output, expected) << name;
                }
            }
        }
    }
}

// One input with the text it must decode to, and the state that decoding must leave behind.
struct DecodeCase {
    const char* name;
    std::string input;  // the whole input, decoded in one piece
    bool ctrl_z_ends;
    std::string decoded;
    Encoding encoding;
    bool ended;
};

TEST(InputDecoding, DecodesEachKindOfInput) {
    const std::string not_ascii(1, console::NOT_ASCII);
    // Inputs with zero bytes are given with their length, since a string made from a bare literal
    // would stop at the first zero. Literals are split after an escape where the next character,
    // such as 7, would otherwise be taken as another digit of it.
    const std::vector<DecodeCase> cases = {
        {"plain bytes", "12 ab\r\n", false, "12 ab\r\n", Encoding::bytes, false},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "7\n",
         false, "7\n", Encoding::bytes, false},
        {"a mark cut short is bytes", "\xEF\xBB", false, "\xEF\xBB", Encoding::bytes, false},
        {"UTF-8 mark after a byte", " \xEF\xBB\xBF", false, " \xEF\xBB\xBF", Encoding::bytes,
         false},
        {"UTF-16LE",
         std::string("\xFF\xFE"
                     "7\0\n\0",
                     6),
         false, "7\n", Encoding::utf16_le, false},
        {"UTF-16BE",
         std::string("\xFE\xFF\0"
                     "7\0\n",
                     6),
         false, "7\n", Encoding::utf16_be, false},
        {"UTF-16 beyond ASCII", std::string("\xFF\xFE\x16\x04\x80\0", 6), false,
         not_ascii + not_ascii, Encoding::utf16_le, false},
        // U+0A31 and U+0120 hold a digit and a blank in their low bytes.
        {"UTF-16LE units holding a digit and a blank", std::string("\xFF\xFE\x31\x0A\x20\x01", 6),
         false, not_ascii + not_ascii, Encoding::utf16_le, false},
        {"UTF-16BE units holding a digit and a blank", std::string("\xFE\xFF\x0A\x31\x01\x20", 6),
         false, not_ascii + not_ascii, Encoding::utf16_be, false},
        {"Ctrl-Z ends bytes",
         "5\x1A"
         "7",
         true, "5", Encoding::bytes, true},
        {"Ctrl-Z is a byte elsewhere",
         "5\x1A"
         "7",
         false,
         "5\x1A"
         "7",
         Encoding::bytes, false},
        {"Ctrl-Z ends UTF-16",
         std::string("\xFF\xFE"
                     "5\0\x1A\0"
                     "7\0",
                     8),
         true, "5", Encoding::utf16_le, true},
        // U+041A holds the byte 0x1A but is no Ctrl-Z.
        {"a unit holding 0x1A", "\xFF\xFE\x1A\x04", true, not_ascii, Encoding::utf16_le, false},
    };
    for (const DecodeCase& c : cases) {
        // A new decoding for each case, because the encoding found and the end seen are kept in it
        // from one call to the next.
        console::InputDecoding decoding;
        decoding.ctrl_z_ends = c.ctrl_z_ends;
        std::string bytes = c.input;
        // decode rewrites the bytes in place and returns how many hold decoded text; what lies
        // past that count is left over and must be cut off.
        bytes.resize(decode(decoding, bytes));
        EXPECT_EQ(bytes, c.decoded) << c.name;
        EXPECT_EQ(decoding.encoding, c.encoding) << c.name;
        EXPECT_EQ(decoding.ended, c.ended) << c.name;
    }
}

TEST(InputDecoding, AUtf16UnitCutByAReadIsCompletedByTheNext) {
    console::InputDecoding decoding;
    // The five bytes are the mark, the whole unit 34 00 and the low byte 32 of the next unit,
    // which must be held back: only "4" comes out.
    std::string first(
        "\xFF\xFE"
        "4\0"
        "2",
        5);
    first.resize(decode(decoding, first));
    EXPECT_EQ(first, "4");
    // The leading zero completes the held 32 to the unit of '2', and 0A 00 is the line end, so
    // three bytes give two characters.
    std::string second("\0\n\0", 3);
    second.resize(decode(decoding, second));
    EXPECT_EQ(second, "2\n");
}

TEST(InputDecoding, OnlyAProperBeginningOfAMarkWaitsForMore) {
    // Nothing read yet counts as a beginning too, since any mark may still follow.
    for (const std::string begun : {"", "\xEF", "\xEF\xBB", "\xFF", "\xFE"}) {
        EXPECT_TRUE(console::may_begin_mark(begun)) << begun;
    }
    // A complete mark needs no more bytes, and EF BA, 7 and FF FF already differ from every mark,
    // so waiting could not change the answer.
    for (const std::string told :
         {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xEF\xBA", "7", "\xFF\xFF"}) {
        EXPECT_FALSE(console::may_begin_mark(told)) << told;
    }
}

}  // namespace
