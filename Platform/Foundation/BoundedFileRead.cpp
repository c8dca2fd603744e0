#include "Platform/Foundation/BoundedFileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    BoundedReadResult Fail(int error, std::string& bytes)
    {
        bytes.clear();
        return { BoundedReadStatus::kFailed, error };
    }

    // A regular file never blocks, so the non-blocking open that kept a FIFO from waiting is
    // turned back to blocking only to read plainly.
    bool IsRegularFile(int descriptor)
    {
        struct stat status;
        if (fstat(descriptor, &status) != 0)
            return false;
        if (!S_ISREG(status.st_mode))
        {
            errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        const int flags = fcntl(descriptor, F_GETFL);
        return flags != -1 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != -1;
    }
}

BoundedReadResult ReadFileWithinBound(const char* path, size_t maxBytes, std::string& bytes, BoundedReadSource source)
{
    bytes.clear();
    const bool regularOnly = source == BoundedReadSource::kRegularFile;
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (descriptor < 0)
        return Fail(errno, bytes);
    if (regularOnly && !IsRegularFile(descriptor))
    {
        const int error = errno;
        close(descriptor);
        return Fail(error, bytes);
    }
    // One byte past the bound tells a file of exactly the bound from a larger one.
    char piece[65536];
    for (;;)
    {
        const size_t want = std::min(sizeof(piece), maxBytes + 1 - bytes.size());
        const ssize_t got = read(descriptor, piece, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            const int error = errno;
            close(descriptor);
            return Fail(error, bytes);
        }
        if (got == 0)
            break;
        bytes.append(piece, size_t(got));
        if (bytes.size() > maxBytes)
        {
            close(descriptor);
            bytes.clear();
            bytes.shrink_to_fit();
            return { BoundedReadStatus::kTooLarge, 0 };
        }
    }
    close(descriptor);
    return { BoundedReadStatus::kRead, 0 };
}
