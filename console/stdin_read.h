// The one platform-specific piece: an unbuffered read of standard input.
#pragma once

#include <cstddef>
#include <span>

namespace console {

// Reads what standard input has ready, waiting for at least one byte; returns the count,
// 0 at end of input or on a read error.
std::size_t read_stdin(std::span<char> buffer);

}  // namespace console
