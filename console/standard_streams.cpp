#include "standard_streams.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace console {

#ifndef _WIN32
namespace {

// A descriptor whose open file description is non-blocking (shared with whichever process set
// it) reports EAGAIN instead of waiting: then wait for it here. Returns false, with errno set,
// if the call failed for another reason or the wait itself failed.
bool may_retry(int fd, short ready) {
    if (errno == EINTR) {
        return true;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
    }
    pollfd wanted{fd, ready, 0};
    int got = 0;
    do {
        got = ::poll(&wanted, 1, -1);
    } while (got < 0 && errno == EINTR);
    // An error or hang-up shows in the retried call itself.
    return got > 0;
}

}  // namespace
#endif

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
    } while (got < 0 && may_retry(STDIN_FILENO, POLLIN));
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
        if (written < 0 && may_retry(STDOUT_FILENO, POLLOUT)) {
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
