// Reads decimal integers from a byte source the way "%d" followed by one getchar() does,
// without overflow and without buffering a token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>

#include "input_decoding.h"
#include "output_buffer.h"

namespace console {

// Fills buffer with the next bytes of input; returns how many, 0 at end of input, or nothing
// if reading failed.
using ReadInput = std::function<std::optional<std::size_t>(std::span<char> buffer)>;

struct InputBuffer {
    std::span<char> buffer;
    const ReadInput& source;
    OutputBuffer& pending_output;  // flushed before each read, which may block
    std::size_t next = 0;
    std::size_t filled = 0;
    bool at_end = false;
    bool failed = false;  // the input ended in a read error
    InputDecoding decoding{};
};

enum class Reading {
    end_of_input,  // nothing but white space was left, or reading failed
    number,        // a decimal integer in the signed 32-bit range, or any negative one
    too_large,     // a decimal integer above 2147483647
    not_a_number,  // a token that does not start with a digit or a sign and a digit
};

struct NumberRead {
    Reading reading;
    std::int32_t value;  // for Reading::number; values below -2147483648 become -2147483648
};

// Skips white space and reads one token, byte by byte: any token, also one that crosses the
// end of the buffer. After a number the one character that ends it is consumed too; a token
// that is not a number is consumed up to the next white space.
NumberRead read_number_byte_by_byte(InputBuffer& in);

namespace detail {

// The white space of isspace() in the "C" locale: the blank, and \t \n \v \f \r (9 to 13).
inline bool is_space(unsigned char c) {
    return c == ' ' || static_cast<unsigned>(c - '\t') < 5U;
}

// The digit at at, or a value above 9 for any other byte.
inline unsigned digit_at(const char* at) {
    return static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
}

// The common case without a refill check per byte: white space, then a number of at most ten
// digits without a sign, and the one character after it, all in the buffer. Skips the white
// space the buffer holds, then reads the number if it is such a one; returns false, with the
// number not consumed, where read_number_byte_by_byte has to read it. The value stays in 32
// bits: nine digits cannot overflow them, and a tenth is checked first.
inline bool read_number_in_buffer(InputBuffer& in, NumberRead& read) {
    constexpr std::uint32_t LARGEST = std::numeric_limits<std::int32_t>::max();
    const char* const end = in.buffer.data() + in.filled;
    const char* at = in.buffer.data() + in.next;
    while (at != end && is_space(static_cast<unsigned char>(*at))) {
        ++at;
    }
    in.next = static_cast<std::size_t>(at - in.buffer.data());
    const char* const first = at;
    const char* const last_fast = end - first > 9 ? first + 9 : end;
    std::uint32_t value = 0;
    for (unsigned digit = 0; at != last_fast && (digit = digit_at(at)) <= 9; ++at) {
        value = value * 10 + digit;
    }
    if (at == first || at == end) {
        return false;  // not a number that starts with a digit, or cut by the buffer's end
    }
    if (const unsigned tenth = digit_at(at); tenth <= 9) {
        if (++at == end || digit_at(at) <= 9) {
            return false;  // more than ten digits, or cut by the buffer's end
        }
        const bool too_large = value > LARGEST / 10 || value * 10 > LARGEST - tenth;
        value = value * 10 + tenth;
        if (too_large) {
            in.next = static_cast<std::size_t>(at + 1 - in.buffer.data());
            read = {Reading::too_large, 0};
            return true;
        }
    }
    in.next = static_cast<std::size_t>(at + 1 - in.buffer.data());  // with the character after
    read = {Reading::number, static_cast<std::int32_t>(value)};
    return true;
}

}  // namespace detail

// Skips white space and reads one token, as read_number_byte_by_byte does, most tokens
// without a refill check per byte.
inline NumberRead read_number(InputBuffer& in) {
    if (NumberRead read{}; detail::read_number_in_buffer(in, read)) [[likely]] {
        return read;
    }
    return read_number_byte_by_byte(in);
}

}  // namespace console
