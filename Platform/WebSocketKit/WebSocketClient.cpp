// The client side: address, TCP connect (each resolved address in turn, one deadline for all),
// TLS through the installed hooks for wss, the upgrade, then a session on its receive thread.
#include "Platform/WebSocketKit/WebSocketKit.h"

#include "Platform/WebSocketKit/WebSocketAddress.h"
#include "Platform/WebSocketKit/WebSocketHandshake.h"
#include "Platform/WebSocketKit/WebSocketIo.h"
#include "Platform/WebSocketKit/WebSocketSession.h"
#include "Platform/WebSocketKit/WebSocketTls.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace WebSocketKit
{
// Shared by the Client and the receive thread's closure, so it outlives a Client that is destroyed
// from one of its own callbacks. The address and listener are set in the constructor and read
// without the lock afterwards.
struct Client::State
{
    std::string address;
    Listener listener;
    std::mutex lock; // session, thread, receiveThread
    std::shared_ptr<Session> session;
    std::thread thread;
    // Kept apart from thread, because a std::thread that was moved out for joining no longer
    // reports its id.
    std::thread::id receiveThread;
    // A count instead of a flag, so nothing has to be reset: with 3 at the start of Connect, a
    // Close makes it 4 and cancels that attempt, and the next Connect starts from 4.
    std::atomic<uint64_t> closes{0};
};

namespace
{
// A connected non-blocking descriptor, or -1 with the reason.
int ConnectTcp(const Address& address, Deadline deadline, const Cancelled& cancelled, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
    if (status != 0)
    {
        error = "cannot resolve " + address.host + ": " + ::gai_strerror(status);
        return -1;
    }
    int connected = -1;
    // The reason that stays if no attempt records a better one, such as when socket() fails or
    // connect() is refused at once. It is left in error on success too, so the descriptor is what
    // tells the outcome.
    error = "no address of " + address.host + " answered";
    for (addrinfo* entry = found; entry && connected < 0; entry = entry->ai_next)
    {
        const int descriptor = ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
        if (descriptor < 0)
            continue;
        if (::connect(descriptor, entry->ai_addr, entry->ai_addrlen) == 0)
        {
            connected = descriptor;
            break;
        }
        bool ok = false;
        // A non-blocking connect normally reports EINPROGRESS. With another errno the loop is
        // skipped, ok stays false and the descriptor is closed before the next address is tried.
        while (errno == EINPROGRESS || errno == EINTR)
        {
            if (cancelled())
            {
                error = "cancelled";
                break;
            }
            // Waiting in slices lets cancelled() be asked again between polls instead of after the
            // whole timeout.
            const int slice = MillisecondsLeft(deadline, 50);
            if (slice == 0)
            {
                error = "connecting to " + address.host + " timed out";
                break;
            }
            pollfd fd{descriptor, POLLOUT, 0};
            if (::poll(&fd, 1, slice) > 0)
            {
                // A failed connect makes the descriptor writable as well, so SO_ERROR has to tell
                // success (0) from failure.
                int failure = 0;
                socklen_t size = sizeof(failure);
                ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &failure, &size);
                ok = failure == 0;
                if (!ok)
                    error = "cannot connect to " + address.host + ": " + std::strerror(failure);
                break;
            }
            // The loop condition reads errno, which the calls in this turn may have changed;
            // without this the wait could end after one slice.
            errno = EINPROGRESS;
        }
        if (ok)
            connected = descriptor;
        else
            ::close(descriptor);
    }
    ::freeaddrinfo(found);
    if (connected >= 0)
    {
        // Turns off Nagle's algorithm, so small frames are not held back until earlier data is
        // acknowledged.
        const int one = 1;
        ::setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }
    return connected;
}

// Gives the callers one way out: it returns false for them to pass on. The listener is called
// before the reason is moved into error, which may be null.
bool Fail(const Listener& listener, std::string* error, std::string reason)
{
    if (listener.onError)
        listener.onError(reason);
    if (error)
        *error = std::move(reason);
    return false;
}
} // namespace

Client::Client(std::string address, Listener listener) : m_Address(address), m_State(std::make_shared<State>())
{
    m_State->address = std::move(address);
    m_State->listener = std::move(listener);
}

// The thread and session are taken out under the lock but closed and joined outside it, because a
// callback still running may need the same lock for Send or IsConnected.
Client::~Client()
{
    ++m_State->closes;
    std::shared_ptr<Session> session;
    std::thread thread;
    bool onReceiveThread = false;
    {
        std::lock_guard lock(m_State->lock);
        session = m_State->session;
        thread = std::move(m_State->thread);
        onReceiveThread = m_State->receiveThread == std::this_thread::get_id();
    }
    if (session)
    {
        session->Close(kCloseGoingAway);
        session->Abandon();
    }
    if (!thread.joinable())
        return;
    // A thread cannot join itself. After the detach its closure still holds the State, and with it
    // the listener being run.
    if (onReceiveThread)
        thread.detach(); // it ends when the callback that destroys us returns
    else
        thread.join();
}

// Blocks through connect, TLS and upgrade, and publishes the session as the last step, so until
// then Send returns false and IsConnected too. On an open connection it returns true and changes
// nothing.
bool Client::Connect(std::string* error)
{
    State& state = *m_State;
    const uint64_t closesAtStart = state.closes;
    std::thread previous;
    {
        std::lock_guard lock(state.lock);
        if (state.session && state.session->IsOpen())
            return true;
        // Going on would join the calling thread with itself.
        if (state.receiveThread == std::this_thread::get_id())
            return Fail(state.listener, error, "Connect is refused on the connection's own receive thread");
        previous = std::move(state.thread);
        state.session.reset();
    }
    // Joined without the lock, since the old thread's last callbacks may call methods that take
    // it.
    if (previous.joinable())
        previous.join();

    Address address;
    std::string reason;
    if (!ParseAddress(state.address, address, reason))
        return Fail(state.listener, error, "bad WebSocket address " + state.address + ": " + reason);
    WebSocketTlsHooks hooks{};
    if (address.secure && !CurrentTlsHooks(hooks))
        return Fail(state.listener, error, "wss needs TLS, and no TLS layer is installed: " + state.address);
    const Cancelled cancelled = [&state, closesAtStart] { return state.closes != closesAtStart; };
    // TCP connect, the TLS handshake and the upgrade get a time limit each, so the limits add up
    // in the worst case.
    const int descriptor = ConnectTcp(address, DeadlineIn(kConnectTimeoutMilliseconds), cancelled, reason);
    if (descriptor < 0)
        return Fail(state.listener, error, reason);
    void* tls = nullptr;
    if (address.secure)
    {
        tls = hooks.wrap(descriptor, address.host.c_str(), kConnectTimeoutMilliseconds, cancelled, reason);
        // The descriptor still belongs to this function here; once the Transport is built, no path
        // below closes it by hand.
        if (!tls)
        {
            ::close(descriptor);
            return Fail(state.listener, error, "TLS failed for " + address.host + ": " + reason);
        }
    }
    Transport transport(descriptor, tls, hooks);
    const Deadline deadline = DeadlineIn(kHandshakeTimeoutMilliseconds);
    const std::string key = Handshake::NewKey();
    std::string head;
    std::string leftover;
    // The steps stop at the first failure, whose reason is reported. Frames the server sent right
    // behind its answer end up in leftover and must reach the session, or the stream would start
    // in the middle.
    if (!WriteAll(transport, Handshake::BuildRequest(address.hostHeader, address.target, key), deadline, cancelled, reason) ||
        !ReadHead(transport, head, leftover, deadline, cancelled, reason) || !Handshake::CheckResponse(head, key, reason))
        return Fail(state.listener, error, "WebSocket upgrade with " + state.address + " failed: " + reason);

    auto session = std::make_shared<Session>(std::move(transport), false, std::move(leftover), 0, address.target);
    std::lock_guard lock(state.lock);
    // Close raises the count before it takes the lock. So either the count has changed here, or
    // Close gets the lock later and finds the session published below.
    if (cancelled())
        return Fail(state.listener, error, "closed while connecting to " + state.address);
    state.session = session;
    // Started with the lock held, so a callback that calls back into the Client waits until
    // receiveThread is set and is recognised as the receive thread.
    state.thread = std::thread([keep = m_State, session] { session->Run(keep->listener); });
    state.receiveThread = state.thread.get_id();
    return true;
}

// The copied pointer keeps the session alive during the call even if Connect drops its own.
// Without a session the raised count still cancels a Connect in progress.
void Client::Close(uint16_t code)
{
    ++m_State->closes;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(m_State->lock);
        session = m_State->session;
    }
    if (session)
        session->Close(code);
}

// On the receive thread it closes without waiting. The thread is moved out, so with two callers
// one joins and the other returns without waiting.
void Client::CloseAndWait(uint16_t code)
{
    Close(code);
    std::thread thread;
    {
        std::lock_guard lock(m_State->lock);
        if (m_State->receiveThread == std::this_thread::get_id())
            return;
        thread = std::move(m_State->thread);
    }
    if (thread.joinable())
        thread.join();
}

// False without a session; the copy lets the send run outside the lock.
bool Client::Send(std::string_view text)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(m_State->lock);
        session = m_State->session;
    }
    return session && session->Send(text);
}

bool Client::IsConnected() const
{
    std::lock_guard lock(m_State->lock);
    return m_State->session && m_State->session->IsOpen();
}
} // namespace WebSocketKit
