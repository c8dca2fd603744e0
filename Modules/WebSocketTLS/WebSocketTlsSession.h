#pragma once
// One TLS session over a connected, non-blocking descriptor, for the WebSocket kit's hooks: the
// TLS module's context with its byte callbacks on the descriptor, the handshake driven to its
// end under a deadline, and read, write and close with read(2) and write(2) answers.
#include "Modules/TLS/TLSTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace WebSocketTls
{
struct Anchors;

struct Session
{
    int descriptor = -1;
    TLSContext* context = nullptr;
    std::string hostName;                  // clients: the name the certificate must carry (servers: empty)
    std::shared_ptr<const Anchors> anchors; // clients: explicit anchors, or null for the system's
    short wants = 0;                       // POLLIN or POLLOUT: what the last would-block waits for
    bool peerEnded = false;                // the peer ended the stream (recv answered 0)
    int socketError = 0;                   // errno of a failed recv or send
};

// The byte callbacks of a session's context (userData: the Session).
TLSCallbacks SessionCallbacks(Session& session);
// Runs the handshake until done, failed, cancelled or past the time-out; false with a reason a
// user can act on (the peer closed, the certificate is not for the host, not trusted, ...).
bool RunHandshake(Session& session, int timeoutMilliseconds, const std::function<bool()>& cancelled, std::string& error);
// The hooks' read, write and close over a Session.
long ReadSession(void* session, void* buffer, size_t size);
long WriteSession(void* session, const void* data, size_t size);
void CloseSession(void* session);
// Frees the context and the session (no close notice).
void FreeSession(Session* session);
} // namespace WebSocketTls
