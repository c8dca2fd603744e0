// The server side: loopback listeners, an accept thread, and per connection one thread that
// reads the upgrade (bounded in size and time), answers it and then runs the session.
#include "Platform/WebSocketKit/WebSocketKit.h"

#include "Platform/WebSocketKit/WebSocketHandshake.h"
#include "Platform/WebSocketKit/WebSocketIo.h"
#include "Platform/WebSocketKit/WebSocketSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <thread>

namespace WebSocketKit
{
struct Server::State
{
    ServerOptions options;
    ServerHandlers handlers;
    int listeners[2] = {-1, -1};
    int wakeRead = -1;
    int wakeWrite = -1;
    uint16_t port = 0;
    std::thread acceptThread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> refusing{false};
    std::atomic<int> handshakeDelay{0};
    std::atomic<uint64_t> accepted{0};

    struct Entry
    {
        std::shared_ptr<Session> session; // set once the upgrade passed
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::mutex lock; // connections
    std::list<Entry> connections;

    void AcceptLoop();
    void Serve(int descriptor, uint64_t id, Entry& entry);
    void ReapFinished();
};

namespace
{
int Listen(int family, uint16_t port, std::string& error)
{
    const int descriptor = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
    {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (family == AF_INET)
    {
        auto* address = reinterpret_cast<sockaddr_in*>(&storage);
        address->sin_family = AF_INET;
        address->sin_port = htons(port);
        address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        size = sizeof(sockaddr_in);
    }
    else
    {
        ::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof(one));
        auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
        address->sin6_family = AF_INET6;
        address->sin6_port = htons(port);
        address->sin6_addr = in6addr_loopback;
        size = sizeof(sockaddr_in6);
    }
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&storage), size) != 0 || ::listen(descriptor, 64) != 0)
    {
        error = std::string("cannot listen on the loopback: ") + std::strerror(errno);
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

uint16_t BoundPort(int descriptor)
{
    sockaddr_in address{};
    socklen_t size = sizeof(address);
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}
} // namespace

void Server::State::ReapFinished()
{
    std::lock_guard guard(lock);
    for (auto entry = connections.begin(); entry != connections.end();)
    {
        if (!entry->done)
        {
            ++entry;
            continue;
        }
        entry->thread.join();
        entry = connections.erase(entry);
    }
}

void Server::State::AcceptLoop()
{
    while (!stopping)
    {
        pollfd fds[3] = {{listeners[0], POLLIN, 0}, {listeners[1], POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0 && errno != EINTR)
            return;
        if (stopping)
            return;
        ReapFinished();
        for (int i = 0; i < 2; ++i)
        {
            if (!(fds[i].revents & POLLIN))
                continue;
            const int descriptor = ::accept4(listeners[i], nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (descriptor < 0)
                continue;
            const int one = 1;
            ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            const uint64_t id = ++accepted;
            std::lock_guard guard(lock);
            Entry& entry = connections.emplace_back();
            entry.thread = std::thread([this, descriptor, id, &entry] { Serve(descriptor, id, entry); });
        }
    }
}

void Server::State::Serve(int descriptor, uint64_t id, Entry& entry)
{
    const Cancelled cancelled = [this] { return stopping.load(); };
    void* tls = nullptr;
    if (options.tlsAccept)
    {
        std::string reason;
        tls = options.tlsAccept(descriptor, kHandshakeTimeoutMilliseconds, cancelled, reason);
        if (!tls)
        {
            ::close(descriptor);
            entry.done = true;
            return;
        }
    }
    Transport transport(descriptor, tls, options.tlsHooks);
    const Deadline deadline = DeadlineIn(kHandshakeTimeoutMilliseconds);
    std::string head;
    std::string leftover;
    std::string error;
    Handshake::Request request;
    bool upgraded = false;
    if (ReadHead(transport, head, leftover, deadline, cancelled, error))
    {
        std::string answer;
        if (!Handshake::ParseRequest(head, request, error))
            answer = Handshake::BuildRefusal(400, "Bad Request");
        else if (request.target.substr(0, request.target.find('?')) != options.path)
            answer = Handshake::BuildRefusal(404, "Not Found");
        else if (refusing)
            answer = Handshake::BuildRefusal(503, "Service Unavailable");
        else
        {
            for (int waited = 0; waited < handshakeDelay && !stopping; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            answer = Handshake::BuildAcceptResponse(request.key);
            upgraded = true;
        }
        // Once the answer is out the client is open: a stop from here on closes it with a frame.
        upgraded = WriteAll(transport, answer, DeadlineIn(kHandshakeTimeoutMilliseconds), cancelled, error) && upgraded;
    }
    if (upgraded)
    {
        auto session = std::make_shared<Session>(std::move(transport), true, std::move(leftover), id, request.target);
        {
            std::lock_guard guard(lock);
            entry.session = session;
        }
        Listener listener;
        Session& connection = *session;
        listener.onOpen = [this, &connection] {
            if (handlers.onOpen)
                handlers.onOpen(connection);
        };
        listener.onMessage = [this, &connection](std::string_view text) {
            if (handlers.onMessage)
                handlers.onMessage(connection, text);
        };
        listener.onClose = [this, &connection](uint16_t code) {
            if (handlers.onClose)
                handlers.onClose(connection, code);
        };
        // Stop may have passed this entry before the session was set.
        if (stopping)
            session->Close(kCloseGoingAway);
        session->Run(listener);
    }
    entry.done = true;
}

Server::Server(ServerOptions options, ServerHandlers handlers) : m_State(std::make_shared<State>())
{
    m_State->options = std::move(options);
    m_State->handlers = std::move(handlers);
    m_State->handshakeDelay = m_State->options.handshakeDelayMilliseconds;
}

Server::~Server()
{
    Stop();
}

bool Server::Start(std::string* error)
{
    State& state = *m_State;
    std::string reason;
    state.listeners[0] = Listen(AF_INET, state.options.port, reason);
    if (state.listeners[0] < 0)
    {
        if (error)
            *error = reason;
        return false;
    }
    state.port = BoundPort(state.listeners[0]);
    if (state.options.alsoIpv6)
        state.listeners[1] = Listen(AF_INET6, state.port, reason); // a host without ::1 keeps IPv4 only
    int pipe[2];
    if (::pipe2(pipe, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        if (error)
            *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    state.wakeRead = pipe[0];
    state.wakeWrite = pipe[1];
    state.acceptThread = std::thread([&state] { state.AcceptLoop(); });
    return true;
}

void Server::Stop()
{
    State& state = *m_State;
    if (!state.acceptThread.joinable())
        return;
    state.stopping = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(state.wakeWrite, &byte, 1);
    state.acceptThread.join();
    std::list<State::Entry> connections;
    {
        std::lock_guard guard(state.lock);
        for (State::Entry& entry : state.connections)
            if (entry.session)
                entry.session->Close(kCloseGoingAway);
        connections.splice(connections.end(), state.connections);
    }
    for (State::Entry& entry : connections)
        entry.thread.join();
    for (int& descriptor : state.listeners)
        if (descriptor >= 0)
            ::close(std::exchange(descriptor, -1));
    ::close(std::exchange(state.wakeRead, -1));
    ::close(std::exchange(state.wakeWrite, -1));
}

uint16_t Server::GetPort() const
{
    return m_State->port;
}

void Server::SetRefusing(bool refusing)
{
    m_State->refusing = refusing;
}

void Server::SetHandshakeDelay(int milliseconds)
{
    m_State->handshakeDelay = milliseconds;
}

uint64_t Server::GetAcceptedCount() const
{
    return m_State->accepted;
}
} // namespace WebSocketKit
