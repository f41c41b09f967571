// What the dialogue does with each token, written once for the one-thread loop (dialogue.cpp)
// and for the threads that answer chunks of the input (chunked_answers.cpp): the answer's
// reservation, put_answer, and the loop over the tokens of an input buffer.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "factoring/factoring.h"
#include "number_reader.h"
#include "options_table.h"
#include "output_buffer.h"
#include "texts.h"

namespace console::answering {

constexpr std::int32_t LARGEST = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t BUFFER_BYTES = std::size_t{32} * 1024;

// The most prime factors a number up to LARGEST has: 2 x 3 x ... x 23 is one such number,
// times 29 it is too large.
constexpr std::size_t MOST_PAIRS = 9;
static_assert(std::int64_t{2} * 3 * 5 * 7 * 11 * 13 * 17 * 19 * 23 <= LARGEST &&
              std::int64_t{2} * 3 * 5 * 7 * 11 * 13 * 17 * 19 * 23 * 29 > LARGEST);

// Writes n, which starts an answer, at cursor and returns the end. Where the reader kept the
// digits as read, they are copied, always MAX_DECIMAL_CHARS bytes of them: a copy of a fixed
// size is a few moves. The bytes copied past the digits are the filled bytes after them or the
// input buffer's slack, and land within the room the answer reserved for n, where what follows
// overwrites them. Else n is converted to decimal.
inline char* append_number(char* cursor, std::int32_t n, std::string_view digits) {
    if (digits.empty()) {
        return append_decimal(cursor, static_cast<std::uint32_t>(n));
    }
    static_assert(READ_SLACK >= MAX_DECIMAL_CHARS - 1,
                  "the copy of MAX_DECIMAL_CHARS bytes from a number's first digit, a filled "
                  "byte, reaches up to MAX_DECIMAL_CHARS - 1 bytes past it, which must lie "
                  "within the filled bytes and the slack");
    std::memcpy(cursor, digits.data(), MAX_DECIMAL_CHARS);
    return cursor + digits.size();
}

// The reservation of every answer, whatever the count of pairs: the product, MOST_PAIRS terms
// with an exponent, and the prompt.
constexpr std::size_t ANSWER_BYTES = texts::PRODUCT.most_bytes +
                                     MOST_PAIRS * texts::POWER_TERM.most_bytes +
                                     texts::PROMPT.most_bytes;
// Each way put_answer writes an answer, at its longest, fits that reservation and the buffer.
static_assert(texts::PRIME_ANSWER.most_bytes <= ANSWER_BYTES,
              "a prime's answer, with the prompt, must fit the answer's reservation");
static_assert(texts::PRODUCT.most_bytes +
                      (MOST_PAIRS - 1) *
                          std::max(texts::POWER_TERM.most_bytes, texts::TERM.most_bytes) +
                      std::max(texts::LAST_POWER_ANSWER.most_bytes,
                               texts::LAST_ANSWER.most_bytes) <=
                  ANSWER_BYTES,
              "a product of MOST_PAIRS terms, with the prompt, must fit the answer's "
              "reservation");
static_assert(ANSWER_BYTES <= BUFFER_BYTES && texts::BANNER.most_bytes <= BUFFER_BYTES &&
                  texts::RANGE.most_bytes <= BUFFER_BYTES &&
                  texts::CORRECTION.most_bytes <= BUFFER_BYTES &&
                  texts::TOO_LARGE.most_bytes <= BUFFER_BYTES,
              "each reservation must fit the output buffer");

// Writes the answer to number, whose factorization is the count pairs of factors and
// exponents, and the prompt after it unless OPTIONS.quiet (--quiet), in one reservation.
// Inlined into each loop that calls it, as it was into the one loop of a single thread.
template <AnswerOptions OPTIONS>
[[gnu::always_inline]] inline void put_answer(OutputBuffer& out, const NumberRead& number,
                                              factoring::ConstSlots factors,
                                              factoring::ConstSlots exponents, std::int32_t count) {
    const auto pairs = static_cast<std::size_t>(count);
    assert(pairs >= 1 && pairs <= MOST_PAIRS);
    static_assert(texts::PRIME_ANSWER.piece(0).empty() && texts::PRIME.piece(0).empty() &&
                      texts::PRODUCT.piece(0).empty(),
                  "an answer must start with its number, whose copy then lands in the room of "
                  "the first value");
    char* cursor = append_number(reserve(out, ANSWER_BYTES), number.value, number.digits);
    if (count < 2 && exponents[0] < 2) {
        if constexpr (OPTIONS.quiet) {
            commit(out, append_after_first<texts::PRIME>(cursor));
        } else {
            commit(out, append_after_first<texts::PRIME_ANSWER>(cursor));
        }
        return;
    }
    cursor = append_after_first<texts::PRODUCT>(cursor);
    const std::size_t last = pairs - 1;
    for (std::size_t i = 0; i < last; ++i) {
        cursor = exponents[i] > 1 ? append<texts::POWER_TERM>(cursor, {factors[i], exponents[i]})
                                  : append<texts::TERM>(cursor, {factors[i]});
    }
    if constexpr (OPTIONS.quiet) {
        cursor = exponents[last] > 1
                     ? append<texts::LAST_POWER_TERM>(cursor, {factors[last], exponents[last]})
                     : append<texts::LAST_TERM>(cursor, {factors[last]});
    } else {
        cursor = exponents[last] > 1
                     ? append<texts::LAST_POWER_ANSWER>(cursor, {factors[last], exponents[last]})
                     : append<texts::LAST_ANSWER>(cursor, {factors[last]});
    }
    commit(out, cursor);
}

// How answer_tokens stopped.
enum class Stop {
    zero,          // at 0, whatever reading the character after it met
    end_of_input,  // at the end of the buffer's input, or where a read failed
    write_failed,  // the output failed; nothing more is written
    hand_over,     // at the start of a token, with the input ahead (see answer_tokens)
    output_full,   // at the start of a token, with less room left than ROOM_FOR_A_TOKEN
};

// The most that one token's answer reserves: a number's, a correction's or a too large's.
inline constexpr std::size_t ROOM_FOR_A_TOKEN =
    std::max({ANSWER_BYTES, texts::CORRECTION.most_bytes, texts::TOO_LARGE.most_bytes});

// Answers every token of in into out up to 0, the end of its input or a failed write, in the
// layout of OPTIONS. Where HANDS_OVER, it also stops at the start of a token that
// the reader for tokens within the buffer declines, if the last read filled what it was asked
// for (*input_ahead) and the input has not ended: then in.next is that token's first byte, and
// the tokens from there on may be answered on several threads. Where UNTIL_FULL, it stops at
// the start of a token once out has less than ROOM_FOR_A_TOKEN left, in.next at that token,
// so that out is never flushed. Without either the loop is the one of a run on one thread,
// instruction for instruction.
template <AnswerOptions OPTIONS, bool HANDS_OVER = false, bool UNTIL_FULL = false>
[[gnu::always_inline]] inline Stop answer_tokens(InputBuffer& in, OutputBuffer& out,
                                                 factoring::ConstSlots primes,
                                                 const factoring::DivisorTable& divisors,
                                                 factoring::Slots factors,
                                                 factoring::Slots exponents,
                                                 const bool* input_ahead = nullptr) {
    while (!out.failed) {
        if constexpr (UNTIL_FULL) {
            if (out.buffer.size() - out.used < ROOM_FOR_A_TOKEN) {
                return Stop::output_full;
            }
        }
        NumberRead next{};
        if (!detail::read_number_in_buffer(in, next)) [[unlikely]] {
            if constexpr (HANDS_OVER) {
                if (*input_ahead && !in.at_end) {
                    return Stop::hand_over;
                }
            }
            next = read_number_byte_by_byte(in);
        }
        if (next.reading == Reading::number && next.value > 1) [[likely]] {
            const std::int32_t count =
                factoring::factorize(primes, divisors, factors, exponents, next.value);
            put_answer<OPTIONS>(out, next, factors, exponents, count);
            continue;
        }
        if (next.reading == Reading::number && next.value == 0) {
            return Stop::zero;  // whatever reading the character after it met
        }
        if (next.reading == Reading::end_of_input) {
            return Stop::end_of_input;
        }
        if (next.reading == Reading::too_large) {
            put<texts::TOO_LARGE>(out, {LARGEST});
        } else {
            put<texts::CORRECTION>(out);  // a word, 1 or a negative number
        }
    }
    return Stop::write_failed;
}

// Calls act.template operator()<OPTIONS>() with OPTIONS the answer options given: GIVEN has
// the fields of ANSWER_FIELDS before FIELD as they are given, and each call settles one more,
// so that every combination of the options has its own loop.
template <AnswerOptions GIVEN = AnswerOptions{}, std::size_t FIELD = 0, typename Act>
auto as_given(const AnswerOptions& answers, const Act& act) {
    if constexpr (FIELD == ANSWER_FIELDS.size()) {
        return act.template operator()<GIVEN>();
    } else {
        constexpr AnswerOptions WITH = [] {
            AnswerOptions with = GIVEN;
            with.*ANSWER_FIELDS[FIELD] = true;
            return with;
        }();
        return answers.*ANSWER_FIELDS[FIELD] ? as_given<WITH, FIELD + 1>(answers, act)
                                             : as_given<GIVEN, FIELD + 1>(answers, act);
    }
}

}  // namespace console::answering
