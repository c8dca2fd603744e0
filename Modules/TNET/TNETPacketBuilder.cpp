/*
 * Plans a packet by arithmetic first and writes it afterwards. Begin sets the bounds, Add works
 * out the size the packet would have with one more message and records it only if everything fits,
 * and Finish writes the recorded entries through WriteEntry. AppendResend is the exception,
 * copying its bytes at once. The sizes from ItemSize and BlockSize must agree byte for byte with
 * what WriteEntry and Finish write, because the writing side checks no bounds. Sequence and
 * reliable numbers are taken in Finish, so a refused message uses none.
 */
#include "Modules/TNET/TNETPacketBuilder.h"

#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETSendChannels.h"
#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETWindows.h"

#include <cstring>

namespace TNET
{
    // The entry and message arrays keep their old contents; the zeroed counts are what makes them
    // unused. Anything added but not finished is forgotten.
    void PacketBuilder::Begin(uint8_t* packet, size_t capacity, size_t headerSize, size_t resendBytes)
    {
        m_Packet = packet;
        m_Capacity = capacity;
        m_HeaderSize = headerSize;
        m_ResendBytes = resendBytes;
        m_OutsideBlock = resendBytes;
        m_InsideBlock = 0;
        m_Size = headerSize + resendBytes;
        m_NumbersTaken = 0;
        m_EntryCount = 0;
        m_MessageCount = 0;
    }

    bool PacketBuilder::AppendResend(const uint8_t* bytes, size_t length)
    {
        // m_Size also counts items added but not yet written, so a resend cannot take the room
        // promised to them.
        if (m_Size + length > m_Capacity)
            return false;
        // Resends sit right behind the header; the new items are written behind them at the end.
        std::memcpy(m_Packet + m_HeaderSize + m_ResendBytes, bytes, length);
        m_ResendBytes += length;
        m_OutsideBlock += length;
        m_Size += length;
        return true;
    }

    // The channel byte, a marker byte when combined, the length field and the inner bytes. Three
    // parts taking 14 bytes under a one-byte length give 2 + 1 + 14 = 17.
    size_t PacketBuilder::ItemSize(const Entry& entry)
    {
        const size_t inner = entry.headerSize + entry.contentSize;
        // The clamp comes before the cast because 65,540 would wrap to 4 and look tiny. Add
        // refuses such an item afterwards.
        return (entry.count > 1 ? 2 : 1) + GetLengthSize(uint16_t(inner > kMaxItemLength ? kMaxItemLength + 1 : inner)) + inner;
    }

    // The block's length field covers its 2-byte number as well as the items, hence 2 + inner. An
    // empty block costs nothing, as Finish then writes none.
    size_t PacketBuilder::BlockSize(size_t inner) const
    {
        return inner == 0 ? 0 : 1 + GetLengthSize(uint16_t(2 + inner > kMaxItemLength ? kMaxItemLength + 1 : 2 + inner)) + 2 + inner;
    }

    // Add asks this only for channels that hold at most one entry in a packet; other channels may
    // have several.
    PacketBuilder::Entry* PacketBuilder::FindEntry(uint8_t channel)
    {
        for (size_t i = 0; i < m_EntryCount; ++i)
            if (m_Entries[i].channel == channel)
                return &m_Entries[i];
        return nullptr;
    }

    // Nothing in the builder changes until all checks have passed, so a refused message can be
    // offered again to the next packet.
    PacketBuilder::AddResult PacketBuilder::Add(const OutgoingMessage& message, const ReliableSendWindow& window, void** replaced)
    {
        *replaced = nullptr;
        const uint8_t flags = m_Channels.GetFlags(message.channel);
        const bool reliable = (flags & kQosReliable) != 0;
        const bool shared = m_Channels.IsShared(message.channel);
        const bool numbered = (flags & kQosAllCost) != 0 || (reliable && shared);
        const bool fragmented = (flags & kQosFragmented) != 0;
        const bool stateUpdate = (flags & kQosStateUpdate) != 0;

        Entry entry{};
        entry.inBlock = reliable && !numbered;
        entry.numbered = numbered;
        entry.combinable = !numbered && !fragmented && !stateUpdate && !shared;
        entry.channel = message.channel;
        // The order of these choices must match the branches in WriteEntry, or the length field
        // would not fit the bytes behind it.
        entry.headerSize = uint8_t(numbered ? 2 : fragmented ? 3 : (flags & (kQosSequenced | kQosStateUpdate)) != 0 ? 1 : 0);
        entry.count = 1;
        entry.contentSize = message.length;

        Entry* existing = (entry.combinable || stateUpdate) ? FindEntry(message.channel) : nullptr;
        size_t oldItem = 0;
        Entry updated = entry;
        if (existing != nullptr)
        {
            oldItem = ItemSize(*existing);
            updated = *existing;
            if (stateUpdate)
            {
                updated.contentSize = message.length;
            }
            else
            {
                const MessageRef& first = m_Messages[existing->firstMessage];
                // The first message was counted without a length of its own and gets one when a
                // second joins. With "one" then "two" the content goes from 3 to 3 - 3 + 4 + 4 =
                // 8, and "three" makes it 14.
                const size_t firstPart = existing->count == 1 ? GetLengthSize(first.message.length) + first.message.length : 0;
                updated.contentSize = uint32_t(existing->contentSize - (existing->count == 1 ? first.message.length : 0) + firstPart +
                                               GetLengthSize(message.length) + message.length);
                ++updated.count;
            }
        }
        else if (m_EntryCount == kMaxEntries)
        {
            return AddResult::kFull;
        }
        // A newer state update reuses the slot of the message it replaces, so it needs no free
        // one.
        if (existing == nullptr || !stateUpdate)
        {
            if (m_MessageCount == kMaxEntries)
                return AddResult::kFull;
        }

        // Reliable numbers: one for each numbered item and one for the block, and a numbered
        // item keeps one spare for a block.
        uint32_t numbers = m_NumbersTaken;
        if (numbered)
            numbers += 1;
        else if (entry.inBlock && m_InsideBlock == 0)
            numbers += 1;
        // A message joining a block that has its number already skips this check. In an empty
        // packet a numbered item asks for room for 2 and a block for 1.
        if (numbers != m_NumbersTaken && !window.HasRoom(numbered ? numbers + 1 : numbers))
            return AddResult::kNoReliableRoom;

        // The entry's old size is swapped for its new one, and the block's total is worked out
        // afresh because its length field can grow with it.
        const size_t newItem = ItemSize(updated);
        const size_t inner = updated.headerSize + updated.contentSize;
        size_t outside = m_OutsideBlock;
        size_t insideBlock = m_InsideBlock;
        if (updated.inBlock)
            insideBlock = insideBlock - oldItem + newItem;
        else
            outside = outside - oldItem + newItem;
        const size_t size = m_HeaderSize + outside + BlockSize(insideBlock);
        // With only the header in the packet, another of the same capacity would refuse the
        // message too, so the caller must not just try again. Otherwise kFull tells it to go on in
        // the next packet.
        if (inner > kMaxItemLength || 2 + insideBlock > kMaxItemLength || size > m_Capacity)
            return IsEmpty() ? AddResult::kTooLarge : AddResult::kFull;

        MessageRef* ref = nullptr;
        if (existing != nullptr && stateUpdate)
        {
            ref = &m_Messages[existing->firstMessage];
            *replaced = ref->message.owner;
            // Only the message is overwritten; its place and its link stay. The old owner has to
            // be read before this.
            ref->message = message;
        }
        else
        {
            const int32_t index = int32_t(m_MessageCount++);
            m_Messages[index] = MessageRef{message, -1};
            if (existing != nullptr)
            {
                // existing still names the old tail here, since updated is copied over it only
                // below.
                m_Messages[existing->lastMessage].next = index;
                updated.lastMessage = index;
            }
            else
            {
                updated.firstMessage = index;
                updated.lastMessage = index;
            }
        }
        if (existing != nullptr)
            *existing = updated;
        else
            m_Entries[m_EntryCount++] = updated;
        m_OutsideBlock = outside;
        m_InsideBlock = insideBlock;
        m_NumbersTaken = numbers;
        m_Size = size;
        return AddResult::kAdded;
    }

    // Writes one entry and returns the position behind it. The number is used by numbered entries
    // only; entries inside the block pass 0.
    uint8_t* PacketBuilder::WriteEntry(uint8_t* out, const Entry& entry, uint16_t reliableNumber) const
    {
        const MessageRef& first = m_Messages[entry.firstMessage];
        const uint8_t flags = m_Channels.GetFlags(entry.channel);
        if (entry.count > 1)
            *out++ = kCombinedMarker;
        *out++ = entry.channel;
        out += WriteLength(out, uint16_t(entry.headerSize + entry.contentSize));
        if (entry.numbered)
        {
            WriteBigEndian16(out, reliableNumber);
            out += 2;
        }
        else if ((flags & kQosFragmented) != 0)
        {
            *out++ = first.message.messageId;
            *out++ = first.message.fragmentIndex;
            *out++ = first.message.fragmentCount;
        }
        else if ((flags & (kQosSequenced | kQosStateUpdate)) != 0)
        {
            *out++ = entry.sequence;
        }
        if (entry.count == 1)
        {
            if (first.message.length != 0)
                std::memcpy(out, first.message.payload, first.message.length);
            return out + first.message.length;
        }
        // Parts follow their links in the order they were added, each behind its own length; -1
        // ends the chain.
        for (int32_t i = entry.firstMessage; i >= 0; i = m_Messages[i].next)
        {
            const OutgoingMessage& part = m_Messages[i].message;
            out += WriteLength(out, part.length);
            if (part.length != 0)
                std::memcpy(out, part.payload, part.length);
            out += part.length;
        }
        return out;
    }

    // Items outside the block are written first, in the order their entries were made, and the
    // block last.
    size_t PacketBuilder::Finish(ReliableSendWindow& window, KeepFunction keep, void* context)
    {
        uint8_t* out = m_Packet + m_HeaderSize + m_ResendBytes;
        for (size_t i = 0; i < m_EntryCount; ++i)
        {
            Entry& entry = m_Entries[i];
            const uint8_t flags = m_Channels.GetFlags(entry.channel);
            // Done before the skip below, so entries inside the block get their sequence here as
            // well.
            if ((flags & (kQosSequenced | kQosStateUpdate)) != 0 && (flags & kQosFragmented) == 0)
                entry.sequence = m_Channels.NextSequence(entry.channel);
            if (entry.inBlock)
                continue;
            uint8_t* start = out;
            // The number is read ahead of Store because it has to be in the bytes before keep is
            // told their span. The window must not move in between.
            const uint16_t number = uint16_t(window.GetCounter() + 1);
            out = WriteEntry(out, entry, number);
            if (entry.numbered)
            {
                void* record = keep(context, size_t(start - m_Packet), size_t(out - start), number, (flags & kQosAllCost) != 0);
                uint16_t stored = 0;
                window.Store(record, &stored);
            }
        }
        if (m_InsideBlock != 0)
        {
            uint8_t* start = out;
            const uint16_t number = uint16_t(window.GetCounter() + 1);
            *out++ = kReliableBlockMarker;
            out += WriteLength(out, uint16_t(2 + m_InsideBlock));
            WriteBigEndian16(out, number);
            out += 2;
            for (size_t i = 0; i < m_EntryCount; ++i)
                if (m_Entries[i].inBlock)
                    out = WriteEntry(out, m_Entries[i], 0);
            // One record stands for the whole block, so its messages are kept and resent together.
            // All-cost entries are numbered and so not in here, hence false.
            void* record = keep(context, size_t(start - m_Packet), size_t(out - start), number, false);
            uint16_t stored = 0;
            window.Store(record, &stored);
        }
        return size_t(out - m_Packet);
    }
}
