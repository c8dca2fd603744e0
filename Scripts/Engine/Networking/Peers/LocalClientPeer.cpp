/*
 * Turns what the server sends its own client into framed byte records, and dispatches them later
 * from Tick. The server's loopback connection calls DeliverMessage or DeliverBytes, both end in
 * Enqueue, and DrainQueue reads each record back through one reused ReceivedMessage into the
 * handlers of peerConnection. Records circulate between the queue and the freeRecords pool, while
 * two lists trade places as queue and spare. AttachToLocalServer has to come before the first
 * drain, since it creates both the pool and the connection that the drain uses.
 */
#include "Scripts/Engine/Networking/Peers/LocalClientPeer.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/LoopbackConnections.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Peers/ServerHubTexts.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/MessageBody.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <algorithm>

namespace TrelmEngine
{
namespace Networking
{
void LocalClientPeer::Ctor()
{
    Tarnix::Collector::Store(&pendingMessages, NetLog::Made(Tarnix::List<QueuedMessage*>::New()));
    Tarnix::Collector::Store(&spareMessages, NetLog::Made(Tarnix::List<QueuedMessage*>::New()));
    Tarnix::Collector::Store(&scratchMessage, ReceivedMessage::New());
    ClientPeer::Ctor();
}

LocalClientPeer* LocalClientPeer::New()
{
    LocalClientPeer* client = WireObjects::NewOf<LocalClientPeer>();
    client->Ctor();
    return client;
}

void LocalClientPeer::AttachToLocalServer(bool announce)
{
    // The pool is built on the first attach only; attaching again keeps the records already there.
    if (freeRecords == nullptr)
    {
        Tarnix::Collector::Store(&freeRecords, NetLog::Made(Tarnix::List<QueuedMessage*>::New(kFreeRecords)));
        for (int32_t i = 0; i < kFreeRecords; ++i)
            freeRecords->Add(WireObjects::NewOf<QueuedMessage>());
    }
    Tarnix::Collector::Store(&localServer, ServerHub::Instance());
    LoopbackToServer* connection = LoopbackToServer::New(localServer);
    Tarnix::Collector::Store(&peerConnection, static_cast<PeerConnection*>(connection));
    // Messages are dispatched through the connection, while handlers are added on the client, so
    // the two have to use one table.
    ShareHandlerTable(connection);
    // This registers the client with the hub, which supplies the id for this side of the pair.
    connection->transportConnectionId = ServerHub::AddLocalClient(this);
    SetDialState(DialState::Online);
    SetRunning(true);
    InstallBuiltInHandlers(true);
    if (announce)
        EnqueueKind(NetMessageKind::LinkUp);
    isAttached = true;
}

// Can be called repeatedly: isAttached lets only the first call queue the LinkDown message. The
// queue itself is left alone, so that message is still dispatched by a Tick made after leaving,
// when the state is already Offline.
void LocalClientPeer::Leave()
{
    ClientWorld::OnConnectionLost(peerConnection);
    if (isAttached)
    {
        EnqueueKind(NetMessageKind::LinkDown);
        isAttached = false;
    }
    SetDialState(DialState::Offline);
    if (peerConnection != nullptr)
        ServerHub::RemoveLocalClient(peerConnection);
}

void LocalClientPeer::Tick()
{
    DrainQueue();
}

// Works through the records present at the start. The queue is swapped for the empty spare list
// first, so a handler that causes a new message appends to the other list and can't lengthen this
// loop.
void LocalClientPeer::DrainQueue()
{
    if (pendingMessages->Count() == 0)
        return;
    Tarnix::List<QueuedMessage*>* working = pendingMessages;
    // The spare list is empty here because both ways out of this method clear the list they store
    // as spare.
    Tarnix::Collector::Store(&pendingMessages, spareMessages);
    // Declared outside the try block so that the catch block knows which record failed.
    int32_t next = 0;
    try
    {
        for (; next < working->Count(); ++next)
        {
            QueuedMessage* record = (*working)[next];
            // The constructor leaves the scratch message without a reader; the first record
            // creates it and later ones only point it at new bytes.
            if (scratchMessage->reader == nullptr)
                Tarnix::Collector::Store(&scratchMessage->reader, PackedIntReader::New(record->bytes));
            else
                scratchMessage->reader->Reset(record->bytes);
            // Skips the two length bytes at the front of the frame; the next 16-bit value is the
            // kind, and the reader is then at the payload when the handler runs.
            scratchMessage->reader->ReadInt16();
            scratchMessage->channel = record->channel;
            Tarnix::Collector::StoreReference(&scratchMessage->connection, peerConnection);
            scratchMessage->kind = scratchMessage->reader->ReadInt16();
            peerConnection->DispatchMessage(scratchMessage);
            // The record goes back to the pool only after its handler returns, since the pool may
            // hand it out again for a message queued meanwhile.
            freeRecords->Add(record);
            peerConnection->lastReceiveTime = NetClock::Now();
        }
    }
    catch (...)
    {
        // The records after the failing one are not lost: they go back to the front of the
        // queue, ahead of what the handlers queued during this drain.
        freeRecords->Add((*working)[next]);
        Tarnix::List<QueuedMessage*>* queued = pendingMessages;
        Tarnix::List<QueuedMessage*>* rest = NetLog::Made(Tarnix::List<QueuedMessage*>::New());
        // Starts after the failing record, which counts as consumed and is not retried. With five
        // records and a throw at the second, next is 1, so the third to fifth are kept, followed
        // by what was queued meanwhile.
        for (int32_t i = next + 1; i < working->Count(); ++i)
            rest->Add((*working)[i]);
        for (int32_t i = 0; i < queued->Count(); ++i)
            rest->Add((*queued)[i]);
        queued->Clear();
        working->Clear();
        Tarnix::Collector::Store(&spareMessages, working);
        Tarnix::Collector::Store(&pendingMessages, rest);
        // Thrown on only once both lists are back in order, so the caller sees the error and the
        // next Tick can carry on.
        throw;
    }
    // Moves what the handlers queued into the emptied working list, in order, and makes that the
    // queue again; the other list becomes the spare.
    Tarnix::List<QueuedMessage*>* queued = pendingMessages;
    working->Clear();
    for (int32_t i = 0; i < queued->Count(); ++i)
        working->Add((*queued)[i]);
    queued->Clear();
    Tarnix::Collector::Store(&spareMessages, queued);
    Tarnix::Collector::Store(&pendingMessages, working);
}

// Takes from the end of the pool, so no other entry has to move. With the pool empty or not yet
// built it makes a new record, and the drain later adds that one too, so the pool can grow beyond
// kFreeRecords.
QueuedMessage* LocalClientPeer::TakeRecord()
{
    if (freeRecords != nullptr && freeRecords->Count() > 0)
    {
        QueuedMessage* record = (*freeRecords)[freeRecords->Count() - 1];
        freeRecords->RemoveAt(freeRecords->Count() - 1);
        return record;
    }
    return WireObjects::NewOf<QueuedMessage>();
}

// Keeps the given array without copying it, so a caller has to hand over one that nobody will
// write to again.
void LocalClientPeer::Enqueue(Tarnix::ArrayOf<uint8_t>* bytes, int32_t channel)
{
    QueuedMessage* record = TakeRecord();
    Tarnix::Collector::Store(&record->bytes, bytes);
    record->channel = channel;
    pendingMessages->Add(record);
}

void LocalClientPeer::EnqueueKind(int16_t kind)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    writer->BeginMessage(kind);
    writer->EndMessage();
    Enqueue(writer->CopyUsedBytes(), 0);
}

// The body is written out at once, so changing it after the send does not affect the queued
// message.
void LocalClientPeer::DeliverMessage(int16_t kind, MessageBody* body, int32_t channel)
{
    PackedIntWriter* writer = PackedIntWriter::New();
    writer->BeginMessage(kind);
    body->WriteTo(writer);
    writer->EndMessage();
    Enqueue(writer->CopyUsedBytes(), channel);
}

void LocalClientPeer::DeliverBytes(Tarnix::ArrayOf<uint8_t>* bytes, int32_t channel)
{
    // The first framed message only, copied: the sender may reuse its array before the next
    // tick, and what follows the message is not the client's.
    const int32_t available = bytes->GetLength();
    // The first two bytes hold the payload length, low byte first, and 4 covers the length and the
    // kind. Bytes starting 1, 0 give 4 + 1 = 5, however long the array is. The minimum keeps the
    // copy inside an array shorter than its stated length, and one under two bytes is copied
    // whole.
    const int32_t framed = available >= 2 ? std::min(available, 4 + (bytes->Data()[0] | (bytes->Data()[1] << 8))) : available;
    auto* message = NetLog::Made(Tarnix::ArrayOf<uint8_t>::New(framed));
    std::copy(bytes->Data(), bytes->Data() + framed, message->Data());
    Enqueue(message, channel);
}

void LocalClientPeer::AddLocalPlayerSlot(PlayerSlot slot)
{
    // Checked first so that the text is not built when verbose logging is off.
    if (LogFilter::ShowsVerbose())
        TRELM_NETLOG_VERBOSE(ServerHubTexts::kLocalPlayer + (TrelmEngine::Object::op_Implicit(slot.gameObject) ? Tarnix::Utf8Of(slot.gameObject->GetName()) : std::string("null")) +
                        ServerHubTexts::kFromConnection + std::to_string(peerConnection->transportConnectionId));
    peerConnection->readyToReceive = true;
    peerConnection->PutPlayerSlot(slot);
    auto* identity = static_cast<NetworkIdentity*>(slot.identity);
    // Without a live identity there is no object id to file the object under, but
    // RecordLocalPlayer below is still called.
    if (TrelmEngine::Object::op_Implicit(identity))
    {
        ClientWorld::StoreSpawnedObject(identity->objectId, slot.gameObject);
        identity->SetServerLink(peerConnection);
    }
    ClientWorld::RecordLocalPlayer(identity, slot.playerNumber);
}

// Has to run before RegisterLocalClientPeer, which extends the classes declared here.
void RegisterLocalClientPeerClasses(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<QueuedMessage>(image, WireObjects::kNamespace, "QueuedMessage");
    Tarnix::ClassBuilder<LocalClientPeer>(image, WireObjects::kNamespace, "LocalClientPeer");
}

void RegisterLocalClientPeer(Tarnix::Image* /*image*/)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<QueuedMessage>::Extend(QueuedMessage::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("bytes", &QueuedMessage::bytes, FieldAttributes::Public)
        .Field("channel", &QueuedMessage::channel, FieldAttributes::Public);
    typedef LocalClientPeer L;
    ClassBuilder<L>::Extend(L::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("pendingMessages", &L::pendingMessages, FieldAttributes::Private)
        .Field("spareMessages", &L::spareMessages, FieldAttributes::Private)
        .Field("freeRecords", &L::freeRecords, FieldAttributes::Private)
        .Field("localServer", &L::localServer, FieldAttributes::Private)
        .Field("isAttached", &L::isAttached, FieldAttributes::Private)
        .Field("scratchMessage", &L::scratchMessage, FieldAttributes::Private)
        .Constructor<&L::Ctor>()
        .Method("Leave", &L::Leave, kOverride)
        .Method("Tick", &L::Tick, kOverride)
        .Method("AttachToLocalServer", &L::AttachToLocalServer)
        .Method("DrainQueue", &L::DrainQueue)
        .Method("EnqueueKind", &L::EnqueueKind)
        .Method("DeliverMessage", &L::DeliverMessage)
        .Method("DeliverBytes", &L::DeliverBytes);
}
} // namespace Networking
} // namespace TrelmEngine
