#pragma once
// PacketBuilder: turns queued messages into the items of one user packet. Unreliable messages
// go first, each channel's messages after its first combined into one item (254); reliable
// channels' messages go into one reliable block (255) numbered as a whole; all-cost messages
// and reliable members of a shared-order group go as items numbered each on their own; a
// fragment of a longer message and any message of a fragmented channel stand alone (each has
// its own message id, which a combined item could not carry). Resends are appended as the bytes
// first written. Sizes are exact: a packet never grows past its capacity and no item past the
// 32,767 bytes a length can say. The owning worker's thread.
//
// The messages' bytes must stay in place until Finish has written them.

#include <cstddef>
#include <cstdint>

namespace TNET
{
    class ReliableSendWindow;
    class SendChannels;

    // One message as the builder takes it: its channel, its payload (a shared-order group's
    // header already in front), and for a fragmented channel the fragment's id, index and count.
    struct OutgoingMessage
    {
        uint8_t channel = 0;
        const uint8_t* payload = nullptr;
        uint16_t length = 0;
        uint8_t messageId = 0;
        uint8_t fragmentIndex = 0;
        uint8_t fragmentCount = 1;
        void* owner = nullptr;          // the caller's record, handed back when replaced
    };

    class PacketBuilder
    {
    public:
        enum class AddResult
        {
            kAdded,
            kFull,              // it does not fit: the packet is complete
            kNoReliableRoom,    // the send window has no number left for it
            kTooLarge,          // it does not fit even an empty packet
        };

        // A kept reliable item: the bytes it was written as (inside the packet), its number, and
        // whether it is all-cost (resent on the all-cost timeout). Returns the record the send
        // window keeps for it (null: sent, not kept).
        typedef void* (*KeepFunction)(void* context, size_t offset, size_t length, uint16_t sequence, bool allCost);

        static constexpr size_t kMaxEntries = 512;

        explicit PacketBuilder(SendChannels& channels) : m_Channels(channels) {}

        // A packet of capacity bytes whose first headerSize bytes the caller writes; resendBytes
        // of resent items already follow the header.
        void Begin(uint8_t* packet, size_t capacity, size_t headerSize, size_t resendBytes = 0);
        size_t GetResendBytes() const { return m_ResendBytes; }
        // A resent item, its bytes as first written; false when it does not fit.
        bool AppendResend(const uint8_t* bytes, size_t length);
        // A state-update channel keeps its newest message only: *replaced receives the owner of
        // the message it replaces (null when none), which is the caller's to release.
        AddResult Add(const OutgoingMessage& message, const ReliableSendWindow& window, void** replaced);
        // Writes the items behind the header, numbering and keeping the reliable ones, and gives
        // the packet's length.
        size_t Finish(ReliableSendWindow& window, KeepFunction keep, void* context);

        // Bytes the packet will have when finished now.
        size_t GetSize() const { return m_Size; }
        size_t GetCapacity() const { return m_Capacity; }
        // Nothing but the header.
        bool IsEmpty() const { return m_Size == m_HeaderSize; }

    private:
        struct Entry
        {
            bool inBlock;               // inside the reliable block
            bool numbered;              // an item with its own reliable number
            bool combinable;            // later messages of its channel join it
            uint8_t channel;
            uint8_t headerSize;         // channel header bytes (the reliable number included)
            uint8_t sequence;           // sequenced and state-update channels
            uint16_t count;             // messages combined in it
            uint32_t contentSize;       // one message: its payload; combined: the sub-messages with their lengths
            int32_t firstMessage;       // index into m_Messages
            int32_t lastMessage;
        };

        static size_t ItemSize(const Entry& entry);
        size_t BlockSize(size_t inner) const;
        size_t SizeWith(size_t unreliableDelta, size_t innerDelta, bool blockNumber) const;
        uint8_t* WriteEntry(uint8_t* out, const Entry& entry, uint16_t reliableNumber) const;
        Entry* FindEntry(uint8_t channel);

        SendChannels& m_Channels;
        uint8_t* m_Packet = nullptr;
        size_t m_Capacity = 0;
        size_t m_HeaderSize = 0;
        size_t m_ResendBytes = 0;
        size_t m_OutsideBlock = 0;      // items outside the block, resends included
        size_t m_InsideBlock = 0;       // the block's items
        size_t m_Size = 0;
        uint32_t m_NumbersTaken = 0;    // reliable numbers this packet will use
        size_t m_EntryCount = 0;
        size_t m_MessageCount = 0;
        Entry m_Entries[kMaxEntries];
        struct MessageRef
        {
            OutgoingMessage message;
            int32_t next;
        };
        MessageRef m_Messages[kMaxEntries];
    };
}
