/*
 * Carries a TLS session over a non-blocking socket by giving the TLS module two byte callbacks and
 * driving it from outside. When a callback cannot move bytes, it raises an error code and also
 * leaves the cause in the Session: wants, peerEnded or socketError. The handshake loop, read,
 * write and close use that state to choose what to poll for, which errno to set or which message
 * to give. A handshake must have succeeded before data is read or written, and closing frees the
 * Session.
 */
#include "Modules/WebSocketTLS/WebSocketTlsSession.h"

#include "Modules/TLS/TLSContext.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <mbedtls/error.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace WebSocketTls
{
namespace
{
// The longest single poll in the handshake, and so about the longest a cancel goes unnoticed while
// waiting.
constexpr int kSliceMilliseconds = 50;

bool IsRetry(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

uint64_t ReceiveBytes(void* data, uint8_t* buffer, uint64_t length, TLSErrorState* es)
{
    Session& session = *static_cast<Session*>(data);
    const ssize_t got = ::recv(session.descriptor, buffer, size_t(length), 0);
    if (got > 0)
        return uint64_t(got);
    // EINTR counts as would-block too: no byte was taken, and the caller simply tries again.
    if (got < 0 && IsRetry(errno))
    {
        session.wants = POLLIN;
        TLS::RaiseError(es, kTLSErrorWouldBlock);
        return 0;
    }
    // Both cases raise the same code, so these fields are what tells an orderly end from a broken
    // socket later on.
    if (got == 0)
        session.peerEnded = true;
    else
        session.socketError = errno;
    TLS::RaiseError(es, kTLSErrorStreamClosed);
    return 0;
}

uint64_t SendBytes(void* data, const uint8_t* bytes, uint64_t length, TLSErrorState* es)
{
    Session& session = *static_cast<Session*>(data);
    // Without MSG_NOSIGNAL a send to a closed peer raises SIGPIPE, which ends the process by
    // default; with it the send fails with EPIPE.
    const ssize_t sent = ::send(session.descriptor, bytes, size_t(length), MSG_NOSIGNAL);
    if (sent >= 0)
        return uint64_t(sent);
    if (IsRetry(errno))
    {
        session.wants = POLLOUT;
        TLS::RaiseError(es, kTLSErrorWouldBlock);
        return 0;
    }
    session.socketError = errno;
    TLS::RaiseError(es, kTLSErrorStreamClosed);
    return 0;
}

// Verify-result bits (TLS::MapVerifyFlags) as words.
std::string DescribeVerifyResult(uint32_t result, const std::string& hostName)
{
    // Compared as a whole value before the single bits are tested, so it gives one sentence and
    // not a list.
    if (result == kTLSVerifyFatal)
        return "the server's certificate could not be verified";
    std::string text;
    // Joins the reasons: a result of 0x5 gives the host name sentence, "; " and then the expiry
    // sentence.
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (result & 0x4)
        add("the server's certificate is not for " + (hostName.empty() ? std::string("this host") : hostName));
    if (result & 0x8)
        add("the server's certificate is not trusted (self-signed or from an unknown issuer)");
    if (result & 0x1)
        add("the server's certificate has expired or is not yet valid");
    if (result & 0x2)
        add("the server's certificate is revoked");
    if (text.empty())
        add("the server's certificate was refused");
    return text;
}

// Goes from the most direct cause to the vaguest: after a closed or failed socket the TLS code
// would only say that the stream ended.
std::string DescribeFailure(const Session& session, const TLSErrorState& es)
{
    if (session.peerEnded)
        return "the peer closed the connection during the TLS handshake";
    if (session.socketError != 0)
        return std::string("the TLS handshake failed: ") + std::strerror(session.socketError);
    if (session.context != nullptr)
    {
        // The query gets its own state, as es still holds the failure that is reported further
        // down.
        TLSErrorState fresh = TLS::CreateErrorState();
        const uint32_t verify = TLS::GetVerifyResult(session.context, &fresh);
        if (verify != kTLSVerifyTrusted && verify != kTLSVerifyNotDone)
            return DescribeVerifyResult(verify, session.hostName);
    }
    if (es.reserved != 0)
    {
        char text[160];
        mbedtls_strerror(int(es.reserved), text, sizeof(text));
        return std::string("the TLS handshake failed: ") + text;
    }
    return "the TLS handshake failed (error " + std::to_string(es.code) + ")";
}
} // namespace

// The callbacks keep the session's address, so the Session must not move and must outlive the
// context.
TLSCallbacks SessionCallbacks(Session& session)
{
    return TLSCallbacks{&ReceiveBytes, &SendBytes, &session};
}

bool RunHandshake(Session& session, int timeoutMilliseconds, const std::function<bool()>& cancelled, std::string& error)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    while (true)
    {
        TLSErrorState es = TLS::CreateErrorState();
        // Cleared before each step, so a value found afterwards comes from this step. A
        // would-block without one gives poll nothing to wait for and counts as a failure.
        session.wants = 0;
        const uint32_t verify = TLS::ProcessHandshake(session.context, &es);
        if (TLS::IsClean(&es))
        {
            // A server asks no client certificate: only a client judges its peer.
            if (verify == kTLSVerifyTrusted || session.hostName.empty())
                return true;
            error = DescribeVerifyResult(verify, session.hostName);
            return false;
        }
        if (es.code != kTLSErrorWouldBlock || session.wants == 0)
        {
            error = DescribeFailure(session, es);
            return false;
        }
        if (cancelled && cancelled())
        {
            error = "cancelled during the TLS handshake";
            return false;
        }
        // Rounded down to whole milliseconds, so less than 1 ms left is a time-out. A negative
        // value never reaches poll, which would wait without end.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
        {
            error = "the TLS handshake timed out";
            return false;
        }
        pollfd fd{session.descriptor, session.wants, 0};
        // With 120 ms left and a silent peer the waits are about 50, 50 and 20 ms. Hang-ups are
        // not looked for here: the next recv or send reports them.
        if (::poll(&fd, 1, int(left < kSliceMilliseconds ? left : kSliceMilliseconds)) < 0 && errno != EINTR)
        {
            error = std::string("the TLS handshake failed: poll: ") + std::strerror(errno);
            return false;
        }
    }
}

long ReadSession(void* data, void* buffer, size_t size)
{
    Session& session = *static_cast<Session*>(data);
    TLSErrorState es = TLS::CreateErrorState();
    const uint64_t got = TLS::Read(session.context, static_cast<uint8_t*>(buffer), size, &es);
    if (TLS::IsClean(&es))
        return long(got);
    if (es.code == kTLSErrorWouldBlock)
    {
        errno = EAGAIN;
        return -1;
    }
    // A close notice, or the stream ended under the session: the end of the stream.
    if (es.code == kTLSErrorStreamClosed && session.socketError == 0)
        return 0;
    // With the socket itself intact, the failure lies in the TLS data, hence EPROTO.
    errno = session.socketError != 0 ? session.socketError : EPROTO;
    return -1;
}

long WriteSession(void* data, const void* bytes, size_t size)
{
    Session& session = *static_cast<Session*>(data);
    TLSErrorState es = TLS::CreateErrorState();
    const uint64_t sent = TLS::Write(session.context, static_cast<const uint8_t*>(bytes), size, &es);
    if (TLS::IsClean(&es))
        return long(sent);
    errno = es.code == kTLSErrorWouldBlock ? EAGAIN : session.socketError != 0 ? session.socketError : EPIPE;
    return -1;
}

void CloseSession(void* data)
{
    auto* session = static_cast<Session*>(data);
    // Best effort: a close notice that would block is left out, the stream ends anyway.
    TLSErrorState es = TLS::CreateErrorState();
    // A stream that has ended or failed can carry no notice, so none is tried.
    if (!session->peerEnded && session->socketError == 0)
        TLS::NotifyClose(session->context, &es);
    FreeSession(session);
}

// The context goes first, because its callbacks point at the session. The descriptor is left open
// for its owner.
void FreeSession(Session* session)
{
    TLS::FreeContext(session->context);
    TRELM_DELETE(session, kMemNetwork);
}
} // namespace WebSocketTls
