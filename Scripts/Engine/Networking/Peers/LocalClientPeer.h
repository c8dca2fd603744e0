#pragma once
// TrelmEngine.Networking.LocalClientPeer: the host's own client. It has no transport: what it
// sends goes through its LoopbackToServer into the server hub before the send returns, and
// what the server sends it waits in its queue (each message a copy of its framed bytes) until
// its next Tick. The loopback connections are in LoopbackConnections.h. Main thread only.
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"

#include <cstdint>

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
template<class T> class List;
}

namespace TrelmEngine
{
namespace Networking
{
class MessageBody;
class ReceivedMessage;
class ServerHub;

// One message waiting for the local client: a framed message at the start of its bytes.
class QueuedMessage : public Tarnix::Object
{
    TARNIX_CLASS(QueuedMessage, Tarnix::Object)
public:
    Tarnix::ArrayOf<uint8_t>* bytes;
    int32_t channel;
};

class LocalClientPeer : public ClientPeer
{
    TARNIX_CLASS(LocalClientPeer, ClientPeer)
public:
    static constexpr int32_t kFreeRecords = 64;

    void Ctor();
    static LocalClientPeer* New();

    // Queues the kind-33 message once; the server hub drops its side.
    void Leave() override;
    // Dispatches what is queued; the transport is not polled.
    void Tick() override;

    // Attached to the server hub's instance; with announce the kind-32 message comes on the
    // next Tick.
    void AttachToLocalServer(bool announce);
    // Messages queued by handlers during the drain wait for the next one. A handler that throws
    // leaves the drain with the records not yet dispatched back at the front of the queue.
    void DrainQueue();
    void Enqueue(Tarnix::ArrayOf<uint8_t>* bytes, int32_t channel);
    void EnqueueKind(int16_t kind);
    void DeliverMessage(int16_t kind, MessageBody* body, int32_t channel);
    // A copy of the first framed message of the bytes.
    void DeliverBytes(Tarnix::ArrayOf<uint8_t>* bytes, int32_t channel);
    // A player the server added for this client.
    void AddLocalPlayerSlot(PlayerSlot slot);

    Tarnix::List<QueuedMessage*>* pendingMessages;
    Tarnix::List<QueuedMessage*>* spareMessages;
    Tarnix::List<QueuedMessage*>* freeRecords;
    ServerHub* localServer;
    bool isAttached;
    ReceivedMessage* scratchMessage;

private:
    QueuedMessage* TakeRecord();
};

void RegisterLocalClientPeerClasses(Tarnix::Image* image);
void RegisterLocalClientPeer(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
