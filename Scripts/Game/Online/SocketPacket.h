#pragma once
// The event-socket protocol's records: the packet of one text frame (a transport type, and for
// messages a message type, an optional namespace, acknowledgement id and JSON body), the event
// an event packet carries, a pending acknowledgement, and the error raised when a packet cannot
// be read or written. Each record is used by one thread at a time.
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

#include <string>

namespace Game
{
class JsonObject;

// The transport packet type: one decimal digit on the wire.
enum class EngineType : int32_t
{
    Open = 0,
    Close = 1,
    Ping = 2,
    Pong = 3,
    Message = 4,
};
TARNIX_ENUM(EngineType)

// The message type: the digit after the Message digit.
enum class MessageType : int32_t
{
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    AttachmentEvent = 5,
    AttachmentAck = 6,
};
TARNIX_ENUM(MessageType)

class SocketPacket : public Tarnix::Object
{
    TARNIX_CLASS(SocketPacket, Tarnix::Object)
public:
    static SocketPacket* New(int32_t engineType, int32_t messageType, int32_t attachments, Tarnix::String* namespaceText,
                             int32_t ackId, JsonObject* body);
    // The others unset: -1, -1, -1, the root namespace, -1, no body.
    static SocketPacket* New(int32_t engineType);
    void Ctor(int32_t newEngineType, int32_t newMessageType, int32_t newAttachments, Tarnix::String* newNamespaceText,
              int32_t newAckId, JsonObject* newBody);
    void Ctor(int32_t newEngineType);
    // The six fields, the types by their names (diagnostics only).
    Tarnix::String* ToString() override;

    int32_t engineType;
    int32_t messageType;
    int32_t attachments;
    Tarnix::String* namespaceText;
    int32_t ackId;
    JsonObject* body;
};

class SocketEvent : public Tarnix::Object
{
    TARNIX_CLASS(SocketEvent, Tarnix::Object)
public:
    static SocketEvent* New(Tarnix::String* name, JsonObject* data);
    // The name and the data's compact print (diagnostics only).
    Tarnix::String* ToString() override;

    // The body of an event the client sends: an array of the name as a JSON string and, when
    // the data text is given, the data; parsed, so that the encoder prints it compact.
    static JsonObject* MakeBody(Tarnix::String* name, Tarnix::String* dataText);

    Tarnix::String* name;
    JsonObject* data; // null for an event without data
};

class PendingAck : public Tarnix::Object
{
    TARNIX_CLASS(PendingAck, Tarnix::Object)
public:
    using Callback = TrelmEngine::Events::TrelmAction<JsonObject*>;
    // Created now (local wall-clock time).
    static PendingAck* New(int32_t ackId, Callback* callback);
    // The callback (when set) with the acknowledgement's body.
    void Invoke(JsonObject* body);
    // The id, the creation time and the callback (diagnostics only).
    Tarnix::String* ToString() override;

    // Seconds on the monotonic clock (or the test clock), for ages.
    static double MonotonicNow();
    // Tests: the clock MonotonicNow reads; null restores the monotonic clock.
    static void SetMonotonicClock(double (*clock)());

    int32_t ackId;
    int64_t createdAt; // microseconds since the Unix epoch
    Callback* callback;
    // Native: MonotonicNow at creation.
    double m_CreatedMonotonic;
};

// The online client's error: a packet that cannot be read or written, an event body of the
// wrong shape.
class SocketError : public Tarnix::Exception
{
    TARNIX_CLASS(SocketError, Tarnix::Exception)
public:
    void Ctor() {}
    void Ctor(Tarnix::String* message);
    void Ctor(Tarnix::String* message, Tarnix::Exception* inner);
    [[noreturn]] static void Raise(const std::u16string& message, Tarnix::Exception* inner);
};

class EventParser : public Tarnix::Object
{
    TARNIX_CLASS(EventParser, Tarnix::Object)
public:
    // The event of an event packet's body: an array of the name (a String) and optionally the
    // data (an Object). Any other shape raises SocketError.
    static SocketEvent* Parse(JsonObject* body);
};

void RegisterSocketPacket(Tarnix::Image* game);
} // namespace Game
