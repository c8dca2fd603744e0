// The handle pool: stale handles stay invalid, growth by chunks, and many threads allocating
// and freeing at once never share a live record (run under ThreadSanitizer as well).
#include "Modules/Audio/Public/csas/AtomicAudioHandleAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(AtomicAudioHandleAllocator, FreedHandleStaysInvalidAfterItsRecordIsReused)
{
    // One record and a growth of 1: once the only record is freed, the next Allocate has to take
    // it again, which lets the test compare two versions of one record.
    AtomicAudioHandleAllocator allocator(1, 1, kMemAudio);
    AudioHandle first = allocator.Allocate();
    EXPECT_FALSE(first.IsValid()) << "no object yet: payload -1";
    ASSERT_TRUE(first.SetPayload(7));
    EXPECT_TRUE(first.IsValid());
    EXPECT_EQ(first.GetPayload(), 7);
    allocator.Free(first);
    EXPECT_FALSE(first.IsValid());
    EXPECT_FALSE(first.SetPayload(3)) << "a stale handle names no object";

    AudioHandle second = allocator.Allocate();
    ASSERT_EQ(second.record, first.record) << "the one record comes back";
    // The same payload as before, so only the version (0 in first, 1 in second) tells the two
    // handles apart.
    ASSERT_TRUE(second.SetPayload(7));
    EXPECT_TRUE(second.IsValid());
    EXPECT_FALSE(first.IsValid()) << "same record and payload, older version";
    EXPECT_FALSE(first.Matches());
    allocator.Free(first); // stale: ignored
    // Had the stale Free got through, it would have reset the payload to -1 and moved the version
    // on, and second would fail here.
    EXPECT_TRUE(second.IsValid());
    allocator.Free(second);
    EXPECT_FALSE(AudioHandle().IsValid());
}

TEST(AtomicAudioHandleAllocator, GrowsByOneChunkWhenTheInitialRecordsRunOut)
{
    AtomicAudioHandleAllocator allocator(128, 32, kMemAudio);
    std::vector<AudioHandle> handles;
    for (int i = 0; i < 128; ++i)
        handles.push_back(allocator.Allocate());
    EXPECT_EQ(allocator.GetChunkCount(), 1);
    // Taken from end to end, the chunk gives its head and one other record, 1 + 0, whichever end
    // came first.
    EXPECT_EQ(handles.front().record->chunkHead + handles.back().record->chunkHead, 1) << "one head among the first chunk";
    handles.push_back(allocator.Allocate());
    EXPECT_EQ(allocator.GetChunkCount(), 2) << "the 129th takes a chunk of 32";
    // The 129th record opened the second chunk; 31 more use up its 32, which makes 160, so the
    // 161st needs a third chunk.
    for (int i = 0; i < 31; ++i)
        handles.push_back(allocator.Allocate());
    EXPECT_EQ(allocator.GetChunkCount(), 2);
    handles.push_back(allocator.Allocate());
    EXPECT_EQ(allocator.GetChunkCount(), 3);
    std::vector<AudioHandleRecord*> records;
    for (const AudioHandle& handle : handles)
        records.push_back(handle.record);
    // Sorting puts equal pointers side by side for adjacent_find. All handles are still held, so a
    // repeat cannot be a rightful reuse.
    std::sort(records.begin(), records.end());
    EXPECT_EQ(std::adjacent_find(records.begin(), records.end()), records.end()) << "every record handed out once";
    // The destructor's debug check wants all 192 records back (128 + 32 + 32), and 161 of them are
    // out here.
    for (const AudioHandle& handle : handles)
        allocator.Free(handle);
}

TEST(AtomicAudioHandleAllocator, FourThreadsNeverHoldTheSameRecord)
{
    // Four threads holding up to 8 handles each can need 32 records, twice the initial 16, so
    // growth can happen while they compete.
    AtomicAudioHandleAllocator allocator(16, 4, kMemAudio);
    constexpr int kThreads = 4;
    std::atomic<bool> stop{false};
    std::atomic<int> clashes{0};
    std::atomic<long> rounds{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            std::vector<AudioHandle> held;
            uint32_t seed = 12345u + t;
            while (!stop.load(std::memory_order_relaxed))
            {
                seed = seed * 1664525u + 1013904223u;
                // Below 8 held handles about two rounds in three allocate; the others free the
                // newest one, or do nothing when none is held.
                if (held.size() < 8 && (seed >> 16) % 3 != 0)
                {
                    AudioHandle handle = allocator.Allocate();
                    // The payload marks the holder: another thread holding the record would
                    // have overwritten it by the time it is checked.
                    if (!handle.SetPayload(t))
                        clashes.fetch_add(1);
                    held.push_back(handle);
                }
                else if (!held.empty())
                {
                    AudioHandle handle = held.back();
                    held.pop_back();
                    // Besides a foreign payload, this catches a record that someone else freed
                    // meanwhile, since its version would have moved on.
                    if (!handle.IsValid() || handle.GetPayload() != t)
                        clashes.fetch_add(1);
                    allocator.Free(handle);
                }
                rounds.fetch_add(1, std::memory_order_relaxed);
            }
            for (const AudioHandle& handle : held)
                allocator.Free(handle);
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    // A run with hardly any rounds would say little about clashes, so a minimum is required too.
    EXPECT_GT(rounds.load(), 1000);
}
