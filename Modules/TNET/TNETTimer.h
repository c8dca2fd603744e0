#pragma once
// TNETTimer: a worker's timer wheel. Time is cut into ticks of m_MinTimerTimeout milliseconds
// and the wheel holds m_MaxTimerTimeout / tick + 1 slots, each a bucket of five intrusive
// lists (resends, ping checks, connect attempts, ack flushes, scheduled sends). Scheduling
// and firing cost O(1) per entry; a delay under one tick lands in the next slot, one beyond
// the reach in the last. Times are unsigned 32-bit milliseconds compared with wrap-around.
// Network thread only.

#include <cstddef>
#include <cstdint>

namespace TNET
{
    // a is later than b (the difference, taken as signed, is positive).
    inline bool IsLater(uint32_t a, uint32_t b) { return int32_t(a - b) > 0; }
    inline bool IsLater16(uint16_t a, uint16_t b) { return int16_t(uint16_t(a - b)) > 0; }

    // The link an item of a timer list carries; unlinked when both pointers are null.
    struct TNETTimerLink
    {
        TNETTimerLink* prev = nullptr;
        TNETTimerLink* next = nullptr;

        bool IsLinked() const { return next != nullptr; }
        void Unlink();
    };

    // A circular list around a sentinel.
    class TNETTimerList
    {
    public:
        TNETTimerList() { m_Head.prev = m_Head.next = &m_Head; }
        TNETTimerList(const TNETTimerList&) = delete;
        TNETTimerList& operator=(const TNETTimerList&) = delete;

        bool IsEmpty() const { return m_Head.next == &m_Head; }
        void PushBack(TNETTimerLink* link);
        // The first entry, unlinked; null when empty.
        TNETTimerLink* PopFront();

    private:
        TNETTimerLink m_Head;
    };

    enum TimerListKind
    {
        kTimerResend = 0,        // message records
        kTimerPing = 1,          // ping and timeout checks (a connection's liveness link)
        kTimerConnect = 2,       // connect attempts (the liveness link too)
        kTimerAckFlush = 3,
        kTimerSend = 4,
        kTimerListCount = 5,
    };

    struct TNETTimerBucket
    {
        TNETTimerList lists[kTimerListCount];
    };

    class TNETTimer
    {
    public:
        // tick >= 1 and reach >= tick (the library's configuration check guarantees both).
        TNETTimer(uint32_t tick, uint32_t reach, uint32_t now);
        // Detaches the entries still linked (they must still exist).
        ~TNETTimer();
        TNETTimer(const TNETTimer&) = delete;
        TNETTimer& operator=(const TNETTimer&) = delete;

        // Links the item into list of the slot (now + delay) falls in. False, and nothing
        // scheduled, when the item is linked somewhere already (the caller reports it).
        bool Schedule(TimerListKind list, TNETTimerLink* item, uint32_t delay, uint32_t now);
        // The next bucket due by now, its entries still linked (the caller unlinks each as it
        // fires it), or null when none is due. Call until it gives null.
        TNETTimerBucket* NextDue(uint32_t now);

        uint32_t GetTick() const { return m_Tick; }
        uint32_t GetSlotCount() const { return m_SlotCount; }
        bool IsArmed() const { return m_Armed; }
        // The time of the next non-empty slot while armed.
        uint32_t GetNextTime() const { return m_Next; }

    private:
        static constexpr uint32_t kIdleSpan = 0x3FFFFFFF;

        // time rounded down to the wheel's grid of ticks, which stays anchored to the creation
        // time across the clock's wrap (2^32 is no multiple of most ticks).
        uint32_t RoundDown(uint32_t time) const;

        uint32_t m_Tick;
        uint32_t m_SlotCount;
        uint32_t m_Current = 0;
        uint32_t m_Base;
        uint32_t m_Next;
        bool m_Armed = false;
        bool* m_Flagged;
        TNETTimerBucket* m_Buckets;
    };
}
