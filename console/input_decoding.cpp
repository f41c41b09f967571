#include "input_decoding.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace console {

namespace {

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";
constexpr std::string_view UTF16_LE_MARK = "\xFF\xFE";
constexpr std::string_view UTF16_BE_MARK = "\xFE\xFF";
constexpr std::array<std::string_view, 3> MARKS = {UTF8_MARK, UTF16_LE_MARK, UTF16_BE_MARK};
constexpr char CTRL_Z = '\x1A';

std::string_view view(std::span<const char> bytes) {
    return {bytes.data(), bytes.size()};
}

// Takes a mark off the front of bytes; returns its length.
std::size_t take_mark(InputDecoding& decoding, std::string_view bytes) {
    // Set before the tests, so that input without a mark, even empty input, is settled as plain
    // bytes and a mark further on is ordinary data.
    decoding.encoding = Encoding::bytes;
    if (bytes.starts_with(UTF8_MARK)) {
        return UTF8_MARK.size();
    }
    if (bytes.starts_with(UTF16_LE_MARK)) {
        decoding.encoding = Encoding::utf16_le;
        return UTF16_LE_MARK.size();
    }
    if (bytes.starts_with(UTF16_BE_MARK)) {
        decoding.encoding = Encoding::utf16_be;
        return UTF16_BE_MARK.size();
    }
    return 0;
}

// The bytes as read, up to a Ctrl-Z where that ends the input.
std::size_t decode_bytes(InputDecoding& decoding, std::span<char> bytes, std::size_t from) {
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = decoding.ctrl_z_ends ? std::find(first, bytes.end(), CTRL_Z) : bytes.end();
    decoding.ended = last != bytes.end();
    if (from != 0) {
        // Source and destination overlap, but the destination starts earlier, so a front-to-back
        // copy reads each byte before it is overwritten.
        std::copy(first, last, bytes.begin());
    }
    return static_cast<std::size_t>(last - first);
}

// Each code unit becomes the byte it holds if it is ASCII, else NOT_ASCII; a unit cut by the
// end of a read is completed by the next.
std::size_t decode_utf16(InputDecoding& decoding, std::span<char> bytes, std::size_t from) {
    const bool little_endian = decoding.encoding == Encoding::utf16_le;
    std::size_t decoded = 0;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (decoding.pending_byte < 0) {
            decoding.pending_byte = byte;
            continue;
        }
        const auto first = static_cast<unsigned>(decoding.pending_byte);
        // The bytes 31 00 give 0x0031, the digit 1, in little-endian order, but 0x3100, hence
        // NOT_ASCII, in big-endian order.
        const unsigned unit = little_endian ? first | (unsigned{byte} << 8U) : (first << 8U) | byte;
        decoding.pending_byte = -1;
        if (decoding.ctrl_z_ends && unit == static_cast<unsigned>(CTRL_Z)) {
            decoding.ended = true;
            break;
        }
        // Writing never overtakes reading: a unit yields one byte and its second byte, at i, has
        // been read, so decoded is at most i.
        bytes[decoded++] = unit < 128 ? static_cast<char>(unit) : NOT_ASCII;
    }
    return decoded;
}

}  // namespace

bool may_begin_mark(std::span<const char> bytes) {
    const std::string_view read = view(bytes);
    return std::any_of(MARKS.begin(), MARKS.end(), [read](std::string_view mark) {
        // FF alone gives true, FF FE false because the mark is complete. An empty span gives true.
        return read.size() < mark.size() && mark.starts_with(read);
    });
}

std::size_t decode(InputDecoding& decoding, std::span<char> bytes) {
    std::size_t from = 0;
    if (decoding.encoding == Encoding::undecided) {
        from = take_mark(decoding, view(bytes));
    }
    if (decoding.encoding == Encoding::bytes) {
        return decode_bytes(decoding, bytes, from);
    }
    return decode_utf16(decoding, bytes, from);
}

bool decode_end(InputDecoding& decoding) {
    return std::exchange(decoding.pending_byte, -1) >= 0;
}

}  // namespace console
