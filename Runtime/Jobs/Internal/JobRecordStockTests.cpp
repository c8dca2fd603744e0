#include "Runtime/Jobs/Internal/JobRecordStock.h"

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
    int s_Destroyed = 0;
    void CountDestroyed(AtomicLink*) { ++s_Destroyed; }

    int CountPool(AtomicStack* pool)
    {
        std::vector<AtomicLink*> taken;
        while (AtomicLink* link = pool->Pop())
            taken.push_back(link);
        for (AtomicLink* link : taken)
            pool->Push(link);
        return static_cast<int>(taken.size());
    }
}

// Records given back stay with the thread until a batch is full; an empty stock takes the
// pool's whole chain at once; giving all back empties the stock; without a pool the records
// are destroyed.
TEST(JobRecordStockTests, BatchesGoToThePoolAndComeBackWhole)
{
    std::vector<AtomicLink> records(200);
    AtomicStack* pool = AtomicStack::Create();
    {
        JobRecordStock stock(&pool, &CountDestroyed);
        EXPECT_EQ(nullptr, stock.Take());
        for (int i = 0; i < 63; ++i)
            stock.Give(&records[i]);
        EXPECT_EQ(0, CountPool(pool));
        stock.Give(&records[63]);
        EXPECT_EQ(64, CountPool(pool)) << "a full batch goes to the pool in one push";

        stock.Give(&records[64]);
        EXPECT_EQ(&records[64], stock.Take()) << "the last given comes back first";
        std::set<AtomicLink*> seen;
        for (int i = 0; i < 64; ++i)
            seen.insert(stock.Take());
        EXPECT_EQ(64u, seen.size());
        EXPECT_EQ(0, CountPool(pool)) << "the pool's chain was taken whole";
        EXPECT_EQ(nullptr, stock.Take());

        for (int i = 100; i < 110; ++i)
            stock.Give(&records[i]);
        stock.GiveAllBack();
        EXPECT_EQ(10, CountPool(pool));
        EXPECT_NE(nullptr, stock.Take());
        EXPECT_EQ(0, CountPool(pool));
    }
    EXPECT_EQ(9, CountPool(pool)) << "the stock's destruction gave back the 9 it still held";

    AtomicStack* gone = nullptr;
    s_Destroyed = 0;
    {
        JobRecordStock stock(&gone, &CountDestroyed);
        stock.Give(&records[150]);
        stock.Give(&records[151]);
    }
    EXPECT_EQ(2, s_Destroyed);
    while (pool->Pop() != nullptr)
    {
    }
    AtomicStack::Destroy(pool);
}

// A thread that took records keeps the full batches it gives back, one per batch it took and
// at most 16: a thread that only gives hands its batches to the pool. Kept batches come back
// before the pool's chain and go to the pool with the rest when all is given back.
TEST(JobRecordStockTests, ThreadsThatTakeKeepTheirBatches)
{
    std::vector<AtomicLink> records(17 * 64 + 64);
    AtomicStack* pool = AtomicStack::Create();
    {
        JobRecordStock stock(&pool, &CountDestroyed);
        for (int i = 0; i < 64; ++i)
            stock.Give(&records[i]);
        EXPECT_EQ(64, CountPool(pool)) << "nothing taken: the batch goes on";

        AtomicStack* empty = AtomicStack::Create();
        JobRecordStock taker(&empty, &CountDestroyed);
        for (int i = 0; i < 2000; ++i)
            EXPECT_EQ(nullptr, taker.Take());
        for (int i = 64; i < 64 + 17 * 64; ++i)
            taker.Give(&records[i]);
        EXPECT_EQ(64, CountPool(empty)) << "16 batches kept, the 17th given on";
        std::set<AtomicLink*> seen;
        for (int i = 0; i < 16 * 64; ++i)
            seen.insert(taker.Take());
        EXPECT_EQ(16u * 64u, seen.size());
        EXPECT_EQ(0u, seen.count(nullptr));
        EXPECT_EQ(64, CountPool(empty)) << "kept batches come back before the pool's chain";
        for (AtomicLink* record : seen)
            taker.Give(record);
        taker.GiveAllBack();
        EXPECT_EQ(17 * 64, CountPool(empty));
        while (empty->Pop() != nullptr)
        {
        }
        AtomicStack::Destroy(empty);
    }
    while (pool->Pop() != nullptr)
    {
    }
    AtomicStack::Destroy(pool);
}

namespace
{
    struct RecordWithAhead
    {
        AtomicLink link;
        void* ahead = &link; // anything but a record four on, until the stock writes it
    };
    std::vector<RecordWithAhead>* s_AheadRecords = nullptr;

    void** AheadSlotOf(AtomicLink* link)
    {
        for (RecordWithAhead& record : *s_AheadRecords)
            if (&record.link == link)
                return &record.ahead;
        return nullptr;
    }
}

// A full batch notes in each record the one four places further down its chain (none for the
// last four), so a taker can ask for records that far ahead; a record given back alone notes
// nothing.
TEST(JobRecordStockTests, BatchesNoteTheRecordFourFurtherOn)
{
    std::vector<RecordWithAhead> records(70);
    s_AheadRecords = &records;
    AtomicStack* pool = AtomicStack::Create();
    {
        JobRecordStock stock(&pool, &CountDestroyed, 0, &AheadSlotOf);
        for (int i = 0; i < 64; ++i)
            stock.Give(&records[i].link);
        std::vector<AtomicLink*> chain;
        for (AtomicLink* link = pool->PopAll(); link != nullptr; link = link->Next())
            chain.push_back(link);
        ASSERT_EQ(64u, chain.size());
        for (size_t i = 0; i < chain.size(); ++i)
        {
            void* expected = i + 4 < chain.size() ? chain[i + 4] : nullptr;
            EXPECT_EQ(expected, *AheadSlotOf(chain[i])) << "record " << i << " of the chain";
        }
        for (size_t i = chain.size(); i-- > 0;)
            pool->Push(chain[i]);
        // The stock takes the chain back whole, record by record, in chain order.
        for (AtomicLink* expected : chain)
            EXPECT_EQ(expected, stock.Take());

        stock.Give(&records[64].link);
        stock.GiveAllBack();
        EXPECT_EQ(nullptr, records[64].ahead);
    }
    while (pool->Pop() != nullptr)
    {
    }
    AtomicStack::Destroy(pool);
    s_AheadRecords = nullptr;
}
