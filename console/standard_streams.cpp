#include "standard_streams.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace console {

// On Windows both streams are binary. The texts already end their lines in CR LF, which the
// CRT's text mode would translate and write in small pieces. The reader takes CR as white
// space and the decoder ends the input at a Ctrl-Z, as text mode would; but text mode would
// also take bytes out of UTF-16 input.
void prepare_standard_streams() {
#ifdef _WIN32
    static_cast<void>(_setmode(0, _O_BINARY));
    static_cast<void>(_setmode(1, _O_BINARY));
#endif
}

std::optional<std::size_t> read_stdin(std::span<char> buffer) {
#ifdef _WIN32
    const int got = _read(0, buffer.data(), static_cast<unsigned int>(buffer.size()));
#else
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
#endif
    if (got < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(got);
}

// Retries partial writes until all is written.
bool write_stdout(std::span<const char> bytes) {
    const char* next = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
#ifdef _WIN32
        const int written = _write(1, next, static_cast<unsigned int>(size));
#else
        const ssize_t written = ::write(STDOUT_FILENO, next, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
#endif
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace console
