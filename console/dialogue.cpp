#include "dialogue.h"

#include <array>
#include <limits>

#include "texts.h"

namespace console {

namespace {

constexpr std::int32_t LARGEST = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t BUFFER_BYTES = std::size_t{32} * 1024;

// One reservation for the whole answer, as long as the longest product of count pairs.
void put_answer(OutputBuffer& out, std::int32_t n, factoring::ConstSlots factors,
                factoring::ConstSlots exponents, std::int32_t count) {
    const auto pairs = static_cast<std::size_t>(count);
    char* cursor = reserve(out, texts::PRODUCT.most_bytes + pairs * texts::POWER_TERM.most_bytes +
                                    texts::PROMPT.most_bytes);
    if (count < 2 && exponents[0] < 2) {
        commit(out, append<texts::PRIME_ANSWER>(cursor, {n}));
        return;
    }
    cursor = append<texts::PRODUCT>(cursor, {n});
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

    put<texts::BANNER>(out);
    put<texts::RANGE>(out, {LARGEST});
    Outcome outcome = Outcome::finished;
    while (!out.failed) {
        const NumberRead next = read_number(in);
        if (next.reading == Reading::number && next.value == 0) {
            break;  // whatever reading the character after it met
        }
        if (next.reading == Reading::end_of_input) {
            outcome = in.failed ? Outcome::read_failed : Outcome::finished;
            break;
        }
        if (next.reading == Reading::too_large) {
            put<texts::TOO_LARGE>(out, {LARGEST});
        } else if (next.reading == Reading::not_a_number || next.value <= 1) {
            put<texts::CORRECTION>(out);
        } else {
            const std::int32_t count =
                factoring::factorize(primes, divisors, factors, exponents, next.value);
            put_answer(out, next.value, factors, exponents, count);
        }
    }
    flush(out);
    return out.failed ? Outcome::write_failed : outcome;
}

}  // namespace console
