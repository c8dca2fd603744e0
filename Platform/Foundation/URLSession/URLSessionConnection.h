#pragma once
// One task's connection: the host resolved (names under ".invalid" never reach the resolver), a
// non-blocking connect to each address in turn, then for https a TLS client handshake
// (URLSessionTls: 1.2 at least, 1.3 preferred; the chain judged against the system's anchors for
// the host after it) and bytes either way. Every wait ends after the session's silence timeout (-1001) or when the task
// is cancelled (-999). The URL-loading domain's codes. One thread.
#include "Platform/Foundation/URLSession/HttpRequestWriter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct URLSessionWake;

class URLSessionConnection
{
public:
    // cancelled: asked after each wake; timeoutSeconds: the silence allowed.
    URLSessionConnection(URLSessionWake& wake, std::function<bool()> cancelled, double timeoutSeconds);
    ~URLSessionConnection();
    URLSessionConnection(const URLSessionConnection&) = delete;
    URLSessionConnection& operator=(const URLSessionConnection&) = delete;

    // 0, or -1003 (no such host), -1004 (nothing answered), -1001, -999, -1200 (handshake).
    int Open(const HttpUrl& url);
    // After an https Open: the server's chain (leaf first) and the verification result (0: the
    // chain leads to an anchor, is in date, of acceptable strength and names the host).
    const std::vector<std::vector<uint8_t>>& PeerChain() const { return m_PeerChain; }
    uint32_t VerifyFlags() const { return m_VerifyFlags; }

    // All the bytes, or -1005, -1001, -999.
    int Send(const char* bytes, size_t length);
    // 0 with the count (0: the server closed; over TLS only with close_notify), or -1005, -1001, -999.
    int Receive(char* buffer, size_t capacity, size_t& received);
    // Waits for the wake (not the socket) until the silence ends: 0 when woken, -1001, -999.
    int WaitForWake();
    // A byte moved: the silence starts again.
    void Touch();

private:
    struct Tls;
    int Connect(const HttpUrl& url);
    int Handshake(const HttpUrl& url);
    // Waits for the socket (POLLIN or POLLOUT) or the wake: 0 when the socket is ready.
    int WaitFor(short events);
    int RemainingMilliseconds() const;

    URLSessionWake& m_Wake;
    std::function<bool()> m_Cancelled;
    double m_Timeout;
    double m_LastActivity = 0;
    int m_Fd = -1;
    std::unique_ptr<Tls> m_Tls;
    std::vector<std::vector<uint8_t>> m_PeerChain;
    uint32_t m_VerifyFlags = 0;
};
