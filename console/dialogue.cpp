#include "dialogue.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "texts.h"

namespace console {

namespace {

constexpr std::int32_t LARGEST = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t BUFFER_BYTES = std::size_t{32} * 1024;

// The most prime factors a number up to LARGEST has: 2 x 3 x ... x 23 is one such number,
// times 29 it is too large.
constexpr std::size_t MOST_PAIRS = 9;
static_assert(std::int64_t{2} * 3 * 5 * 7 * 11 * 13 * 17 * 19 * 23 <= LARGEST &&
              std::int64_t{2} * 3 * 5 * 7 * 11 * 13 * 17 * 19 * 23 * 29 > LARGEST);

// n, which starts the answer: its digits as read where the reader kept them, a copy of a fixed
// size within the reader's slack and within the answer's reservation, else converted.
char* append_number(char* cursor, std::int32_t n, std::string_view digits) {
    if (digits.empty()) {
        return append_decimal(cursor, static_cast<std::uint32_t>(n));
    }
    std::memcpy(cursor, digits.data(), MAX_DECIMAL_CHARS);
    return cursor + digits.size();
}

// One reservation, as long as the longest answer, whatever the count of pairs.
void put_answer(OutputBuffer& out, const NumberRead& number, factoring::ConstSlots factors,
                factoring::ConstSlots exponents, std::int32_t count) {
    constexpr std::size_t MOST_BYTES = texts::PRODUCT.most_bytes +
                                       MOST_PAIRS * texts::POWER_TERM.most_bytes +
                                       texts::PROMPT.most_bytes;
    const auto pairs = static_cast<std::size_t>(count);
    assert(pairs >= 1 && pairs <= MOST_PAIRS);
    static_assert(texts::PRIME_ANSWER.piece(0).empty() && texts::PRODUCT.piece(0).empty());
    char* cursor = append_number(reserve(out, MOST_BYTES), number.value, number.digits);
    if (count < 2 && exponents[0] < 2) {
        commit(out, append_after_first<texts::PRIME_ANSWER>(cursor));
        return;
    }
    cursor = append_after_first<texts::PRODUCT>(cursor);
    const std::size_t last = pairs - 1;
    for (std::size_t i = 0; i < last; ++i) {
        cursor = exponents[i] > 1 ? append<texts::POWER_TERM>(cursor, {factors[i], exponents[i]})
                                  : append<texts::TERM>(cursor, {factors[i]});
    }
    cursor = exponents[last] > 1
                 ? append<texts::LAST_POWER_ANSWER>(cursor, {factors[last], exponents[last]})
                 : append<texts::LAST_ANSWER>(cursor, {factors[last]});
    commit(out, cursor);
}

}  // namespace

Outcome run_dialogue(factoring::ConstSlots primes, const factoring::DivisorTable& divisors,
                     factoring::Slots factors, factoring::Slots exponents,
                     const ReadInput& read_input, const WriteOutput& write_output) {
    std::array<char, BUFFER_BYTES> output_bytes;
    std::array<char, BUFFER_BYTES> input_bytes;
    OutputBuffer out{output_bytes, write_output};
    InputBuffer in{input_bytes, read_input, out};
    std::fill_n(input_bytes.begin(), READ_SLACK, END_MARK);

    put<texts::BANNER>(out);
    put<texts::RANGE>(out, {LARGEST});
    Outcome outcome = Outcome::finished;
    while (!out.failed) {
        const NumberRead next = read_number(in);
        if (next.reading == Reading::number && next.value > 1) [[likely]] {
            const std::int32_t count =
                factoring::factorize(primes, divisors, factors, exponents, next.value);
            put_answer(out, next, factors, exponents, count);
            continue;
        }
        if (next.reading == Reading::number && next.value == 0) {
            break;  // whatever reading the character after it met
        }
        if (next.reading == Reading::end_of_input) {
            outcome = in.failed ? Outcome::read_failed : Outcome::finished;
            break;
        }
        if (next.reading == Reading::too_large) {
            put<texts::TOO_LARGE>(out, {LARGEST});
        } else {
            put<texts::CORRECTION>(out);  // a word, 1 or a negative number
        }
    }
    flush(out);
    return out.failed ? Outcome::write_failed : outcome;
}

}  // namespace console
