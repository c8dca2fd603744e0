#pragma once
// The windows a connection keeps over sequence numbers: the duplicate-packet window over the
// 16-bit packet sequence, and the reliable receive and send windows of 32 * acksType numbers
// (acksType 1 .. 4) whose bits travel as the ack field of every user packet. Numbers compare
// with 16-bit wrap-around. The owning worker's thread only.

#include <cstddef>
#include <cstdint>

namespace TNET
{
    // 512 bits: bit k set means the packet newest - k arrived.
    class DuplicateWindow
    {
    public:
        static constexpr uint32_t kSize = 512;

        enum class Result
        {
            kAccepted,
            kDuplicate,
            kTooFarAhead,        // more than 512 newer: the connection cannot go on
        };

        // By the first packet of the connection: all bits set, sequence the newest.
        void Initialise(uint16_t sequence);
        bool IsInitialised() const { return m_Initialised; }
        // lost receives the packets skipped over by a newer one (0 otherwise).
        Result Accept(uint16_t sequence, uint32_t* lost);
        uint16_t GetNewest() const { return m_Newest; }

    private:
        bool TestBit(uint32_t k) const { return (m_Bits[k / 64] >> (k % 64)) & 1; }
        void SetBit(uint32_t k) { m_Bits[k / 64] |= uint64_t(1) << (k % 64); }
        void ShiftBy(uint32_t d);

        uint64_t m_Bits[kSize / 64] = {};
        uint16_t m_Newest = 0;
        bool m_Initialised = false;
    };

    // The numbers base - N + 1 .. base received so far, N = 32 * acksType, as a ring of N / 8
    // bytes; the byte at the head holds the oldest eight, most significant bit first.
    class ReliableReceiveWindow
    {
    public:
        static constexpr uint32_t kMaxBytes = 16;

        // acksType 1 .. 4.
        void Reset(uint8_t acksType);
        // True when s is new and inside the window (which moves ahead over fully received
        // bytes); false for a duplicate, a number too old, or one too far ahead.
        bool Accept(uint16_t s);
        // The ack field: the base in network order, then the ring from its head (2 + N / 8 bytes).
        void WriteAckField(uint8_t* out) const;

        uint16_t GetBase() const { return m_Base; }
        uint32_t GetByteCount() const { return m_ByteCount; }

    private:
        uint8_t m_Bytes[kMaxBytes] = {};
        uint32_t m_ByteCount = 0;
        uint32_t m_Head = 0;
        uint16_t m_Base = 0;
    };

    // The reliable blocks and messages sent and not yet acknowledged: the numbers bound - W + 1
    // .. bound, W = 32 * acksType, each with a slot. The counter is the
    // connection's reliable sequence counter: the last number handed out.
    class ReliableSendWindow
    {
    public:
        static constexpr uint32_t kMaxSlots = 128;

        enum class AckResult
        {
            kApplied,
            kTooOld,             // ignored
            kRefused,            // a base ahead of the bound, or off the byte grid: close
        };

        // Called for each item an ack releases, with its slot's item.
        typedef void (*ReleaseFunction)(void* context, void* item);

        void Reset(uint8_t acksType);
        // Room for count more numbers.
        bool HasRoom(uint32_t count) const;
        // Hands out the next number; item is kept in its slot for resending (item may be null
        // for a number that is not kept). False, nothing kept and no number used, when the
        // window is full.
        bool Store(void* item, uint16_t* sequence);
        // Applies a peer's ack field (its base and W / 8 bytes, oldest first), releasing every
        // kept item it newly acknowledges. Bits for numbers not handed out yet are ignored.
        AckResult ApplyAckField(uint16_t peerBase, const uint8_t* peerBytes, ReleaseFunction release, void* context);
        // Every kept item, slot order, emptied as it goes (the connection's reset).
        void ReleaseAll(ReleaseFunction release, void* context);

        // The item kept for a number inside the window, or null.
        void* GetItem(uint16_t sequence) const { return m_Slots[SlotOf(sequence)]; }
        uint16_t GetBound() const { return m_Bound; }
        uint16_t GetCounter() const { return m_Counter; }
        uint32_t GetSlotCount() const { return m_SlotCount; }

    private:
        uint32_t SlotOf(uint16_t s) const;

        void* m_Slots[kMaxSlots] = {};
        uint8_t m_Acked[kMaxSlots / 8] = {};
        uint32_t m_SlotCount = 0;
        uint32_t m_Head = 0;
        uint16_t m_Bound = 0;
        uint16_t m_Counter = 0;
    };
}
