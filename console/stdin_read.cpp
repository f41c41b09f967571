/*
 * Makes one unbuffered read of standard input, repeated on POSIX while a signal interrupts it. End
 * of input and a read error both return 0.
 */
#include "stdin_read.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace console {

std::size_t read_stdin(std::span<char> buffer) {
#ifdef _WIN32
    const int got = _read(0, buffer.data(), static_cast<unsigned int>(buffer.size()));
#else
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
#endif
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace console
