#pragma once
// WebSocketKit: an RFC 6455 client and server over POSIX TCP sockets; frames by libwslay. See
// README.md for what it covers and refuses.
//
// Threads: each open connection has one receive thread, which raises that connection's open,
// message, error and close callbacks in that order (open first, close last, once each). Send
// and Close are callable from any thread, the callbacks included. A callback may destroy the
// client it belongs to.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace WebSocketKit
{
// Bounds of what a peer can make us hold or wait for.
inline constexpr size_t kMaxMessageBytes = 1u << 20;      // longer messages: close 1009
inline constexpr size_t kMaxQueuedSendBytes = 16u << 20;  // Send refuses past this backlog
inline constexpr size_t kMaxHandshakeBytes = 16u << 10;   // the HTTP upgrade's head
inline constexpr int kConnectTimeoutMilliseconds = 10000; // TCP connect (and TLS)
inline constexpr int kHandshakeTimeoutMilliseconds = 10000;
inline constexpr int kCloseTimeoutMilliseconds = 2000;    // wait for the peer's close frame

// Close codes the kit sends or reports (RFC 6455 section 7.4.1).
enum CloseCode : uint16_t
{
    kCloseNormal = 1000,
    kCloseGoingAway = 1001,
    kCloseProtocolError = 1002,
    kCloseUnsupportedData = 1003,
    kCloseAbnormal = 1006, // never on the wire: the connection ended without a close frame
    kCloseInvalidPayload = 1007,
    kCloseMessageTooBig = 1009,
};

// What wss needs from a TLS layer (the player installs it from its TLS module). Wrap runs the
// TLS handshake on a connected, non-blocking descriptor, the peer's certificate checked for the
// host name, giving up when `cancelled` answers true (a Close during the connect); it answers a
// session, or null with the reason in `error`. Read and Write behave
// as read(2) and write(2) on a non-blocking socket (-1 with errno EAGAIN when they would
// block); Close ends the session (not the descriptor).
struct WebSocketTlsHooks
{
    void* (*wrap)(int descriptor, const char* hostName, int timeoutMilliseconds, const std::function<bool()>& cancelled,
                  std::string& error) = nullptr;
    long (*read)(void* session, void* buffer, size_t size) = nullptr;
    long (*write)(void* session, const void* data, size_t size) = nullptr;
    void (*close)(void* session) = nullptr;
};
// Process-wide; null removes them. Connections already open keep the hooks they started with.
void SetTlsHooks(const WebSocketTlsHooks* hooks);

// The callbacks of one connection, raised on its receive thread.
struct Listener
{
    std::function<void()> onOpen;
    std::function<void(std::string_view text)> onMessage;
    std::function<void(const std::string& message)> onError;
    // The code the peer sent, the one we sent when we closed first, or kCloseAbnormal.
    std::function<void(uint16_t code)> onClose;
};

class Session;

// A client connection to one address ("ws://host[:port][/path][?query]" or "wss://...").
// Connect may be called again after the connection ended (a reconnect); the listener stays.
class Client
{
public:
    Client(std::string address, Listener listener);
    // Closes (without waiting for the peer) and joins the receive thread, unless called on it.
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Blocks until the connection is open (true) or failed (false, the reason in `error` and
    // raised as onError); at most the connect and handshake time-outs. True at once when open.
    // Refused on this client's own receive thread.
    bool Connect(std::string* error = nullptr);
    // Starts the close handshake (also cancels a Connect in progress); the receive thread ends
    // when the peer answers or after kCloseTimeoutMilliseconds, then raises onClose.
    void Close(uint16_t code = kCloseNormal);
    // Close (a handshake already begun goes on), then waits until the receive thread has ended
    // (the peer's close frame came, or the close time-out passed) and onClose was raised: what
    // the peer still sent was read, so the socket closes without a reset that could drop our last
    // frames. Closes without waiting on the receive thread.
    void CloseAndWait(uint16_t code = kCloseNormal);
    // Queues one text message; false when not open or when the send backlog is full.
    bool Send(std::string_view text);
    bool IsConnected() const;
    const std::string& GetAddress() const { return m_Address; }

private:
    struct State;
    std::string m_Address;
    std::shared_ptr<State> m_State;
};

// A server connection, handed to the server's callbacks.
class Connection
{
public:
    virtual ~Connection() = default;
    virtual bool Send(std::string_view text) = 0;
    virtual void Close(uint16_t code = kCloseNormal) = 0;
    virtual bool IsOpen() const = 0;
    // Numbered from 1 in accept order.
    virtual uint64_t GetId() const = 0;
    // The request target of the upgrade (path and query).
    virtual const std::string& GetTarget() const = 0;
};

struct ServerOptions
{
    uint16_t port = 0;              // 0: the system picks one (GetPort tells)
    std::string path = "/";         // the upgrade is accepted at this path (any query)
    bool alsoIpv6 = true;           // listen on ::1 too (same port) when the host has it
    int handshakeDelayMilliseconds = 0; // a slow server, for tests of the client's time-out
    // wss: each accepted descriptor (connected, non-blocking) goes through tlsAccept, the
    // server's TLS handshake bounded by the time-out, before the upgrade; null (the reason in
    // `error`) drops the connection. The session it answers then travels through tlsHooks'
    // read, write and close (its wrap is not used). Called on the connection's own thread;
    // `cancelled` answers true once the server stops.
    std::function<void*(int descriptor, int timeoutMilliseconds, const std::function<bool()>& cancelled, std::string& error)> tlsAccept;
    WebSocketTlsHooks tlsHooks;
};

struct ServerHandlers
{
    std::function<void(Connection&)> onOpen;
    std::function<void(Connection&, std::string_view text)> onMessage;
    std::function<void(Connection&, uint16_t code)> onClose;
};

// A loopback listener (127.0.0.1 and ::1 only): the upgrade at one path, then the same codec
// with server frames. Connections keep running until they close or the server stops.
class Server
{
public:
    Server(ServerOptions options, ServerHandlers handlers);
    // Stop.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts the accept thread; false with the reason in `error`.
    bool Start(std::string* error = nullptr);
    // Stops accepting, closes every connection (1001), joins every thread. Not from a callback.
    void Stop();
    uint16_t GetPort() const;
    // While refusing, upgrades are answered 503 and the connection ends.
    void SetRefusing(bool refusing);
    void SetHandshakeDelay(int milliseconds);
    // Connections accepted so far (open or not).
    uint64_t GetAcceptedCount() const;

private:
    struct State;
    std::shared_ptr<State> m_State;
};
} // namespace WebSocketKit
