#include "Runtime/Jobs/Internal/JobWorkerQueues.h"

#include "Runtime/Threads/AtomicNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{
    // Slots over nodes the test owns: records 0..n-1 carry their index in data word 0, and a
    // few spare nodes serve as the pending queues' dummies.
    struct WorkerQueuesFixture
    {
        WorkerQueuesFixture(int slots, int records) : nodes(static_cast<size_t>(slots + records))
        {
            for (int i = 0; i < records; ++i)
                nodes[i].SetData(0, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
            std::vector<AtomicNode*> dummies;
            for (int i = 0; i < slots; ++i)
                dummies.push_back(&nodes[records + i]);
            queues = std::make_unique<JobWorkerQueues>(slots, dummies.data());
            slotCount = slots;
        }
        ~WorkerQueuesFixture()
        {
            std::vector<AtomicNode*> dummies(static_cast<size_t>(slotCount));
            queues->Destroy(dummies.data());
        }
        // Records first .. first+count-1 linked into one chain.
        AtomicNode* Link(int first, int count)
        {
            for (int i = first; i + 1 < first + count; ++i)
                nodes[i].SetNext(&nodes[i + 1]);
            nodes[first + count - 1].SetNext(nullptr);
            return &nodes[first];
        }
        // Records first .. first+count-1 pushed as one chain, to the ready side or the pending side.
        void PushChain(int first, int count, bool ready)
        {
            AtomicNode* head = Link(first, count);
            if (ready)
                queues->PushReady(head, &nodes[first + count - 1], count);
            else
                queues->EnqueuePending(head, &nodes[first + count - 1], count);
        }
        int IndexOf(const AtomicLink* link) const { return static_cast<int>(static_cast<const AtomicNode*>(link) - nodes.data()); }
        static int Payload(const AtomicNode* node) { return static_cast<int>(reinterpret_cast<intptr_t>(node->GetData(0))); }

        std::vector<AtomicNode> nodes;
        std::unique_ptr<JobWorkerQueues> queues;
        int slotCount = 0;
    };
}

// A thread that owns slot 0 of three pushes chains of 7: they are cut into consecutive pieces
// {0,1,2} (its own slot), {3,4}, {5,6}; it takes its own piece first, then steals the others in
// slot order, each piece in chain order (ready) or first in, first out (pending).
TEST(JobWorkerQueuesTests, ChainsAreSpreadInOrderedPiecesAndTheOwnSlotComesFirst)
{
    WorkerQueuesFixture fixture(3, 7);
    fixture.queues->BindCurrentThread(0);
    fixture.queues->PushReady(fixture.Link(0, 7), &fixture.nodes[6], 7);
    std::vector<int> ready;
    while (AtomicLink* link = fixture.queues->PopReady())
        ready.push_back(fixture.IndexOf(link));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), ready);
    EXPECT_TRUE(fixture.queues->IsEmpty());

    fixture.queues->EnqueuePending(fixture.Link(0, 7), &fixture.nodes[6], 7);
    EXPECT_FALSE(fixture.queues->IsEmpty());
    std::vector<int> pending;
    while (AtomicNode* node = fixture.queues->DequeuePending())
        pending.push_back(WorkerQueuesFixture::Payload(node));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), pending);
    EXPECT_TRUE(fixture.queues->IsEmpty());
}

// Whatever the chain length against the slot count, every record is taken exactly once, by a
// thread that owns no slot (it pushes and looks from slot to slot in turn).
TEST(JobWorkerQueuesTests, EveryRecordOfAnyChainIsTakenOnce)
{
    const int slotCounts[] = {1, 2, 5};
    const int lengths[] = {1, 2, 4, 5, 6, 23};
    for (int slots : slotCounts)
    {
        for (int length : lengths)
        {
            WorkerQueuesFixture fixture(slots, length);
            std::vector<int> seen(static_cast<size_t>(length), 0);
            fixture.queues->PushReady(fixture.Link(0, length), &fixture.nodes[length - 1], length);
            while (AtomicLink* link = fixture.queues->PopReady())
                ++seen[fixture.IndexOf(link)];
            fixture.queues->EnqueuePending(fixture.Link(0, length), &fixture.nodes[length - 1], length);
            while (AtomicNode* node = fixture.queues->DequeuePending())
                ++seen[WorkerQueuesFixture::Payload(node)];
            EXPECT_EQ(std::vector<int>(static_cast<size_t>(length), 2), seen) << slots << " slots, chain of " << length;
        }
    }
}

// Owners push and pop at their own slots while two threads without a slot push and steal:
// nothing is lost or taken twice.
TEST(JobWorkerQueuesTests, OwnersAndThievesTakeEachRecordOnce)
{
    constexpr int kSlots = 3;
    constexpr int kThreads = 5;
    constexpr int kPerThread = 4000;
    WorkerQueuesFixture fixture(kSlots, kThreads * kPerThread);
    std::vector<std::atomic<int>> taken(static_cast<size_t>(kThreads * kPerThread));
    std::atomic<int> total{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            if (t < kSlots)
                fixture.queues->BindCurrentThread(t);
            // Pushes chains of 1 to 4 of its own records and takes whatever comes.
            int next = t * kPerThread;
            const int end = next + kPerThread;
            int round = 0;
            while (next < end || total.load() < kThreads * kPerThread)
            {
                if (next < end)
                {
                    const int count = std::min(1 + round % 4, end - next);
                    fixture.PushChain(next, count, round % 2 == 0);
                    next += count;
                    ++round;
                }
                if (AtomicLink* link = fixture.queues->PopReady())
                {
                    taken[fixture.IndexOf(link)].fetch_add(1);
                    total.fetch_add(1);
                }
                if (AtomicNode* node = fixture.queues->DequeuePending())
                {
                    taken[WorkerQueuesFixture::Payload(node)].fetch_add(1);
                    total.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(fixture.queues->IsEmpty());
    int once = 0;
    for (const std::atomic<int>& count : taken)
        once += count.load() == 1 ? 1 : 0;
    EXPECT_EQ(kThreads * kPerThread, once);
}

// The thread that made the slots pushes through its own rings: more than a ring holds spills
// into the slot's queue, and the slot still gives everything back once, first in, first out.
TEST(JobWorkerQueuesTests, PushesOfTheMakingThreadBeyondItsRingKeepTheirOrder)
{
    // More than the rings of a whole queue hold.
    constexpr int kRecords = 20000;
    WorkerQueuesFixture fixture(1, kRecords);
    fixture.queues->EnqueuePending(fixture.Link(0, 1000), &fixture.nodes[999], 1000);
    fixture.queues->EnqueuePending(fixture.Link(1000, kRecords - 1000), &fixture.nodes[kRecords - 1], kRecords - 1000);
    std::vector<int> pending;
    while (AtomicNode* node = fixture.queues->DequeuePending())
        pending.push_back(WorkerQueuesFixture::Payload(node));
    std::vector<int> expected(kRecords);
    for (int i = 0; i < kRecords; ++i)
        expected[i] = i;
    EXPECT_EQ(expected, pending);
    EXPECT_TRUE(fixture.queues->IsEmpty());
    EXPECT_TRUE(fixture.queues->IsQuiet());
}

// The making thread pushes pending records through its rings, first a burst larger than they
// hold, then more while bound workers push to and take from their own slots and another thread
// pushes to the queues and steals: every record is taken once, and pending records from the
// making thread leave each slot in the order pushed, overflow or not. The making thread is a
// new one, so its turn starts at the first slot.
TEST(JobWorkerQueuesTests, RingsOfTheMakingThreadAndStealingThreadsTakeEachRecordOnce)
{
    std::thread([] {
        constexpr int kSlots = 3;
        constexpr int kOthers = 4;
        constexpr int kPerThread = 6000;
        constexpr int kOwnerRecords = 24000;
        constexpr int kOwnerBurst = 18000;
        constexpr int kRecords = kOwnerRecords + kOthers * kPerThread;
        WorkerQueuesFixture fixture(kSlots, kRecords);
        std::vector<std::atomic<int>> taken(static_cast<size_t>(kRecords));
        std::atomic<int> total{0};
        std::atomic<bool> outOfOrder{false};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto timedOut = [&] { return std::chrono::steady_clock::now() > deadline; };

        // Records of the making thread are 0 .. kOwnerRecords-1; a taker checks that those it gets
        // from one slot grow (they were pushed in order, each slot's share in order).
        auto takeAll = [&](std::vector<int>& lastOwnerRecord) {
            auto record = [&](int index) {
                taken[index].fetch_add(1);
                total.fetch_add(1);
            };
            if (AtomicLink* link = fixture.queues->PopReady())
                record(fixture.IndexOf(link));
            if (AtomicNode* node = fixture.queues->DequeuePending())
            {
                const int index = WorkerQueuesFixture::Payload(node);
                if (index < kOwnerRecords)
                {
                    const int slot = index / 8 % kSlots;
                    if (index <= lastOwnerRecord[slot])
                        outOfOrder.store(true);
                    lastOwnerRecord[slot] = index;
                }
                record(index);
            }
        };

        // One record per push, eight to a slot at a time, so record i goes to slot i / 8 % kSlots;
        // this thread takes too, once the others run.
        for (int next = 0; next < kOwnerBurst; ++next)
            fixture.queues->EnqueuePending(fixture.Link(next, 1), &fixture.nodes[next], 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < kOthers; ++t)
        {
            threads.emplace_back([&, t] {
                if (t < kSlots)
                    fixture.queues->BindCurrentThread(t);
                std::vector<int> lastOwnerRecord(kSlots, -1);
                int next = kOwnerRecords + t * kPerThread;
                const int end = next + kPerThread;
                int round = 0;
                while ((next < end || total.load() < kRecords) && !timedOut())
                {
                    if (next < end)
                    {
                        const int count = std::min(1 + round % 3, end - next);
                        fixture.PushChain(next, count, round % 2 == 0);
                        next += count;
                        ++round;
                    }
                    takeAll(lastOwnerRecord);
                }
            });
        }
        std::vector<int> lastOwnerRecord(kSlots, -1);
        for (int next = kOwnerBurst; next < kOwnerRecords && !timedOut(); ++next)
        {
            fixture.queues->EnqueuePending(fixture.Link(next, 1), &fixture.nodes[next], 1);
            if (next % 4 == 0)
                takeAll(lastOwnerRecord);
        }
        while (total.load() < kRecords && !timedOut())
            takeAll(lastOwnerRecord);
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_FALSE(timedOut());
        EXPECT_FALSE(outOfOrder.load());
        EXPECT_TRUE(fixture.queues->IsEmpty());
        int once = 0;
        for (const std::atomic<int>& count : taken)
            once += count.load() == 1 ? 1 : 0;
        EXPECT_EQ(kRecords, once);
    }).join();
}

// The making thread pushes single ready records through its rings: a burst beyond what they
// hold goes on to the slots' stacks, is seen by the emptiness checks and taken, and more pushed
// while bound workers and a thread without a slot take: every record is taken once.
TEST(JobWorkerQueuesTests, ReadyRingsOfTheMakingThreadOverflowAndEachRecordIsTakenOnce)
{
    std::thread([] {
        constexpr int kSlots = 3;
        constexpr int kTakers = 4;
        // Beyond the three rings' cells (4,096 each at three slots).
        constexpr int kBurst = 3 * 4096 + 3000;
        constexpr int kRecords = kBurst + 30000;
        WorkerQueuesFixture fixture(kSlots, kRecords);
        std::vector<std::atomic<int>> taken(static_cast<size_t>(kRecords));
        std::atomic<int> total{0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto timedOut = [&] { return std::chrono::steady_clock::now() > deadline; };
        auto takeOne = [&] {
            if (AtomicLink* link = fixture.queues->PopReady())
            {
                taken[fixture.IndexOf(link)].fetch_add(1);
                total.fetch_add(1);
            }
        };

        for (int next = 0; next < kBurst; ++next)
            fixture.queues->PushReady(fixture.Link(next, 1), &fixture.nodes[next], 1);
        EXPECT_FALSE(fixture.queues->IsEmpty());
        EXPECT_FALSE(fixture.queues->IsQuiet());
        std::vector<std::thread> threads;
        for (int t = 0; t < kTakers; ++t)
        {
            threads.emplace_back([&, t] {
                if (t < kSlots)
                    fixture.queues->BindCurrentThread(t);
                while (total.load() < kRecords && !timedOut())
                    takeOne();
            });
        }
        for (int next = kBurst; next < kRecords && !timedOut(); ++next)
            fixture.queues->PushReady(fixture.Link(next, 1), &fixture.nodes[next], 1);
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_FALSE(timedOut());
        EXPECT_TRUE(fixture.queues->IsEmpty());
        EXPECT_TRUE(fixture.queues->IsQuiet());
        int once = 0;
        for (const std::atomic<int>& count : taken)
            once += count.load() == 1 ? 1 : 0;
        EXPECT_EQ(kRecords, once);
    }).join();
}

// A thread without a slot starts its next take where its last one found work. An object made
// later at the same address with fewer slots must not start beyond its own: 8 slots drained
// leave the last take at slot 7, then a 1-slot object in the same storage still hands back its
// one record (and ASan sees no read past its slots).
TEST(JobWorkerQueuesTests, ATakeStartsInsideTheObjectAtTheAddressOfAnEarlierOne)
{
    std::vector<AtomicNode> nodes(8 + 8);
    alignas(JobWorkerQueues) unsigned char storage[sizeof(JobWorkerQueues)];
    for (int round = 0; round < 3; ++round)
    {
        for (int slots : {8, 1})
        {
            std::vector<AtomicNode*> dummies;
            for (int i = 0; i < slots; ++i)
                dummies.push_back(&nodes[8 + i]);
            JobWorkerQueues* queues = new (storage) JobWorkerQueues(slots, dummies.data());
            const int records = slots;
            for (int i = 0; i + 1 < records; ++i)
                nodes[i].SetNext(&nodes[i + 1]);
            nodes[records - 1].SetNext(nullptr);
            queues->PushReady(&nodes[0], &nodes[records - 1], records);
            int taken = 0;
            while (queues->PopReady() != nullptr)
                ++taken;
            EXPECT_EQ(records, taken) << "round " << round << ", " << slots << " slots";
            queues->Destroy(dummies.data());
            queues->~JobWorkerQueues();
        }
    }
}
