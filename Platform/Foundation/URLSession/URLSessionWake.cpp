/*
 * Turns signals from any thread into a readable eventfd; signals sent before the waiter looks
 * merge into one, which a successful wait takes.
 */
#include "Platform/Foundation/URLSession/URLSessionWake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

URLSessionWake::URLSessionWake()
    : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

URLSessionWake::~URLSessionWake()
{
    if (fd >= 0)
        ::close(fd);
}

void URLSessionWake::Signal()
{
    uint64_t one = 1;
    (void)!::write(fd, &one, sizeof(one));
}

void URLSessionWake::Clear()
{
    uint64_t count;
    (void)!::read(fd, &count, sizeof(count));
}

bool URLSessionWake::Wait(int milliseconds)
{
    pollfd wait{fd, POLLIN, 0};
    int ready;
    // An interrupted poll starts over with the full timeout.
    do
        ready = ::poll(&wait, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return false;
    Clear();
    return true;
}
