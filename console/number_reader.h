// Reads decimal integers from a byte source the way "%d" followed by one getchar() does,
// without overflow and without buffering a token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Skips white space and reads one token. After a number the one character that ends it is
// consumed too; a token that is not a number is consumed up to the next white space.
NumberRead read_number(InputBuffer& in);

}  // namespace console
