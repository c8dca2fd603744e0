/*
 * Makes and prints the event-socket protocol's records and turns JSON bodies into events. An
 * incoming frame becomes a SocketPacket in OnlineClient, and EventParser then takes the event name
 * and data out of its body. In the other direction SocketEvent::MakeBody builds the JSON body that
 * goes into a packet. PendingAck keeps a callback until the matching acknowledgement's body is
 * handed to Invoke. A body of the wrong shape ends in SocketError::Raise, so callers of the parser
 * get either a valid event or an exception.
 */
#include "Scripts/Game/Online/SocketPacket.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/JsonText.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>

namespace Game
{
namespace
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::String;

// A null text adds nothing, so a packet with a null namespace prints as "namespace , ackId".
void Append(std::u16string& out, String* text)
{
    if (text)
        out.append(text->GetChars(), static_cast<size_t>(text->GetLength()));
}

void Append(std::u16string& out, const std::string& ascii)
{
    JsonText::AppendAscii(out, ascii.c_str());
}

// String literals reach AppendAll as char arrays and land here, because decay to a pointer is
// preferred over a conversion to std::string.
void Append(std::u16string& out, const char* ascii)
{
    JsonText::AppendAscii(out, ascii);
}

// Each piece in turn (appends, not a chain of + on temporaries).
template<class... P>
void AppendAll(std::u16string& out, const P&... pieces)
{
    (Append(out, pieces), ...);
}

String* ToText(const std::u16string& text)
{
    return String::NewUtf16(text.data(), static_cast<int32_t>(text.size()));
}

const char* KindName(JsonKind kind)
{
    constexpr const char* kNames[] = {"Null", "String", "Number", "Object", "Array", "Bool", "Raw"};
    // The cast to unsigned turns a negative kind into a large index, so the one comparison below
    // covers both ends. The table is indexed by the enum's value and has to keep the order of
    // JsonKind.
    const auto index = static_cast<uint32_t>(kind);
    return index < std::size(kNames) ? kNames[index] : "?";
}

// A type outside the table prints as its number: 4 gives "Message", 9 gives "9".
std::string EngineTypeName(int32_t type)
{
    constexpr const char* kNames[] = {"Open", "Close", "Ping", "Pong", "Message"};
    return type >= 0 && type < 5 ? kNames[type] : std::to_string(type);
}

std::string MessageTypeName(int32_t type)
{
    // The null slots keep the index equal to the wire digit. Types 0 and 4 therefore print as
    // digits, like the unset -1, and the null test has to precede the conversion to std::string.
    constexpr const char* kNames[] = {nullptr, "Disconnect", "Event", "Ack", nullptr, "AttachmentEvent", "AttachmentAck"};
    return type >= 0 && type < 7 && kNames[type] ? kNames[type] : std::to_string(type);
}

// An absent node prints as "null", the same text as a JSON null node, so the two can't be told
// apart in the output.
void AppendPrint(std::u16string& out, JsonObject* node)
{
    if (node)
        Append(out, node->Print(false));
    else
        Append(out, "null");
}
} // namespace

// --- the packet -------------------------------------------------------------------------------

SocketPacket* SocketPacket::New(int32_t engineType, int32_t messageType, int32_t attachments, String* namespaceText, int32_t ackId,
                                JsonObject* body)
{
    auto* packet = static_cast<SocketPacket*>(StaticClass()->NewObject());
    packet->Ctor(engineType, messageType, attachments, namespaceText, ackId, body);
    return packet;
}

SocketPacket* SocketPacket::New(int32_t engineType)
{
    auto* packet = static_cast<SocketPacket*>(StaticClass()->NewObject());
    packet->Ctor(engineType);
    return packet;
}

// Sets all six fields, so the shorter constructor can delegate to it. The references go through
// the collector's store, the numbers are plain assignments.
void SocketPacket::Ctor(int32_t newEngineType, int32_t newMessageType, int32_t newAttachments, String* newNamespaceText, int32_t newAckId,
                        JsonObject* newBody)
{
    engineType = newEngineType;
    messageType = newMessageType;
    attachments = newAttachments;
    Collector::StoreReference(&namespaceText, newNamespaceText);
    ackId = newAckId;
    Collector::StoreReference(&body, newBody);
}

void SocketPacket::Ctor(int32_t newEngineType)
{
    // Unset numbers are -1 because 0 is a real value: the frame "40" decodes to message type 0.
    Ctor(newEngineType, -1, -1, String::New(GameNames::kOnlineRootNamespace), -1, nullptr);
}

String* SocketPacket::ToString()
{
    std::u16string text;
    AppendAll(text, "SocketPacket(engineType ", EngineTypeName(engineType), ", messageType ", MessageTypeName(messageType),
              ", attachments ", std::to_string(attachments), ", namespace ", namespaceText, ", ackId ", std::to_string(ackId), ", body ");
    AppendPrint(text, body);
    text.push_back(u')');
    return ToText(text);
}

// --- events and acknowledgements --------------------------------------------------------------

SocketEvent* SocketEvent::New(String* name, JsonObject* data)
{
    auto* event = static_cast<SocketEvent*>(StaticClass()->NewObject());
    Collector::StoreReference(&event->name, name);
    Collector::StoreReference(&event->data, data);
    return event;
}

String* SocketEvent::ToString()
{
    std::u16string text;
    AppendAll(text, "SocketEvent(name ", name, ", data ");
    AppendPrint(text, data);
    text.push_back(u')');
    return ToText(text);
}

// The array is put together as text and then parsed. With the name "join" and the data { "n": 2 }
// the text is ["join",{ "n": 2 }]; with null data the comma is left out too, which gives ["leave"]
// for "leave".
JsonObject* SocketEvent::MakeBody(String* eventName, String* dataText)
{
    std::u16string text = u"[\"";
    Append(text, eventName);
    text.push_back(u'"');
    if (dataText)
    {
        text.push_back(u',');
        Append(text, dataText);
    }
    text.push_back(u']');
    return JsonObject::FromText(ToText(text));
}

// Two times are taken. The wall-clock one is what ToString shows; the monotonic one is for ages,
// since the wall clock can be set back or forward while the acknowledgement is pending.
PendingAck* PendingAck::New(int32_t ackId, Callback* callback)
{
    auto* pending = static_cast<PendingAck*>(StaticClass()->NewObject());
    pending->ackId = ackId;
    pending->createdAt =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    Collector::StoreReference(&pending->callback, callback);
    pending->m_CreatedMonotonic = MonotonicNow();
    return pending;
}

namespace
{
// Null means the steady clock. Atomic, so that one thread can swap the clock while another reads
// it.
std::atomic<double (*)()> s_MonotonicClock{nullptr};
}

double PendingAck::MonotonicNow()
{
    // The pointer is loaded once and tested and called from the local, so a reset to null in
    // between can't lead to a call through null.
    if (double (*clock)() = s_MonotonicClock.load())
        return clock();
    // The steady clock's epoch is arbitrary, so only the difference of two readings means
    // something.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PendingAck::SetMonotonicClock(double (*clock)())
{
    s_MonotonicClock = clock;
}

// A record without a callback ignores the acknowledgement. The body is passed on as it is, null
// included.
void PendingAck::Invoke(JsonObject* body)
{
    if (callback)
        callback->Invoke(body);
}

String* PendingAck::ToString()
{
    // Whole seconds only: 1500000 microseconds become 1.
    const std::time_t seconds = static_cast<std::time_t>(createdAt / 1000000);
    std::tm local{};
    // The reentrant form fills the caller's struct, where localtime would share one buffer between
    // threads.
    localtime_r(&seconds, &local);
    char when[64];
    std::strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
    std::u16string text;
    AppendAll(text, "PendingAck(ackId ", std::to_string(ackId), ", created ", when, ", callback ", callback ? "set" : "none");
    text.push_back(u')');
    return ToText(text);
}

// --- errors and event extraction --------------------------------------------------------------

void SocketError::Ctor(String* message)
{
    Collector::StoreReference(&m_Message, message);
}

void SocketError::Ctor(String* message, Tarnix::Exception* inner)
{
    Ctor(message);
    Collector::StoreReference(&m_InnerException, inner);
}

// Makes the exception object first, then gives it the UTF-16 message and the inner exception
// through Ctor, and throws it last.
void SocketError::Raise(const std::u16string& message, Tarnix::Exception* inner)
{
    auto* error = static_cast<SocketError*>(Tarnix::Exception::Create(StaticClass(), ""));
    // The function is declared noreturn, so with no object to throw it has to leave by another
    // exception.
    if (!error)
        throw std::bad_alloc();
    error->Ctor(ToText(message), inner);
    Tarnix::Raise(error);
}

namespace
{
// A missing element is reported as kind Null. For the body ["a",5] the message is the data prefix,
// "Number", the middle text and "Object".
[[noreturn]] void RaiseBadKind(const char* prefix, JsonObject* element, const char* expected)
{
    std::u16string message;
    AppendAll(message, prefix, KindName(element ? element->kind : JsonKind::Null), GameNames::kLogEventBadKindMiddle, expected);
    SocketError::Raise(message, nullptr);
}
} // namespace

SocketEvent* EventParser::Parse(JsonObject* body)
{
    // A null body counts as -1, and so does a body that is the bare number 5. The range check
    // below thus refuses null, non-array, empty and overlong bodies at once, with the count in the
    // message.
    const int32_t count = body ? body->GetCount() : -1;
    if (count < 1 || count > 2)
    {
        std::u16string message;
        AppendAll(message, GameNames::kLogEventBadCount, std::to_string(count));
        SocketError::Raise(message, nullptr);
    }
    // The name is checked before the data, so a body with both wrong is reported for its name.
    JsonObject* name = body->GetElement(0);
    if (!name || name->kind != JsonKind::String)
        RaiseBadKind(GameNames::kLogEventBadNameKind, name, "String");
    if (count == 1)
        return SocketEvent::New(name->text, nullptr);
    JsonObject* data = body->GetElement(1);
    // A lone name has returned already, so data that is present must be an object. An explicit
    // null, as in ["a",null], is refused too.
    if (!data || data->kind != JsonKind::Object)
        RaiseBadKind(GameNames::kLogEventBadDataKind, data, "Object");
    return SocketEvent::New(name->text, data);
}

void RegisterSocketPacket(Tarnix::Image* game)
{
    using namespace Tarnix;
    using TE::RegistrationHelpers::kConstructor;
    using TE::RegistrationHelpers::kOverride;
    using TE::RegistrationHelpers::Member;
    using GameNames::kNamespace;
    ClassBuilder<EngineType>(game, kNamespace, "EngineType");
    ClassBuilder<MessageType>(game, kNamespace, "MessageType");
    // Ctor is overloaded, so Member spells out the signature that picks each constructor; a bare
    // &SocketPacket::Ctor would be ambiguous.
    ClassBuilder<SocketPacket>(game, kNamespace, "SocketPacket")
        .Field("engineType", &SocketPacket::engineType)
        .Field("messageType", &SocketPacket::messageType)
        .Field("attachments", &SocketPacket::attachments)
        .Field("namespaceText", &SocketPacket::namespaceText)
        .Field("ackId", &SocketPacket::ackId)
        .Field("body", &SocketPacket::body)
        .Method(".ctor", Member<SocketPacket, void(int32_t, int32_t, int32_t, String*, int32_t, JsonObject*)>(&SocketPacket::Ctor), kConstructor)
        .Method(".ctor", Member<SocketPacket, void(int32_t)>(&SocketPacket::Ctor), kConstructor)
        .Method("ToString", &SocketPacket::ToString, kOverride);
    ClassBuilder<SocketEvent>(game, kNamespace, "SocketEvent")
        .Field("name", &SocketEvent::name)
        .Field("data", &SocketEvent::data)
        .Method("ToString", &SocketEvent::ToString, kOverride);
    // The result is dropped: the call touches the callback's class before the PendingAck builder
    // names a field of that type.
    PendingAck::Callback::StaticClass();
    ClassBuilder<PendingAck>(game, kNamespace, "PendingAck")
        .Field("ackId", &PendingAck::ackId)
        .Field("createdAt", &PendingAck::createdAt)
        .Field("callback", &PendingAck::callback)
        .Field("createdMonotonic", &PendingAck::m_CreatedMonotonic, Tarnix::FieldAttributes::Private)
        .Method("Invoke", &PendingAck::Invoke)
        .Method("ToString", &PendingAck::ToString, kOverride);
    ClassBuilder<SocketError>(game, kNamespace, "SocketError")
        .Method(".ctor", Member<SocketError, void()>(&SocketError::Ctor), kConstructor)
        .Method(".ctor", Member<SocketError, void(String*)>(&SocketError::Ctor), kConstructor)
        .Method(".ctor", Member<SocketError, void(String*, Exception*)>(&SocketError::Ctor), kConstructor);
    ClassBuilder<EventParser>(game, kNamespace, "EventParser")
        .Method("Parse", &EventParser::Parse);
}
} // namespace Game
