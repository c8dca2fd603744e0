#pragma once
// TrelmEngine.Networking.PeerConnection: one end of a client-server link. It owns a
// ChannelSendBuffer per configured channel, frames outgoing bodies, splits each received packet
// into framed messages (a reader bounded to the received size, so a length running past it fails
// instead of reading an earlier packet's bytes) and runs the shared HandlerTable's handler for
// each message's kind through one reused ReceivedMessage. It also keeps the peer's player slots,
// the objects shown to it and the ids it has authority over. Main thread.
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/Wire/HandlerTable.h"

#include <cstdint>

namespace Tarnix
{
class Class;
class Image;
class String;
template<class T> class ArrayOf;
template<class T> class List;
}

namespace TrelmEngine
{
class GameObject;

namespace Networking
{
class ChannelSendBuffer;
class HostTopology;
class MessageBody;
class PackedIntReader;
class PackedIntWriter;

struct PlayerSlot
{
    TARNIX_VALUE_TYPE(PlayerSlot)
    int16_t playerNumber;
    // The player object's NetworkIdentity.
    Tarnix::Object* identity;
    GameObject* gameObject;

    static PlayerSlot Empty() { return PlayerSlot{-1, nullptr, nullptr}; }
    static bool IsValid(const PlayerSlot& slot) { return slot.playerNumber != -1; }
    Tarnix::String* ToString() const;
};

class PeerConnection : public Tarnix::Object
{
    TARNIX_CLASS(PeerConnection, Tarnix::Object)
public:
    class KindTally : public Tarnix::Object
    {
        TARNIX_CLASS(KindTally, Tarnix::Object)
    public:
        void Ctor() {}
        void Ctor(KindTally* source);
        // "<label>: <messages> messages, <bytes> bytes".
        Tarnix::String* ToString() override;
        int16_t kind;
        int32_t messages;
        int32_t bytes;
    };
    typedef Tarnix::ArrayOf<uint8_t> Bytes;
    typedef Tarnix::Dictionary<int16_t, KindTally*> KindStatistics;
    static constexpr int32_t kTraceBytes = 152;

    void Ctor();
    static PeerConnection* New();
    // A new connection of the class (PeerConnection or a subclass) with its constructor run;
    // any other class raises InvalidCastException.
    static PeerConnection* NewOfType(Tarnix::Class* type);

    // The virtual operations, in their slot order.
    virtual void Dispose();
    virtual void SetUp(Tarnix::String* address, int32_t hostId, int32_t connectionId, HostTopology* topology);
    virtual void Dispose(bool disposing);
    virtual bool Transmit(int16_t kind, MessageBody* body);
    virtual bool TransmitUnreliable(int16_t kind, MessageBody* body);
    virtual bool TransmitOnChannel(int16_t kind, MessageBody* body, int32_t channel);
    virtual bool TransmitBytes(Bytes* bytes, int32_t count, int32_t channel);
    virtual bool TransmitWriter(PackedIntWriter* writer, int32_t channel);
    virtual void ReadOutgoingTotals(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond);
    virtual void ReadIncomingTotals(int32_t& messages, int32_t& bytes);
    virtual void TransportReceive(Bytes* bytes, int32_t count, int32_t channel);
    virtual void TransportRecieve(Bytes* bytes, int32_t count, int32_t channel) { TransportReceive(bytes, count, channel); }
    virtual bool PushToTransport(Bytes* bytes, int32_t count, int32_t channel, uint8_t& error);
    // "connection <id> host <host> ready <ready> channels <n>".
    Tarnix::String* ToString() override;

    bool IsOpen() const { return transportHostId != -1; }
    void UseHandlerTable(HandlerTable* table);
    void AddHandler(int16_t kind, NetMessageHandler* handler);
    void RemoveHandler(int16_t kind);
    bool HasHandler(int16_t kind);
    // The kind's handler with directMessage; false without an entry.
    bool Dispatch(int16_t kind, PackedIntReader* reader, int32_t channel);
    bool RaiseKind(int16_t kind) { return Dispatch(kind, nullptr, 0); }
    bool DispatchMessage(ReceivedMessage* message);
    // A reader over the first `size` bytes of the array.
    void ProcessBytes(Bytes* buffer, int32_t size, int32_t channel);
    void ProcessReader(PackedIntReader* reader, int32_t size, int32_t channel);
    void AssembleFragment(PackedIntReader* reader, int32_t channel);
    // The handler of kind 17.
    static void OnFragmentMessage(ReceivedMessage* message);
    // A NetMessageHandler over OnFragmentMessage.
    static NetMessageHandler* FragmentHandler();
    bool ValidateChannel(int32_t channel);
    bool ChangeChannelOption(int32_t channel, int32_t option, int32_t value);
    void FlushAll();
    void SetFlushDelay(float seconds);
    void PutPlayerSlot(PlayerSlot slot);
    void ClearPlayerSlot(int16_t number);
    bool TryGetPlayerSlot(int16_t number, PlayerSlot& slot);
    void ShowObject(Tarnix::Object* identity);
    void HideObject(Tarnix::Object* identity, bool destroyed);
    void ForgetShownObjects();
    void AddOwned(Tarnix::Object* identity);
    void RemoveOwned(Tarnix::Object* identity);
    void Close();
    void ClearTotals() {}

    static bool QosIsGuaranteed(int32_t kind) { return kind == 3 || kind == 4 || kind == 5 || kind == 7; }
    static bool QosIsOrdered(int32_t kind) { return kind == 2 || kind == 5; }

    Tarnix::ArrayOf<ChannelSendBuffer*>* channelBuffers;
    Tarnix::List<PlayerSlot>* playerSlots;
    ReceivedMessage* inboundMessage;
    Tarnix::List<Tarnix::Object*>* shownObjects;
    PackedIntWriter* sendWriter;
    HandlerTable::Map* handlerMap;
    HandlerTable* handlerTable;
    Tarnix::List<uint32_t>* ownedObjectIds;
    ReceivedMessage* directMessage;
    int32_t transportError;
    int32_t transportHostId;
    int32_t transportConnectionId;
    bool readyToReceive;
    Tarnix::String* remoteAddress;
    float lastReceiveTime;
    bool traceTraffic;
    KindStatistics* kindStatistics;
    bool isDisposed;
    // Set by Close: the rest of a packet being dispatched is dropped.
    bool isClosed;

private:
    void TraceOutgoing(Bytes* bytes, int32_t count);
};

// The class with its nested KindTally and PlayerSlot first (the channel buffers name it), then,
// after the channel buffers, its members.
void RegisterPeerConnectionClass(Tarnix::Image* image);
void RegisterPeerConnection();
} // namespace Networking
} // namespace TrelmEngine
