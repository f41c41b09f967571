// The dialogue on several threads against the dialogue on one: the same bytes and the same
// outcome for input that is ahead (reads given all they ask for), through the hand-overs to the
// threads and back, chunk boundaries at every place among tokens, CR LF, byte order marks and
// UTF-16, failed reads and writes, 0, and every answer written before a read that may wait.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "answer.h"
#include "dialogue.h"
#include "dialogue_transcript.h"

namespace {

using testing_support::Reads;
using testing_support::Transcript;

// Far longer than a run of these tests takes, under ThreadSanitizer too: a few seconds at most.
constexpr auto HANG_SECONDS = std::chrono::seconds(20);

// testing_support::converse_in, watched: a run that has not ended within HANG_SECONDS (threads
// that wait for each other for ever) ends the test program, saying so, so that the hang fails
// the test in seconds rather than at CTest's time-out.
Transcript run(const std::string& input, const Reads& reads, std::size_t writable,
               const console::AnswerOptions& answers, unsigned threads) {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> held{lock};
        if (!ended.wait_for(held, HANG_SECONDS, [&] { return done; })) {
            static_cast<void>(
                std::printf("hang: a run on %u threads of %zu bytes has not ended "
                            "within %lld s\n",
                            threads, input.size(), static_cast<long long>(HANG_SECONDS.count())));
            static_cast<void>(std::fflush(stdout));
            std::_Exit(1);
        }
    });
    Transcript result = testing_support::converse_in(input, reads, writable, answers, threads);
    {
        const std::lock_guard<std::mutex> held{lock};
        done = true;
    }
    ended.notify_one();
    watch.join();
    return result;
}

constexpr std::size_t ALL = std::string::npos;
constexpr std::array<unsigned, 3> THREADS = {2, 3, 8};

// Outputs of megabytes compared, their difference shown as a few lines about its first byte:
// EXPECT_EQ's whole-string diff of such outputs takes gigabytes.
testing::AssertionResult same_bytes(const std::string& got, const std::string& expected) {
    if (got == expected) {
        return testing::AssertionSuccess();
    }
    const auto at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first -
        got.begin());
    const std::size_t start = at < 40 ? 0 : at - 40;
    return testing::AssertionFailure()
           << got.size() << " bytes, " << expected.size() << " expected, differing at byte " << at
           << ": got \"" << got.substr(start, 120) << "\", expected \""
           << expected.substr(start, 120) << "\"";
}

testing::AssertionResult same_run(const Transcript& got, const Transcript& expected) {
    if (got.outcome != expected.outcome) {
        return testing::AssertionFailure() << "outcome " << static_cast<int>(got.outcome)
                                           << ", expected " << static_cast<int>(expected.outcome);
    }
    return same_bytes(got.output, expected.output);
}

// Tokens of every kind, each followed by what ends it; the words and numbers that cross a
// chunk's end are among them wherever it falls.
std::string mixed_tokens(std::size_t bytes, std::uint32_t seed) {
    static const std::vector<std::string> tokens = {"360",
                                                    "7",
                                                    "2147483647",
                                                    "2147483648",
                                                    "99999999999999999999",
                                                    "-12",
                                                    "+0007",
                                                    "1",
                                                    "abc",
                                                    "-",
                                                    "+",
                                                    "12abc",
                                                    "3.5",
                                                    "000000000000000000046337",
                                                    "446185740",
                                                    "\r\n",
                                                    "\t",
                                                    "  ",
                                                    "\n",
                                                    "\xef\xbb\xbf",
                                                    "\x80",
                                                    "1a1a1a"};
    std::mt19937 random{seed};
    std::string input;
    while (input.size() < bytes) {
        const std::string& token = tokens[random() % tokens.size()];
        input += token;
        input += random() % 5 == 0 ? "\r\n" : " ";
    }
    return input;
}

std::string random_numbers(std::size_t count, std::uint32_t seed) {
    std::mt19937 random{seed};
    std::uniform_int_distribution<std::int32_t> numbers{2,
                                                        std::numeric_limits<std::int32_t>::max()};
    std::string input;
    for (std::size_t i = 0; i < count; ++i) {
        input += std::to_string(numbers(random)) + (i % 7 == 0 ? "\r\n" : "\n");
    }
    return input;
}

std::string utf16(std::string_view text, bool little_endian) {
    std::string units = little_endian ? "\xff\xfe" : "\xfe\xff";
    for (const char c : text) {
        units += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return units;
}

// Inputs that are ahead of the program and long enough for many chunks.
std::vector<std::pair<std::string, std::string>> inputs_ahead() {
    const std::string numbers = random_numbers(60000, 1);
    const std::string mixed = mixed_tokens(300000, 2);
    std::string long_words = "12 ";
    long_words.append(200000, 'w');
    long_words += " 7 ";
    long_words.append(70000, '9');
    long_words += " -";
    long_words.append(100000, '0');
    long_words += "5 ";
    long_words += mixed_tokens(100000, 3);
    std::string glued;  // many tokens and no white space
    for (int i = 0; i < 60000; ++i) {
        glued += "12a";
    }
    glued += ' ';
    glued.append(numbers, 0, 200000);
    std::string marked = "\xef\xbb\xbf";
    marked += mixed;
    return {{"numbers", numbers},
            {"mixed", mixed},
            {"UTF-8 with its mark", marked},
            {"UTF-16 LE", utf16(mixed.substr(0, 300000), true)},
            {"UTF-16 BE", utf16(numbers.substr(0, 300000), false)},
            // The end cuts a code unit short after a number: a word, as on one thread.
            {"UTF-16 LE cut at its end", utf16(numbers.substr(0, 200001), true) + "7"},
            {"UTF-16 BE cut at its end", utf16(mixed.substr(0, 200000), false) + "1"},
            {"long words", long_words},
            {"glued tokens", glued}};
}

// Reads given all they ask for; also with reads that give less now and then, after which the
// dialogue takes the input back from the threads.
const std::vector<std::pair<std::string, std::vector<std::size_t>>> READS = {
    {"all asked", {ALL}},
    {"now and then less", {ALL, ALL, ALL, 1000, ALL, 5, ALL, ALL, ALL, ALL, 20000}},
};

TEST(Threads, AnswerInputAheadAsOneThreadDoes) {
    for (const auto& [name, input] : inputs_ahead()) {
        for (const auto& [reads_name, sizes] : READS) {
            for (const bool quiet : {false, true}) {
                const Reads reads{sizes};
                const Transcript one = run(input, reads, ALL, {quiet}, 1);
                ASSERT_EQ(one.outcome, console::Outcome::finished) << name;
                for (const unsigned threads : THREADS) {
                    EXPECT_TRUE(same_run(run(input, reads, ALL, {quiet}, threads), one))
                        << name << ", " << reads_name << (quiet ? ", --quiet, " : ", ") << threads
                        << " threads";
                }
            }
        }
    }
}

// The chunks' ends move with the input's start: shifted by each count of bytes in front, every
// kind of token meets one.
TEST(Threads, ChunkEndsFallAnywhereAmongTokens) {
    const std::string mixed = mixed_tokens(200000, 4);
    for (std::size_t shift = 0; shift < 16; ++shift) {
        std::string input(shift, ' ');
        input += mixed;
        const Transcript one = run(input, {{ALL}}, ALL, {}, 1);
        EXPECT_TRUE(same_run(run(input, {{ALL}}, ALL, {}, 3), one)) << "shift " << shift;
        const std::string units = utf16(input, shift % 2 == 0);
        EXPECT_TRUE(same_run(run(units, {{ALL}}, ALL, {}, 3), run(units, {{ALL}}, ALL, {}, 1)))
            << "UTF-16, shift " << shift;
    }
}

// The input that ends, or fails, right after a read that was given all it asked for, while the
// threads have it: the last token and a UTF-16 unit cut by the end as on one thread.
TEST(Threads, TheInputMayEndRightAfterAFullRead) {
    const std::string mixed = mixed_tokens(200000, 11);
    for (const std::string& input : {mixed, utf16(mixed, true), utf16(mixed, false)}) {
        std::vector<std::size_t> ends;
        const Reads recorded{{ALL}, false, {}, &ends};
        static_cast<void>(run(input, recorded, ALL, {}, 3));
        ASSERT_GT(ends.size(), 8U);
        // The reads of the threads' reader, a few chunks apart.
        for (std::size_t read = 2; read + 1 < ends.size(); read += 3) {
            for (const bool read_fails : {false, true}) {
                const std::string cut = input.substr(0, ends[read]);
                const Reads reads{{ALL}, read_fails};
                EXPECT_TRUE(same_run(run(cut, reads, ALL, {}, 3), run(cut, reads, ALL, {}, 1)))
                    << "ending after " << cut.size() << " bytes" << (read_fails ? ", failing" : "");
            }
        }
    }
}

// A read that fails once part of the input was read: every token that ended before it is
// answered, in order, and the outcome is the failure, at any place among the chunks.
TEST(Threads, AFailedReadEndsTheRunAsOnOneThread) {
    const std::string mixed = mixed_tokens(400000, 5);
    std::mt19937 random{6};  // NOLINT(cert-msc32-c,cert-msc51-cpp): reproducible cases
    for (int i = 0; i < 20; ++i) {
        const std::string input = mixed.substr(0, 40000 + random() % (mixed.size() - 40000));
        const Reads reads{{ALL}, true};
        const Transcript one = run(input, reads, ALL, {}, 1);
        ASSERT_EQ(one.outcome, console::Outcome::read_failed);
        EXPECT_TRUE(same_run(run(input, reads, ALL, {}, 4), one))
            << "failing after " << input.size() << " bytes";
    }
}

// 0 ends the run wherever it is: every answer before it, none after, the threads ahead of it
// or not.
TEST(Threads, ZeroEndsTheRunAsOnOneThread) {
    const std::string numbers = random_numbers(60000, 7);
    const std::size_t whole =
        run(numbers, {{ALL}}, ALL, {}, 1)
            .output.size();  // NOLINT(cert-msc32-c,cert-msc51-cpp): reproducible cases
    std::mt19937 random{8};  // NOLINT(cert-msc32-c,cert-msc51-cpp): reproducible cases
    for (int i = 0; i < 16; ++i) {
        std::string input = numbers;
        const std::size_t at = input.find('\n', random() % input.size());
        input.insert(at + 1, i % 2 == 0 ? "0\n" : "-000 ");
        const Transcript one = run(input, {{ALL}}, ALL, {}, 1);
        ASSERT_LT(one.output.size(), whole);
        EXPECT_TRUE(same_run(run(input, {{ALL}}, ALL, {}, 5), one)) << "0 at " << at;
    }
}

// A write that fails: the run stops with the failure, nothing is handed to the output after
// it, and what was written is the start of what one thread writes, without a torn answer.
TEST(Threads, AFailedWriteStopsEveryThread) {
    const std::string input = random_numbers(100000, 9);
    const std::string whole = run(input, {{ALL}}, ALL, {}, 1).output;
    for (const std::size_t writable : {std::size_t{0}, std::size_t{100}, std::size_t{40000},
                                       std::size_t{300000}, whole.size() / 2, whole.size() - 1}) {
        for (const unsigned threads : THREADS) {
            const Transcript got = run(input, {{ALL}}, writable, {}, threads);
            EXPECT_EQ(got.outcome, console::Outcome::write_failed) << writable;
            EXPECT_FALSE(got.wrote_after_failure) << writable << ", " << threads << " threads";
            EXPECT_TRUE(same_bytes(got.output, whole.substr(0, got.output.size())));
            EXPECT_LE(got.output.size(), writable);
        }
    }
}

// Where a read gives less than it asked for, the next one may wait for a person or a peer:
// before it, every token that ended before it is answered, as one thread does, whatever the
// threads had of the input before.
TEST(Threads, EveryAnswerIsWrittenBeforeAReadThatMayWait) {
    const std::string input = mixed_tokens(500000, 10);
    std::size_t checked = 0;
    for (const unsigned threads : THREADS) {
        const Reads reads{
            {ALL, ALL, ALL, 3000, ALL, ALL, 7, 50000},
            false,
            [&](std::size_t offset, bool after_full, const std::string& output) {
                if (after_full || offset == 0) {
                    return;  // the input is ahead: answers may still come
                }
                // What answers the tokens that ended before offset: those that a
                // read failing there leaves answered.
                const Transcript before = run(input.substr(0, offset), {{ALL}, true}, ALL, {}, 1);
                EXPECT_TRUE(same_bytes(output, before.output)) << "at byte " << offset;
                ++checked;
            }};
        EXPECT_TRUE(same_run(run(input, reads, ALL, {}, threads), run(input, {{ALL}}, ALL, {}, 1)));
    }
    EXPECT_GE(checked, THREADS.size() * 5);  // the check above ran
}

}  // namespace
