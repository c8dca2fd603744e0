#include "Runtime/Jobs/Internal/JobRecordStock.h"

#include "Runtime/Jobs/Internal/JobPrefetch.h"

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"

#include <cstdint>

// Records in a chain from the pool were last written on other cores: walking it is one cache
// miss after the other unless the next records are on their way while this one is used.
void JobRecordStock::Prefetch(const void* record) const
{
    if (record == nullptr)
        return;
    PrefetchForWrite(record);
    const uintptr_t line = reinterpret_cast<uintptr_t>(record) & ~static_cast<uintptr_t>(63);
    for (int i = 1; i <= m_LinesBefore; ++i)
        PrefetchForWrite(reinterpret_cast<const void*>(line - static_cast<uintptr_t>(64 * i)));
}

AtomicLink* JobRecordStock::Take()
{
    // The most recently given first: it is likely still in this core's cache.
    if (AtomicLink* record = m_Given)
    {
        m_Given = record->Next();
        if (--m_GivenCount == 0)
            m_GivenLast = nullptr;
        Prefetch(m_Given);
        return record;
    }
    if (m_Taken == nullptr && *m_Pool != nullptr)
        m_Taken = (*m_Pool)->PopAll();
    AtomicLink* record = m_Taken;
    if (record != nullptr)
    {
        m_Taken = record->Next();
        Prefetch(m_Taken);
        // Noted by the batch: its lines are here (asked for kAhead takes ago).
        if (m_AheadSlot != nullptr)
            Prefetch(*m_AheadSlot(record));
    }
    return record;
}

void JobRecordStock::Give(AtomicLink* record)
{
    record->SetNext(m_Given);
    if (m_Given == nullptr)
        m_GivenLast = record;
    m_Given = record;
    if (++m_GivenCount < kBatch || *m_Pool == nullptr)
        return;
    if (m_AheadSlot != nullptr)
    {
        // The batch was given on this thread: its lines are still here.
        AtomicLink* ahead = m_Given;
        for (int i = 0; i < kAhead && ahead != nullptr; ++i)
            ahead = ahead->Next();
        for (AtomicLink* given = m_Given; given != nullptr; given = given->Next())
        {
            *m_AheadSlot(given) = ahead;
            if (ahead != nullptr)
                ahead = ahead->Next();
        }
    }
    (*m_Pool)->PushAll(m_Given, m_GivenLast);
    m_Given = nullptr;
    m_GivenLast = nullptr;
    m_GivenCount = 0;
}

void JobRecordStock::GiveAllBack()
{
    AtomicLink* chains[] = {m_Given, m_Taken};
    m_Given = m_GivenLast = m_Taken = nullptr;
    m_GivenCount = 0;
    for (AtomicLink* record : chains)
    {
        while (record != nullptr)
        {
            AtomicLink* next = record->Next();
            // Alone in the pool, a record is ahead of nothing.
            if (m_AheadSlot != nullptr)
                *m_AheadSlot(record) = nullptr;
            if (*m_Pool != nullptr)
                (*m_Pool)->Push(record);
            else
                m_Destroy(record);
            record = next;
        }
    }
}
