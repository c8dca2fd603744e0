/*
 * Reads the requested number of bytes from a system random device, opened for this call and closed
 * again before returning.
 */
#include "Runtime/Utilities/RandomBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool ReadRandomBytes(void* buffer, size_t size)
{
    int descriptor = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        descriptor = open("/dev/random", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    char* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size)
    {
        // A read may deliver less than asked, so the loop continues at the offset reached; an
        // interrupted call is repeated, while end of file or another error ends it.
        const ssize_t got = read(descriptor, bytes + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    close(descriptor);
    return done == size;
}
