/*
 * Batches messages into packets and hands them to the connection. SubmitMessage and SubmitWriter
 * end in SubmitBytes, which appends to the current packet after pushing or parking it when room
 * runs out. Parked packets wait in a list that Flush drains, and Tick calls Flush by time. A
 * message too large for a packet goes back through SubmitWriter as pieces, which AcceptPart joins
 * on the receiving side. The first Ctor creates the shared pool and writers, so the methods that
 * use them need a constructed buffer.
 */
#include "Scripts/Engine/Networking/Transport/ChannelSendBuffer.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/ChannelTexts.h"
#include "Scripts/Engine/Networking/Wire/MessageBody.h"
#include "Scripts/Engine/Networking/Wire/MessageBuffer.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{


// The code is the index, so the names must stay in the order of the error values: 4 gives
// "NoResources", 10 the last name, and 11 or more "Unknown".
const char* TransportErrorName(uint8_t code)
{
    static const char* const kNames[] = {"Ok", "WrongHost", "WrongConnection", "WrongChannel", "NoResources", "BadMessage",
                                         "Timeout", "MessageToLong", "WrongOperation", "VersionMismatch", "CRCMismatch"};
    return code < sizeof kNames / sizeof kNames[0] ? kNames[code] : "Unknown";
}

// Turns a null result into bad_alloc, so callers use the array without a check.
Tarnix::ArrayOf<uint8_t>* NewPacketBytes(int32_t count)
{
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(count);
    if (bytes == nullptr)
        throw std::bad_alloc();
    return bytes;
}
} // namespace

PendingPacket PendingPacket::Make(int32_t capacity, bool reliable)
{
    return PendingPacket{0, NewPacketBytes(capacity), reliable};
}

// The sum is taken in 64 bits so that a huge count cannot wrap round and seem to fit. An exact fit
// is accepted: 1300 bytes in a 1400-byte packet leave room for 100, not 101.
bool PendingPacket::HasRoomFor(int32_t count) const
{
    return static_cast<int64_t>(bytes->GetLength()) >= static_cast<int64_t>(filled) + count;
}

// Copies the first count bytes of a source that may be longer, such as a writer's backing array.
// Both limits are tested before the copy, so a refused call leaves the packet unchanged.
void PendingPacket::Append(Tarnix::ArrayOf<uint8_t>* source, int32_t count)
{
    if (count > source->GetLength() || !HasRoomFor(count))
        Tarnix::Array::RaiseIndexOutOfRange();
    std::memcpy(bytes->Data() + filled, source->Data(), static_cast<size_t>(count));
    filled += count;
}

bool PendingPacket::PushTo(PeerConnection* connection, uint8_t channelId)
{
    uint8_t error = 0;
    const bool sent = connection->PushToTransport(bytes, static_cast<uint16_t>(filled), channelId, error);
    // Needs both conditions: an unreliable packet refused for lack of resources is not kept, but
    // goes on to the log and the reset of filled.
    const bool retryLater = isReliable && error == static_cast<uint8_t>(TransportError::NoResources);
    if (!sent)
    {
        if (retryLater)
            return false;
        NetLog::Error(ChannelTexts::kPushFailed + std::to_string(channelId) + ChannelTexts::kPushFailedBytes + std::to_string(filled));
    }
    if (error == 0)
    {
        filled = 0;
        return sent;
    }
    if (retryLater)
        return false;
    NetLog::Error(ChannelTexts::kPushError + std::string(TransportErrorName(error)) + ChannelTexts::kPushErrorChannel + std::to_string(channelId) + ChannelTexts::kPushFailedBytes +
             std::to_string(filled));
    filled = 0;
    return false;
}

void ChannelSendBuffer::Ctor(PeerConnection* owner, int32_t packetSize, uint8_t channel, bool reliable, bool splitRequested)
{
    Tarnix::Collector::Store(&connection, owner);
    // A packet size of 1500 leaves 1400 bytes for messages.
    maxPacketSize = packetSize - kHeaderRoom;
    currentPacket = PendingPacket::Make(maxPacketSize, reliable);
    // The struct assignment above copied the array pointer as plain data. This passes the same
    // pointer through Collector::Store, like the other references set here, so keep the pair
    // together wherever currentPacket is replaced.
    Tarnix::Collector::Store(&currentPacket.bytes, currentPacket.bytes);
    channelId = channel;
    isReliable = reliable;
    // Pieces carry no sequence number, only a 0 or 1 mark, so a receiver could not notice a lost
    // one. An unreliable channel therefore starts with splitting off.
    splitsLargeMessages = splitRequested && reliable;
    maxPendingPackets = kDefaultPendingLimit;
    flushDelay = kDefaultFlushDelay;
    secondMarkTime = NetClock::Now();
    // On an unreliable channel the list stays null, which is why PendingCount and Dispose test for
    // it.
    if (reliable)
        Tarnix::Collector::Store(&pendingPackets, Tarnix::List<PendingPacket>::New());
    Tarnix::Collector::Store(&reassembly, MessageBuffer::New());
    // One null test stands for all three statics, since they are created together and shared from
    // then on.
    if (s_FreePackets == nullptr)
    {
        Tarnix::Collector::Store(&s_FreePackets, Tarnix::List<PendingPacket>::New());
        Tarnix::Collector::Store(&s_MessageWriter, PackedIntWriter::New());
        Tarnix::Collector::Store(&s_PartWriter, PackedIntWriter::New());
    }
}

ChannelSendBuffer* ChannelSendBuffer::New(PeerConnection* owner, int32_t packetSize, uint8_t channel, bool reliable, bool splitRequested)
{
    ChannelSendBuffer* buffer = WireObjects::NewOf<ChannelSendBuffer>();
    buffer->Ctor(owner, packetSize, channel, reliable, splitRequested);
    return buffer;
}

void ChannelSendBuffer::Dispose()
{
    if (!disposed && pendingPackets != nullptr)
    {
        // Spare packets go to the shared pool until it is full: with 510 pooled and 16 pending,
        // two are kept and the rest are left to the collector. They keep their old fill count,
        // which ParkCurrentPacket resets on reuse.
        for (int32_t i = 0; i < pendingPackets->Count() && s_FreePackets->Count() < kPoolLimit; ++i)
            s_FreePackets->Add((*pendingPackets)[i]);
        pendingPackets->Clear();
    }
    disposed = true;
}

int32_t ChannelSendBuffer::PendingCount() const
{
    return pendingPackets != nullptr ? pendingPackets->Count() : 0;
}

bool ChannelSendBuffer::Configure(ChannelSetting setting, int32_t value)
{
    switch (setting)
    {
    case ChannelSetting::PendingPacketLimit:
        if (!isReliable)
            return false;
        // Accepts 0 to 511. Even with 0 one packet can be parked, because SubmitBytes tests the
        // limit only once something is pending.
        if (value < 0 || value >= kPoolLimit)
        {
            NetLog::Error(ChannelTexts::kPendingLimit + std::to_string(channelId) + ChannelTexts::kPendingLimitTail + std::to_string(kPoolLimit));
            return false;
        }
        maxPendingPackets = value;
        return true;
    case ChannelSetting::SplitLargeMessages:
        splitsLargeMessages = value != 0;
        return true;
    case ChannelSetting::PacketSizeLimit:
        // The current packet is replaced below and its bytes would be lost, and pending packets
        // were built to the old size, so both must be empty.
        if (!currentPacket.IsClear() || PendingCount() > 0)
        {
            NetLog::Error(ChannelTexts::kPacketSizeBusy);
            return false;
        }
        if (value <= 0)
        {
            NetLog::Error(ChannelTexts::kPacketSizeZero);
            return false;
        }
        // The bound is the present limit, so the size can only go down: after a change from 1400
        // to 500, a request for 1400 is refused.
        if (value > maxPacketSize)
        {
            NetLog::Error(ChannelTexts::kPacketSizeTooLarge + std::to_string(maxPacketSize) + ChannelTexts::kPacketSizeTooLargeTail);
            return false;
        }
        // HasRoomFor measures the array, not maxPacketSize, so the new limit takes effect through
        // a new array.
        currentPacket = PendingPacket::Make(value, isReliable);
        Tarnix::Collector::Store(&currentPacket.bytes, currentPacket.bytes);
        maxPacketSize = value;
        return true;
    }
    return false;
}

void ChannelSendBuffer::Tick()
{
    const float now = NetClock::Now();
    // Time counts from the last flush made here, not from when the bytes were queued, so a message
    // sent after a quiet spell can leave on the next Tick.
    if (flushDelay < now - lastFlushTime && !currentPacket.IsClear())
    {
        Flush();
        lastFlushTime = NetClock::Now();
    }
    // The window runs from mark to Tick, so it can exceed a second: marked at 10.0 and next ticked
    // at 11.5, the tally covers 1.5 seconds.
    if (now - secondMarkTime > 1.0f)
    {
        lastSecondTally = perSecondTally;
        perSecondTally = 0;
        secondMarkTime = now;
    }
}

bool ChannelSendBuffer::SubmitMessage(int16_t kind, MessageBody* body)
{
    s_MessageWriter->BeginMessage(kind);
    // The shared writer holds a half-built message during this call, so a body must not call
    // SubmitMessage on any buffer from its WriteTo.
    body->WriteTo(s_MessageWriter);
    s_MessageWriter->EndMessage();
    // Counts attempts: it rises before SubmitBytes can refuse the message.
    ++messagesSent;
    return SubmitWriter(s_MessageWriter);
}

bool ChannelSendBuffer::SubmitWriter(PackedIntWriter* writer)
{
    return SubmitBytes(writer->BackingArray(), static_cast<int32_t>(writer->GetWrittenCount()));
}

void ChannelSendBuffer::ParkCurrentPacket()
{
    // The list receives a copy of the struct that points to the same array. currentPacket must
    // therefore get another array before the next Append, or the parked bytes would be
    // overwritten.
    pendingPackets->Add(currentPacket);
    if (s_FreePackets->Count() > 0)
    {
        // Taken from the end, so removing it shifts no other entries.
        currentPacket = (*s_FreePackets)[s_FreePackets->Count() - 1];
        s_FreePackets->RemoveAt(s_FreePackets->Count() - 1);
        currentPacket.filled = 0;
        // A pooled packet of another channel may be smaller or of the other reliability.
        if (currentPacket.bytes->GetLength() < maxPacketSize || currentPacket.isReliable != isReliable)
            currentPacket = PendingPacket::Make(maxPacketSize, isReliable);
    }
    else
        currentPacket = PendingPacket::Make(maxPacketSize, isReliable);
    Tarnix::Collector::Store(&currentPacket.bytes, currentPacket.bytes);
}

void ChannelSendBuffer::Recycle(const PendingPacket& packet)
{
    if (s_FreePackets->Count() < kPoolLimit)
        s_FreePackets->Add(packet);
}

bool ChannelSendBuffer::SubmitPieces(Tarnix::ArrayOf<uint8_t>* bytes, int32_t count)
{
    // With a limit of 1400 a piece holds 1368 bytes, so a 3000-byte message becomes pieces of
    // 1368, 1368 and 264 plus the end marker. SubmitBytes calls this only when the limit exceeds
    // kPieceRoom; otherwise the size would not be positive and the loop could not advance.
    const int32_t pieceSize = maxPacketSize - kPieceRoom;
    for (int32_t offset = 0; offset < count;)
    {
        const int32_t n = std::min(count - offset, pieceSize);
        // WriteSizedArray is given no count, so each piece gets an array of exactly its own
        // length.
        Tarnix::ArrayOf<uint8_t>* piece = NewPacketBytes(n);
        std::memcpy(piece->Data(), bytes->Data() + offset, static_cast<size_t>(n));
        // A second writer is needed because bytes may be the backing array of s_MessageWriter;
        // framing pieces there would overwrite the message still being read.
        s_PartWriter->BeginMessage(NetMessageKind::PacketPart);
        s_PartWriter->WriteByte(0);
        s_PartWriter->WriteSizedArray(piece);
        s_PartWriter->EndMessage();
        SubmitWriter(s_PartWriter);
        offset += n;
    }
    s_PartWriter->BeginMessage(NetMessageKind::PacketPart);
    s_PartWriter->WriteByte(1);
    s_PartWriter->EndMessage();
    SubmitWriter(s_PartWriter);
    return true;
}

// True means the message was taken into the buffer, not that it has left. The bytes are copied, so
// the caller may reuse its array at once.
bool ChannelSendBuffer::SubmitBytes(Tarnix::ArrayOf<uint8_t>* bytes, int32_t count)
{
    // The limit itself is refused: 65,534 bytes is the largest message that passes.
    if (count >= kMaxMessage)
    {
        NetLog::Error(ChannelTexts::kMessageTooLarge + std::to_string(kMaxMessage) + ChannelTexts::kMessageTooLargeTail);
        return false;
    }
    if (count <= 0)
    {
        NetLog::Error(ChannelTexts::kMessageEmpty);
        return false;
    }
    if (count > maxPacketSize)
    {
        // Pieces need room for their frame: a packet of 32 bytes or less cannot carry one.
        if (splitsLargeMessages && maxPacketSize > kPieceRoom)
            return SubmitPieces(bytes, count);
        NetLog::Error(ChannelTexts::kMessageTooLong + std::to_string(count) + ChannelTexts::kMessageTooLongMax + std::to_string(maxPacketSize) + ChannelTexts::kMessageTooLongChannel +
                 std::to_string(channelId));
        return false;
    }
    if (currentPacket.HasRoomFor(count))
    {
        currentPacket.Append(bytes, count);
        return flushDelay == 0.0f ? Flush() : true;
    }
    if (isReliable)
    {
        // Older packets are still waiting, so pushing the current one now would let it overtake
        // them. It joins the end of the queue instead.
        if (PendingCount() > 0)
        {
            // At the default limit the check fails with 16 packets pending. The message is refused
            // before anything is parked, so the queue and the current packet stay as they were.
            if (PendingCount() >= maxPendingPackets)
            {
                // Logs once per overflow; the flag stays set until Flush has drained enough of the
                // queue.
                if (!queueOverflowed)
                    NetLog::Error(ChannelTexts::kQueueFull + std::to_string(PendingCount()) + ChannelTexts::kQueueFullTail);
                queueOverflowed = true;
                return false;
            }
            ParkCurrentPacket();
        }
        else if (!currentPacket.PushTo(connection, channelId))
            ParkCurrentPacket();
    }
    else if (!currentPacket.PushTo(connection, channelId))
    {
        if (LogFilter::ShowsErrors())
            Debug::Log(Tarnix::String::New((ChannelTexts::kUnreliablePushFailed + std::to_string(channelId)).c_str()));
        return false;
    }
    // There is room now: the packet was either emptied by the push or replaced by one of at least
    // maxPacketSize bytes, and count is no larger than that.
    currentPacket.Append(bytes, count);
    return true;
}

bool ChannelSendBuffer::Flush()
{
    // With packets pending, this call works on the queue alone. The current packet waits for a
    // later Flush, even if the queue empties.
    if (isReliable && PendingCount() > 0)
    {
        // The oldest packet first; one the transport refuses stays first, so the channel's
        // packets leave in the order they were made (a sequenced channel relies on it).
        while (PendingCount() > 0)
        {
            PendingPacket& oldest = (*pendingPackets)[0];
            if (!oldest.PushTo(connection, channelId))
                return true;
            // oldest refers into the list, so the packet is copied out before RemoveAt changes
            // what that slot holds.
            const PendingPacket sent = oldest;
            pendingPackets->RemoveAt(0);
            Recycle(sent);
            // Clearing the flag at half the limit, not just below it, keeps a queue hovering near
            // full from logging over and over: with a limit of 16 it clears when 7 are left.
            if (queueOverflowed && PendingCount() < maxPendingPackets / 2)
            {
                if (LogFilter::ShowsWarnings())
                    Debug::LogWarning(Tarnix::String::New(ChannelTexts::kQueueDrained));
                queueOverflowed = false;
            }
        }
        return true;
    }
    // Nothing buffered: no empty datagram.
    if (currentPacket.IsClear())
        return true;
    return currentPacket.PushTo(connection, channelId);
}

bool ChannelSendBuffer::AcceptPart(PackedIntReader* reader)
{
    if (reader->ReadByte() != 0)
    {
        // Only the flag is reset. The joined bytes stay in reassembly until the next first piece
        // rewinds it, so the caller must read them before passing in another part.
        reassembling = false;
        return true;
    }
    if (!reassembling)
    {
        reassembly->Rewind();
        reassembling = true;
    }
    Tarnix::ArrayOf<uint8_t>* piece = reader->ReadSizedBytes();
    // A frame's u16 length describes at most 65,535 bytes; a peer that never ends its pieces
    // must not grow the reassembly without bound.
    if (static_cast<int64_t>(reassembly->GetCursor()) + piece->GetLength() > kMaxMessage)
    {
        NetLog::Error(ChannelTexts::kReassemblyTooLarge + std::to_string(channelId));
        reassembling = false;
        reassembly->Rewind();
        connection->Close();
        return false;
    }
    // The cast loses nothing, as the check above bounds the total: with 65,000 bytes held, a piece
    // of 535 is taken and one of 536 closes the connection.
    reassembly->PutBytes(piece, static_cast<uint16_t>(piece->GetLength()));
    return false;
}

void RegisterChannelSendBuffer(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const ns = WireObjects::kNamespace;
    ClassBuilder<ChannelSetting>(image, ns, "ChannelSetting");
    ClassBuilder<PendingPacket>(image, ns, "PendingPacket", kValueType)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("filled", &PendingPacket::filled)
        .Field("bytes", &PendingPacket::bytes)
        .Field("isReliable", &PendingPacket::isReliable);
    typedef ChannelSendBuffer C;
    // The strings are the registered names and need not match the C++ ones: s_FreePackets appears
    // as freePackets. Members are listed by hand, so a new one is not registered until it is added
    // here.
    ClassBuilder<C>(image, ns, "ChannelSendBuffer")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("connection", &C::connection, FieldAttributes::Private)
        .Field("currentPacket", &C::currentPacket, FieldAttributes::Private)
        .Field("lastFlushTime", &C::lastFlushTime, FieldAttributes::Private)
        .Field("channelId", &C::channelId, FieldAttributes::Private)
        .Field("maxPacketSize", &C::maxPacketSize, FieldAttributes::Private)
        .Field("isReliable", &C::isReliable, FieldAttributes::Private)
        .Field("splitsLargeMessages", &C::splitsLargeMessages, FieldAttributes::Private)
        .Field("queueOverflowed", &C::queueOverflowed, FieldAttributes::Private)
        .Field("maxPendingPackets", &C::maxPendingPackets, FieldAttributes::Private)
        .Field("pendingPackets", &C::pendingPackets, FieldAttributes::Private)
        .Field("flushDelay", &C::flushDelay)
        .Field("secondMarkTime", &C::secondMarkTime, FieldAttributes::Private)
        .Field("messagesSent", &C::messagesSent)
        .Field("outgoingTallyB", &C::outgoingTallyB)
        .Field("outgoingTallyC", &C::outgoingTallyC)
        .Field("incomingTallyA", &C::incomingTallyA)
        .Field("incomingTallyB", &C::incomingTallyB)
        .Field("perSecondTally", &C::perSecondTally)
        .Field("lastSecondTally", &C::lastSecondTally)
        .Field("disposed", &C::disposed, FieldAttributes::Private)
        .Field("reassembly", &C::reassembly, FieldAttributes::Private)
        .Field("reassembling", &C::reassembling, FieldAttributes::Private)
        .StaticField("freePackets", &C::s_FreePackets, kPrivateStatic)
        .StaticField("messageWriter", &C::s_MessageWriter, kPrivateStatic)
        .StaticField("partWriter", &C::s_PartWriter, kPrivateStatic)
        .Method("Dispose", &C::Dispose)
        .Method("Configure", &C::Configure)
        .Method("Tick", &C::Tick)
        .Method("SubmitMessage", &C::SubmitMessage)
        .Method("SubmitWriter", &C::SubmitWriter)
        .Method("SubmitBytes", &C::SubmitBytes)
        .Method("Flush", &C::Flush)
        .Method("AcceptPart", &C::AcceptPart);
}
} // namespace Networking
} // namespace TrelmEngine
