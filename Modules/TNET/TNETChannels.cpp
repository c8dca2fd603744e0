/*
 * Takes each received message through Deliver, which strips the channel's header bytes off the
 * front of the event and then queues, keeps or drops it through the sink. Reset has to build the
 * channel and group arrays first; Clear empties them but leaves their sizes. Order is restored
 * with rings: a message's slot is head plus its 8-bit distance from the next expected number, so
 * head and that number must move together. DeliverOrdered does this for whole messages and
 * DeliverFragment for messages in pieces. A kept event belongs to its slot until it is queued or
 * dropped.
 */
#include "Modules/TNET/TNETChannels.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETTimer.h"
#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETWindows.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>
#include <new>

namespace TNET
{
    namespace
    {
        // a is 1 .. 127 ahead of b.
        bool IsNewer8(uint8_t a, uint8_t b)
        {
            // The difference wraps modulo 256: 2 against 250 gives 8 and is newer, 250 against 2
            // gives 248 and is not. Equal numbers give 0, so a duplicate is not newer.
            const uint8_t d = uint8_t(a - b);
            return d >= 1 && d <= 127;
        }

        // Reads n header bytes off the front of the message; false when it is shorter.
        bool Consume(NetEvent* event, uint32_t n, const uint8_t** header)
        {
            if (event->length < n)
                return false;
            *header = event->data;
            // The header pointer handed out still points into the event's old bytes, so it must be
            // read while the event holds them. A message that is too short is left untouched.
            event->data += n;
            event->length = uint16_t(event->length - n);
            return true;
        }

        // One bit for each fragment index, 64 to a word: index 70 is bit 6 of word 1.
        bool HasArrived(const uint64_t* mask, uint32_t index) { return (mask[index / 64] >> (index % 64)) & 1; }
        void MarkArrived(uint64_t* mask, uint32_t index) { mask[index / 64] |= uint64_t(1) << (index % 64); }
    }

    ReceiveChannels::ReceiveChannels() = default;

    // There is no sink here, so only the arrays are freed. Kept messages have to be handed back by
    // Clear beforehand.
    ReceiveChannels::~ReceiveChannels() { ReleaseStates(nullptr); }

    void ReceiveChannels::ReleaseStates(ChannelSink* sink)
    {
        // Kept messages go first, while the arrays and window sizes that lead to them are still
        // there.
        if (sink != nullptr)
            Clear(*sink);
        for (size_t i = 0; i < m_ChannelCount; ++i)
        {
            ChannelState& channel = m_Channels[i];
            TRELM_FREE(kMemTNET, channel.ordered);
            TRELM_FREE(kMemTNET, channel.slots);
            // Reset builds each state with placement new, so its destructor is called by hand
            // before the array is freed.
            channel.~ChannelState();
        }
        TRELM_FREE(kMemTNET, m_Channels);
        TRELM_FREE(kMemTNET, m_Groups);
        m_Channels = nullptr;
        m_Groups = nullptr;
        m_ChannelCount = 0;
        m_GroupCount = 0;
    }

    void ReceiveChannels::Reset(const ConnectionConfig& config, uint8_t acksType, ChannelSink& sink)
    {
        // The old states are walked with their old window sizes, so this comes before the counts
        // change.
        ReleaseStates(&sink);
        const auto& groups = config.GetSharedOrderGroups();
        m_GroupCount = groups.size();
        if (m_GroupCount != 0)
        {
            m_Groups = static_cast<GroupState*>(TRELM_MALLOC(kMemTNET, sizeof(GroupState) * m_GroupCount));
            for (size_t g = 0; g < m_GroupCount; ++g)
            {
                GroupState& group = m_Groups[g];
                group.expected = 1;
                group.current = 0;
                group.lastCounter = 0;
                group.head = 0;
                for (NetEvent*& slot : group.ring)
                    slot = nullptr;
            }
        }
        m_ChannelCount = config.GetChannelCount();
        if (m_ChannelCount == 0)
            return;
        m_Channels = static_cast<ChannelState*>(TRELM_MALLOC(kMemTNET, sizeof(ChannelState) * m_ChannelCount));
        // Type 0 gets 128 slots, type 1 gets 34 and type 2 gets 66.
        const uint32_t windowSize = acksType == 0 ? 128 : 32u * acksType + 2;
        for (size_t i = 0; i < m_ChannelCount; ++i)
        {
            ChannelState* channel = new (&m_Channels[i]) ChannelState();
            channel->qos = config.GetChannel(i).qos;
            channel->flags = LookUpQos(channel->qos).flags;
            // The first group that lists the channel wins; -1 stays when none does.
            channel->group = -1;
            for (size_t g = 0; g < groups.size() && channel->group < 0; ++g)
                for (uint8_t id : groups[g])
                    if (id == i)
                        channel->group = int16_t(g);
            channel->last = 0;
            channel->expected = 1;
            channel->oldestId = 1;
            channel->windowSize = windowSize;
            channel->head = 0;
            channel->ordered = nullptr;
            channel->slots = nullptr;
            channel->newest.store(nullptr, std::memory_order_relaxed);
            const bool fragmented = (channel->flags & kQosFragmented) != 0;
            // A fragmented channel gets slots even when it is also reliable and sequenced, since
            // its order is kept by message id. Deliver tests the flags in the same order, so it
            // never looks for the array that was not made.
            if (fragmented)
            {
                channel->slots = static_cast<FragmentSlot*>(TRELM_MALLOC(kMemTNET, sizeof(FragmentSlot) * windowSize));
                std::memset(channel->slots, 0, sizeof(FragmentSlot) * windowSize);
            }
            else if ((channel->flags & (kQosReliable | kQosSequenced)) == (kQosReliable | kQosSequenced))
            {
                channel->ordered = static_cast<NetEvent**>(TRELM_MALLOC(kMemTNET, sizeof(NetEvent*) * windowSize));
                // A null entry means a vacant place, so the array must start zeroed.
                std::memset(channel->ordered, 0, sizeof(NetEvent*) * windowSize);
            }
        }
    }

    // Puts every channel and group back to its starting numbers, as after Reset, without giving up
    // the arrays.
    void ReceiveChannels::Clear(ChannelSink& sink)
    {
        for (size_t i = 0; i < m_ChannelCount; ++i)
        {
            ChannelState& channel = m_Channels[i];
            if (channel.ordered != nullptr)
            {
                for (uint32_t k = 0; k < channel.windowSize; ++k)
                {
                    if (channel.ordered[k] != nullptr)
                        sink.Drop(channel.ordered[k]);
                    channel.ordered[k] = nullptr;
                }
            }
            if (channel.slots != nullptr)
                for (uint32_t k = 0; k < channel.windowSize; ++k)
                    DiscardSlot(channel.slots[k], sink);
            // The script thread may be taking the same message. The exchange gives the pointer to
            // one side only, so it is not both dropped and delivered.
            if (NetEvent* newest = channel.newest.exchange(nullptr, std::memory_order_acq_rel))
                sink.Drop(newest);
            channel.last = 0;
            channel.expected = 1;
            channel.oldestId = 1;
            channel.head = 0;
        }
        for (size_t g = 0; g < m_GroupCount; ++g)
        {
            GroupState& group = m_Groups[g];
            for (NetEvent*& slot : group.ring)
            {
                if (slot != nullptr)
                    sink.Drop(slot);
                slot = nullptr;
            }
            group.expected = 1;
            group.current = 0;
            group.lastCounter = 0;
            group.head = 0;
        }
    }

    // Whoever gets the pointer owns the message. Null means either an unknown channel or nothing
    // new since the last call.
    NetEvent* ReceiveChannels::TakeNewest(uint8_t channel)
    {
        if (channel >= m_ChannelCount)
            return nullptr;
        return m_Channels[channel].newest.exchange(nullptr, std::memory_order_acq_rel);
    }

    uint32_t ReceiveChannels::CountKept(uint8_t id) const
    {
        if (id >= m_ChannelCount)
            return 0;
        const ChannelState& channel = m_Channels[id];
        uint32_t kept = 0;
        if (channel.ordered != nullptr)
            for (uint32_t k = 0; k < channel.windowSize; ++k)
                kept += channel.ordered[k] != nullptr ? 1 : 0;
        // A slot that is done has already given up its fragments, so it adds nothing.
        if (channel.slots != nullptr)
            for (uint32_t k = 0; k < channel.windowSize; ++k)
                for (NetEvent* e = channel.slots[k].fragments; e != nullptr; e = e->next)
                    ++kept;
        // The ring is shared by the whole group, so only entries of this channel count.
        if (channel.group >= 0)
            for (NetEvent* e : m_Groups[channel.group].ring)
                kept += e != nullptr && e->channelId == id ? 1 : 0;
        if (channel.newest.load(std::memory_order_acquire) != nullptr)
            ++kept;
        return kept;
    }

    // Headers are read from the outside in: the 2-byte reliable number where the channel has one,
    // then the bytes of its own kind. Each step moves the event's data on, so the order of the
    // tests below is the order of the bytes. On kDone the event has been passed on or kept, and
    // the caller must not touch it.
    DeliveryResult ReceiveChannels::Deliver(NetEvent* event, ReliableReceiveWindow& window, ChannelSink& sink, bool* reliable)
    {
        ChannelState& channel = m_Channels[event->channelId];
        const bool isReliable = (channel.flags & kQosReliable) != 0;
        const uint8_t* header = nullptr;
        // A message too short for its own channel header is no message any sender writes.
        if ((channel.flags & kQosAllCost) != 0 || (isReliable && channel.group >= 0))
        {
            if (!Consume(event, 2, &header))
                return DeliveryResult::kViolation;
            // A number the window refuses ends here, with *reliable left as the caller set it. An
            // accepted one sets *reliable even if the channel then drops the message as stale.
            if (!window.Accept(ReadBigEndian16(header)))
            {
                sink.Drop(event);
                return DeliveryResult::kDone;
            }
            *reliable = true;
        }
        if ((channel.flags & kQosStateUpdate) != 0)
        {
            if (!Consume(event, 1, &header))
                return DeliveryResult::kViolation;
            if (!IsNewer8(header[0], channel.last))
            {
                sink.Drop(event);
                return DeliveryResult::kDone;
            }
            channel.last = header[0];
            // A message still in place was not yet taken by the script, so the marker queued for
            // it serves the new one too. Three updates before one take give one marker and two
            // drops.
            if (NetEvent* older = channel.newest.exchange(event, std::memory_order_acq_rel))
                sink.Drop(older);
            else
                sink.QueueNewestMarker(*event);
            return DeliveryResult::kDone;
        }
        // This comes before the sequenced test, because a fragmented channel has no ordered array
        // to use there.
        if ((channel.flags & kQosFragmented) != 0)
            return DeliverFragment(channel, event, sink);
        if ((channel.flags & kQosSequenced) != 0)
        {
            if (!Consume(event, 1, &header))
                return DeliveryResult::kViolation;
            if (isReliable)
            {
                DeliverOrdered(channel.ordered, channel.windowSize, &channel.head, &channel.expected, header[0], event, sink, nullptr);
            }
            else if (IsNewer8(header[0], channel.last))
            {
                // Gaps are not waited for: after 5, the arrival of 9 is queued at once, and 7
                // coming later is dropped.
                channel.last = header[0];
                sink.Queue(event);
            }
            else
            {
                sink.Drop(event);
            }
            return DeliveryResult::kDone;
        }
        if (channel.group >= 0)
        {
            GroupState& group = m_Groups[channel.group];
            if (isReliable)
            {
                if (!Consume(event, 1, &header))
                    return DeliveryResult::kViolation;
                DeliverOrdered(group.ring, kSharedOrderRing, &group.head, &group.expected, header[0], event, sink, &group);
                return DeliveryResult::kDone;
            }
            // Three bytes: the number of reliable group messages this one belongs after, then a
            // 16-bit counter.
            if (!Consume(event, 3, &header))
                return DeliveryResult::kViolation;
            const uint16_t counter = ReadBigEndian16(header + 1);
            // An unreliable member never waits. With current at 2, a message marked 3 is dropped,
            // as is one marked 1; among those marked 2, one is dropped when the last counter
            // accepted is later than its own.
            if (header[0] == group.current && !IsLater16(group.lastCounter, counter))
            {
                group.lastCounter = counter;
                sink.Queue(event);
            }
            else
            {
                sink.Drop(event);
            }
            return DeliveryResult::kDone;
        }
        // With no ordering of any kind the message goes out as it arrives.
        sink.Queue(event);
        return DeliveryResult::kDone;
    }

    // Stores the event in its place, then queues the unbroken run that starts at the expected
    // number. With 5 expected, 6 and 7 are kept; when 5 arrives all three are queued and 8 is
    // expected. It takes the ring by pointers so that channels and groups can share it.
    void ReceiveChannels::DeliverOrdered(NetEvent** slots, uint32_t size, uint32_t* head, uint8_t* expected, uint8_t sequence, NetEvent* event, ChannelSink& sink, GroupState* group)
    {
        // The distance wraps: with 254 expected, sequence 1 is 3 ahead. An already delivered 4
        // with 5 expected gives 255, which falls outside the ring and is dropped like one too far
        // ahead.
        const uint32_t ahead = uint8_t(sequence - *expected);
        NetEvent** slot = ahead < size ? &slots[(*head + ahead) % size] : nullptr;
        // A filled slot means this sequence is already waiting, so the newcomer is a duplicate.
        if (slot == nullptr || *slot != nullptr)
        {
            sink.Drop(event);
            return;
        }
        *slot = event;
        while (slots[*head] != nullptr)
        {
            NetEvent* next = slots[*head];
            slots[*head] = nullptr;
            *head = (*head + 1) % size;
            *expected = uint8_t(*expected + 1);
            // Each reliable delivery opens a new stretch for the unreliable members, whose counter
            // starts over with it.
            if (group != nullptr)
            {
                group->current = uint8_t(group->current + 1);
                group->lastCounter = 0;
            }
            sink.Queue(next);
        }
    }

    void ReceiveChannels::AdvanceOldest(ChannelState& channel)
    {
        channel.oldestId = uint8_t(channel.oldestId + 1);
        channel.head = (channel.head + 1) % channel.windowSize;
        // Message ids skip 0: its slot is passed over at once.
        if (channel.oldestId == 0)
        {
            // Distances between ids still count 0, so head has to step over its slot as well. With
            // 255 the oldest, id 1 is 2 ahead; after this call 1 is the oldest and head has moved
            // by 2, onto the same slot.
            channel.oldestId = 1;
            channel.head = (channel.head + 1) % channel.windowSize;
        }
    }

    void ReceiveChannels::DiscardSlot(FragmentSlot& slot, ChannelSink& sink)
    {
        for (NetEvent* e = slot.fragments; e != nullptr;)
        {
            // The link is read before Drop, which gives the record away.
            NetEvent* next = e->next;
            e->next = nullptr;
            sink.Drop(e);
            e = next;
        }
        // Zeroing also clears used and done, so the slot is free for another id.
        std::memset(&slot, 0, sizeof(slot));
    }

    // Needs a slot whose received equals its count. It leaves used and the counts as they are on
    // success, so the caller has to clear the slot or mark it done.
    void ReceiveChannels::Reassemble(FragmentSlot& slot, ChannelSink& sink)
    {
        NetEvent* first = slot.fragments;
        // A message in one piece needs no copy: the event goes on with its data where it was.
        if (slot.count == 1)
        {
            first->next = nullptr;
            slot.fragments = nullptr;
            sink.Queue(first);
            return;
        }
        NetEvent* ordered[kMaxFragments] = {};
        // The chain is in no useful order, so it is sorted by index. Each index was accepted once
        // and lies below count, so a full count leaves no gap among the entries.
        for (NetEvent* e = slot.fragments; e != nullptr; e = e->next)
            ordered[e->fragmentIndex] = e;
        uint8_t* block = static_cast<uint8_t*>(sink.AllocateBlock(slot.bytes));
        if (block == nullptr)
        {
            // Without a block the whole message is dropped, and the caller still moves the window
            // past its id.
            DiscardSlot(slot, sink);
            return;
        }
        size_t offset = 0;
        for (uint32_t i = 0; i < slot.count; ++i)
        {
            std::memcpy(block + offset, ordered[i]->data, ordered[i]->length);
            offset += ordered[i]->length;
        }
        // The first fragment's record becomes the message, so its connection and channel carry
        // over.
        NetEvent* message = ordered[0];
        for (uint32_t i = 1; i < slot.count; ++i)
        {
            ordered[i]->next = nullptr;
            sink.Drop(ordered[i]);
        }
        // The packet may go only now that the bytes are copied; data then has to point at the
        // block.
        sink.ReleasePacket(message);
        message->next = nullptr;
        message->block = block;
        message->data = block;
        // The cast loses nothing, because DeliverFragment refuses fragments that would take the
        // total past 0xFFFF.
        message->length = uint16_t(slot.bytes);
        message->fragmentIndex = 0;
        slot.fragments = nullptr;
        sink.Queue(message);
    }

    DeliveryResult ReceiveChannels::DeliverFragment(ChannelState& channel, NetEvent* event, ChannelSink& sink)
    {
        const uint8_t* header = nullptr;
        uint8_t id = 0;
        uint8_t index = 0;
        uint8_t count = 1;
        // A combined message carries its id alone and counts as fragment 0 of 1.
        if (event->combined != 0)
        {
            if (!Consume(event, 1, &header))
                return DeliveryResult::kViolation;
            id = header[0];
        }
        else
        {
            if (!Consume(event, 3, &header))
                return DeliveryResult::kViolation;
            id = header[0];
            index = header[1];
            count = header[2];
        }
        // The peer chooses these bytes: an index outside the count or a count no sender makes
        // would place a fragment outside its message.
        if (count == 0 || count > kMaxFragments || index >= count || id == 0)
            return DeliveryResult::kViolation;
        event->messageId = id;
        event->fragmentIndex = index;
        event->fragmentCount = count;

        const bool isReliable = (channel.flags & kQosReliable) != 0;
        const bool sequenced = (channel.flags & kQosSequenced) != 0;
        // With oldest id 1, id 3 is 2 ahead. With oldest id 3, id 1 gives 254, which marks it as
        // old.
        uint32_t ahead = uint8_t(id - channel.oldestId);
        if (!isReliable)
        {
            // Half the number range or more ahead is taken as behind.
            if (ahead >= 128)
            {
                sink.Drop(event);
                return DeliveryResult::kDone;
            }
            if (ahead >= channel.windowSize)
            {
                // Everything kept is older than this message: the unreliable channel lets it go.
                for (uint32_t k = 0; k < channel.windowSize; ++k)
                    DiscardSlot(channel.slots[k], sink);
                // The window restarts at this message. With 34 slots and oldest id 1, id 40 is 39
                // ahead: all slots are emptied, 40 becomes the oldest and takes slot 0.
                channel.oldestId = id;
                channel.head = 0;
                ahead = 0;
            }
        }
        else if (ahead >= channel.windowSize)
        {
            // A reliable window does not jump, because that would throw away messages still being
            // gathered. Ids behind it and too far ahead are both dropped.
            sink.Drop(event);
            return DeliveryResult::kDone;
        }
        FragmentSlot& slot = channel.slots[(channel.head + ahead) % channel.windowSize];
        // A done slot means its message was already queued. On a sequenced channel a one-piece
        // message for a used slot is dropped here, before the comparison of counts can call it a
        // violation.
        if (slot.done || (slot.used && slot.id != id) || (sequenced && count == 1 && slot.used))
        {
            sink.Drop(event);
            return DeliveryResult::kDone;
        }
        if (!slot.used)
        {
            slot.used = true;
            slot.id = id;
            slot.count = count;
        }
        else if (slot.count != count)
        {
            return DeliveryResult::kViolation;
        }
        // Counting a repeated fragment would let received reach count with an index still missing.
        if (HasArrived(slot.arrived, index))
        {
            sink.Drop(event);
            return DeliveryResult::kDone;
        }
        // A message longer than any send can make (and than a message length can say).
        if (slot.bytes + event->length > 0xFFFF)
            return DeliveryResult::kViolation;
        // From here the slot owns the event. Each violation returns before this point, so the
        // caller still has the event to dispose of.
        MarkArrived(slot.arrived, index);
        slot.bytes += event->length;
        ++slot.received;
        // Fragments are put on the front of the chain, the latest first; Reassemble sorts them.
        event->next = slot.fragments;
        slot.fragments = event;

        if (!sequenced)
        {
            if (slot.received == slot.count)
            {
                Reassemble(slot, sink);
                // The slot stays marked until the older ids are finished, so late copies are
                // recognised. If 2 completes before 1 it is queued at once; when 1 completes, both
                // slots are cleared and 3 becomes the oldest.
                slot.done = true;
            }
            while (channel.slots[channel.head].done)
            {
                std::memset(&channel.slots[channel.head], 0, sizeof(FragmentSlot));
                AdvanceOldest(channel);
            }
            return DeliveryResult::kDone;
        }
        for (;;)
        {
            // Here a complete message waits for every older one: 2 is kept until 1 is whole, then
            // both are queued in this loop. A vacant or partial oldest slot ends it.
            FragmentSlot& oldest = channel.slots[channel.head];
            if (!oldest.used || oldest.received != oldest.count)
                break;
            Reassemble(oldest, sink);
            // The slot is cleared before head leaves it, since a later id will use the same place.
            std::memset(&oldest, 0, sizeof(FragmentSlot));
            AdvanceOldest(channel);
        }
        return DeliveryResult::kDone;
    }
}
