// Reads decimal integers from a byte source the way "%d" followed by one getchar() does,
// without overflow and without buffering a token.
//
// That grammar is implemented twice: read_number_in_buffer, below, is the fast reader for a
// token that lies whole within the buffer, and read_number_byte_by_byte, in number_reader.cpp,
// reads any token, also one that crosses the end of the buffer, and takes every token the fast
// one declines. Both read a "%d" and then discard the one character after it. The tests that
// keep the two in step: the in-process Dialogue tests, chiefly
// Dialogue.AReadMayEndAtEveryByteOfAToken (every token cut by a read at each of its bytes, so
// that each reader takes it), Dialogue.TokensSplitAcrossReadsGiveTheSameAnswers and
// Dialogue.AnyOtherByteAmongDigitsEndsTheNumberThere; and the fuzz target fuzz/dialogue_fuzz.cpp,
// which runs each input once in a single read, once in reads of one byte (which only the
// byte-by-byte reader takes) and once in reads split where the input says, requires the same
// bytes from all three, and tells the two corrections apart.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "decimal.h"
#include "eight_digits.h"
#include "input_decoding.h"

namespace console {

// Fills buffer with the next bytes of input; returns how many, 0 at end of input, or nothing
// if reading failed.
using ReadInput = std::function<std::optional<std::size_t>(std::span<char> buffer)>;

// The byte kept right after the filled ones: neither white space nor a digit, so that a scan
// for the end of either stops at the end of what was read without a bound check per byte.
inline constexpr char END_MARK = '\0';

// The bytes past the filled ones that reads leave alone and that hold END_MARK: as many as an
// eight-byte load, or a copy of MAX_DECIMAL_CHARS bytes of a number's digits, that starts on a
// filled byte may reach. Each such load and copy states its need in a static_assert.
inline constexpr std::size_t READ_SLACK = MAX_DECIMAL_CHARS;

// The storage of an InputBuffer: READABLE bytes for the reads to fill, then the READ_SLACK
// bytes after the last of them, so that the slack is there whatever a read fills.
template <std::size_t READABLE>
struct InputStorage {
    static_assert(READABLE > 0, "a read needs room for at least one byte");
    std::array<char, READABLE + READ_SLACK> bytes;  // seeded by the InputBuffer built on it
};

// What the reader calls with its context before each read, which may block: the owner of the
// buffer decides what is done then (the dialogue hands over the output it holds), and whether
// to read on at all. Where it returns false, the input is not read again: the reader gives the
// end of the input, with InputBuffer::stopped set. A function and a pointer rather than a
// std::function: the dialogue would keep one alive across its loop, whose cleanup on an
// exception costs the loop an instruction per number.
struct BeforeRead {
    bool (*call)(void* context) = [](void*) { return true; };  // by default, read on
    void* context = nullptr;
};

struct InputBuffer {
    // The only way to build one: on storage that carries its slack, which is seeded here, so
    // that the reader meets END_MARK before the first read too.
    template <std::size_t READABLE>
    InputBuffer(InputStorage<READABLE>& storage, const ReadInput& source,
                BeforeRead before_read = {})
        : buffer(storage.bytes), source(source), before_read(before_read) {
        std::fill_n(buffer.begin(), READ_SLACK, END_MARK);
    }

    const std::span<char> buffer;  // the storage's bytes, the slack included
    const ReadInput& source;
    const BeforeRead before_read;
    std::size_t next = 0;
    std::size_t filled = 0;  // the READ_SLACK bytes from here are END_MARK, also at the start
    bool at_end = false;
    bool failed = false;    // the input ended in a read error
    bool stopped = false;   // BeforeRead asked for no more reads
    bool cut_unit = false;  // the input ended within a UTF-16 code unit not yet read as a word
    InputDecoding decoding{};
};

// Makes the buffer's first decoded bytes, already in place, the next to read, as if a read had
// brought them: where the dialogue takes its input back from the threads (dialogue.cpp).
inline void refilled_with(InputBuffer& in, std::size_t decoded) {
    in.next = 0;
    in.filled = std::min(decoded, in.buffer.size() - READ_SLACK);
    std::fill_n(in.buffer.begin() + static_cast<std::ptrdiff_t>(in.filled), READ_SLACK, END_MARK);
}

enum class Reading {
    end_of_input,  // nothing but white space was left, or reading failed before a token ended
    number,        // a decimal integer in the signed 32-bit range, or any negative one
    too_large,     // a decimal integer above 2147483647
    not_a_number,  // a token that does not start with a digit or a sign and a digit
};

struct NumberRead {
    Reading reading;
    std::int32_t value;  // for Reading::number; values below -2147483648 become -2147483648
    // Where the number was read within the buffer and has no sign and no leading zero, its
    // digits there, which are value's decimal text, until the next read; else empty.
    std::string_view digits{};
};

// Skips white space and reads one token, byte by byte: any token, also one that crosses the
// end of the buffer. After a number the one character that ends it is consumed too; a token
// that is not a number is consumed up to the next white space. A token whose end never came
// because a read failed or was not made (a number without the character after it, a sign, a
// word before white space) is not read: it may have gone on, and the result is
// Reading::end_of_input, with InputBuffer::failed or InputBuffer::stopped set. At the end of
// the input a token ends there and is read; where the end cut a UTF-16 code unit short, that
// unit ends the token as a character beyond ASCII would, but makes it a word, a number before
// it included, since the unit may have been one of its digits.
NumberRead read_number_byte_by_byte(InputBuffer& in);

namespace detail {

// The white space of isspace() in the "C" locale: the blank, and \t \n \v \f \r (9 to 13).
inline bool is_space(unsigned char c) {
    return c == ' ' || static_cast<unsigned>(c - '\t') < 5U;
}

// Returns the value of the digit at at, or a value above 9 where the byte there is not a digit.
inline unsigned digit_at(const char* at) {
    return static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
}

// Whether a ten-digit number, of which value holds the residue modulo 2^32 and leading the first
// digit, is at most 2^31 - 1. Its last nine digits are value - leading x 10^9, also modulo 2^32.
inline bool fits_in_31_bits(unsigned leading, std::uint32_t value) {
    const std::uint32_t rest = value - leading * 1'000'000'000U;
    return leading < 2 || (leading == 2 && rest <= 147'483'647U);
}

// The common case without a refill check per byte: white space, then a number of at most ten
// digits without a sign, and the one character after it, all in the buffer. Skips the white
// space the buffer holds, then reads the number if it is such a one; returns false, with the
// number not consumed, where read_number_byte_by_byte has to read it. Both scans stop at
// END_MARK at the latest. The value stays in 32 bits, where a ten-digit one wraps around.
inline bool read_number_in_buffer(InputBuffer& in, NumberRead& read) {
    char* const start = in.buffer.data();
    const char* const end = start + in.filled;
    const char* at = start + in.next;
    // Most numbers start right after the character that ended the one before.
    if (digit_at(at) > 9) {
        while (is_space(static_cast<unsigned char>(*at))) {
            ++at;
        }
        in.next = static_cast<std::size_t>(at - start);
        if (digit_at(at) > 9) {
            return false;  // not a number that starts with a digit, or the end of the buffer
        }
    }
    const char* const first = at;
    std::uint32_t value = digit_at(at);
    ++at;
    // Eight digits at once where there are as many, the eighth byte tested first, which rules
    // out most short numbers in one comparison.
    static_assert(READ_SLACK >= sizeof(std::uint64_t) - 1,
                  "the eight-byte load from a filled byte reaches up to seven bytes past it, "
                  "which must lie within the filled bytes and the slack");
    if (std::uint64_t word = 0;
        digit_at(first + 7) <= 9 && all_digits(word = eight_bytes_at(first))) {
        value = eight_digits_value(word);
        at = first + 8;
    }
    for (unsigned digit = 0; (digit = digit_at(at)) <= 9; ++at) {
        value = value * 10 + digit;
    }
    const auto digits = at - first;
    if (digits > 10 || at == end) {
        return false;  // a long number, or one cut by the end of the buffer
    }
    in.next = static_cast<std::size_t>(at + 1 - start);  // with the character after
    if (digits == 10 && !fits_in_31_bits(digit_at(first), value)) {
        read = {Reading::too_large, 0};
        return true;
    }
    read = {Reading::number, static_cast<std::int32_t>(value),
            *first != '0' ? std::string_view(first, static_cast<std::size_t>(digits))
                          : std::string_view()};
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
