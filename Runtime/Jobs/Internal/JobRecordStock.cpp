#include "Runtime/Jobs/Internal/JobRecordStock.h"

#include "Runtime/Threads/AtomicStack.h"

AtomicLink* JobRecordStock::TakeKeptOrFromPool()
{
    if (m_KeptCount > 0)
    {
        // A kept batch becomes the given chain again.
        const Batch batch = m_Kept[--m_KeptCount];
        m_Given = batch.first->Next();
        m_GivenLast = batch.last;
        m_GivenCount = kBatch - 1;
        Prefetch(m_Given);
        return batch.first;
    }
    if (m_Taken == nullptr && *m_Pool != nullptr)
        m_Taken = (*m_Pool)->PopAll();
    AtomicLink* record = m_Taken;
    if (record != nullptr)
    {
        m_Taken = record->Next();
        // The record its batch noted kAhead places on (the next ones were asked for by the
        // takes before); at a batch's end, and without notes, the next one.
        const void* ahead = m_AheadSlot != nullptr ? *m_AheadSlot(record) : nullptr;
        Prefetch(ahead != nullptr ? ahead : m_Taken);
    }
    return record;
}

void JobRecordStock::KeepOrGiveBatch()
{
    if (m_KeptCount < kKeptBatches && m_Takes >= kBatch)
    {
        m_Takes -= kBatch;
        m_Kept[m_KeptCount++] = {m_Given, m_GivenLast};
        m_Given = nullptr;
        m_GivenLast = nullptr;
        m_GivenCount = 0;
        return;
    }
    GiveBatchToPool();
}

void JobRecordStock::GiveBatchToPool()
{
    if (*m_Pool == nullptr)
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
    AtomicLink* chains[2 + kKeptBatches] = {m_Given, m_Taken};
    for (int i = 0; i < m_KeptCount; ++i)
        chains[2 + i] = m_Kept[i].first;
    m_Given = m_GivenLast = m_Taken = nullptr;
    m_GivenCount = 0;
    m_KeptCount = 0;
    m_Takes = 0;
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
