/*
 * Drives one libwslay event context, which calls back into the static functions here for bytes,
 * masks and complete messages. Receive pulls bytes through OnRead and ends in OnMessage, which
 * fills the inbox or queues a close; QueueText and QueueClose only queue, and Flush pushes the
 * queue out through OnWrite. A stream error is kept in m_Failure, after which Receive, Flush and
 * QueueText refuse, while m_Closing marks that our close frame is queued.
 */
#include "Platform/WebSocketKit/WebSocketCodec.h"

#include "Platform/WebSocketKit/WebSocketKit.h"
#include "Platform/WebSocketKit/WebSocketUtf8.h"

#include <sys/random.h>
#include <wslay/wslay.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <new>

namespace WebSocketKit
{
Codec::Codec(bool server, Io& io, std::string leftover) : m_Io(io), m_Leftover(std::move(leftover))
{
    wslay_event_callbacks callbacks{};
    callbacks.recv_callback = &Codec::OnRead;
    callbacks.send_callback = &Codec::OnWrite;
    callbacks.genmask_callback = &Codec::OnMask;
    callbacks.on_msg_recv_callback = &Codec::OnMessage;
    // The context keeps this as its user pointer and hands it back as self, so the object must
    // stay at its address.
    const int status = server ? wslay_event_context_server_init(&m_Context, &callbacks, this)
                              : wslay_event_context_client_init(&m_Context, &callbacks, this);
    // The destructor does not run when a constructor throws, but a failed init leaves no context
    // to free.
    if (status != 0)
        throw std::bad_alloc();
    wslay_event_config_set_max_recv_msg_length(m_Context, kMaxMessageBytes);
}

Codec::~Codec()
{
    wslay_event_context_free(m_Context);
}

ssize_t Codec::OnRead(wslay_event_context* context, uint8_t* buffer, size_t size, int, void* self)
{
    auto* codec = static_cast<Codec*>(self);
    // Leftover bytes precede the stream and must be used up first. With 10 of them and a 4096-byte
    // buffer, this call returns 10 and the next one reads from m_Io.
    if (codec->m_LeftoverRead < codec->m_Leftover.size())
    {
        const size_t count = std::min(size, codec->m_Leftover.size() - codec->m_LeftoverRead);
        std::memcpy(buffer, codec->m_Leftover.data() + codec->m_LeftoverRead, count);
        codec->m_LeftoverRead += count;
        return static_cast<long>(count);
    }
    const long got = codec->m_Io.Read(buffer, size);
    if (got > 0)
        return got;
    // WOULDBLOCK tells wslay to stop for now, and wslay_event_recv then returns 0, so Receive
    // still reports success. An interrupted read is treated alike and retried on the next Receive.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
    {
        wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
        return -1;
    }
    codec->m_Failure = got == 0 ? "the peer ended the connection without a close frame"
                                : std::string("receive failed: ") + std::strerror(errno);
    wslay_event_set_error(context, WSLAY_ERR_CALLBACK_FAILURE);
    return -1;
}

ssize_t Codec::OnWrite(wslay_event_context* context, const uint8_t* data, size_t size, int, void* self)
{
    auto* codec = static_cast<Codec*>(self);
    const long sent = codec->m_Io.Write(data, size);
    // A short write is fine: wslay keeps the rest for a later Flush.
    if (sent >= 0)
        return sent;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
    {
        wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
        return -1;
    }
    codec->m_Failure = std::string("send failed: ") + std::strerror(errno);
    wslay_event_set_error(context, WSLAY_ERR_CALLBACK_FAILURE);
    return -1;
}

int Codec::OnMask(wslay_event_context*, uint8_t* buffer, size_t size, void*)
{
    size_t filled = 0;
    // getrandom may return fewer bytes than asked or be interrupted, so it is called until the
    // mask is full.
    while (filled < size)
    {
        const ssize_t got = getrandom(buffer + filled, size - filled, 0);
        if (got > 0)
            filled += static_cast<size_t>(got);
    }
    return 0;
}

// Runs once for a whole message, so a character split over two fragments passes the UTF-8 check.
// Control frames are skipped because wslay answers pings and closes itself. The bytes are copied
// into the inbox, as the buffer is wslay's.
void Codec::OnMessage(wslay_event_context*, const wslay_event_on_msg_recv_arg* message, void* self)
{
    auto* codec = static_cast<Codec*>(self);
    if (codec->m_Closing || wslay_is_ctrl_frame(message->opcode))
        return;
    const std::string_view bytes(reinterpret_cast<const char*>(message->msg), message->msg_length);
    if (message->opcode == WSLAY_BINARY_FRAME)
        codec->QueueClose(kCloseUnsupportedData);
    else if (!IsValidUtf8(bytes))
        codec->QueueClose(kCloseInvalidPayload);
    else
        codec->m_Inbox.emplace_back(bytes);
}

bool Codec::Receive()
{
    if (!m_Failure.empty())
        return false;
    return wslay_event_recv(m_Context) == 0 && m_Failure.empty();
}

bool Codec::Flush()
{
    if (!m_Failure.empty())
        return false;
    return wslay_event_send(m_Context) == 0 && m_Failure.empty();
}

bool Codec::QueueText(std::string_view text)
{
    // The bound counts what is still queued plus this text, so a peer that reads slowly makes
    // sends fail instead of growing memory without end.
    if (m_Closing || !m_Failure.empty() || wslay_event_get_queued_msg_length(m_Context) + text.size() > kMaxQueuedSendBytes)
        return false;
    wslay_event_msg message{WSLAY_TEXT_FRAME, reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    return wslay_event_queue_msg(m_Context, &message) == 0;
}

void Codec::QueueClose(uint16_t code)
{
    if (m_Closing)
        return;
    // Set first and not cleared again, so the first code wins. For normal and going-away closes
    // reading stays on to see the peer's close; other codes switch it off, and WantRead turns
    // false.
    m_Closing = true;
    wslay_event_queue_close(m_Context, code, nullptr, 0);
    // Whatever follows our close frame is not read as messages: only the peer's close matters.
    if (code != kCloseNormal && code != kCloseGoingAway)
        wslay_event_shutdown_read(m_Context);
}

bool Codec::WantRead() const
{
    return wslay_event_want_read(m_Context) != 0;
}

bool Codec::WantWrite() const
{
    return wslay_event_want_write(m_Context) != 0;
}

bool Codec::CloseSent() const
{
    return wslay_event_get_close_sent(m_Context) != 0;
}

bool Codec::CloseReceived() const
{
    return wslay_event_get_close_received(m_Context) != 0;
}

// A close that is queued but not yet written counts as neither sent nor received, so the answer is
// still kCloseAbnormal.
uint16_t Codec::EndCode() const
{
    if (CloseReceived())
        return wslay_event_get_status_code_received(m_Context);
    if (CloseSent())
        return wslay_event_get_status_code_sent(m_Context);
    return kCloseAbnormal;
}

std::vector<std::string> Codec::TakeInbox()
{
    std::vector<std::string> inbox;
    // The swap empties m_Inbox without copying, so the caller can work through the messages while
    // new ones gather.
    inbox.swap(m_Inbox);
    return inbox;
}
} // namespace WebSocketKit
