/*
 * Drives a non-blocking transport through the upgrade as if it blocked. The write and read loops
 * try the transport first and wait on its descriptor when it has nothing to give or take, then try
 * again. Cancellation and the deadline are looked at in that wait, so a transfer that never stalls
 * does not consult them. Failures come back as false with a text in `error`.
 */
#include "Platform/WebSocketKit/WebSocketIo.h"

#include "Platform/WebSocketKit/WebSocketHandshake.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

namespace WebSocketKit
{
namespace
{
// The longest single poll, so a cancel is noticed within about 50 ms even when the descriptor
// stays silent.
constexpr int kSliceMilliseconds = 50;

// Waits for `events` on the descriptor; false with the reason on time-out or cancel.
bool WaitFor(int descriptor, short events, Deadline deadline, const Cancelled& cancelled, std::string& error)
{
    // A poll that ran out its slice or was interrupted by a signal comes round again. Cancel is
    // tested before the deadline and so wins when both hold.
    while (true)
    {
        if (cancelled && cancelled())
        {
            error = "cancelled";
            return false;
        }
        const int slice = MillisecondsLeft(deadline, kSliceMilliseconds);
        if (slice == 0)
        {
            error = "the handshake timed out";
            return false;
        }
        pollfd fd{descriptor, events, 0};
        const int ready = ::poll(&fd, 1, slice);
        // poll also answers above zero for POLLERR and POLLHUP. True therefore means "try again",
        // and the caller's next Read or Write brings out the actual failure.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
        {
            error = std::string("poll failed: ") + std::strerror(errno);
            return false;
        }
    }
}
} // namespace

Deadline DeadlineIn(int milliseconds)
{
    // The steady clock keeps the deadline unaffected by changes to the system time.
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

bool WriteAll(Transport& transport, std::string_view bytes, Deadline deadline, const Cancelled& cancelled, std::string& error)
{
    while (!bytes.empty())
    {
        const long sent = transport.Write(bytes.data(), bytes.size());
        if (sent > 0)
        {
            bytes.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        // A result of 0, a full socket and an interrupted call are no failures; they go on to the
        // wait below.
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        {
            error = std::string("send failed: ") + std::strerror(errno);
            return false;
        }
        if (!WaitFor(transport.GetDescriptor(), POLLOUT, deadline, cancelled, error))
            return false;
    }
    return true;
}

bool ReadHead(Transport& transport, std::string& head, std::string& leftover, Deadline deadline, const Cancelled& cancelled,
              std::string& error)
{
    std::string bytes;
    char buffer[4096];
    while (true)
    {
        const size_t end = Handshake::HeadEnd(bytes);
        if (end != std::string::npos)
        {
            head = bytes.substr(0, end);
            // These bytes have left the transport and cannot be read from it again, so the caller
            // must process them before reading more.
            leftover = bytes.substr(end);
            return true;
        }
        if (bytes.size() > kMaxHandshakeBytes)
        {
            error = "the upgrade's head is longer than 16 KiB";
            return false;
        }
        const long got = transport.Read(buffer, sizeof(buffer));
        if (got > 0)
        {
            bytes.append(buffer, static_cast<size_t>(got));
            continue;
        }
        // Zero is the end of the stream and sets no errno, so it is handled before errno is
        // consulted.
        if (got == 0)
        {
            error = "the peer ended the connection during the handshake";
            return false;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        {
            error = std::string("receive failed: ") + std::strerror(errno);
            return false;
        }
        // Waiting comes after a Read that found nothing, so bytes a transport holds in its own
        // buffer are taken even if the descriptor shows none.
        if (!WaitFor(transport.GetDescriptor(), POLLIN, deadline, cancelled, error))
            return false;
    }
}
} // namespace WebSocketKit
