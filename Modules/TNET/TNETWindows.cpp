/*
 * Tracks a connection's 16-bit sequence numbers: packets that arrived, reliable numbers received,
 * and reliable numbers the peer has yet to acknowledge. DuplicateWindow slides a bitmap by single
 * positions, while the two reliable windows are byte rings that move eight numbers at a time.
 * WriteAckField sends a base and bytes that the other side's ApplyAckField lines up with its own
 * ring, releasing kept items and making room for Store. Both reliable windows need Reset first,
 * with the same acksType at both ends; until then they refuse everything.
 */
#include "Modules/TNET/TNETWindows.h"

#include "Modules/TNET/TNETTimer.h"
#include "Modules/TNET/TNETUtility.h"

#include <cstring>

namespace TNET
{
    // ---- DuplicateWindow -----------------------------------------------------------------------

    void DuplicateWindow::Initialise(uint16_t sequence)
    {
        // Set bits count as arrived, so positions from before the first packet are never reported
        // as lost, and a repeat of that packet is a duplicate.
        for (uint64_t& word : m_Bits)
            word = ~uint64_t(0);
        m_Newest = sequence;
        m_Initialised = true;
    }

    // Moves bit k to bit k + d and clears the lowest d bits; 70 is one whole word plus 6 bits.
    // Running from the highest word down reads each source word before it is overwritten.
    void DuplicateWindow::ShiftBy(uint32_t d)
    {
        const uint32_t words = d / 64;
        const uint32_t bits = d % 64;
        constexpr int kWords = int(kSize / 64);
        for (int i = kWords - 1; i >= 0; --i)
        {
            const int from = i - int(words);
            uint64_t value = from >= 0 ? m_Bits[from] << bits : 0;
            if (bits != 0 && from - 1 >= 0)
                value |= m_Bits[from - 1] >> (64 - bits);
            m_Bits[i] = value;
        }
    }

    DuplicateWindow::Result DuplicateWindow::Accept(uint16_t sequence, uint32_t* lost)
    {
        *lost = 0;
        if (IsLater16(sequence, m_Newest))
        {
            const uint32_t d = uint16_t(sequence - m_Newest);
            if (d > kSize)
                return Result::kTooFarAhead;
            // The d oldest positions leave the window: the clear ones never arrived.
            for (uint32_t k = kSize - d; k < kSize; ++k)
                *lost += TestBit(k) ? 0 : 1;
            ShiftBy(d);
            SetBit(0);
            m_Newest = sequence;
            return Result::kAccepted;
        }
        const uint32_t k = uint16_t(m_Newest - sequence);
        // Older than the window holds: taken as new, nothing counted.
        if (k >= kSize)
            return Result::kAccepted;
        if (TestBit(k))
            return Result::kDuplicate;
        SetBit(k);
        return Result::kAccepted;
    }

    // ---- ReliableReceiveWindow -----------------------------------------------------------------

    void ReliableReceiveWindow::Reset(uint8_t acksType)
    {
        m_ByteCount = 4u * acksType;
        std::memset(m_Bytes, 0, sizeof(m_Bytes));
        m_Head = 0;
        // The window starts out covering 1 .. N, so the first number expected is 1. The base stays
        // a multiple of 8 because Accept moves it by whole bytes.
        m_Base = uint16_t(m_ByteCount * 8);
    }

    bool ReliableReceiveWindow::Accept(uint16_t s)
    {
        if (m_ByteCount == 0)
            return false;
        const uint32_t size = m_ByteCount * 8;
        // The lowest number of a byte takes the top bit: 33 gives 0x80 and 40 gives 0x01.
        const uint8_t bit = uint8_t(1u << (uint16_t(0 - s) % 8));
        if (!IsLater16(s, m_Base))
        {
            const uint32_t behind = uint16_t(m_Base - s);
            if (behind >= size)
                return false;
            uint8_t& byte = m_Bytes[(m_Head + m_ByteCount - 1 - behind / 8) % m_ByteCount];
            if ((byte & bit) != 0)
                return false;
            byte |= bit;
            return true;
        }
        const uint32_t ahead = uint16_t(s - m_Base);
        if (ahead > size)
            return false;
        const uint32_t advance = (ahead + 7) / 8;
        // Checks every departing byte before changing any, so a refusal leaves the window as it
        // was. Dropping a byte with a gap would make its missing numbers too old to accept.
        for (uint32_t i = 0; i < advance; ++i)
        {
            if (m_Bytes[(m_Head + i) % m_ByteCount] != 0xFF)
                return false;
        }
        // The departing bytes become the newest ones once the head moves, so they are emptied
        // first.
        for (uint32_t i = 0; i < advance; ++i)
            m_Bytes[(m_Head + i) % m_ByteCount] = 0;
        m_Head = (m_Head + advance) % m_ByteCount;
        m_Base = uint16_t(m_Base + 8 * advance);
        m_Bytes[(m_Head + m_ByteCount - 1) % m_ByteCount] |= bit;
        return true;
    }

    void ReliableReceiveWindow::WriteAckField(uint8_t* out) const
    {
        WriteBigEndian16(out, m_Base);
        for (uint32_t i = 0; i < m_ByteCount; ++i)
            out[2 + i] = m_Bytes[(m_Head + i) % m_ByteCount];
    }

    // ---- ReliableSendWindow --------------------------------------------------------------------

    void ReliableSendWindow::Reset(uint8_t acksType)
    {
        m_SlotCount = 32u * acksType;
        // Slots are cleared without a callback, so items still kept have to go through ReleaseAll
        // before this.
        std::memset(m_Slots, 0, sizeof(m_Slots));
        std::memset(m_Acked, 0, sizeof(m_Acked));
        m_Head = 0;
        m_Bound = uint16_t(m_SlotCount);
        m_Counter = 0;
    }

    // Slots follow the ring of acknowledged bits rather than s mod W: 96 numbers do not divide
    // the 16-bit range, so s mod 96 would put two numbers of one window in one slot at the wrap.
    uint32_t ReliableSendWindow::SlotOf(uint16_t s) const
    {
        const uint16_t oldest = uint16_t(m_Bound - m_SlotCount + 1);
        // A number keeps its slot as the window moves, since each byte adds 8 to the head term and
        // takes 8 off the offset. With 32 slots, head 1 and bound 40, number 33 gets (8 + 24) % 32
        // = 0, the slot number 1 had.
        return (m_Head * 8 + uint16_t(s - oldest)) % m_SlotCount;
    }

    bool ReliableSendWindow::HasRoom(uint32_t count) const
    {
        return m_SlotCount != 0 && !IsLater16(uint16_t(m_Counter + count), m_Bound);
    }

    bool ReliableSendWindow::Store(void* item, uint16_t* sequence)
    {
        if (!HasRoom(1))
            return false;
        const uint16_t next = uint16_t(m_Counter + 1);
        void*& slot = m_Slots[SlotOf(next)];
        if (slot != nullptr)
            return false;
        slot = item;
        m_Counter = next;
        *sequence = next;
        return true;
    }

    ReliableSendWindow::AckResult ReliableSendWindow::ApplyAckField(uint16_t peerBase, const uint8_t* peerBytes, ReleaseFunction release, void* context)
    {
        // An honest base moves in whole bytes from a multiple of 8; any other would map the
        // peer's bits onto the wrong numbers.
        if (m_SlotCount == 0 || IsLater16(peerBase, m_Bound) || peerBase % 8 != 0)
            return AckResult::kRefused;
        const uint32_t behind = uint16_t(m_Bound - peerBase);
        if (behind > m_SlotCount)
            return AckResult::kTooOld;
        const uint32_t bytes = m_SlotCount / 8;
        // Peer byte j matches own byte j - shift. With 32 slots, bound 64 and peer base 48, shift
        // is 2 and peer byte 2 covers 33 .. 40, the oldest byte here; the two before it have
        // already left this window.
        const uint32_t shift = behind / 8;
        const uint16_t oldest = uint16_t(m_Bound - m_SlotCount + 1);
        for (uint32_t j = shift; j < bytes; ++j)
        {
            uint8_t& own = m_Acked[(m_Head + j - shift) % bytes];
            const uint8_t fresh = uint8_t(peerBytes[j] & ~own);
            for (uint32_t n = 0; n < 8 && fresh != 0; ++n)
            {
                const uint8_t bit = uint8_t(0x80u >> n);
                if ((fresh & bit) == 0)
                    continue;
                const uint16_t s = uint16_t(oldest + 8 * (j - shift) + n);
                if (IsLater16(s, m_Counter))
                    continue; // not handed out yet
                own |= bit;
                void*& slot = m_Slots[SlotOf(s)];
                if (slot != nullptr)
                {
                    void* item = slot;
                    slot = nullptr;
                    release(context, item);
                }
            }
        }
        // Only complete bytes leave, oldest first, and each raises the bound by 8. The byte is
        // zeroed for the numbers that enter, which also ends the loop after one round at most.
        while (m_Acked[m_Head] == 0xFF)
        {
            m_Acked[m_Head] = 0;
            m_Head = (m_Head + 1) % bytes;
            m_Bound = uint16_t(m_Bound + 8);
        }
        return AckResult::kApplied;
    }

    void ReliableSendWindow::ReleaseAll(ReleaseFunction release, void* context)
    {
        // Only the slots are emptied; counter, bound and acknowledged bits stay until Reset.
        for (uint32_t i = 0; i < m_SlotCount; ++i)
        {
            if (m_Slots[i] != nullptr)
            {
                void* item = m_Slots[i];
                m_Slots[i] = nullptr;
                release(context, item);
            }
        }
    }
}
