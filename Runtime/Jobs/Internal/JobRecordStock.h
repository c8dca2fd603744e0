#pragma once
// A thread's own stock of pooled job records in front of a shared pool (an AtomicStack that
// every thread pushes and pops): most records are taken and given back without touching the
// pool's contended word. Records given back here return to the pool a batch at a time; an
// empty stock takes the pool's whole chain in one step. A full batch stays with the thread
// instead, up to kKeptBatches of them, while the thread took at least as many records since
// it last kept one: a thread that schedules and runs its own jobs (a waiter helping, a queue
// without workers) then never walks a chain through the pool, while one that only finishes
// others' jobs hands their records on as before. One instance per thread and pool.

#include "Runtime/Threads/PrefetchForWrite.h"
#include "Runtime/Threads/AtomicNode.h"

#include <cstdint>

class AtomicStack;

class JobRecordStock
{
public:
    // pool: where the pool pointer lives (it is made and destroyed with the job system).
    // destroy frees a record when the pool is gone already. linesBefore: cache lines of a
    // record in front of the line of its link, asked for with the link's. aheadSlot (may be
    // null): a word of a record that is free while the record is pooled; a batch going to the
    // pool notes there the record kAhead places further on, so that a stock taking the chain
    // can ask for records that far ahead (a chain can otherwise be read only one miss at a
    // time).
    constexpr JobRecordStock(AtomicStack* const* pool, void (*destroy)(AtomicLink*), int linesBefore = 0, void** (*aheadSlot)(AtomicLink*) = nullptr)
        : m_Pool(pool), m_Destroy(destroy), m_AheadSlot(aheadSlot), m_LinesBefore(linesBefore) {}
    // What the thread still holds goes back to the pool when the thread ends.
    ~JobRecordStock() { GiveAllBack(); }
    JobRecordStock(const JobRecordStock&) = delete;
    JobRecordStock& operator=(const JobRecordStock&) = delete;

    // Null when neither this stock nor the pool has a record. Take and Give are inline up to
    // the pool: every job takes and gives back a record or two.
    AtomicLink* Take()
    {
        if (m_Takes < kBatch * kKeptBatches)
            ++m_Takes;
        // The most recently given first: it is likely still in this core's cache.
        AtomicLink* record = m_Given;
        if (record == nullptr)
            return TakeKeptOrFromPool();
        m_Given = record->Next();
        if (--m_GivenCount == 0)
            m_GivenLast = nullptr;
        Prefetch(m_Given);
        return record;
    }
    void Give(AtomicLink* record)
    {
        record->SetNext(m_Given);
        if (m_Given == nullptr)
            m_GivenLast = record;
        m_Given = record;
        if (++m_GivenCount >= kBatch)
            KeepOrGiveBatch();
    }
    // Everything held back to the pool now (before the pool is emptied and destroyed).
    void GiveAllBack();

private:
    static constexpr int kBatch = 64;
    static constexpr int kKeptBatches = 16;
    static constexpr int kAhead = 4;
    AtomicLink* TakeKeptOrFromPool();
    void KeepOrGiveBatch();
    void GiveBatchToPool();
    // Records in a chain from the pool were last written on other cores: walking it is one
    // cache miss after the other unless the next records are on their way while this one is
    // used.
    void Prefetch(const void* record) const
    {
        if (record == nullptr)
            return;
        PrefetchForWrite(record);
        if (m_LinesBefore == 0)
            return;
        // The usual record has one line before its link (a group's): asked for without a
        // loop, as every take of a group does this.
        const uintptr_t line = reinterpret_cast<uintptr_t>(record) & ~static_cast<uintptr_t>(63);
        PrefetchForWrite(reinterpret_cast<const void*>(line - 64));
        for (int i = 2; i <= m_LinesBefore; ++i)
            PrefetchForWrite(reinterpret_cast<const void*>(line - static_cast<uintptr_t>(64 * i)));
    }

    AtomicStack* const* m_Pool;
    void (*m_Destroy)(AtomicLink*);
    void** (*m_AheadSlot)(AtomicLink*);
    int m_LinesBefore;
    // Records given back on this thread, counted, the oldest last.
    AtomicLink* m_Given = nullptr;
    AtomicLink* m_GivenLast = nullptr;
    int m_GivenCount = 0;
    // Full batches kept on this thread, each a chain of kBatch records.
    struct Batch
    {
        AtomicLink* first;
        AtomicLink* last;
    };
    Batch m_Kept[kKeptBatches] = {};
    int m_KeptCount = 0;
    // Records taken since a batch was last kept, up to what the kept batches hold.
    int m_Takes = 0;
    // The rest of a chain taken from the pool.
    AtomicLink* m_Taken = nullptr;
};
