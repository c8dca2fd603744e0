/*
 * Checks the lock-free stack from one thread, for order and empty results, then from eight threads
 * at once. The single-threaded cases share a fixture that GoogleTest builds anew for each test,
 * with a stack and four nodes valued 0 to 3. The stress case makes its own stack and looks for a
 * node that two threads hold at once or that gets lost.
 */
#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Threads/AtomicNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    struct TestNode : AtomicLink
    {
        int value = 0;
        // Number of threads between Pop and Push with this node; above 1 means the stack gave it
        // out twice.
        std::atomic<int> holders{0};
    };

    struct StackFixture : ::testing::Test
    {
        AtomicStack* stack = AtomicStack::Create();
        TestNode nodes[4];
        StackFixture()
        {
            for (int i = 0; i < 4; ++i)
                nodes[i].value = i;
        }
        ~StackFixture() override { AtomicStack::Destroy(stack); }
        // -1 means empty; the fixture's node values start at 0.
        int PopValue() { AtomicLink* node = stack->Pop(); return node != nullptr ? static_cast<TestNode*>(node)->value : -1; }
    };
}

TEST_F(StackFixture, PopOnEmptyGivesNullAndLeavesStackEmpty)
{
    EXPECT_EQ(nullptr, stack->Pop());
    EXPECT_EQ(nullptr, stack->PopAll());
    EXPECT_TRUE(stack->IsEmpty());
    stack->Push(&nodes[0]);
    EXPECT_EQ(0, PopValue());
    EXPECT_EQ(-1, PopValue());
}

TEST_F(StackFixture, PopIsLastInFirstOut)
{
    for (TestNode& node : nodes)
        stack->Push(&node);
    EXPECT_EQ(3, PopValue());
    EXPECT_EQ(2, PopValue());
    stack->Push(&nodes[3]);
    EXPECT_EQ(3, PopValue());
    EXPECT_EQ(1, PopValue());
    EXPECT_EQ(0, PopValue());
    EXPECT_TRUE(stack->IsEmpty());
}

TEST_F(StackFixture, PopAllGivesWholeChainLastPushedFirst)
{
    for (TestNode& node : nodes)
        stack->Push(&node);
    AtomicLink* chain = stack->PopAll();
    EXPECT_TRUE(stack->IsEmpty());
    std::vector<int> order;
    // PopAll leaves the next links intact, and the node pushed first, onto an empty stack, ends
    // the chain with null.
    for (AtomicLink* link = chain; link != nullptr; link = link->Next())
        order.push_back(static_cast<TestNode*>(link)->value);
    EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), order);
}

TEST_F(StackFixture, PushAllPutsChainOnTopInItsOrder)
{
    stack->Push(&nodes[0]);
    nodes[1].SetNext(&nodes[2]);
    nodes[2].SetNext(&nodes[3]);
    // The caller links 1 to 2 to 3; PushAll itself links node 3 to the old top, node 0.
    stack->PushAll(&nodes[1], &nodes[3]);
    EXPECT_EQ(1, PopValue());
    EXPECT_EQ(2, PopValue());
    EXPECT_EQ(3, PopValue());
    EXPECT_EQ(0, PopValue());
}

// Few nodes, many threads popping and pushing the same nodes back: the ABA pattern. A node must
// never be held by two threads at once, and none may be lost.
TEST(AtomicStackStressTests, ManyThreadsPopAndPushFewNodes)
{
    constexpr int kThreads = 8;
    constexpr int kNodes = 4;
    constexpr int kOperationsPerThread = 40000;
    AtomicStack* stack = AtomicStack::Create();
    std::vector<TestNode> nodes(kNodes);
    for (TestNode& node : nodes)
        stack->Push(&node);

    std::atomic<int> doubleHolds{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kOperationsPerThread && std::chrono::steady_clock::now() < deadline; ++i)
            {
                TestNode* node = static_cast<TestNode*>(stack->Pop());
                if (node == nullptr)
                    continue;
                if (node->holders.fetch_add(1) != 0)
                    doubleHolds.fetch_add(1);
                // A plain int: only exclusive ownership of a popped node keeps this increment free
                // of a data race.
                ++node->value;
                // Must come before Push, or the next popper could still see 1 and report a double
                // hold that never happened.
                node->holders.fetch_sub(1);
                stack->Push(node);
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(0, doubleHolds.load());
    int count = 0;
    // The threads are joined, so null now means drained; a count below 4 means a node was lost.
    while (stack->Pop() != nullptr)
        ++count;
    EXPECT_EQ(kNodes, count);
    AtomicStack::Destroy(stack);
}
