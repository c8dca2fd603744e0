/*
 * Exercises the pointer queue and the two record buses, first on one thread with exact counts of
 * nodes and records, then with a second thread running against the first. The two-thread tests
 * watch GetCount before each push, which keeps the queues short and makes a bound on growth
 * testable. A packet that goes through a queue carries a reference of its own, and the side that
 * pops it drops that reference.
 */
#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETMessageQueue.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace TNET;

namespace
{
    // Tests count from 1, because the value 0 would make a null payload, which looks the same as
    // Pop on an empty queue.
    void* Payload(uintptr_t value) { return reinterpret_cast<void*>(value); }
}

TEST(TNETMessageQueueTests, FirstInFirstOutAndNodesReused)
{
    TNETMessageQueue queue(4, kMemTNET);
    EXPECT_EQ(queue.Pop(), nullptr);
    for (uintptr_t i = 1; i <= 4; ++i)
        ASSERT_TRUE(queue.Push(Payload(i)));
    EXPECT_EQ(queue.GetCount(), 4u);
    EXPECT_EQ(queue.GetGrownNodes(), 0u);
    // Four messages fit the nodes made up front, so the fifth is the first to need a new one.
    ASSERT_TRUE(queue.Push(Payload(5)));
    EXPECT_EQ(queue.GetGrownNodes(), 1u);
    for (uintptr_t i = 1; i <= 5; ++i)
        EXPECT_EQ(queue.Pop(), Payload(i));
    EXPECT_EQ(queue.Pop(), nullptr);
    EXPECT_EQ(queue.GetCount(), 0u);

    // In steady use the passed nodes come back: no further growth.
    for (uintptr_t round = 0; round < 1000; ++round)
    {
        // Two messages at most are queued here, fewer than the five the queue has just held, so
        // the count of grown nodes must stay at 1.
        ASSERT_TRUE(queue.Push(Payload(round + 1)));
        ASSERT_TRUE(queue.Push(Payload(round + 2)));
        ASSERT_EQ(queue.Pop(), Payload(round + 1));
        ASSERT_EQ(queue.Pop(), Payload(round + 2));
    }
    EXPECT_EQ(queue.GetGrownNodes(), 1u);
}

TEST(TNETMessageQueueTests, OneProducerOneConsumerKeepOrder)
{
    // The loop below ends only after kCount payloads have come out, so a lost one would leave it
    // spinning; hence the watchdog.
    TestWatchdog watchdog("TNETMessageQueueTests.OneProducerOneConsumerKeepOrder");
    TNETMessageQueue queue(16, kMemTNET);
    constexpr uintptr_t kCount = 100000;
    std::thread producer([&queue] {
        for (uintptr_t i = 1; i <= kCount; ++i)
        {
            // This thread alone pushes, so the count can only fall between this check and the
            // push: seen at 64, it becomes 65 at most.
            while (queue.GetCount() > 64)
                std::this_thread::yield();
            ASSERT_TRUE(queue.Push(Payload(i)));
        }
    });
    uintptr_t expected = 1;
    while (expected <= kCount)
    {
        if (void* payload = queue.Pop())
        {
            ASSERT_EQ(payload, Payload(expected));
            ++expected;
        }
        else
        {
            // An empty queue is no failure here, since the producer may simply be behind.
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_EQ(queue.Pop(), nullptr);
    // At most 65 queued at once over 17 nodes: growth stays bounded by that.
    EXPECT_LE(queue.GetGrownNodes(), 64u);
}

TEST(TNETBusTests, PacketsAreRecycledWhenTheirLastReferenceGoes)
{
    // Room for two packets of 2000 bytes, so the second Take fills the bus.
    PacketBus bus("ReceivedMessagesBus", 2000, 2);
    PacketBuffer* first = bus.Take();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->referenceCount.load(), 1);
    EXPECT_EQ(first->length, 0);
    EXPECT_EQ(first->addressLength, kEmptyAddressLength);
    EXPECT_EQ(first->capacity, 2000u);
    EXPECT_FALSE(bus.IsFull());
    PacketBuffer* second = bus.Take();
    EXPECT_TRUE(bus.IsFull());
    EXPECT_EQ(bus.GetRecords().GetInUse(), 2u);

    // A value left behind on purpose: the length must read 0 again after recycling.
    first->length = 77;
    // The count goes from 1 to 2, so the first Release leaves the packet in use and the second
    // recycles it.
    PacketBus::AddReference(first);
    PacketBus::Release(first);
    EXPECT_EQ(bus.GetRecords().GetInUse(), 2u);
    PacketBus::Release(first);
    EXPECT_EQ(bus.GetRecords().GetInUse(), 1u);
    // The recycled buffer comes back fresh, without another record made.
    PacketBuffer* again = bus.Take();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->length, 0);
    EXPECT_EQ(again->referenceCount.load(), 1);
    EXPECT_EQ(bus.GetRecords().GetCreated(), 2u);
    PacketBus::Release(again);
    PacketBus::Release(second);
    EXPECT_EQ(bus.GetRecords().GetInUse(), 0u);
}

TEST(TNETBusTests, EventRecordsComeBackCleared)
{
    EventBus bus("ReceivedEventBus", 8);
    NetEvent* event = bus.Take();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->channelId, 255);
    // These fields are dirtied so that the checks after the next Take prove a reset. Events have
    // no reference count: one Return gives the record back.
    event->connectionId = 9;
    event->length = 40;
    EventBus::Return(event);
    NetEvent* again = bus.Take();
    EXPECT_EQ(again, event);
    EXPECT_EQ(again->connectionId, 0);
    EXPECT_EQ(again->length, 0);
    EXPECT_EQ(again->packet, nullptr);
    EventBus::Return(again);
}

// A packet's last reference is dropped on whichever thread lets it go last, and both threads
// take packets: the recycling must take returns from both at once.
TEST(TNETBusTests, BothThreadsTakeAndReleaseOneBus)
{
    TestWatchdog watchdog("TNETBusTests.BothThreadsTakeAndReleaseOneBus");
    // The limit of 1024 is well above the 200 packets each queue may hold, so Take should not run
    // out.
    PacketBus bus("SentMessagesBus", 64, 1024);
    // One queue for each direction, so each has a single pushing and a single popping thread.
    TNETMessageQueue toNetwork(256, kMemTNET);
    TNETMessageQueue toScript(256, kMemTNET);
    constexpr int kPackets = 100000;
    // The network thread reports through this flag, and it is read after the join.
    std::atomic<bool> failed{false};

    // The "network thread": sends what the script queued, and queues packets of its own.
    std::thread network([&] {
        int received = 0;
        int sent = 0;
        while (received < kPackets || sent < kPackets)
        {
            if (PacketBuffer* packet = static_cast<PacketBuffer*>(toNetwork.Pop()))
            {
                // The first byte is the low 8 bits of the packet's number, so packet 300 carries
                // 44. A lost or swapped packet breaks the match.
                if (packet->Bytes()[0] != uint8_t(received))
                    failed = true;
                ++received;
                PacketBus::Release(packet);
            }
            if (sent < kPackets && toScript.GetCount() < 200)
            {
                PacketBuffer* packet = bus.Take();
                packet->Bytes()[0] = uint8_t(sent);
                // The queue's reference is added before the push, because the other thread may pop
                // and release the packet at once. With a single reference that release would
                // recycle it while this thread still holds it.
                PacketBus::AddReference(packet);
                if (!toScript.Push(packet))
                    failed = true;
                PacketBus::Release(packet);
                ++sent;
            }
        }
    });
    int sent = 0;
    int popped = 0;
    while (sent < kPackets || popped < kPackets)
    {
        if (sent < kPackets && toNetwork.GetCount() < 200)
        {
            PacketBuffer* packet = bus.Take();
            ASSERT_NE(packet, nullptr);
            packet->Bytes()[0] = uint8_t(sent);
            PacketBus::AddReference(packet);
            ASSERT_TRUE(toNetwork.Push(packet));
            PacketBus::Release(packet);
            ++sent;
        }
        if (PacketBuffer* packet = static_cast<PacketBuffer*>(toScript.Pop()))
        {
            ASSERT_EQ(packet->Bytes()[0], uint8_t(popped));
            ++popped;
            PacketBus::Release(packet);
        }
    }
    network.join();
    EXPECT_FALSE(failed.load());
    // Both loops end with everything popped and released, so a packet still in use means a
    // reference was leaked.
    EXPECT_EQ(bus.GetRecords().GetInUse(), 0u);
    // At most 200 queued each way plus the ones in hand at any moment.
    EXPECT_LE(bus.GetRecords().GetCreated(), 410u);
}
