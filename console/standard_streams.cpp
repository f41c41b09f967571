#include "standard_streams.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace console {

namespace {

// Writes all of bytes to standard output, retrying partial writes.
bool write_all(const char* bytes, std::size_t size) {
    while (size > 0) {
#ifdef _WIN32
        const int written = _write(1, bytes, static_cast<unsigned int>(size));
#else
        const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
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
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

#ifdef _WIN32

// Standard input stays in text mode: CR LF arrives as LF and Ctrl-Z ends the input, as in any
// console program. Standard output goes binary, since the texts already end their lines in
// CR LF: the CRT's text mode would translate and write in small pieces.
void prepare_standard_streams() {
    static_cast<void>(_setmode(1, _O_BINARY));
}

std::optional<std::size_t> read_stdin(std::span<char> buffer) {
    const int got = _read(0, buffer.data(), static_cast<unsigned int>(buffer.size()));
    if (got < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(got);
}

bool write_stdout(std::span<const char> bytes) {
    return write_all(bytes.data(), bytes.size());
}

#else

void prepare_standard_streams() {}

std::optional<std::size_t> read_stdin(std::span<char> buffer) {
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(got);
}

bool write_stdout(std::span<const char> bytes) {
    return write_all(bytes.data(), bytes.size());
}

#endif

}  // namespace console
