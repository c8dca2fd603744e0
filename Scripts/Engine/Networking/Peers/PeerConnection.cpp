/*
 * Carries messages between typed bodies and the transport for one peer. Going out, a body is
 * framed in sendWriter, the channel is checked and that channel's ChannelSendBuffer takes the
 * bytes; PushToTransport sends under the host and connection ids. Coming in, TransportReceive
 * leads through ProcessBytes to ProcessReader, which finds each handler in handlerMap, while
 * fragments go through OnFragmentMessage and AssembleFragment into Dispatch. SetUp must run before
 * anything is sent and UseHandlerTable before anything is received. Close and Dispose set the
 * flags that stop a packet halfway through.
 */
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Peers/PeerWorldHooks.h"
#include "Scripts/Engine/Networking/Transport/ChannelSendBuffer.h"
#include "Scripts/Engine/Networking/Transport/ChannelTexts.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/Wire/MessageBody.h"
#include "Scripts/Engine/Networking/Wire/MessageBuffer.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <algorithm>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{



// The per-byte form of the traces: each byte in hexadecimal and a space.
std::string TraceBytesText(const uint8_t* bytes, int32_t from, int32_t to)
{
    // The high four bits pick the first digit and the low four the second, so 0x3F becomes "3F ".
    // The range includes from and excludes to; when to is not above from the text is empty.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int32_t i = from; i < to; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
        text += ' ';
    }
    return text;
}

bool IsNullOrDestroyed(TrelmEngine::Object* object)
{
    // CompareEngineObjects against null also catches an object whose pointer is still set but
    // which the engine has destroyed.
    return object == nullptr || TrelmEngine::Object::CompareEngineObjects(object, nullptr);
}

// The engine's null test for an engine object (a destroyed one is none); any other object is
// present while it is not null.
bool IsNoneObject(Tarnix::Object* object)
{
    if (object == nullptr)
        return true;
    // The class test has to come before the cast below: identity is held as a plain object, and
    // only engine objects can be compared by the engine's rule.
    if (!TrelmEngine::Object::StaticClass()->IsAssignableFrom(object->GetClass()))
        return false;
    return IsNullOrDestroyed(static_cast<TrelmEngine::Object*>(object));
}
} // namespace

Tarnix::String* PlayerSlot::ToString() const
{
    const std::string placeholder = "none";
    // The id is looked up only for a present identity, so an empty or destroyed one prints "none"
    // and never reaches objectIdOf. The game object's name is guarded in the same way.
    const bool noIdentity = IsNoneObject(identity);
    const std::string id = noIdentity ? placeholder : std::to_string(PeerWorldHooks::Get().objectIdOf(identity).m_Value);
    const std::string name = IsNullOrDestroyed(gameObject) ? placeholder : Tarnix::Utf8Of(gameObject->GetName());
    return Tarnix::String::New(("PlayerSlot number " + std::to_string(playerNumber) + " id " + id + " object " + name).c_str());
}

void PeerConnection::KindTally::Ctor(KindTally* source)
{
    kind = source->kind;
    messages = source->messages;
    bytes = source->bytes;
}

Tarnix::String* PeerConnection::KindTally::ToString()
{
    return Tarnix::String::New((Tarnix::Utf8Of(NetMessageKind::LabelOf(kind)) + ": " + std::to_string(messages) + " messages, " + std::to_string(bytes) +
                                " bytes")
                                   .c_str());
}

void PeerConnection::Ctor()
{
    // The lists, both messages and the writer are made here because later methods use them without
    // a null test. channelBuffers waits for SetUp and ownedObjectIds for the first AddOwned, which
    // is why those two are tested for null wherever they are used.
    Tarnix::Collector::Store(&playerSlots, NetLog::Made(Tarnix::List<PlayerSlot>::New()));
    Tarnix::Collector::Store(&inboundMessage, ReceivedMessage::New());
    Tarnix::Collector::Store(&shownObjects, NetLog::Made(Tarnix::List<Tarnix::Object*>::New()));
    Tarnix::Collector::Store(&sendWriter, PackedIntWriter::New());
    Tarnix::Collector::Store(&directMessage, ReceivedMessage::New());
    // A host id of -1 means no transport link: IsOpen is false until SetUp stores another id, and
    // Close then skips the transport's Disconnect.
    transportHostId = -1;
    transportConnectionId = -1;
    Tarnix::Collector::Store(&kindStatistics, NetLog::Made(KindStatistics::New()));
}

PeerConnection* PeerConnection::New()
{
    PeerConnection* connection = WireObjects::NewOf<PeerConnection>();
    connection->Ctor();
    return connection;
}

PeerConnection* PeerConnection::NewOfType(Tarnix::Class* type)
{
    // Checked before anything is created, since the cast below is unchecked and would treat a
    // foreign object as a PeerConnection.
    if (type == nullptr || !StaticClass()->IsAssignableFrom(type))
        Tarnix::RaiseNew(Tarnix::InvalidCastException::StaticClass(), "The connection type is not a PeerConnection");
    auto* connection = static_cast<PeerConnection*>(NetLog::Made(type->NewObject()));
    // When RunDefaultConstructor returns false, Ctor is run directly, so the lists, messages and
    // writer exist for such a type too.
    if (!type->RunDefaultConstructor(connection))
        connection->Ctor();
    return connection;
}

void PeerConnection::Dispose()
{
    // The virtual overload does the work, so a subclass that overrides it is reached from here as
    // well. The finalizer is suppressed only after that has returned.
    Dispose(true);
    Tarnix::Finalizers::Suppress(this);
}

void PeerConnection::SetUp(Tarnix::String* address, int32_t hostId, int32_t connectionId, HostTopology* topology)
{
    // A new writer replaces the one from Ctor, so nothing half written before SetUp ends up in the
    // first message of the new link.
    Tarnix::Collector::Store(&sendWriter, PackedIntWriter::New());
    Tarnix::Collector::Store(&remoteAddress, address);
    transportHostId = hostId;
    transportConnectionId = connectionId;
    ConnectionConfig* config = topology->m_DefConfig;
    const int32_t channels = config->GetChannelCount();
    if (config->m_UsePlatformSpecificProtocols && Application::GetPlatform() != 25)
        Tarnix::RaiseWithParameter(Tarnix::ArgumentOutOfRangeException::StaticClass(), "Platform specific protocols are not supported on this platform",
                                   "topology");
    auto* buffers = NetLog::Made(Tarnix::ArrayOf<ChannelSendBuffer*>::New(channels));
    // The array is attached to the connection before it is filled, so the finished buffers can be
    // reached through it while the next ones are being allocated.
    Tarnix::Collector::Store(&channelBuffers, buffers);
    for (int32_t i = 0; i < channels; ++i)
    {
        const int32_t qos = static_cast<int32_t>(config->GetChannel(static_cast<uint8_t>(i)));
        // Kinds 1 and 4 get room for 128 fragments instead of one packet: a fragment size of 500
        // gives 64000 bytes. The index i becomes the channel number, the same one that later
        // selects the buffer in this array.
        const int32_t packetSize = qos == 1 || qos == 4 ? config->m_FragmentSize * 128 : config->m_PacketSize;
        Tarnix::Collector::Store(&buffers->Data()[i], ChannelSendBuffer::New(this, packetSize, static_cast<uint8_t>(i), QosIsGuaranteed(qos), QosIsOrdered(qos)));
    }
}

void PeerConnection::Dispose(bool /*disposing*/)
{
    // Both branches are guarded, so a second call finds the flag set and the two references null
    // and does nothing more. The argument is ignored: either value releases the same things.
    if (!isDisposed && channelBuffers != nullptr)
        for (ChannelSendBuffer* buffer : *channelBuffers)
            buffer->Dispose();
    // From here ValidateChannel refuses every send and the totals read as zero, instead of
    // reaching buffers that are already disposed.
    Tarnix::Collector::Store(&channelBuffers, static_cast<Tarnix::ArrayOf<ChannelSendBuffer*>*>(nullptr));
    if (ownedObjectIds != nullptr)
        for (int32_t i = 0; i < ownedObjectIds->Count(); ++i)
            PeerWorldHooks::Get().releaseAuthority(NetObjectId{(*ownedObjectIds)[i]});
    Tarnix::Collector::Store(&ownedObjectIds, static_cast<Tarnix::List<uint32_t>*>(nullptr));
    // ProcessReader tests this flag after each handler, so a handler that disposes its own
    // connection ends the packet being read.
    isDisposed = true;
}

bool PeerConnection::Transmit(int16_t kind, MessageBody* body)
{
    // Channel 0 is fixed here, and the delivery quality is whatever the topology gave that channel
    // in SetUp.
    return TransmitOnChannel(kind, body, 0);
}

bool PeerConnection::TransmitUnreliable(int16_t kind, MessageBody* body)
{
    // Needs a second configured channel: with only one, ValidateChannel logs an error and the
    // result is false.
    return TransmitOnChannel(kind, body, 1);
}

bool PeerConnection::TransmitOnChannel(int16_t kind, MessageBody* body, int32_t channel)
{
    // One writer serves every message of this connection, so WriteTo must not transmit on the same
    // connection: the inner message would go into the writer while the outer one is unfinished.
    // The channel is checked only after the body has been written.
    sendWriter->BeginMessage(kind);
    body->WriteTo(sendWriter);
    sendWriter->EndMessage();
    return TransmitWriter(sendWriter, channel);
}

bool PeerConnection::TransmitBytes(Bytes* bytes, int32_t count, int32_t channel)
{
    if (traceTraffic)
        TraceOutgoing(bytes, bytes != nullptr ? bytes->GetLength() : 0);
    // The bytes are passed on as they are, with no header added, so the caller supplies complete
    // frames of length, kind and payload.
    if (!ValidateChannel(channel))
        return false;
    return (*channelBuffers)[channel]->SubmitBytes(bytes, count);
}

bool PeerConnection::TransmitWriter(PackedIntWriter* writer, int32_t channel)
{
    if (traceTraffic)
    {
        // The copy of the used bytes is made only while tracing, so normal sends don't pay for it.
        Bytes* used = writer->CopyUsedBytes();
        TraceOutgoing(used, used->GetLength());
    }
    if (!ValidateChannel(channel))
        return false;
    return (*channelBuffers)[channel]->SubmitWriter(writer);
}

void PeerConnection::ReadOutgoingTotals(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond)
{
    // Zeroed first, so a connection without channels reports zeros rather than the caller's old
    // values. Reading resets no buffer's counters, so repeated calls don't disturb each other.
    messages = bufferedMessages = bytes = bufferedLastSecond = 0;
    if (channelBuffers == nullptr)
        return;
    for (ChannelSendBuffer* buffer : *channelBuffers)
    {
        messages += buffer->messagesSent;
        bufferedMessages += buffer->outgoingTallyB;
        bytes += buffer->outgoingTallyC;
        bufferedLastSecond += buffer->lastSecondTally;
    }
}

void PeerConnection::ReadIncomingTotals(int32_t& messages, int32_t& bytes)
{
    messages = bytes = 0;
    if (channelBuffers == nullptr)
        return;
    for (ChannelSendBuffer* buffer : *channelBuffers)
    {
        messages += buffer->incomingTallyA;
        bytes += buffer->incomingTallyB;
    }
}

void PeerConnection::TransportReceive(Bytes* bytes, int32_t count, int32_t channel)
{
    // This virtual step lets a subclass see or replace the raw packet before it is split;
    // ProcessBytes itself is not virtual.
    ProcessBytes(bytes, count, channel);
}

bool PeerConnection::PushToTransport(Bytes* bytes, int32_t count, int32_t channel, uint8_t& error)
{
    // The layer is fetched from the slot at each send, not kept in the connection. The error code
    // comes back through the reference, beside the returned result.
    return TransportLayerSlot::Get()->Send(transportHostId, transportConnectionId, channel, bytes, count, error);
}

Tarnix::String* PeerConnection::ToString()
{
    const std::string text = "connection " + std::to_string(transportConnectionId) + " host " + std::to_string(transportHostId) + " ready " +
                             (readyToReceive ? "True" : "False") + " channels " + std::to_string(channelBuffers != nullptr ? channelBuffers->GetLength() : 0);
    return Tarnix::String::New(text.c_str());
}

void PeerConnection::UseHandlerTable(HandlerTable* table)
{
    // Both are kept: the table takes changes in AddHandler and RemoveHandler, the map serves the
    // lookups. A null table clears the map as well, so HasHandler answers false; adding or
    // removing a handler needs a table in place.
    Tarnix::Collector::Store(&handlerTable, table);
    Tarnix::Collector::Store(&handlerMap, table != nullptr ? table->GetMap() : nullptr);
}

void PeerConnection::AddHandler(int16_t kind, NetMessageHandler* handler)
{
    // The table may be in use by other connections too, and the change then applies to them as
    // well.
    handlerTable->Register(kind, handler);
}

void PeerConnection::RemoveHandler(int16_t kind)
{
    handlerTable->Unregister(kind);
}

bool PeerConnection::HasHandler(int16_t kind)
{
    // Tells only that the kind has an entry. The entry may still hold a null handler, which
    // Dispatch tests separately.
    return handlerMap != nullptr && handlerMap->ContainsKey(kind);
}

bool PeerConnection::Dispatch(int16_t kind, PackedIntReader* reader, int32_t channel)
{
    if (!HasHandler(kind))
        return false;
    // directMessage is used instead of inboundMessage because Dispatch can run inside a handler
    // started by ProcessReader, as it does for a completed fragment; the outer handler's message
    // keeps its kind, reader and channel. A Dispatch nested in another one does overwrite this
    // message.
    directMessage->kind = kind;
    Tarnix::Collector::Store(&directMessage->connection, static_cast<Tarnix::Object*>(this));
    Tarnix::Collector::Store(&directMessage->reader, reader);
    directMessage->channel = channel;
    NetMessageHandler* handler = handlerMap->Get(kind);
    if (handler == nullptr)
    {
        NetLog::Error(ChannelTexts::kEmptyHandler + std::to_string(kind));
        return false;
    }
    handler->Invoke(directMessage);
    return true;
}

bool PeerConnection::DispatchMessage(ReceivedMessage* message)
{
    NetMessageHandler* handler = nullptr;
    // A missing map, a missing entry and a null handler all give false without a log line. The
    // caller's message goes to the handler unchanged, and neither reused message is touched.
    if (handlerMap == nullptr || !handlerMap->TryGetValue(message->kind, handler) || handler == nullptr)
        return false;
    handler->Invoke(message);
    return true;
}

void PeerConnection::ProcessBytes(Bytes* buffer, int32_t size, int32_t channel)
{
    PackedIntReader* reader = PackedIntReader::New(buffer);
    // Reads end at the received size: a length running past it fails here rather than reading
    // what an earlier, longer packet left in the array.
    reader->BoundReads(static_cast<uint32_t>(std::max(size, 0)));
    ProcessReader(reader, size, channel);
}

void PeerConnection::ProcessReader(PackedIntReader* reader, int32_t size, int32_t channel)
{
    for (;;)
    {
        // The cursor moves over whole frames of four header bytes plus the payload. With size 9
        // and a length field of 5, one pass moves it from 0 to 9 and the next returns. A negative
        // size counts as 0, so nothing is read.
        if (reader->GetCursor() >= static_cast<uint32_t>(std::max(size, 0)))
            return;
        const uint16_t length = reader->ReadUInt16();
        const int16_t kind = reader->ReadInt16();
        Bytes* payload = reader->ReadRaw(length);
        // Each handler gets its own reader over just its payload. The outer cursor already stands
        // at the next frame, so a handler that reads too little can't shift the messages behind
        // it.
        PackedIntReader* payloadReader = PackedIntReader::New(payload);
        if (traceTraffic)
            Debug::Log(Tarnix::String::New((ChannelTexts::kTraceReceived + std::to_string(transportConnectionId) + ChannelTexts::kTraceLength + std::to_string(length) +
                                            ChannelTexts::kTraceKind + std::to_string(kind) + ChannelTexts::kTraceBytes +
                                            TraceBytesText(payload->Data(), 0, std::min<int32_t>(length, kTraceBytes)))
                                               .c_str()));
        NetMessageHandler* handler = nullptr;
        // An unknown kind ends the whole packet, so messages behind it are not dispatched, and
        // lastReceiveTime keeps its former value.
        if (handlerMap == nullptr || !handlerMap->TryGetValue(kind, handler) || handler == nullptr)
        {
            NetLog::Error(ChannelTexts::kNoHandler + std::to_string(kind) + ChannelTexts::kNoHandlerConnection + std::to_string(transportConnectionId));
            return;
        }
        // The same object is refilled for every message, so a handler must not keep it, or the
        // reader found through it, for use after it returns.
        inboundMessage->kind = kind;
        Tarnix::Collector::Store(&inboundMessage->reader, payloadReader);
        Tarnix::Collector::Store(&inboundMessage->connection, static_cast<Tarnix::Object*>(this));
        inboundMessage->channel = channel;
        handler->Invoke(inboundMessage);
        // Set after the handler returns, so while it runs the field still shows the time of the
        // previous handled message.
        lastReceiveTime = NetClock::Now();
        // The handler may have closed or disposed this connection: the rest is not for it.
        if (isClosed || isDisposed)
            return;
    }
}

void PeerConnection::AssembleFragment(PackedIntReader* reader, int32_t channel)
{
    // The same range test as ValidateChannel but silent: a fragment for a channel that doesn't
    // exist is dropped without a log line.
    if (channel < 0 || channelBuffers == nullptr || channel >= channelBuffers->GetLength())
        return;
    ChannelSendBuffer* buffer = (*channelBuffers)[channel];
    // Nothing is dispatched until AcceptPart returns true; until then the parts stay with the
    // channel's buffer.
    if (!buffer->AcceptPart(reader))
        return;
    MessageBuffer* reassembly = buffer->GetReassembly();
    PackedIntReader* message = PackedIntReader::New(reassembly->GetBytes());
    // The buffer may be larger than the message, so reads are limited to the bytes written into
    // it.
    message->BoundReads(reassembly->GetCursor());
    // The reassembled bytes begin with a normal frame header. The length is read only to step over
    // it, then the kind, which leaves the reader at the first payload byte for the handler.
    message->ReadInt16();
    const int16_t kind = message->ReadInt16();
    Dispatch(kind, message, channel);
}

void PeerConnection::OnFragmentMessage(ReceivedMessage* message)
{
    // The message holds its connection as a plain object. The cast relies on ProcessReader and
    // Dispatch, which both store the PeerConnection itself there.
    static_cast<PeerConnection*>(message->connection)->AssembleFragment(message->reader, message->channel);
}

NetMessageHandler* PeerConnection::FragmentHandler()
{
    // The method is found by its name and its one parameter, so both must match the row in
    // RegisterPeerConnection, and that registration must have run first. The target is null
    // because the method is static. Each call makes a new delegate.
    return static_cast<NetMessageHandler*>(
        Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), nullptr, StaticClass()->FindOwnMethod("OnFragmentMessage", 1)));
}

bool PeerConnection::ValidateChannel(int32_t channel)
{
    // No channels, as before SetUp or after Dispose, gives at most a warning, while a number
    // outside the array is logged as an error. With two channels, 0 and 1 pass, and -1 and 2 fail.
    if (channelBuffers == nullptr)
    {
        if (LogFilter::ShowsWarnings())
            Debug::LogWarning(Tarnix::String::New((ChannelTexts::kNoChannels + std::to_string(channel)).c_str()));
        return false;
    }
    if (channel >= 0 && channel < channelBuffers->GetLength())
        return true;
    NetLog::Error(ChannelTexts::kBadChannel + std::to_string(channel) + ChannelTexts::kBadChannelTail + std::to_string(channelBuffers->GetLength()));
    return false;
}

bool PeerConnection::ChangeChannelOption(int32_t channel, int32_t option, int32_t value)
{
    if (channel < 0 || channelBuffers == nullptr || channel >= channelBuffers->GetLength())
        return false;
    // The option number is cast without a check here, so judging it and the value is left to the
    // buffer's Configure, whose answer is returned.
    return (*channelBuffers)[channel]->Configure(static_cast<ChannelSetting>(option), value);
}

void PeerConnection::FlushAll()
{
    if (channelBuffers == nullptr)
        return;
    for (ChannelSendBuffer* buffer : *channelBuffers)
        buffer->Tick();
}

void PeerConnection::SetFlushDelay(float seconds)
{
    if (channelBuffers == nullptr)
        return;
    // Only buffers that exist now are changed. Those made by a later SetUp don't get this delay,
    // so call this after SetUp.
    for (ChannelSendBuffer* buffer : *channelBuffers)
        buffer->flushDelay = seconds;
}

void PeerConnection::PutPlayerSlot(PlayerSlot slot)
{
    // The player number is also the index, so gaps are filled with empty slots: with one slot in
    // the list, number 3 adds entries 1, 2 and 3 and then overwrites the last. The number must not
    // be negative.
    while (slot.playerNumber >= playerSlots->Count())
        playerSlots->Add(PlayerSlot::Empty());
    (*playerSlots)[slot.playerNumber] = slot;
    // The struct assignment above copies the two references as plain memory; storing them again
    // goes through the collector, as for the other reference fields.
    Tarnix::Collector::Store(&(*playerSlots)[slot.playerNumber].identity, slot.identity);
    Tarnix::Collector::Store(&(*playerSlots)[slot.playerNumber].gameObject, slot.gameObject);
}

void PeerConnection::ClearPlayerSlot(int16_t number)
{
    // A cleared slot holds -1, so clearing the same number twice fails this test and logs the
    // error. The list doesn't shrink, which keeps the other numbers at their indexes.
    if (number >= 0 && number < playerSlots->Count() && (*playerSlots)[number].playerNumber == number)
    {
        (*playerSlots)[number] = PlayerSlot::Empty();
        return;
    }
    NetLog::Error(ChannelTexts::kNoPlayerSlot + std::to_string(number));
}

bool PeerConnection::TryGetPlayerSlot(int16_t number, PlayerSlot& slot)
{
    // On failure the caller is left with an empty slot, not its old value. Asking for -1 finds
    // nothing, because empty slots are skipped by IsValid.
    slot = PlayerSlot::Empty();
    for (int32_t i = 0; i < playerSlots->Count(); ++i)
    {
        const PlayerSlot& candidate = (*playerSlots)[i];
        if (PlayerSlot::IsValid(candidate) && candidate.playerNumber == number)
        {
            slot = candidate;
            return true;
        }
    }
    return false;
}

void PeerConnection::ShowObject(Tarnix::Object* identity)
{
    // The list holds each identity once, but revealTo runs on every call, also for an object that
    // is already shown.
    if (!shownObjects->Contains(identity))
        shownObjects->Add(identity);
    PeerWorldHooks::Get().revealTo(identity, this);
}

void PeerConnection::HideObject(Tarnix::Object* identity, bool destroyed)
{
    shownObjects->Remove(identity);
    // For a destroyed object only the list entry is removed; concealFrom is not called for it.
    if (!destroyed)
        PeerWorldHooks::Get().concealFrom(identity, this);
}

void PeerConnection::ForgetShownObjects()
{
    // A watcher drop may reach back into this connection: walk a copy.
    const int32_t count = shownObjects->Count();
    auto* shown = NetLog::Made(Tarnix::ArrayOf<Tarnix::Object*>::New(count));
    for (int32_t i = 0; i < count; ++i)
        shown->Data()[i] = (*shownObjects)[i];
    for (Tarnix::Object* identity : *shown)
        PeerWorldHooks::Get().dropWatcher(identity, this);
    // Clearing comes last, so entries that a hook added or left behind during the walk are removed
    // as well.
    shownObjects->Clear();
}

void PeerConnection::AddOwned(Tarnix::Object* identity)
{
    if (ownedObjectIds == nullptr)
        Tarnix::Collector::Store(&ownedObjectIds, NetLog::Made(Tarnix::List<uint32_t>::New()));
    // Ids are kept rather than the objects, so Dispose can release authority without needing the
    // objects themselves. A repeated id is stored once.
    const uint32_t id = PeerWorldHooks::Get().objectIdOf(identity).m_Value;
    if (!ownedObjectIds->Contains(id))
        ownedObjectIds->Add(id);
}

void PeerConnection::RemoveOwned(Tarnix::Object* identity)
{
    // The id is looked up again here, so the object must still have the id it had in AddOwned for
    // its entry to be found.
    if (ownedObjectIds != nullptr)
        ownedObjectIds->Remove(PeerWorldHooks::Get().objectIdOf(identity).m_Value);
}

void PeerConnection::Close()
{
    Tarnix::Collector::Store(&remoteAddress, Tarnix::String::Empty());
    // Both flags change before connectionLost runs, so the hook already sees a closed connection
    // that isn't ready. When Close is called from a handler, isClosed also makes ProcessReader
    // drop the rest of the packet.
    readyToReceive = false;
    isClosed = true;
    PeerWorldHooks::Get().connectionLost(this);
    if (transportHostId == -1)
        return;
    uint8_t error = 0;
    TransportLayerSlot::Get()->Disconnect(transportHostId, transportConnectionId, error);
    ForgetShownObjects();
}

void PeerConnection::TraceOutgoing(Bytes* bytes, int32_t count)
{
    // Fewer than four bytes can't hold the length and kind read below.
    if (bytes == nullptr || count < 4)
        return;
    PackedIntReader* reader = PackedIntReader::New(bytes);
    const uint16_t length = reader->ReadUInt16();
    const uint16_t kind = reader->ReadUInt16();
    // The end is an index into the whole frame, header included. Length 10 with count 200 gives
    // 14, so bytes 4 to 13 are shown; length 300 with count 400 stops at 152, which leaves 148
    // payload bytes.
    const int32_t end = std::min({static_cast<int32_t>(length) + 4, kTraceBytes, count});
    Debug::Log(Tarnix::String::New((ChannelTexts::kTraceSent + std::to_string(transportConnectionId) + ChannelTexts::kTraceLength + std::to_string(length) + ChannelTexts::kTraceKind +
                                    std::to_string(kind) + ChannelTexts::kTraceBytes + TraceBytesText(bytes->Data(), 4, end))
                                       .c_str()));
}

void RegisterPeerConnectionClass(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = WireObjects::kNamespace;
    typedef PeerConnection P;
    ClassBuilder<PlayerSlot>(image, ns, "PlayerSlot", kValueType)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("playerNumber", &PlayerSlot::playerNumber)
        .Field("identity", &PlayerSlot::identity)
        .Field("gameObject", &PlayerSlot::gameObject)
        .Method("ToString", &PlayerSlot::ToString, kOverride);
    // Only the class itself is created here, without members. KindTally needs it as its outer
    // class, and RegisterPeerConnection later looks it up through StaticClass, so this function
    // must run first.
    ClassBuilder<P> builder(image, ns, "PeerConnection");
    typedef P::KindTally K;
    ClassBuilder<K>(builder.Get(), "KindTally")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("kind", &K::kind)
        .Field("messages", &K::messages)
        .Field("bytes", &K::bytes)
        .Method(".ctor", Member<K, void()>(&K::Ctor), kConstructor)
        .Method(".ctor", Member<K, void(K*)>(&K::Ctor), kConstructor)
        .Method("ToString", &K::ToString, kOverride);
}

void RegisterPeerConnection()
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef PeerConnection P;
    // Extend adds to the class that already exists instead of creating a second one. The names
    // given here are the ones lookups by name use, such as the one in FragmentHandler, so renaming
    // a row means changing its lookups too.
    ClassBuilder<P>::Extend(P::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("channelBuffers", &P::channelBuffers, FieldAttributes::Private)
        .Field("playerSlots", &P::playerSlots, FieldAttributes::Private)
        .Field("inboundMessage", &P::inboundMessage, FieldAttributes::Private)
        .Field("shownObjects", &P::shownObjects, FieldAttributes::Private)
        .Field("sendWriter", &P::sendWriter, FieldAttributes::Private)
        .Field("handlerMap", &P::handlerMap, FieldAttributes::Private)
        .Field("handlerTable", &P::handlerTable, FieldAttributes::Private)
        .Field("ownedObjectIds", &P::ownedObjectIds, FieldAttributes::Private)
        .Field("directMessage", &P::directMessage, FieldAttributes::Private)
        .Field("transportError", &P::transportError)
        .Field("transportHostId", &P::transportHostId)
        .Field("transportConnectionId", &P::transportConnectionId)
        .Field("readyToReceive", &P::readyToReceive)
        .Field("remoteAddress", &P::remoteAddress)
        .Field("lastReceiveTime", &P::lastReceiveTime)
        .Field("traceTraffic", &P::traceTraffic)
        .Field("kindStatistics", &P::kindStatistics, FieldAttributes::Private)
        .Field("isDisposed", &P::isDisposed, FieldAttributes::Private)
        .Field("isClosed", &P::isClosed, FieldAttributes::Private)
        .Constructor<&P::Ctor>()
        .Method("Dispose", Member<P, void()>(&P::Dispose), kOverride)
        .Method("SetUp", &P::SetUp, kOverride)
        .Method("Dispose", Member<P, void(bool)>(&P::Dispose), kOverride)
        .Method("Transmit", &P::Transmit, kOverride)
        .Method("TransmitUnreliable", &P::TransmitUnreliable, kOverride)
        .Method("TransmitOnChannel", &P::TransmitOnChannel, kOverride)
        .Method("TransmitBytes", &P::TransmitBytes, kOverride)
        .Method("TransmitWriter", &P::TransmitWriter, kOverride)
        .Method("TransportReceive", &P::TransportReceive, kOverride)
        .Method("TransportRecieve", &P::TransportRecieve, kOverride)
        .MemberAttribute([] { return ObsoleteAttribute::New("TransportRecieve has been deprecated. Use TransportReceive instead."); })
        .Method("ToString", &P::ToString, kOverride)
        .Method("UseHandlerTable", &P::UseHandlerTable)
        .Method("AddHandler", &P::AddHandler)
        .Method("RemoveHandler", &P::RemoveHandler)
        .Method("HasHandler", &P::HasHandler)
        .Method("Dispatch", &P::Dispatch)
        .Method("RaiseKind", &P::RaiseKind)
        .Method("DispatchMessage", &P::DispatchMessage)
        .Method("ProcessBytes", &P::ProcessBytes)
        .Method("AssembleFragment", &P::AssembleFragment)
        .Method("OnFragmentMessage", &P::OnFragmentMessage)
        .Method("ValidateChannel", &P::ValidateChannel)
        .Method("ChangeChannelOption", &P::ChangeChannelOption)
        .Method("FlushAll", &P::FlushAll)
        .Method("SetFlushDelay", &P::SetFlushDelay)
        .Method("ClearPlayerSlot", &P::ClearPlayerSlot)
        .Method("Close", &P::Close)
        .Method("get_isOpen", &P::IsOpen, kAccessor);
}
} // namespace Networking
} // namespace TrelmEngine
