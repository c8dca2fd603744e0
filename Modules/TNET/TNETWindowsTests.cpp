#include "Modules/TNET/TNETWindows.h"

#include "Modules/TNET/TNETUtility.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

using namespace TNET;

TEST(TNETWindowsTests, DuplicatesAndLossesOfPacketSequences)
{
    DuplicateWindow window;
    window.Initialise(0);
    uint32_t lost = 0;
    EXPECT_EQ(window.Accept(0, &lost), DuplicateWindow::Result::kDuplicate);
    // 512 ahead: the window moves by its whole size; what it drops had all arrived.
    EXPECT_EQ(window.Accept(512, &lost), DuplicateWindow::Result::kAccepted);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(window.Accept(3, &lost), DuplicateWindow::Result::kAccepted);
    EXPECT_EQ(window.Accept(3, &lost), DuplicateWindow::Result::kDuplicate);
    // 512 ahead again: of 1 .. 511 only 3 came.
    EXPECT_EQ(window.Accept(1024, &lost), DuplicateWindow::Result::kAccepted);
    EXPECT_EQ(lost, 510u);
    // 600 ahead cannot be taken.
    EXPECT_EQ(window.Accept(1624, &lost), DuplicateWindow::Result::kTooFarAhead);
    EXPECT_EQ(window.GetNewest(), 1024);
    // 511 behind is still inside; 512 and more behind are taken as new, not counted.
    EXPECT_EQ(window.Accept(1024 - 511, &lost), DuplicateWindow::Result::kAccepted);
    EXPECT_EQ(window.Accept(1024 - 511, &lost), DuplicateWindow::Result::kDuplicate);
    EXPECT_EQ(window.Accept(1024 - 512, &lost), DuplicateWindow::Result::kAccepted);
    EXPECT_EQ(window.Accept(1024 - 512, &lost), DuplicateWindow::Result::kAccepted);
    EXPECT_EQ(lost, 0u);
}

TEST(TNETWindowsTests, DuplicateWindowAcrossTheWrap)
{
    DuplicateWindow window;
    window.Initialise(65530);
    uint32_t lost = 0;
    EXPECT_EQ(window.Accept(65533, &lost), DuplicateWindow::Result::kAccepted);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(window.Accept(3, &lost), DuplicateWindow::Result::kAccepted);
    EXPECT_EQ(window.GetNewest(), 3);
    EXPECT_EQ(window.Accept(65531, &lost), DuplicateWindow::Result::kAccepted);
    EXPECT_EQ(window.Accept(65533, &lost), DuplicateWindow::Result::kDuplicate);
    // 65532, 65534, 65535, 0, 1, 2 never came (65531 did, late): six lost once they leave.
    EXPECT_EQ(window.Accept(3 + 512, &lost), DuplicateWindow::Result::kAccepted);
    EXPECT_EQ(lost, 6u);
}

TEST(TNETWindowsTests, ReliableReceiveWindowOf32)
{
    ReliableReceiveWindow window;
    window.Reset(1);
    EXPECT_EQ(window.GetBase(), 32);
    for (uint16_t s = 9; s <= 32; ++s)
        ASSERT_TRUE(window.Accept(s)) << s;
    // 33 needs the oldest byte, 1 .. 8, complete.
    EXPECT_FALSE(window.Accept(33));
    for (uint16_t s = 1; s <= 8; ++s)
        ASSERT_TRUE(window.Accept(s)) << s;
    EXPECT_FALSE(window.Accept(5));
    EXPECT_TRUE(window.Accept(33));
    EXPECT_EQ(window.GetBase(), 40);
    // Too old, and too far ahead.
    EXPECT_FALSE(window.Accept(8));
    EXPECT_FALSE(window.Accept(40 + 33));

    uint8_t field[2 + 4] = {};
    window.WriteAckField(field);
    const uint8_t expected[] = {0, 40, 0xFF, 0xFF, 0xFF, 0x80};
    EXPECT_EQ(std::vector<uint8_t>(field, field + 6), std::vector<uint8_t>(expected, expected + 6));
}

namespace
{
    struct Released
    {
        std::set<uintptr_t> items;
        const std::set<uintptr_t>* accepted = nullptr;   // when given, every release must be in it
        int strays = 0;
    };

    void Release(void* context, void* item)
    {
        Released* released = static_cast<Released*>(context);
        const uintptr_t value = reinterpret_cast<uintptr_t>(item);
        released->items.insert(value);
        if (released->accepted != nullptr && released->accepted->count(value) == 0)
            ++released->strays;
    }

    void* ItemFor(uint32_t serial) { return reinterpret_cast<void*>(uintptr_t(serial) + 1); }
}

TEST(TNETWindowsTests, SendWindowRefusesBadAckFields)
{
    ReliableSendWindow window;
    window.Reset(1);
    Released released;
    uint8_t bits[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(window.ApplyAckField(40, bits, Release, &released), ReliableSendWindow::AckResult::kRefused);
    EXPECT_EQ(window.ApplyAckField(28, bits, Release, &released), ReliableSendWindow::AckResult::kRefused);
    EXPECT_EQ(window.ApplyAckField(uint16_t(32 - 40), bits, Release, &released), ReliableSendWindow::AckResult::kTooOld);
    // Nothing handed out yet: the bits acknowledge nothing and the bound stays.
    EXPECT_EQ(window.ApplyAckField(32, bits, Release, &released), ReliableSendWindow::AckResult::kApplied);
    EXPECT_EQ(window.GetBound(), 32);
    EXPECT_TRUE(released.items.empty());
    uint16_t s = 0;
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(window.Store(ItemFor(i), &s));
    EXPECT_EQ(s, 32);
    EXPECT_FALSE(window.HasRoom(1));
    EXPECT_FALSE(window.Store(ItemFor(99), &s));
    EXPECT_EQ(window.ApplyAckField(32, bits, Release, &released), ReliableSendWindow::AckResult::kApplied);
    EXPECT_EQ(released.items.size(), 32u);
    EXPECT_EQ(window.GetBound(), 64);
    EXPECT_TRUE(window.HasRoom(32));
}

// A sender and a receiver over a lossy link, for every ack size and across the 16-bit wrap:
// the sender stores each number, the receiver accepts what arrives, and the ack fields it
// sends back (also lost at times) must release exactly the numbers it accepted.
TEST(TNETWindowsTests, AckFieldsReleaseExactlyWhatArrived)
{
    for (uint8_t acks = 1; acks <= 4; ++acks)
    {
        std::mt19937 random(41104 + acks);
        ReliableSendWindow sender;
        sender.Reset(acks);
        ReliableReceiveWindow receiver;
        receiver.Reset(acks);
        std::set<uintptr_t> accepted;
        Released released;
        released.accepted = &accepted;
        std::vector<std::pair<uint16_t, void*>> unacknowledged;
        uint32_t serial = 0;
        for (int round = 0; round < 50000; ++round)
        {
            // Send new numbers while there is room; resend the unacknowledged ones.
            while (sender.HasRoom(1) && random() % 3 != 0)
            {
                uint16_t s = 0;
                void* item = ItemFor(serial++);
                ASSERT_TRUE(sender.Store(item, &s));
                unacknowledged.emplace_back(s, item);
            }
            for (const auto& [s, item] : unacknowledged)
            {
                if (random() % 10 < 3)
                    continue; // lost
                if (receiver.Accept(s))
                {
                    ASSERT_TRUE(accepted.insert(reinterpret_cast<uintptr_t>(item)).second);
                }
            }
            if (random() % 4 != 0)
            {
                uint8_t field[2 + 16];
                receiver.WriteAckField(field);
                ASSERT_NE(sender.ApplyAckField(ReadBigEndian16(field), field + 2, Release, &released), ReliableSendWindow::AckResult::kRefused);
            }
            std::erase_if(unacknowledged, [&](const auto& entry) { return released.items.count(reinterpret_cast<uintptr_t>(entry.second)) != 0; });
        }
        EXPECT_EQ(released.strays, 0) << "released what never arrived, acks " << int(acks);
        // The numbers went round the 16-bit range.
        EXPECT_GT(serial, 65536u) << int(acks);
        EXPECT_GT(released.items.size(), accepted.size() - 200) << int(acks);
    }
}
