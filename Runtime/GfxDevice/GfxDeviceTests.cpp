#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The back buffer hand-over borrows the device from another thread while its owner waits. The
// owner thread is written only by the borrower, between hand-overs that order the two threads,
// so repeated hand-overs stay race-free (this program runs under ThreadSanitizer load).
TEST(GfxDeviceOwnershipTests, BorrowedOwnershipReturnsToTheOwnerEachTime)
{
    RecordingGfxDevice device;
    std::mutex mutex;
    std::condition_variable changed;
    int turn = 0; // odd: the borrower's turn
    bool borrowerSawItself = true;
    constexpr int kHandOvers = 200;
    std::thread borrower([&] {
        for (int i = 0; i < kHandOvers; ++i)
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return turn % 2 == 1; }))
                return; // the owner's watchdog reports it
            const bool before = device.IsOwnerThread();
            device.AcquireThreadOwnership();
            const bool during = device.IsOwnerThread();
            device.ReleaseThreadOwnership();
            borrowerSawItself = borrowerSawItself && !before && during && !device.IsOwnerThread();
            ++turn;
            changed.notify_all();
        }
    });
    for (int i = 0; i < kHandOvers; ++i)
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(device.IsOwnerThread()) << "hand-over " << i;
        ++turn;
        changed.notify_all();
        // Watchdog: a borrower that never hands back fails the test; it gives up waiting itself.
        if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return turn % 2 == 0; }))
        {
            ADD_FAILURE() << "the borrower did not hand the device back (hand-over " << i << ")";
            break;
        }
    }
    borrower.join();
    EXPECT_TRUE(borrowerSawItself);
    EXPECT_TRUE(device.IsOwnerThread());
}
