#include "Platform/WebSocketKit/WebSocketSession.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace WebSocketKit
{
Transport::Transport(Transport&& other) noexcept
    : m_Descriptor(std::exchange(other.m_Descriptor, -1)), m_Tls(std::exchange(other.m_Tls, nullptr)), m_Hooks(other.m_Hooks)
{
}

Transport& Transport::operator=(Transport&& other) noexcept
{
    if (this != &other)
    {
        Shut();
        m_Descriptor = std::exchange(other.m_Descriptor, -1);
        m_Tls = std::exchange(other.m_Tls, nullptr);
        m_Hooks = other.m_Hooks;
    }
    return *this;
}

long Transport::Read(void* buffer, size_t size)
{
    if (m_Descriptor < 0)
        return 0;
    if (m_Tls)
        return m_Hooks.read(m_Tls, buffer, size);
    return ::recv(m_Descriptor, buffer, size, 0);
}

long Transport::Write(const void* data, size_t size)
{
    if (m_Descriptor < 0)
    {
        errno = EPIPE;
        return -1;
    }
    if (m_Tls)
        return m_Hooks.write(m_Tls, data, size);
    return ::send(m_Descriptor, data, size, MSG_NOSIGNAL);
}

void Transport::Shut()
{
    if (m_Tls)
        m_Hooks.close(std::exchange(m_Tls, nullptr));
    if (m_Descriptor >= 0)
        ::close(std::exchange(m_Descriptor, -1));
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline, int slice)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0)
        return 0;
    return left < slice ? static_cast<int>(left) : slice;
}

Session::Session(Transport transport, bool server, std::string leftover, uint64_t id, std::string target)
    : m_Transport(std::move(transport)), m_Codec(server, m_Transport, std::move(leftover)), m_Id(id), m_Target(std::move(target))
{
    int pipe[2];
    if (::pipe2(pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "wake pipe");
    m_WakeRead = pipe[0];
    m_WakeWrite = pipe[1];
    // Made once the upgrade passed: open from here on, before its thread runs.
    m_Open = true;
}

Session::~Session()
{
    ::close(m_WakeRead);
    ::close(m_WakeWrite);
}

void Session::Wake()
{
    const char byte = 1;
    // A full pipe already wakes the thread.
    [[maybe_unused]] const ssize_t written = ::write(m_WakeWrite, &byte, 1);
}

void Session::Abandon()
{
    m_Abandoned = true;
    Wake();
}

bool Session::Send(std::string_view text)
{
    std::lock_guard lock(m_Lock);
    if (!m_Open || !m_Codec.QueueText(text))
        return false;
    // Written at once as far as the socket takes it; the receive thread writes the rest.
    m_Codec.Flush();
    if (m_Codec.WantWrite() || !m_Codec.GetFailure().empty())
        Wake();
    return true;
}

void Session::Close(uint16_t code)
{
    {
        std::lock_guard lock(m_Lock);
        if (m_Codec.IsClosing())
            return;
        m_Codec.QueueClose(code);
        m_Codec.Flush();
        m_HasCloseDeadline = true;
        m_CloseDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseTimeoutMilliseconds);
    }
    Wake();
}

bool Session::NextPoll(short& events, int& timeout)
{
    if (!m_Codec.GetFailure().empty())
        return false;
    const bool wantRead = m_Codec.WantRead();
    const bool wantWrite = m_Codec.WantWrite();
    if (!wantRead && !wantWrite)
        return false;
    // Closing begun by the codec itself (a protocol error, a message too big) waits as ours.
    if (!m_HasCloseDeadline && (m_Codec.CloseSent() || m_Codec.CloseReceived() || m_Codec.IsClosing()))
    {
        m_HasCloseDeadline = true;
        m_CloseDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseTimeoutMilliseconds);
    }
    events = static_cast<short>((wantRead ? POLLIN : 0) | (wantWrite ? POLLOUT : 0));
    timeout = -1;
    if (m_HasCloseDeadline)
    {
        timeout = MillisecondsLeft(m_CloseDeadline, kCloseTimeoutMilliseconds);
        if (timeout == 0)
            return false;
    }
    return true;
}

void Session::DrainAfterClose()
{
    // After our close frame, what the peer still sends is read and dropped until it ends the
    // stream: closing with unread bytes would reset the connection, and the peer could lose our
    // close frame. Bounded by the close time-out and a byte budget.
    int descriptor = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseTimeoutMilliseconds);
    {
        std::lock_guard lock(m_Lock);
        if (m_Abandoned || !m_Codec.CloseSent() || !m_Codec.GetFailure().empty())
            return;
        descriptor = m_Transport.GetDescriptor();
        if (m_HasCloseDeadline)
            deadline = m_CloseDeadline;
    }
    if (descriptor < 0)
        return;
    ::shutdown(descriptor, SHUT_WR);
    size_t budget = 2 * kMaxMessageBytes + 4096;
    char scratch[4096];
    while (budget > 0 && !m_Abandoned)
    {
        const int slice = MillisecondsLeft(deadline, kCloseTimeoutMilliseconds);
        pollfd fd{descriptor, POLLIN, 0};
        if (slice == 0 || ::poll(&fd, 1, slice) <= 0)
            return;
        long got = 0;
        int readError = 0;
        {
            // A Close or Send from another thread may still reach the transport (TLS state).
            std::lock_guard lock(m_Lock);
            got = m_Transport.Read(scratch, sizeof(scratch));
            readError = errno;
        }
        if (got <= 0 && !(got < 0 && (readError == EAGAIN || readError == EINTR)))
            return;
        if (got > 0)
            budget -= std::min(budget, static_cast<size_t>(got));
    }
}

void Session::Run(const Listener& listener)
{
    if (listener.onOpen)
        listener.onOpen();
    // The first pass reads without waiting: frames that came with the upgrade's answer are
    // already in the codec, and the socket may never signal for them.
    bool first = true;
    while (!m_Abandoned)
    {
        short events = 0;
        int timeout = -1;
        {
            std::lock_guard lock(m_Lock);
            if (!NextPoll(events, timeout))
                break;
        }
        pollfd fds[2] = {{m_Transport.GetDescriptor(), events, 0}, {m_WakeRead, POLLIN, 0}};
        if (first)
            fds[0].revents = POLLIN, first = false;
        else if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
        {
            char drain[64];
            while (::read(m_WakeRead, drain, sizeof(drain)) > 0)
            {
            }
        }
        std::vector<std::string> inbox;
        {
            std::lock_guard lock(m_Lock);
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
                m_Codec.Receive();
            if (m_Codec.GetFailure().empty() && m_Codec.WantWrite())
                m_Codec.Flush();
            inbox = m_Codec.TakeInbox();
        }
        for (const std::string& message : inbox)
        {
            if (m_Abandoned)
                break;
            if (listener.onMessage)
                listener.onMessage(message);
        }
    }
    DrainAfterClose();
    std::string failure;
    uint16_t code = kCloseAbnormal;
    {
        std::lock_guard lock(m_Lock);
        m_Open = false;
        // A peer that drops the stream after our close frame ended it as asked.
        if (!m_Codec.CloseSent())
            failure = m_Codec.GetFailure();
        code = m_Codec.EndCode();
        m_Transport.Shut();
    }
    if (m_Abandoned)
        return;
    if (!failure.empty() && listener.onError)
        listener.onError(failure);
    if (!m_Abandoned && listener.onClose)
        listener.onClose(code);
}
} // namespace WebSocketKit
