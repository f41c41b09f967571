// Built without fortification: it defines read, which fortified headers define inline.
#undef _FORTIFY_SOURCE
// Preloaded into the program (LD_PRELOAD) to make its system calls on the standard streams
// fail as PRIME_FACTORS_FAULT says, one fault or several separated by commas
// ("write-eagain,write-zero"):
//   read-eintr, read-eagain    the first read of fd 0 fails with EINTR or EAGAIN
//   read-eio:N                 reads of fd 0 give N bytes in all, then fail with EIO
//   write-eintr, write-eagain  the first write to fd 1 fails with EINTR or EAGAIN
//   write-short:N              each write to fd 1 writes at most N bytes
//   write-zero                 each write to fd 1 writes nothing and returns 0
//   poll-eintr                 the first poll of fd 0 or 1 fails with EINTR
//   poll-einval                each poll of fd 0 or 1 fails with EINVAL
//   close-eio                  closing standard output fails with EIO (after it closed)
// The program polls only after a read or write failed with EAGAIN: a poll fault goes with
// read-eagain or write-eagain. Only for tests; Linux with glibc.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether the fault name is among those asked for, and its number, if it has one.
bool fault_is(const char* name, std::size_t* number = nullptr) {
    const char* fault = std::getenv("PRIME_FACTORS_FAULT");
    const std::size_t length = std::strlen(name);
    for (; fault != nullptr; fault = std::strchr(fault, ',')) {
        fault += *fault == ',' ? 1 : 0;
        if (std::strncmp(fault, name, length) != 0) {
            continue;
        }
        const char end = fault[length];
        if (number == nullptr && (end == '\0' || end == ',')) {
            return true;
        }
        if (number != nullptr && end == ':') {
            *number = std::strtoull(fault + length + 1, nullptr, 10);
            return true;
        }
    }
    return false;
}

bool first_call(bool& done) {
    const bool first = !done;
    done = true;
    return first;
}

bool read_failed_once = false;
bool write_failed_once = false;
bool poll_failed_once = false;
std::size_t bytes_read = 0;

// What a read of fd 0 of at most size bytes may do: -1 with errno set, or the size to ask for.
ssize_t before_read(int fd, std::size_t size) {
    if (fd != 0) {
        return static_cast<ssize_t>(size);
    }
    std::size_t limit = 0;
    if ((fault_is("read-eintr") || fault_is("read-eagain")) && first_call(read_failed_once)) {
        errno = fault_is("read-eintr") ? EINTR : EAGAIN;
        return -1;
    }
    if (fault_is("read-eio", &limit)) {
        if (bytes_read >= limit) {
            errno = EIO;
            return -1;
        }
        return static_cast<ssize_t>(size < limit - bytes_read ? size : limit - bytes_read);
    }
    return static_cast<ssize_t>(size);
}

ssize_t after_read(int fd, ssize_t got) {
    if (fd == 0 && got > 0) {
        bytes_read += static_cast<std::size_t>(got);
    }
    return got;
}

// Whether a poll of the descriptors fds is to fail, with errno set.
bool poll_fails(const pollfd* fds, nfds_t count) {
    if (count != 1 || (fds->fd != 0 && fds->fd != 1)) {
        return false;
    }
    if (fault_is("poll-eintr") && first_call(poll_failed_once)) {
        errno = EINTR;
        return true;
    }
    if (fault_is("poll-einval")) {
        errno = EINVAL;
        return true;
    }
    return false;
}

}  // namespace

extern "C" {

// The C library's own names, with the names of this file's parameters.
ssize_t read(int fd, void* buffer, std::size_t size) {  // NOLINT(readability-inconsistent-*)
    static const auto real = next<ssize_t (*)(int, void*, std::size_t)>("read");
    const ssize_t allowed = before_read(fd, size);
    return allowed < 0 ? -1 : after_read(fd, real(fd, buffer, static_cast<std::size_t>(allowed)));
}

// What _FORTIFY_SOURCE makes of read where the buffer's size is known.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
ssize_t __read_chk(int fd, void* buffer, std::size_t size, std::size_t buffer_size) {
    static const auto real = next<ssize_t (*)(int, void*, std::size_t, std::size_t)>("__read_chk");
    const ssize_t allowed = before_read(fd, size);
    return allowed < 0
               ? -1
               : after_read(fd, real(fd, buffer, static_cast<std::size_t>(allowed), buffer_size));
}

ssize_t write(int fd, const void* bytes, std::size_t size) {  // NOLINT(readability-inconsistent-*)
    static const auto real = next<ssize_t (*)(int, const void*, std::size_t)>("write");
    if (fd == 1) {
        std::size_t most = 0;
        if ((fault_is("write-eintr") || fault_is("write-eagain")) &&
            first_call(write_failed_once)) {
            errno = fault_is("write-eintr") ? EINTR : EAGAIN;
            return -1;
        }
        if (fault_is("write-short", &most) && size > most) {
            size = most;
        }
        if (fault_is("write-zero")) {
            return 0;
        }
    }
    return real(fd, bytes, size);
}

int poll(pollfd* fds, nfds_t count, int timeout) {  // NOLINT(readability-inconsistent-*)
    static const auto real = next<int (*)(pollfd*, nfds_t, int)>("poll");
    return poll_fails(fds, count) ? -1 : real(fds, count, timeout);
}

// What _FORTIFY_SOURCE makes of poll where the array's size is known.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
int __poll_chk(pollfd* fds, nfds_t count, int timeout, std::size_t fds_size) {
    static const auto real = next<int (*)(pollfd*, nfds_t, int, std::size_t)>("__poll_chk");
    return poll_fails(fds, count) ? -1 : real(fds, count, timeout, fds_size);
}

int fclose(FILE* stream) {
    static const auto real = next<int (*)(FILE*)>("fclose");
    const bool is_stdout = stream == stdout;
    const int closed = real(stream);
    if (is_stdout && fault_is("close-eio")) {
        errno = EIO;
        return EOF;
    }
    return closed;
}

int close(int fd) {
    static const auto real = next<int (*)(int)>("close");
    const int closed = real(fd);
    if (fd == 1 && fault_is("close-eio")) {
        errno = EIO;
        return -1;
    }
    return closed;
}

}  // extern "C"
