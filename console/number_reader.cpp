#include "number_reader.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace console {

namespace {

constexpr int END = -1;

// Reads into the buffer until it holds something decoded: a read may bring only a byte order
// mark, or half a UTF-16 code unit. Once the input ended, what was read before is still
// handed over, a code unit the end cut short is noted in InputBuffer::cut_unit, and the next
// refill reads no more. Returns whether the buffer holds anything.
bool read_decoded(InputBuffer& in) {
    in.filled = 0;
    const std::span<char> readable = in.buffer.first(in.buffer.size() - READ_SLACK);
    bool more = true;
    while (more && in.filled == 0) {
        std::size_t read = 0;
        do {
            const std::optional<std::size_t> got = in.source(readable.subspan(read));
            in.failed = !got.has_value();
            more = got.value_or(0) > 0;
            read += std::min(got.value_or(0), readable.size() - read);
            // At the start, read on while the bytes may still become a mark.
        } while (more && in.decoding.encoding == Encoding::undecided &&
                 may_begin_mark(in.buffer.first(read)));
        in.filled = decode(in.decoding, readable.first(read));
        more = more && !in.decoding.ended;
        if (!more && !in.failed) {
            in.cut_unit = decode_end(in.decoding);
        }
    }
    std::fill_n(in.buffer.begin() + static_cast<std::ptrdiff_t>(in.filled), READ_SLACK, END_MARK);
    in.at_end = !more;
    return in.filled > 0;
}

// Refills the buffer, first calling what its owner wants done before a read, which may say
// to read no more; returns its first byte, or END.
int refill(InputBuffer& in) {
    if (in.at_end) {
        return END;
    }
    if (!in.before_read.call(in.before_read.context)) {
        in.stopped = true;
        in.at_end = true;
        return END;
    }
    in.next = 0;
    if (!read_decoded(in)) {
        return END;
    }
    return static_cast<unsigned char>(in.buffer[in.next++]);
}

inline int next_char(InputBuffer& in) {
    if (in.next != in.filled) [[likely]] {
        return static_cast<unsigned char>(in.buffer[in.next++]);
    }
    return refill(in);
}

bool is_space(int c) {
    return c != END && detail::is_space(static_cast<unsigned char>(c));
}

bool is_digit(int c) {
    return static_cast<unsigned>(c - '0') < 10U;
}

// Whether c, the byte that was to end a token, is END because a read failed or was not made:
// then the token's end never came, and it may have gone on (a 36 that was to be 360, a sign
// before its digits), so it is not read at all. At the end of the input the token ends there.
bool cut_by_failure(const InputBuffer& in, int c) {
    return c == END && (in.failed || in.stopped);
}

// Whether c, the byte that was to end a token, is END where the input ended within a UTF-16
// code unit: that unit is a character beyond ASCII that ends the token, which may be empty, and
// makes it a word. A number before it is not read as one, as the unit might have been one of
// its digits. Takes the unit, so that it ends one token only.
bool cut_by_unit(InputBuffer& in, int c) {
    return c == END && std::exchange(in.cut_unit, false);
}

}  // namespace

NumberRead read_number_byte_by_byte(InputBuffer& in) {
    int c = next_char(in);
    while (is_space(c)) {
        c = next_char(in);
    }
    if (cut_by_unit(in, c)) {
        return {Reading::not_a_number, 0};
    }
    if (c == END) {
        return {Reading::end_of_input, 0};
    }
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        c = next_char(in);
    }
    if (!is_digit(c)) {
        while (c != END && !is_space(c)) {
            c = next_char(in);
        }
        if (cut_by_failure(in, c)) {
            return {Reading::end_of_input, 0};
        }
        static_cast<void>(cut_by_unit(in, c));  // a word either way
        return {Reading::not_a_number, 0};
    }
    // The magnitude saturates at 2^31, past the largest of interest, in 32 bits; the remaining
    // digits are still consumed.
    constexpr std::uint32_t saturated = std::uint32_t{1} << 31;
    std::uint32_t magnitude = 0;
    for (; is_digit(c); c = next_char(in)) {
        magnitude = magnitude <= saturated / 10
                        ? magnitude * 10 + static_cast<std::uint32_t>(c - '0')
                        : saturated;
    }
    magnitude = std::min(magnitude, saturated);
    // c, the character after the digits, has been consumed: it is the discarded one.
    if (cut_by_failure(in, c)) {
        return {Reading::end_of_input, 0};
    }
    if (cut_by_unit(in, c)) {
        return {Reading::not_a_number, 0};
    }
    if (negative) {
        return {Reading::number, static_cast<std::int32_t>(0U - magnitude)};
    }
    if (magnitude > std::numeric_limits<std::int32_t>::max()) {
        return {Reading::too_large, 0};
    }
    return {Reading::number, static_cast<std::int32_t>(magnitude)};
}

}  // namespace console
