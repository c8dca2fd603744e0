/*
 * Turns a message into NetEvent records with pooled buffers and holds them until the sending side
 * takes them. Queue checks the connection, size and room before it takes from the pools, then
 * follows one of three routes: several fragments, one plain record, or a state update. For a state
 * update the record waits in its channel's m_Newest slot, where a later one replaces it, and the
 * queue holds only a placeholder without a packet. TakeNewest empties that slot.
 */
#include "Modules/TNET/TNETOutgoingQueue.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETSendChannels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>
#include <new>

#define TRELM_LOG_SOURCE "Modules/TNET/TNETVirtualUserHost"

namespace TNET
{
    namespace
    {
        // The bytes a packet needs around a message besides its payload: the largest header
        // (with acks and the relay prefix) and the item's framing.
        constexpr uint32_t kMessageOverhead = 38;
        constexpr uint32_t kMaxMessageLength = 32767;

        NetEvent* MakeRecord(const QueueContext& context, uint8_t channel, PacketBuffer* packet)
        {
            NetEvent* event = context.eventBus->Take();
            // On null the packet still belongs to the caller, who must release it.
            if (event == nullptr)
                return nullptr;
            // A null packet makes a placeholder, with no data and length 0.
            event->packet = packet;
            event->data = packet != nullptr ? packet->Bytes() : nullptr;
            event->length = packet != nullptr ? packet->length : 0;
            event->hostId = context.hostId;
            event->hostGeneration = context.hostGeneration;
            event->connectionId = context.connectionId;
            event->sessionId = context.sessionId;
            event->channelId = channel;
            return event;
        }
    }

    void ReleaseOutgoing(NetEvent* event)
    {
        // Placeholders carry no packet. The pointer is cleared below so that the returned record
        // does not keep a buffer it no longer owns.
        if (event->packet != nullptr)
            PacketBus::Release(event->packet);
        event->packet = nullptr;
        EventBus::Return(event);
    }

    OutgoingQueue::OutgoingQueue(size_t stateChannels)
        : m_Queue(kNominalSize, kMemTNET)
        , m_NewestCount(stateChannels)
    {
        // At least one slot is allocated so the size is never zero; m_NewestCount stays 0 then,
        // and the slot is not used.
        m_Newest = static_cast<std::atomic<NetEvent*>*>(TRELM_MALLOC(kMemTNET, sizeof(std::atomic<NetEvent*>) * (stateChannels == 0 ? 1 : stateChannels)));
        // The memory is raw, so each atomic has to be constructed before its first use.
        for (size_t i = 0; i < m_NewestCount; ++i)
            new (&m_Newest[i]) std::atomic<NetEvent*>(nullptr);
    }

    OutgoingQueue::~OutgoingQueue()
    {
        Clear();
        TRELM_FREE(kMemTNET, m_Newest);
    }

    void OutgoingQueue::Clear()
    {
        while (NetEvent* event = Pop())
            ReleaseOutgoing(event);
        // A pending state update has its placeholder in the queue and its packet in the slot, so
        // both places must be emptied.
        for (size_t i = 0; i < m_NewestCount; ++i)
            if (NetEvent* newest = m_Newest[i].exchange(nullptr, std::memory_order_acq_rel))
                ReleaseOutgoing(newest);
    }

    NetEvent* OutgoingQueue::TakeNewest(uint8_t channel)
    {
        if (channel >= m_NewestCount)
            return nullptr;
        // The exchange passes ownership to the caller. A second call gets null until another
        // update is queued.
        return m_Newest[channel].exchange(nullptr, std::memory_order_acq_rel);
    }

    // Returns 0 when the message was accepted and another code when it was refused. The data is
    // copied, so the caller may reuse it afterwards.
    uint8_t OutgoingQueue::Queue(const QueueContext& context, uint8_t channel, const void* data, uint32_t size)
    {
        const ConnectionConfig& config = *context.config;
        if (!context.connected)
        {
            TRELM_WARNING("Attempt to send to not connected connection {%d}", int(context.connectionId));
            return 2;
        }
        const uint8_t flags = context.channels->GetFlags(channel);
        const uint32_t packetSize = config.PacketSize;
        const uint32_t maxQueue = config.m_ProtocolOptional.m_MaxSentMessageQueueSize;
        // A group member's header travels inside the message: it takes from the room too.
        const uint32_t groupHeader = uint32_t(context.channels->GetGroupHeaderSize(channel));
        if ((flags & kQosFragmented) == 0)
        {
            // A packet size of 1440 without a group header allows 1402 bytes; a header of 4 lowers
            // that to 1398. A packet size below the overhead gives 0 instead of wrapping round.
            const uint32_t limit = packetSize > kMessageOverhead + groupHeader ? packetSize - kMessageOverhead - groupHeader : 0;
            if (size > limit || size > kMaxMessageLength)
            {
                TRELM_WARNING("Channel {%d} for connection {%d} does not support fragmented messages; MTU: {%d}, message length: {%d}, max length {%d} ",
                              int(channel), int(context.connectionId), int(packetSize), int(size), int(limit));
                return 7;
            }
        }
        const size_t length = GetLength();
        // A queue already at or over its maximum gives 0, not a huge unsigned number.
        const uint32_t room = maxQueue > length ? uint32_t(maxQueue - length) : 0;

        if ((flags & kQosFragmented) != 0)
        {
            // A fragment must fit its buffer and, with its framing, a packet; the receiver puts
            // fragments together by index, whatever their sizes.
            uint32_t fragmentSize = config.m_ProtocolRequired.m_FragmentSize;
            const uint32_t fits = packetSize > kMessageOverhead ? packetSize - kMessageOverhead : 0;
            if (fragmentSize > fits)
                fragmentSize = fits;
            // With 500 configured, 1402 fitting a packet and buffers of 400, the fragments are 400
            // bytes.
            if (fragmentSize > context.messageBus->GetPacketSize())
                fragmentSize = context.messageBus->GetPacketSize();
            // Keeps the division below from dividing by zero.
            if (fragmentSize == 0)
                fragmentSize = 1;
            // Rounds up: with fragments of 500, 1000 bytes make 2 and 1001 make 3.
            const uint32_t count = (size + fragmentSize - 1) / fragmentSize;
            // More fragments than the queue may ever hold cannot go even when it is empty, so this
            // has a different code from a lack of room at the moment.
            if (count > maxQueue)
            {
                TRELM_WARNING("Number of fragments {%d} is greater than maximum allowed {%d}", int(count), int(maxQueue));
                return 7;
            }
            // 128 is the size of the buffers array below.
            if (count > room || count > 128)
            {
                TRELM_LOG("no free events for long message in the pool");
                return 4;
            }
            if (context.eventBus->IsFull(count))
                return 4;
            // All buffers are taken before the first record is queued, so running short here
            // leaves nothing of the message behind.
            PacketBuffer* buffers[128];
            for (uint32_t i = 0; i < count; ++i)
            {
                buffers[i] = context.messageBus->IsFull() ? nullptr : context.messageBus->Take();
                if (buffers[i] == nullptr)
                {
                    for (uint32_t k = 0; k < i; ++k)
                        PacketBus::Release(buffers[k]);
                    TRELM_WARNING("no free memory for long message");
                    return 7;
                }
            }
            // Taken only now, so a message refused above uses up no id. All its fragments share
            // the one number.
            const uint8_t id = context.channels->NextMessageId(channel);
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            for (uint32_t i = 0; i < count; ++i)
            {
                const uint32_t offset = i * fragmentSize;
                // The last fragment takes what is left: 1001 bytes in fragments of 500 give 500,
                // 500 and 1.
                const uint32_t part = size - offset < fragmentSize ? size - offset : fragmentSize;
                std::memcpy(buffers[i]->Bytes(), bytes + offset, part);
                buffers[i]->length = uint16_t(part);
                NetEvent* event = MakeRecord(context, channel, buffers[i]);
                if (event == nullptr)
                {
                    // The bus was checked for count records: only memory running out lands here.
                    for (uint32_t k = i; k < count; ++k)
                        PacketBus::Release(buffers[k]);
                    return 4;
                }
                event->messageId = id;
                event->fragmentIndex = uint8_t(i);
                event->fragmentCount = uint8_t(count);
                if (!m_Queue.Push(event))
                {
                    ReleaseOutgoing(event);
                    // Starts after i, because the record just released took its own buffer with
                    // it.
                    for (uint32_t k = i + 1; k < count; ++k)
                        PacketBus::Release(buffers[k]);
                    return 4;
                }
            }
            return 0;
        }

        if (room == 0)
            return 4;
        if (context.eventBus->IsFull())
        {
            TRELM_LOG("no free events for message in the pool");
            return 4;
        }
        PacketBuffer* buffer = context.messageBus->IsFull() ? nullptr : context.messageBus->Take();
        if (buffer == nullptr)
        {
            TRELM_ERROR("No memory to allocate message with len {%d} ", int(size));
            return 4;
        }
        uint8_t* out = buffer->Bytes();
        const size_t header = context.channels->WriteGroupHeader(channel, out);
        // The payload goes after the group header, for which the limit above left room. An empty
        // message skips the copy, as memcpy must not be given a null pointer even for zero bytes.
        if (size != 0)
            std::memcpy(out + header, data, size);
        buffer->length = uint16_t(header + size);
        NetEvent* event = MakeRecord(context, channel, buffer);
        if (event == nullptr)
        {
            TRELM_LOG("No free outgoing events for connectionId {%d}, channelId {%d}", int(context.connectionId), int(channel));
            PacketBus::Release(buffer);
            return 4;
        }
        if ((flags & kQosStateUpdate) != 0 && channel < m_NewestCount)
        {
            // An older record still in the slot means its placeholder is still waiting, so the new
            // one needs none. Three updates before a send leave one placeholder and only the third
            // record.
            NetEvent* older = m_Newest[channel].exchange(event, std::memory_order_acq_rel);
            if (older != nullptr)
            {
                ReleaseOutgoing(older);
                return 0;
            }
            // The first pending newest leaves a placeholder for the sending side.
            NetEvent* placeholder = MakeRecord(context, channel, nullptr);
            if (placeholder == nullptr || !m_Queue.Push(placeholder))
            {
                // A placeholder owns no packet, so returning the record is enough.
                if (placeholder != nullptr)
                    EventBus::Return(placeholder);
                // The slot must not stay filled without a placeholder: later updates would only
                // replace each other and never reach the queue. It may be empty by now if another
                // thread took the record.
                if (NetEvent* mine = m_Newest[channel].exchange(nullptr, std::memory_order_acq_rel))
                    ReleaseOutgoing(mine);
                return 4;
            }
            return 0;
        }
        if (!m_Queue.Push(event))
        {
            // A refused push leaves the record with this function, so its buffer and the record
            // itself go back to their pools.
            ReleaseOutgoing(event);
            return 4;
        }
        return 0;
    }
}
