#include "standard_streams.h"

#include <array>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <poll.h>
#include <sys/stat.h>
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

#ifdef _WIN32
// A disk file never waits; a pipe has bytes or has ended where PeekNamedPipe says so or fails;
// a console may always wait.
bool stdin_ready() {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(0));
    const DWORD type = handle == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(handle);
    if (type == FILE_TYPE_DISK) {
        return true;
    }
    if (type == FILE_TYPE_PIPE) {
        DWORD available = 0;
        return PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) == 0 ||
               available > 0;
    }
    return false;
}
#else
bool stdin_ready() {
    pollfd wanted{STDIN_FILENO, POLLIN, 0};
    int got = 0;
    do {
        got = ::poll(&wanted, 1, 0);
    } while (got < 0 && errno == EINTR);
    return got != 0;  // an error shows in the read itself
}
#endif

#ifdef _WIN32
namespace {

// A file's identity: its volume's serial number and its index on that volume.
struct FileIdentity {
    unsigned long long volume = 0;
    std::array<unsigned char, 16> index{};
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a descriptor's handle is open on, if it is a disk file whose
// identity Windows tells: GetFileInformationByHandle, and where that fails (wine's handles of
// the streams a Linux parent gave) the file ID of GetFileInformationByHandleEx.
std::optional<FileIdentity> identity_of(int fd, long long& size) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
        return std::nullopt;
    }
    FileIdentity identity;
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_ID_INFO id{};
    if (GetFileInformationByHandle(handle, &information)) {
        identity.volume = information.dwVolumeSerialNumber;
        const unsigned long long index =
            (static_cast<unsigned long long>(information.nFileIndexHigh) << 32U) |
            information.nFileIndexLow;
        std::memcpy(identity.index.data(), &index, sizeof index);
    } else if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        identity.volume = id.VolumeSerialNumber;
        std::memcpy(identity.index.data(), id.FileId.Identifier, identity.index.size());
    } else {
        return std::nullopt;
    }
    LARGE_INTEGER bytes{};
    if (!GetFileSizeEx(handle, &bytes)) {
        return std::nullopt;
    }
    size = bytes.QuadPart;
    return identity;
}

}  // namespace

SharedFile input_shares_output() {
    long long size = 0;
    long long output_size = 0;
    const std::optional<FileIdentity> input = identity_of(0, size);
    if (!input || input != identity_of(1, output_size)) {
        return SharedFile::none;
    }
    const long long offset = _lseeki64(0, 0, SEEK_CUR);
    return offset >= 0 && offset < size ? SharedFile::bytes_left : SharedFile::read_to_end;
}
#else
SharedFile input_shares_output() {
    struct stat in {};
    struct stat out {};
    if (::fstat(STDIN_FILENO, &in) != 0 || ::fstat(STDOUT_FILENO, &out) != 0 ||
        !S_ISREG(in.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino) {
        return SharedFile::none;
    }
    const off_t offset = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    return offset >= 0 && offset < in.st_size ? SharedFile::bytes_left : SharedFile::read_to_end;
}
#endif

}  // namespace console
