/*
 * Carries one task's bytes over a non-blocking socket, with TLS on top when the URL is secure.
 * Open resolves and connects, then runs the handshake; Send and Receive try the transfer first and
 * go to WaitFor only when it cannot go on yet. WaitFor polls the socket together with the wake's
 * descriptor, so another thread can end the sleep and have m_Cancelled asked again. The waits
 * share one deadline, m_LastActivity plus m_Timeout, which Touch moves on. Open must have returned
 * 0 before bytes are sent or received.
 */
#include "Platform/Foundation/URLSession/URLSessionConnection.h"

#include "Platform/Foundation/URLSession/NSURLError.h"
#include "Platform/Foundation/URLSession/SystemAnchors.h"
#include "Platform/Foundation/URLSession/URLSessionWake.h"

#include "Platform/Foundation/URLSession/URLSessionTls.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <strings.h>

namespace
{
// The socket as the TLS client's transport.
class SocketTransport final : public URLSessionTls::Transport
{
public:
    explicit SocketTransport(const int& fd) : m_Fd(fd) {}

    long Send(const uint8_t* bytes, size_t length) override
    {
        // With MSG_NOSIGNAL a closed peer shows up as an error here; otherwise SIGPIPE would by
        // default end the process.
        ssize_t sent = ::send(m_Fd, bytes, length, MSG_NOSIGNAL);
        if (sent >= 0)
            return long(sent);
        // An interrupted call moved nothing, so it is reported like a full socket: the caller
        // polls and tries again.
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? URLSessionTls::kWouldBlock : URLSessionTls::kFailed;
    }

    long Receive(uint8_t* bytes, size_t capacity) override
    {
        // A count of 0 is passed on unchanged, since the TLS client reads it as the transport's
        // end.
        ssize_t got = ::recv(m_Fd, bytes, capacity, 0);
        if (got >= 0)
            return long(got);
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? URLSessionTls::kWouldBlock : URLSessionTls::kFailed;
    }

private:
    // A reference, not a copy: each call uses the connection's current descriptor, so the
    // connection must outlive the transport.
    const int& m_Fd;
};
} // namespace

// Member order matters: client is given a reference to transport, so transport must be built first
// and destroyed last.
struct URLSessionConnection::Tls
{
    SocketTransport transport;
    URLSessionTls client;

    Tls(const int& fd, const std::string& host) : transport(fd), client(transport, host, URLSessionAnchors::Get()) {}
};

namespace
{
double Now()
{
    // The steady clock does not jump when the system time is set, so timeouts keep their length.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// RFC 6761: names under "invalid" never resolve, so they are not asked of the network.
bool IsInvalidName(std::string host)
{
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    // 8 is the length of ".invalid". "a.invalid" has 9 characters and is compared from offset 1;
    // "notinvalid" is not caught, as its last eight are "tinvalid".
    return strcasecmp(host.c_str(), "invalid") == 0 ||
           (host.size() > 8 && strcasecmp(host.c_str() + host.size() - 8, ".invalid") == 0);
}

} // namespace

URLSessionConnection::URLSessionConnection(URLSessionWake& wake, std::function<bool()> cancelled, double timeoutSeconds)
    : m_Wake(wake), m_Cancelled(std::move(cancelled)), m_Timeout(timeoutSeconds)
{
    Touch();
}

URLSessionConnection::~URLSessionConnection()
{
    // The TLS client goes first because its transport still refers to m_Fd.
    m_Tls = nullptr;
    if (m_Fd >= 0)
        ::close(m_Fd);
}

void URLSessionConnection::Touch()
{
    m_LastActivity = Now();
}

int URLSessionConnection::RemainingMilliseconds() const
{
    // Rounded up, so 0 means the time is really over: with 0.4 ms left the result is 1, and the
    // callers' test for 0 does not fire early.
    double left = (m_LastActivity + m_Timeout - Now()) * 1000.0;
    if (left <= 0)
        return 0;
    // poll takes an int; a longer wait is cut to INT_MAX and the callers' loops work out the rest
    // again.
    return left > INT_MAX ? INT_MAX : int(std::ceil(left));
}

// The time left is worked out anew each round, so wakes and signals do not lengthen the wait. An
// error or hang-up on the socket also counts as ready: the caller's next socket call then reports
// what happened.
int URLSessionConnection::WaitFor(short events)
{
    for (;;)
    {
        if (m_Cancelled())
            return NSURLErrorCancelled;
        int left = RemainingMilliseconds();
        if (left == 0)
            return NSURLErrorTimedOut;
        pollfd waits[2] = {{m_Fd, events, 0}, {m_Wake.fd, POLLIN, 0}};
        int ready = ::poll(waits, 2, left);
        if (ready < 0 && errno != EINTR)
            return NSURLErrorNetworkConnectionLost;
        // The wake is cleared before m_Cancelled is asked again. In the other order, a cancel
        // arriving between the two steps would have its wake wiped out and go unnoticed until the
        // next event.
        if (ready > 0 && waits[1].revents != 0)
            m_Wake.Clear();
        if (ready > 0 && waits[0].revents != 0)
            return m_Cancelled() ? NSURLErrorCancelled : 0;
    }
}

int URLSessionConnection::WaitForWake()
{
    for (;;)
    {
        if (m_Cancelled())
            return NSURLErrorCancelled;
        int left = RemainingMilliseconds();
        if (left == 0)
            return NSURLErrorTimedOut;
        // A wait that ends without a wake goes round again, where the deadline and the cancel are
        // checked.
        if (m_Wake.Wait(left))
            return m_Cancelled() ? NSURLErrorCancelled : 0;
    }
}

int URLSessionConnection::Open(const HttpUrl& url)
{
    // Silence is counted from here, not from construction, so time spent before opening is not
    // charged to the connection.
    Touch();
    int result = Connect(url);
    if (result == 0 && url.secure)
        result = Handshake(url);
    return result;
}

int URLSessionConnection::Connect(const HttpUrl& url)
{
    if (IsInvalidName(url.host))
        return NSURLErrorCannotFindHost;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as digits, so no service name has to be looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string port = std::to_string(url.port);
    if (::getaddrinfo(url.host.c_str(), port.c_str(), &hints, &found) != 0)
        return NSURLErrorCannotFindHost;
    // getaddrinfo blocks without watching the wake, so a cancel made meanwhile is first noticed
    // here.
    if (m_Cancelled())
    {
        ::freeaddrinfo(found);
        return NSURLErrorCancelled;
    }
    int result = NSURLErrorCannotConnectToHost;
    for (addrinfo* entry = found; entry != nullptr && m_Fd < 0; entry = entry->ai_next)
    {
        int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0)
            continue;
        // Stored before the wait, because WaitFor polls m_Fd. Each failure below puts -1 back,
        // which lets the loop try the next address and keeps the destructor from closing the
        // descriptor twice.
        m_Fd = fd;
        int status = ::connect(fd, entry->ai_addr, entry->ai_addrlen);
        if (status != 0 && errno == EINPROGRESS)
        {
            // The addresses share the deadline set in Open. A timeout therefore leaves nothing for
            // the next address, and the loop stops with that code, as it does for a cancel.
            int waited = WaitFor(POLLOUT);
            if (waited != 0)
            {
                result = waited;
                ::close(fd);
                m_Fd = -1;
                break;
            }
            // Writable only means the attempt is over. SO_ERROR tells how it ended: a refused
            // connection is writable too, but leaves a non-zero failure here.
            int failure = 0;
            socklen_t size = sizeof(failure);
            status = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0 ? 0 : -1;
        }
        if (status != 0)
        {
            ::close(fd);
            m_Fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (m_Fd < 0)
        return result;
    Touch();
    return 0;
}

// A result of 0 means the handshake finished, not that the chain was accepted: a bad chain does
// not stop it, and the caller must judge m_VerifyFlags and m_PeerChain.
int URLSessionConnection::Handshake(const HttpUrl& url)
{
    // From here on Send and Receive go through TLS, since they choose by whether m_Tls is set.
    m_Tls = std::make_unique<Tls>(m_Fd, url.host);
    URLSessionTls& tls = m_Tls->client;
    if (!tls.IsReady())
        return NSURLErrorSecureConnectionFailed;
    for (;;)
    {
        URLSessionTls::Step step = tls.Handshake();
        if (step == URLSessionTls::Step::kDone)
            break;
        if (step != URLSessionTls::Step::kWantRead && step != URLSessionTls::Step::kWantWrite)
            return m_Cancelled() ? NSURLErrorCancelled : NSURLErrorSecureConnectionFailed;
        int waited = WaitFor(step == URLSessionTls::Step::kWantRead ? POLLIN : POLLOUT);
        if (waited != 0)
            return waited;
        // Readiness counts as activity, so the timeout limits each silence and not the handshake's
        // total length.
        Touch();
    }
    Touch();
    m_PeerChain = tls.PeerChain();
    m_VerifyFlags = tls.VerifyResult();
    return 0;
}

// Loops until all is handed over. If a Write takes 16,384 of 40,000 bytes, done becomes 16,384 and
// the next round offers the remaining 23,616. A length of 0 sends nothing.
int URLSessionConnection::Send(const char* bytes, size_t length)
{
    size_t done = 0;
    while (done < length)
    {
        int waitFor = 0;
        if (m_Tls != nullptr)
        {
            size_t sent = 0;
            // TLS may need to read before it can write, so the event waited for follows the step
            // and is not fixed to POLLOUT.
            URLSessionTls::Step step = m_Tls->client.Write(bytes + done, length - done, sent);
            if (step == URLSessionTls::Step::kDone)
                done += sent;
            else if (step == URLSessionTls::Step::kWantRead || step == URLSessionTls::Step::kWantWrite)
                waitFor = step == URLSessionTls::Step::kWantRead ? POLLIN : POLLOUT;
            else
                return NSURLErrorNetworkConnectionLost;
        }
        else
        {
            ssize_t sent = ::send(m_Fd, bytes + done, length - done, MSG_NOSIGNAL);
            if (sent > 0)
                done += size_t(sent);
            else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                waitFor = POLLOUT;
            else
                return NSURLErrorNetworkConnectionLost;
        }
        if (waitFor != 0)
        {
            if (int waited = WaitFor(short(waitFor)); waited != 0)
                return waited;
        }
        else
            Touch();
    }
    // A cancel wins even when the last byte has been handed over.
    return m_Cancelled() ? NSURLErrorCancelled : 0;
}

// Returns with the first bytes that arrive and does not try to fill the buffer. capacity must be
// above 0: a plain recv of no bytes returns 0, which would read as the server's close.
int URLSessionConnection::Receive(char* buffer, size_t capacity, size_t& received)
{
    received = 0;
    for (;;)
    {
        if (m_Cancelled())
            return NSURLErrorCancelled;
        int waitFor = 0;
        if (m_Tls != nullptr)
        {
            URLSessionTls::Step step = m_Tls->client.Read(buffer, capacity, received);
            if (step == URLSessionTls::Step::kClosed)
                return 0;
            // The transport ended without close_notify: anyone on the path can cut the stream
            // so, so the bytes so far are not known to be the end.
            if (step == URLSessionTls::Step::kWantRead || step == URLSessionTls::Step::kWantWrite)
                waitFor = step == URLSessionTls::Step::kWantRead ? POLLIN : POLLOUT;
            else if (step != URLSessionTls::Step::kDone)
                return NSURLErrorNetworkConnectionLost;
        }
        else
        {
            ssize_t got = ::recv(m_Fd, buffer, capacity, 0);
            if (got > 0)
                received = size_t(got);
            else if (got == 0)
                return 0;
            else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                waitFor = POLLIN;
            else
                return NSURLErrorNetworkConnectionLost;
        }
        if (received != 0)
        {
            Touch();
            return 0;
        }
        // Reached only with nothing received and waitFor set, as the other outcomes have returned
        // by now.
        if (int waited = WaitFor(short(waitFor)); waited != 0)
            return waited;
    }
}
