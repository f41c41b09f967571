// What the reader is handed of the raw input: a byte order mark at the very start is taken
// away, and after a UTF-16 one each code unit becomes one byte, so that files saved by Windows
// tools read as plain ASCII ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform.h"

namespace console {

// What a UTF-16 code unit above 127 becomes: neither white space nor a digit.
inline constexpr char NOT_ASCII = '\x80';

enum class Encoding : std::uint8_t {
    undecided,  // nothing read yet
    bytes,      // as read (also after a UTF-8 byte order mark)
    utf16_le,
    utf16_be,
};

struct InputDecoding {
    Encoding encoding = Encoding::undecided;
    bool ctrl_z_ends = CTRL_Z_ENDS_INPUT;
    bool ended = false;     // a Ctrl-Z ended the input: nothing more is to be read
    int pending_byte = -1;  // UTF-16: the first byte of a code unit not yet complete
};

// Whether bytes, the input's first, are a proper beginning of a byte order mark, so that
// the encoding can only be told once more has been read.
bool may_begin_mark(std::span<const char> bytes);

// Decodes bytes, the next of the input, in place and returns how many decoded bytes now start
// the span (never more than were read). While undecided, bytes must either not be a proper
// beginning of a mark or be all that is left of the input.
std::size_t decode(InputDecoding& decoding, std::span<char> bytes);

// Ends the decoding at the end of the input; returns whether the end cut a UTF-16 code unit
// short, so that one byte of it was read and will never be completed.
bool decode_end(InputDecoding& decoding);

}  // namespace console
