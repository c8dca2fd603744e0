/*
 * Keeps entries in a ring of slots, where m_Current is the slot standing for time m_Base and a
 * slot k places further on is due at m_Base + k ticks. Schedule links an entry into a slot and
 * flags it; NextDue moves m_Current and m_Base forward together, so entries already linked keep
 * their due times. While m_Armed is set, m_Next is the time of the nearest flagged slot, and
 * neither method reads it otherwise.
 */
#include "Modules/TNET/TNETTimer.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <new>

namespace TNET
{
    void TNETTimerLink::Unlink()
    {
        // Unlinking twice is harmless. The slot's flag is not cleared here, so NextDue can later
        // return a bucket with nothing in it.
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }

    void TNETTimerList::PushBack(TNETTimerLink* link)
    {
        link->prev = m_Head.prev;
        link->next = &m_Head;
        m_Head.prev->next = link;
        m_Head.prev = link;
    }

    TNETTimerLink* TNETTimerList::PopFront()
    {
        if (IsEmpty())
            return nullptr;
        TNETTimerLink* link = m_Head.next;
        link->Unlink();
        return link;
    }

    TNETTimer::TNETTimer(uint32_t tick, uint32_t reach, uint32_t now)
        : m_Tick(tick)
        , m_SlotCount(reach / tick + 1)
        , m_Base(now - now % tick)
    {
        m_Next = m_Base + kIdleSpan;
        m_Flagged = static_cast<bool*>(TRELM_MALLOC(kMemTNET, m_SlotCount));
        m_Buckets = static_cast<TNETTimerBucket*>(TRELM_MALLOC(kMemTNET, sizeof(TNETTimerBucket) * m_SlotCount));
        for (uint32_t i = 0; i < m_SlotCount; ++i)
        {
            m_Flagged[i] = false;
            // Constructed in place because each list's sentinel points at itself; raw or copied
            // memory would not form an empty list.
            new (&m_Buckets[i]) TNETTimerBucket();
        }
    }

    TNETTimer::~TNETTimer()
    {
        // Entries still linked are detached: their owners may outlive the wheel.
        for (uint32_t i = 0; i < m_SlotCount; ++i)
        {
            for (TNETTimerList& list : m_Buckets[i].lists)
                while (list.PopFront() != nullptr) {}
            m_Buckets[i].~TNETTimerBucket();
        }
        TRELM_FREE(kMemTNET, m_Buckets);
        TRELM_FREE(kMemTNET, m_Flagged);
    }

    uint32_t TNETTimer::RoundDown(uint32_t time) const
    {
        const uint32_t ahead = time - m_Base;
        if (int32_t(ahead) >= 0)
            return m_Base + ahead / m_Tick * m_Tick;
        // Rounds away from m_Base, so earlier times also go down: with base 1000 and tick 10, time
        // 995 gives 990, not 1000.
        const uint32_t behind = m_Base - time;
        return m_Base - (behind + m_Tick - 1) / m_Tick * m_Tick;
    }

    bool TNETTimer::Schedule(TimerListKind list, TNETTimerLink* item, uint32_t delay, uint32_t now)
    {
        if (item->IsLinked())
            return false;
        if (!m_Armed)
            m_Base = RoundDown(now);
        const uint32_t target = RoundDown(now + delay);
        uint32_t offset = IsLater(target, m_Base) ? (target - m_Base) / m_Tick : 0;
        if (offset < 1)
            offset = 1;
        // An offset of m_SlotCount would wrap round to the current slot, which the caller may be
        // draining at this moment.
        if (offset > m_SlotCount - 1)
            offset = m_SlotCount - 1;
        const uint32_t slot = (m_Current + offset) % m_SlotCount;
        m_Buckets[slot].lists[list].PushBack(item);
        m_Flagged[slot] = true;
        const uint32_t due = m_Base + offset * m_Tick;
        if (!m_Armed || IsLater(m_Next, due))
        {
            m_Next = due;
            m_Armed = true;
        }
        return true;
    }

    TNETTimerBucket* TNETTimer::NextDue(uint32_t now)
    {
        const uint32_t t = RoundDown(now);
        if (!m_Armed)
        {
            m_Base = t;
            return nullptr;
        }
        if (IsLater(m_Base, t))
            return nullptr;
        // The slots passed over here are unflagged, since m_Next is the earliest flagged one. With
        // tick 10, base 0 and next 50, a call at 23 moves two slots on, to base 20.
        if (IsLater(m_Next, t))
        {
            m_Current = (m_Current + (t - m_Base) / m_Tick) % m_SlotCount;
            m_Base = t;
            return nullptr;
        }
        m_Current = (m_Current + (m_Next - m_Base) / m_Tick) % m_SlotCount;
        // Stops at the due slot rather than at now, so after a long gap each call returns one
        // bucket, oldest first.
        m_Base = m_Next;
        TNETTimerBucket* due = nullptr;
        if (m_Flagged[m_Current])
        {
            m_Flagged[m_Current] = false;
            due = &m_Buckets[m_Current];
        }
        m_Armed = false;
        m_Next = m_Base + kIdleSpan;
        // Looks for the nearest flagged slot ahead; if there is none, the wheel stays unarmed and
        // the next Schedule or NextDue sets the base afresh.
        for (uint32_t k = 1; k < m_SlotCount; ++k)
        {
            if (m_Flagged[(m_Current + k) % m_SlotCount])
            {
                m_Next = m_Base + k * m_Tick;
                m_Armed = true;
                break;
            }
        }
        return due;
    }
}
