#pragma once
// The frame layer of one connection: libwslay's event API over an I/O pair of ours. Client
// frames go out masked, server frames not; a frame masked the wrong way is a protocol error
// (close 1002). Fragments are joined; a message longer than kMaxMessageBytes closes 1009, a
// text message that is no UTF-8 closes 1007, a binary one 1003. Pings are answered, the close
// handshake completed. Not thread-safe: the session holds one lock around every call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

struct wslay_event_context;
struct wslay_event_on_msg_recv_arg;

namespace WebSocketKit
{
class Codec
{
public:
    // Non-blocking byte streams: as read(2) and write(2), -1 with errno EAGAIN when they would
    // block; Read answers 0 at the end of the stream.
    class Io
    {
    public:
        virtual long Read(void* buffer, size_t size) = 0;
        virtual long Write(const void* data, size_t size) = 0;

    protected:
        ~Io() = default;
    };

    // `leftover`: bytes that came after the upgrade's head, read before the stream.
    Codec(bool server, Io& io, std::string leftover = {});
    ~Codec();
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // Reads what the stream has; complete text messages land in the inbox. False when the
    // stream failed or ended without a close frame (the codec is then done).
    bool Receive();
    // Writes what is queued as far as the stream takes it. False when the stream failed.
    bool Flush();
    // Queues one text message; false once closing or past kMaxQueuedSendBytes.
    bool QueueText(std::string_view text);
    // Queues the close frame (once); nothing is received or queued after it but the answer.
    void QueueClose(uint16_t code);

    bool WantRead() const;
    bool WantWrite() const;
    bool CloseSent() const;
    bool CloseReceived() const;
    bool IsClosing() const { return m_Closing; }
    // The peer's close code, else ours, else kCloseAbnormal.
    uint16_t EndCode() const;
    // Why the stream failed; empty while it has not.
    const std::string& GetFailure() const { return m_Failure; }
    // The messages received since the last take.
    std::vector<std::string> TakeInbox();

private:
    static ssize_t OnRead(wslay_event_context* context, uint8_t* buffer, size_t size, int flags, void* self);
    static ssize_t OnWrite(wslay_event_context* context, const uint8_t* data, size_t size, int flags, void* self);
    static int OnMask(wslay_event_context* context, uint8_t* buffer, size_t size, void* self);
    static void OnMessage(wslay_event_context* context, const wslay_event_on_msg_recv_arg* message, void* self);

    wslay_event_context* m_Context = nullptr;
    Io& m_Io;
    std::string m_Leftover;
    size_t m_LeftoverRead = 0;
    std::vector<std::string> m_Inbox;
    std::string m_Failure;
    bool m_Closing = false;
};
} // namespace WebSocketKit
