// Unbuffered reads of standard input and writes of standard output: the one piece whose code
// differs by platform, since the system calls do. The conventions the rest of the program
// follows on each platform (the line end, Ctrl-Z, /?) are constants in platform.h.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace console {

// Called once before the first read or write.
void prepare_standard_streams();

// Reads what standard input has ready, waiting for at least one byte; returns the count,
// 0 at end of input, or nothing on a read error, with errno set.
std::optional<std::size_t> read_stdin(std::span<char> buffer);

// Writes all of bytes to standard output as they are; returns false, with errno set, if that
// failed.
bool write_stdout(std::span<const char> bytes);

// Whether a read of standard input would not wait: it has bytes, its end or an error ready.
bool stdin_ready();

// Whether standard input and standard output are one regular file (the same device and file),
// whose answers written as output may be read back as input; and if so, whether the input has
// been read to the file's end (its offset at the file's size or past it). Where either stream
// cannot be told, they are taken to differ.
enum class SharedFile { none, read_to_end, bytes_left };
SharedFile input_shares_output();

}  // namespace console
