#pragma once
// TrelmEngine.Networking.ReceivedMessage and the package's callables. A connection keeps one
// ReceivedMessage and refills it for every message it dispatches: its content is valid during
// the handler call only. NetMessageHandler takes a ReceivedMessage; SpawnHandler makes a game
// object for (position, asset hash) and UnspawnHandler takes it back. Combined targets run in
// the order they were combined (a SpawnHandler answers the last one's object); the first
// exception passes to the caller. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class GameObject;
struct Vector3;

namespace Networking
{
class MessageBody;
class PackedIntReader;

class ReceivedMessage : public Tarnix::Object
{
    TARNIX_CLASS(ReceivedMessage, Tarnix::Object)
public:
    static ReceivedMessage* New();

    // A new body of the class that has read itself from the reader.
    template<class B>
    B* ReadBody();
    void ReadBodyInto(MessageBody* body);
    // An opening text, the first count bytes in decimal each with a separator, a closing text.
    // A count past the array raises IndexOutOfRangeException.
    static Tarnix::String* DumpBytes(Tarnix::ArrayOf<uint8_t>* bytes, int32_t count);

    int16_t kind;
    // The PeerConnection the message arrived on, or that raised the notice.
    Tarnix::Object* connection;
    // Positioned at the start of the payload.
    PackedIntReader* reader;
    int32_t channel;
};

class NetMessageHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(NetMessageHandler, Tarnix::MulticastDelegate)
public:
    void Invoke(ReceivedMessage* message);
    // The method the handler calls (its last one when combined), for log lines.
    const char* MethodName() const;
};

class SpawnHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(SpawnHandler, Tarnix::MulticastDelegate)
public:
    GameObject* Invoke(Vector3 position, AssetHash128 assetId);
};

class UnspawnHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UnspawnHandler, Tarnix::MulticastDelegate)
public:
    void Invoke(GameObject* spawned);
};

void RegisterReceivedMessage(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine

#include "Platform/Tarnix/Class.h"

#include <new>

namespace TrelmEngine
{
namespace Networking
{
template<class B>
B* ReceivedMessage::ReadBody()
{
    B* body = static_cast<B*>(B::StaticClass()->NewObject());
    if (body == nullptr)
        throw std::bad_alloc();
    body->ReadFrom(reader);
    return body;
}
} // namespace Networking
} // namespace TrelmEngine
