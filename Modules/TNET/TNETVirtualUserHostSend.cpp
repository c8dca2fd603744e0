/*
 * Turns queued messages, reliable items due again and acknowledgements into user packets and sends
 * them, directly or through a relay. Each connection has at most one open packet: Resend copies
 * old items in right behind the header, then SendRoutine adds new messages after them and
 * SendPacket fills in the header, sends the packet and lets go of it. While a packet is finished,
 * KeepReliable records its reliable items and starts their timers, which lead back to Resend until
 * ReleaseAcknowledged drops the record. The rate limiter is charged before data goes in and
 * corrected once the real length is known. The open packet, its resend byte count and the pending
 * message outlive a single call, so all of this must run on the network thread.
 */
#include "Modules/TNET/TNETVirtualUserHost.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETHost.h"
#include "Modules/TNET/TNETOutgoingQueue.h"
#include "Modules/TNET/TNETWorker.h"
#include "Runtime/Logging/Console.h"

#include <cstring>

// The host's sending half: the send routine over the packet builder, the reliable items it
// keeps and resends, ack flushes and the datagrams themselves. Network thread.
namespace TNET
{
    namespace
    {
        // The rate limiter's charge per packet and, beyond its length, per message.
        constexpr uint32_t kPacketCost = 48;
        // Also part of the estimate SendRoutine takes before a message is packed; the difference
        // from the real packet length is given back afterwards.
        constexpr uint32_t kMessageCost = 38;
    }

    // ---- Sending (network thread) --------------------------------------------------------------

    void TNETVirtualUserHost::SendDatagram(const Connection& connection, const uint8_t* bytes, size_t length)
    {
        // A zero address length means there is no peer to send to, and the datagram is dropped
        // silently.
        if (connection.peerAddressLength == 0)
            return;
        if (connection.relayState != 12)
        {
            m_Socket->SendTo(bytes, length, reinterpret_cast<const sockaddr*>(&connection.peerAddress), connection.peerAddressLength);
            return;
        }
        // Through the relay: the connection's two relay ids in front (system packets are short).
        uint8_t relayed[kRelayPrefixSize + kConnectThroughRelaySize];
        // The stack buffer holds only the prefix and this many bytes, so a longer datagram is
        // dropped rather than written past its end.
        if (length > kConnectThroughRelaySize)
            return;
        WriteBigEndian16(relayed, connection.relayIdA);
        WriteBigEndian16(relayed + 2, connection.relayIdB);
        std::memcpy(relayed + kRelayPrefixSize, bytes, length);
        m_Socket->SendTo(relayed, kRelayPrefixSize + length, reinterpret_cast<const sockaddr*>(&connection.peerAddress), connection.peerAddressLength);
    }

    // Grows with the measured round trip and is capped by the configured resend timeout. With an
    // rtt of 100, an ack delay of 33 and a minimum timer timeout of 1 it computes 114 + 49.5 + 2 =
    // 165.5, so 165; with a configured bound of 120 the answer is 120.
    uint32_t TNETVirtualUserHost::ResendTimeout(const Connection& connection) const
    {
        const ConnectionConfig& config = connection.user->settings->config;
        const double computed = 1.14 * connection.rtt.load(std::memory_order_relaxed) + 1.5 * config.m_ProtocolOptional.m_AckDelay + 2.0 * m_Services.config->m_MinTimerTimeout;
        const uint32_t bound = config.m_ProtocolRequired.m_ResendTimeout;
        return computed < double(bound) ? uint32_t(computed) : bound;
    }

    void TNETVirtualUserHost::ScheduleSend(Connection& connection, uint32_t delay, uint32_t now)
    {
        // A send that is already scheduled keeps its time, even when the new delay is shorter,
        // because the link can sit in just one timer entry.
        if (!connection.sendLink.IsLinked())
            TimerOf(connection).Schedule(kTimerSend, &connection.sendLink, delay, now);
    }

    void TNETVirtualUserHost::ScheduleAckFlush(Connection& connection, uint32_t now)
    {
        // Half the ack delay; a flush already waiting is left where it is.
        if (!connection.ackFlushLink.IsLinked())
            TimerOf(connection).Schedule(kTimerAckFlush, &connection.ackFlushLink, connection.user->settings->config.m_ProtocolOptional.m_AckDelay / 2, now);
    }

    // Gives the connection an open packet, reusing the one it has so that resent items already
    // copied in are kept. On failure nothing changes: Resend tries again by timer, while
    // SendRoutine just returns.
    bool TNETVirtualUserHost::EnsurePacket(Connection& connection)
    {
        if (connection.packet != nullptr)
            return true;
        PacketBuffer* packet = m_Services.sentPackets->IsFull() ? nullptr : m_Services.sentPackets->Take();
        if (packet == nullptr)
        {
            printf_console("Error: Cannot allocate new packet for sending\n");
            return false;
        }
        connection.packet = packet;
        connection.resendBytes = 0;
        return true;
    }

    // Called back by the builder's Finish for an item that needs acknowledgement. The callback
    // receives only the host, so SendRoutine sets m_Keeping and m_KeepingNow around that call.
    // Returns null when no record is free, before any reference or timer has been taken.
    void* TNETVirtualUserHost::KeepReliable(void* context, size_t offset, size_t length, uint16_t, bool allCost)
    {
        TNETVirtualUserHost* host = static_cast<TNETVirtualUserHost*>(context);
        Connection& connection = *host->m_Keeping;
        NetEvent* record = host->m_SentEvents->Take();
        if (record == nullptr)
            return nullptr;
        // The record points into the packet instead of copying the item, so it needs its own
        // reference: SendPacket releases the connection's one as soon as the datagram is out.
        PacketBus::AddReference(connection.packet);
        record->packet = connection.packet;
        record->data = connection.packet->Bytes() + offset;
        record->length = uint16_t(length);
        // In these records messageId is no message id but a flag for all-cost delivery; Resend
        // reads it to choose the timeout.
        record->messageId = allCost ? 1 : 0;
        record->hostId = host->m_HostId;
        record->hostGeneration = host->m_Generation;
        record->connectionId = connection.id;
        const uint32_t delay = allCost ? connection.user->settings->config.m_ProtocolRequired.m_AllCostTimeout : host->ResendTimeout(connection);
        host->TimerOf(connection).Schedule(kTimerResend, &record->timerLink, delay, host->m_KeepingNow);
        return record;
    }

    void TNETVirtualUserHost::ReleaseAcknowledged(void* context, void* item)
    {
        TNETVirtualUserHost* host = static_cast<TNETVirtualUserHost*>(context);
        NetEvent* record = static_cast<NetEvent*>(item);
        // The timer entry lives inside the record, so it must leave the timer's list before the
        // record is given up.
        record->timerLink.Unlink();
        host->Drop(record);
    }

    // Copies a kept item into the connection's open packet and restarts its timer. Each path
    // reschedules the record, so it stays under a timer until it is acknowledged or released with
    // its connection.
    void TNETVirtualUserHost::Resend(NetEvent* record, uint32_t now)
    {
        Connection& connection = m_Connections[record->connectionId];
        if (connection.user->state.load(std::memory_order_acquire) != kStateConnected)
        {
            // Closing: the record goes with the connection's release.
            TimerOf(connection).Schedule(kTimerResend, &record->timerLink, ResendTimeout(connection), now);
            return;
        }
        const ConnectionConfig& config = connection.user->settings->config;
        const uint32_t again = record->messageId != 0 ? config.m_ProtocolRequired.m_AllCostTimeout : ResendTimeout(connection);
        if (!EnsurePacket(connection))
        {
            printf_console("Error: no free messages for send packet\n");
            TimerOf(connection).Schedule(kTimerResend, &record->timerLink, again, now);
            return;
        }
        const size_t header = GetUserHeaderSize(connection.receiving.acksType);
        // Resent items are stacked directly behind the header. With a 12-byte header and 40 bytes
        // already resent, the next item starts at 52, and a 30-byte item raises resendBytes to 70.
        const size_t used = header + connection.resendBytes;
        // The relay prefix counts towards PacketSize, the same limit SendRoutine applies when it
        // sets the builder's capacity.
        if (used + record->length + (connection.relayState == 12 ? kRelayPrefixSize : 0) > config.PacketSize)
        {
            // No room in the current packet: after the next send.
            TimerOf(connection).Schedule(kTimerResend, &record->timerLink, config.m_ProtocolOptional.m_MinUpdateTimeout, now);
            ScheduleSend(connection, config.m_ProtocolOptional.m_MinUpdateTimeout + m_Services.config->m_MinTimerTimeout, now);
            return;
        }
        // The record keeps pointing at the packet it first went in, so this copy needs no extra
        // reference and the item can be copied again later.
        std::memcpy(connection.packet->Bytes() + used, record->data, record->length);
        connection.resendBytes += record->length;
        TimerOf(connection).Schedule(kTimerResend, &record->timerLink, again, now);
        ScheduleSend(connection, m_Services.config->m_MinTimerTimeout, now);
    }

    // Completes the header in place, sends the packet and detaches it from the connection. The
    // sequence number is raised before it is written, so each packet gets the next one, including
    // one that is not handed to the socket.
    void TNETVirtualUserHost::SendPacket(Connection& connection, size_t length, uint32_t now)
    {
        PacketBuffer* packet = connection.packet;
        uint8_t* bytes = packet->Bytes();
        WriteBigEndian16(bytes, connection.peerConnectionId);
        WriteBigEndian16(bytes + 2, ++connection.packetSequence);
        WriteHostOrder16(bytes + 4, connection.user->sessionId.load(std::memory_order_acquire));
        // The ack field follows the 6 fixed header bytes and is filled in at the last moment, so
        // it reports what has been received up to now.
        if (connection.receiving.acksType != 0)
            connection.receiving.received.WriteAckField(bytes + 6);
        packet->length = uint16_t(length);
        connection.lastSendTime = now;
        connection.limiter.Adjust(-int32_t(kPacketCost));
        // A packet with nothing beyond the 6 fixed bytes carries neither data nor acks and is not
        // sent.
        if (length > 6 && connection.peerAddressLength != 0)
        {
            // A relayed packet takes its relay ids in the room in front of it.
            const bool relayed = connection.relayState == 12;
            if (relayed)
            {
                WriteBigEndian16(bytes - kRelayPrefixSize, connection.relayIdA);
                WriteBigEndian16(bytes - kRelayPrefixSize + 2, connection.relayIdB);
            }
            m_Socket->SendTo(relayed ? bytes - kRelayPrefixSize : bytes, relayed ? length + kRelayPrefixSize : length,
                             reinterpret_cast<const sockaddr*>(&connection.peerAddress), connection.peerAddressLength);
        }
        // Drops only the connection's reference; the bytes live on while kept reliable records
        // still refer to them.
        PacketBus::Release(packet);
        connection.packet = nullptr;
        connection.resendBytes = 0;
        // Any packet counts as one of the owed ack flushes, since it carries the ack field; the
        // timer is started again only while some are left.
        if (connection.ackFlushCount > 0)
            --connection.ackFlushCount;
        if (connection.ackFlushCount > 0)
            ScheduleAckFlush(connection, now);
    }

    // Builds and sends packets until the queue is empty, the limiter refuses or reliable items
    // have no room. Only a packet that filled up leads to another round.
    void TNETVirtualUserHost::SendRoutine(Connection& connection, uint32_t now, bool ackFlush)
    {
        const ConnectionConfig& config = connection.user->settings->config;
        for (;;)
        {
            if (!EnsurePacket(connection))
                return;
            const size_t header = GetUserHeaderSize(connection.receiving.acksType);
            uint32_t charged = uint32_t(header + connection.resendBytes);
            // Zero means the budget was granted; otherwise the result is the time to wait. The
            // open packet and its resent items stay on the connection for the next run.
            const uint32_t wait = connection.limiter.Take(charged, now);
            if (wait > 0)
            {
                if (wait > config.m_ProtocolRequired.m_DisconnectTimeout)
                    CloseConnection(connection, 0);
                else
                    ScheduleSend(connection, wait, now);
                return;
            }
            PacketBuilder builder(connection.sendChannels);
            const size_t capacity = config.PacketSize - (connection.relayState == 12 ? kRelayPrefixSize : 0);
            builder.Begin(connection.packet->Bytes(), capacity, header, connection.resendBytes);
            NetEvent* taken[PacketBuilder::kMaxEntries];
            size_t takenCount = 0;
            bool full = false;
            while (takenCount < PacketBuilder::kMaxEntries)
            {
                // A message that did not go out last time comes before the queue, which keeps the
                // sending order.
                NetEvent* message = connection.pending != nullptr ? connection.pending : connection.outgoing->Pop();
                connection.pending = nullptr;
                if (message == nullptr)
                    break;
                if (message->packet == nullptr)
                {
                    // A state update's placeholder: its channel's newest message now.
                    NetEvent* newest = connection.outgoing->TakeNewest(message->channelId);
                    EventBus::Return(message);
                    // No newest message is left for the channel, so the placeholder has nothing to
                    // send.
                    if (newest == nullptr)
                        continue;
                    message = newest;
                }
                OutgoingMessage outgoing;
                outgoing.channel = message->channelId;
                outgoing.payload = message->data;
                outgoing.length = message->length;
                outgoing.messageId = message->messageId;
                outgoing.fragmentIndex = message->fragmentIndex;
                outgoing.fragmentCount = message->fragmentCount == 0 ? 1 : message->fragmentCount;
                outgoing.owner = message;
                // The message is already off the queue, so a refusal parks it in pending; what was
                // packed before it still goes out below.
                if (connection.limiter.Take(message->length + kMessageCost, now) > 0)
                {
                    connection.pending = message;
                    ScheduleSend(connection, config.m_ProtocolOptional.m_MinUpdateTimeout, now);
                    break;
                }
                void* replaced = nullptr;
                const PacketBuilder::AddResult added = builder.Add(outgoing, connection.sent, &replaced);
                if (replaced != nullptr)
                    ReleaseOutgoing(static_cast<NetEvent*>(replaced));
                // Counted whatever Add answers, because the limiter has already been charged; the
                // settlement below covers messages that were not packed too.
                charged += message->length + kMessageCost;
                if (added == PacketBuilder::AddResult::kAdded)
                {
                    taken[takenCount++] = message;
                    continue;
                }
                if (added == PacketBuilder::AddResult::kTooLarge)
                {
                    ReleaseOutgoing(message);
                    continue;
                }
                connection.pending = message;
                // Another packet would not help here: room comes only with acknowledgements, so
                // the retry waits for the ack delay plus half a round trip.
                if (added == PacketBuilder::AddResult::kNoReliableRoom)
                    ScheduleSend(connection, config.m_ProtocolOptional.m_AckDelay + connection.rtt.load(std::memory_order_relaxed) / 2, now);
                else
                    full = true;
                break;
            }
            // Set only around Finish, where KeepReliable needs to know the connection and the
            // time.
            m_Keeping = &connection;
            m_KeepingNow = now;
            const size_t length = builder.Finish(connection.sent, KeepReliable, this);
            m_Keeping = nullptr;
            for (size_t i = 0; i < takenCount; ++i)
                ReleaseOutgoing(taken[i]);
            // The limiter took an estimate per message: the real size settles it.
            connection.limiter.Adjust(int32_t(charged) - int32_t(length));
            // A packet without content goes out only for an ack flush; otherwise it stays open for
            // the next run.
            if (length > header || ackFlush)
                SendPacket(connection, length, now);
            if (!full)
                return;
            // The first packet has already carried the acks, so a following empty one is not
            // forced out.
            ackFlush = false;
        }
    }
}
