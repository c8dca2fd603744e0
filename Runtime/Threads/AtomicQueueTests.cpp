/*
 * Checks that the queue keeps order while the nodes that carry the data change roles. The fixture
 * tracks every node that goes in or comes out, because a dequeue returns the old dummy and
 * whichever node is the dummy at the end is freed by the queue. The stress test sends a small pool
 * of nodes round between producers and consumers, so the same nodes are reused many times while
 * other threads may still be reading them.
 */
#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
    // Small integers travel in the pointer-sized data words; they are never dereferenced.
    void* Word(uintptr_t value) { return reinterpret_cast<void*>(value); }
    uintptr_t Value(void* word) { return reinterpret_cast<uintptr_t>(word); }

    // Nodes come from the allocator, as the queue frees whichever node is its dummy at the end:
    // after draining, that is the node last enqueued.
    struct QueueFixture : ::testing::Test
    {
        AtomicQueue* queue = AtomicQueue::Create(kMemThread);
        std::vector<AtomicNode*> nodes;
        // Stays null until the first Enqueue. A test that calls the queue directly must end with
        // the fixture's Enqueue, or the destructor would delete the node that is still the queue's
        // dummy.
        AtomicNode* lastEnqueued = nullptr;
        std::vector<AtomicNode*> returned;

        QueueFixture()
        {
            for (int i = 0; i < 4; ++i)
                nodes.push_back(TRELM_NEW(AtomicNode, kMemThread)());
        }
        // Frees each node exactly once. After an enqueue there are five nodes, the fixture's four
        // and the creation dummy: four are deleted here and the last enqueued one by Destroy.
        // Without any enqueue the creation dummy never comes out, so the four are deleted and
        // Destroy frees the dummy.
        ~QueueFixture() override
        {
            while (AtomicNode* node = queue->Dequeue())
                returned.push_back(node);
            // A node can be returned more than once, or be one of the original four, so only
            // unknown ones are added.
            for (AtomicNode* node : returned)
                if (std::find(nodes.begin(), nodes.end(), node) == nodes.end())
                    nodes.push_back(node);
            for (AtomicNode* node : nodes)
                if (node != lastEnqueued)
                    TRELM_DELETE(node, kMemThread);
            AtomicQueue::Destroy(queue, kMemThread);
        }
        void Enqueue(AtomicNode* node, uintptr_t a, uintptr_t b = 0, uintptr_t c = 0)
        {
            node->SetData(0, Word(a));
            node->SetData(1, Word(b));
            node->SetData(2, Word(c));
            queue->Enqueue(node);
            lastEnqueued = node;
        }
        // Tests dequeue through this so that the creation dummy, known to nobody else once it
        // leaves the queue, is recorded for deletion.
        AtomicNode* Dequeue()
        {
            AtomicNode* node = queue->Dequeue();
            if (node != nullptr)
                returned.push_back(node);
            return node;
        }
    };
}

TEST_F(QueueFixture, DequeueGivesElementsFirstInFirstOutInAnotherNode)
{
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_TRUE(queue->IsQuiet());
    Enqueue(nodes[0], 1, 2, 3);
    Enqueue(nodes[1], 4, 5, 6);
    EXPECT_FALSE(queue->IsEmpty());
    EXPECT_FALSE(queue->IsQuiet());

    AtomicNode* first = Dequeue();
    ASSERT_NE(nullptr, first);
    EXPECT_NE(nodes[0], first) << "the old dummy carries the element's data";
    EXPECT_EQ(1u, Value(first->GetData(0)));
    EXPECT_EQ(2u, Value(first->GetData(1)));
    EXPECT_EQ(3u, Value(first->GetData(2)));

    AtomicNode* second = Dequeue();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(nodes[0], second) << "A's node became the dummy and comes back next";
    EXPECT_EQ(4u, Value(second->GetData(0)));
    EXPECT_EQ(5u, Value(second->GetData(1)));
    EXPECT_EQ(6u, Value(second->GetData(2)));
    EXPECT_EQ(nullptr, Dequeue());
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_TRUE(queue->IsQuiet());

    // A returned node may go straight back in.
    Enqueue(first, 7);
    // The node that comes back is nodes[1], the dummy since the second dequeue, though the data is
    // what was put into first.
    AtomicNode* third = Dequeue();
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(7u, Value(third->GetData(0)));
}

TEST_F(QueueFixture, EnqueueAllKeepsChainOrder)
{
    for (int i = 0; i < 3; ++i)
        nodes[i]->SetData(0, Word(10 + i));
    nodes[0]->SetNext(nodes[1]);
    nodes[1]->SetNext(nodes[2]);
    queue->EnqueueAll(nodes[0], nodes[2]);
    // A single enqueue after the chain shows that the tail moved to the chain's last node; it also
    // sets lastEnqueued for the destructor.
    Enqueue(nodes[3], 13);

    std::vector<uintptr_t> values;
    while (AtomicNode* node = Dequeue())
        values.push_back(Value(node->GetData(0)));
    EXPECT_EQ((std::vector<uintptr_t>{10, 11, 12, 13}), values);
}

// A queue built around the caller's own node gives back, at the end, whichever node is its dummy
// then: the one enqueued last, once everything was dequeued.
TEST(AtomicQueueTests, DestroyKeepingDummyHandsBackTheLastDummy)
{
    // These nodes are on the stack, so the queue must not free its dummy: DestroyKeepingDummy
    // deletes the queue alone.
    AtomicNode nodes[3];
    AtomicQueue* queue = TRELM_NEW(AtomicQueue, kMemThread)(&nodes[0], kMemThread);
    queue->Enqueue(&nodes[1]);
    queue->Enqueue(&nodes[2]);
    EXPECT_EQ(&nodes[0], queue->Dequeue());
    EXPECT_EQ(&nodes[1], queue->Dequeue());
    EXPECT_EQ(&nodes[2], AtomicQueue::DestroyKeepingDummy(queue, kMemThread));
}

// Producers take nodes from a shared pool and enqueue {producer, sequence}; consumers dequeue,
// check each producer's sequence arrives in order, and put the node back into the pool.
TEST(AtomicQueueStressTests, ManyProducersAndConsumersKeepPerProducerOrder)
{
    constexpr int kProducers = 4;
    constexpr int kConsumers = 4;
    constexpr int kPerProducer = 20000;
    constexpr int kPoolNodes = 64;

    AtomicQueue* queue = AtomicQueue::Create(kMemThread);
    AtomicStack* pool = AtomicStack::Create();
    // The 64 nodes serve 80000 elements, so producers often have to wait for a consumer to give
    // one back.
    for (int i = 0; i < kPoolNodes; ++i)
        pool->Push(TRELM_NEW(AtomicNode, kMemThread)());

    // A hang guard, not a speed check: under ASan on a loaded machine the run takes seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::atomic<int> consumed{0};
    std::atomic<int> outOfOrder{0};
    std::atomic<bool> timedOut{false};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i)
            {
                AtomicNode* node;
                // An empty pool is normal here, so the producer yields and tries again; only the
                // deadline ends the wait.
                while ((node = static_cast<AtomicNode*>(pool->Pop())) == nullptr)
                {
                    if (std::chrono::steady_clock::now() > deadline)
                    {
                        timedOut = true;
                        return;
                    }
                    std::this_thread::yield();
                }
                node->SetData(0, Word(p));
                node->SetData(1, Word(i));
                queue->Enqueue(node);
            }
        });
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back([&] {
            // Each consumer keeps its own record, as it sees only part of a producer's sequence.
            // Gaps are fine, going back is not: 3 then 7 passes, 7 then 5 counts as out of order.
            // Starting at -1 lets sequence 0 pass.
            std::vector<int> last(kProducers, -1);
            // The shared count ends the loop, not an empty queue, which may only mean that the
            // producers are behind.
            while (consumed.load() < kProducers * kPerProducer && !timedOut.load())
            {
                AtomicNode* node = queue->Dequeue();
                if (node == nullptr)
                {
                    if (std::chrono::steady_clock::now() > deadline)
                        timedOut = true;
                    std::this_thread::yield();
                    continue;
                }
                // Both words are read before the Push below; after it a producer may pop the node
                // and overwrite them.
                const int producer = static_cast<int>(Value(node->GetData(0)));
                const int sequence = static_cast<int>(Value(node->GetData(1)));
                if (sequence <= last[producer])
                    outOfOrder.fetch_add(1);
                last[producer] = sequence;
                pool->Push(node);
                consumed.fetch_add(1);
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(timedOut.load());
    EXPECT_EQ(kProducers * kPerProducer, consumed.load());
    EXPECT_EQ(0, outOfOrder.load());
    EXPECT_TRUE(queue->IsEmpty());

    // One pool node is the queue's dummy now, and the creation dummy sits in the pool instead.
    int pooled = 0;
    // After the joins nobody else holds a node, so this drain must find all but the queue's dummy:
    // 64 pool nodes plus the creation dummy make 65, less one is 64.
    while (AtomicLink* node = pool->Pop())
    {
        TRELM_DELETE(static_cast<AtomicNode*>(node), kMemThread);
        ++pooled;
    }
    EXPECT_EQ(kPoolNodes, pooled);
    // Frees the one node the drain could not reach, the current dummy.
    AtomicQueue::Destroy(queue, kMemThread);
    AtomicStack::Destroy(pool);
}
