/*
 * Checks the identifier allocator, the resource counter and the identifier map through their
 * public functions. All of that state is process-wide, so the fixture empties the allocator and
 * the map around each test, which lets the tests expect exact identifiers and chunk counts. Error
 * paths are checked through captured log messages, and the last test races two threads on making a
 * chunk.
 */
#include "Runtime/GfxDevice/GfxResourceID.h"

#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct GfxResourceIDTests : ::testing::Test
    {
        void SetUp() override
        {
            // Runs before and after each test, so numbering restarts at 11 and no chunk is left
            // over. The resource counter has no reset and carries on.
            CleanupTextureIDAllocator();
            GfxResourceIDMap::FreeAllChunks();
        }
        void TearDown() override { SetUp(); }
    };

    int s_ObjectA = 0;
    int s_ObjectB = 0;
}

TEST_F(GfxResourceIDTests, TextureIdentifiersStartAt11AndAFreedOneWaitsBehind1024Others)
{
    const uint32_t first = AllocateTextureIDValue();
    EXPECT_EQ(11u, first);
    FreeTextureIDValue(first);

    // With 1,024 freed identifiers waiting the next one is still new.
    std::vector<uint32_t> others;
    // These take 12 to 1034, since the single freed identifier 11 is not reused yet. Freeing them
    // below brings the waiting count to 1 + 1,023 = 1,024, exactly the delay and not beyond it.
    for (int i = 0; i < 1023; ++i)
        others.push_back(AllocateTextureIDValue());
    for (uint32_t id : others)
    {
        EXPECT_NE(first, id);
        FreeTextureIDValue(id);
    }
    const uint32_t fresh = AllocateTextureIDValue();
    EXPECT_EQ(11u + 1024u, fresh);
    FreeTextureIDValue(fresh);
    // 1,025 waiting: the oldest comes back.
    EXPECT_EQ(first, AllocateTextureIDValue());
}

// 0 is "no texture"; 1 to 10 were never issued and must not reach the handle manager, where they
// would wrap round below handle 0.
TEST_F(GfxResourceIDTests, FreeingAnIdentifierBelowTheBaseIsRefused)
{
    // Makes the handle manager exist, so that a free getting past the base check would really
    // reach it.
    const uint32_t issued = AllocateTextureIDValue();
    TestLogCapture log;
    FreeTextureIDValue(0);
    EXPECT_EQ(0u, log.Count());
    for (uint32_t id : { 1u, 10u })
        FreeTextureIDValue(id);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("FreeTextureIDValue: texture identifier 1 was never issued (identifiers start at 11)", log.Messages()[0]);
    EXPECT_EQ(LogMode::kError, log.Modes()[1]);
    // The issued identifier is still the only one out: the next is new.
    EXPECT_EQ(issued + 1, AllocateTextureIDValue());
}

TEST_F(GfxResourceIDTests, ResourceIDCounterCountsUp)
{
    const int a = CreateResourceID();
    // Only a lower bound, because the counter's value depends on what ran earlier in the process.
    EXPECT_GE(a, 1);
    EXPECT_EQ(a + 1, CreateResourceID());
}

TEST_F(GfxResourceIDTests, TheMapCoversIdentifiersBelow1048576)
{
    // The last slot of the last chunk: 1023 * 1024 + 1023 = 1048575.
    GfxResourceIDMap::SetResource(1048575, &s_ObjectA);
    EXPECT_EQ(&s_ObjectA, GfxResourceIDMap::GetResource(1048575));
    // The neighbouring slot shares the new chunk and reads null because chunks start zeroed.
    EXPECT_EQ(nullptr, GfxResourceIDMap::GetResource(1048574));
    EXPECT_EQ(1u, GfxResourceIDMap::GetChunkCount());

    TestLogCapture log;
    GfxResourceIDMap::SetResource(1048576, &s_ObjectA);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Resource ID out of range in SetResource: 1048576 (max is 1048575)", log.Messages()[0]);
    EXPECT_EQ("./Runtime/GfxDevice/GfxResourceIDMap", log.Files()[0]);
    // The refused identifier made no chunk; the one counted is from the valid set above.
    EXPECT_EQ(1u, GfxResourceIDMap::GetChunkCount());
}

TEST_F(GfxResourceIDTests, UnregisteringInAnUnmadeChunkMakesItEmpty)
{
    GfxResourceIDMap::SetResource(5000, nullptr);
    // PeekChunk shows that the chunk exists without making it, which GetChunk would do and so hide
    // a failure.
    EXPECT_NE(nullptr, GfxResourceIDMap::PeekChunk(5000 / 1024));
    EXPECT_EQ(nullptr, GfxResourceIDMap::GetResource(5000));
    GfxResourceIDMap::FreeAllChunks();
    EXPECT_EQ(0u, GfxResourceIDMap::GetChunkCount());
}

// Two threads register in one empty chunk at once: the chunk is made once and holds both (this
// program runs under ThreadSanitizer load).
TEST_F(GfxResourceIDTests, TwoThreadsOnOneEmptyChunkMakeOneChunk)
{
    TestWatchdog watchdog("two threads registering in one chunk");
    for (int round = 0; round < 50; ++round)
    {
        std::atomic<int> ready{0};
        auto registerOne = [&](uint32_t id, int* object) {
            ready.fetch_add(1);
            // Each thread waits until both have arrived, so that the two SetResource calls overlap
            // as closely as possible.
            while (ready.load() < 2)
                std::this_thread::yield();
            GfxResourceIDMap::SetResource(id, object);
        };
        // 2048 and 2049 are slots 0 and 1 of chunk 2, so both threads need the same missing chunk.
        std::thread a(registerOne, 2048u, &s_ObjectA);
        std::thread b(registerOne, 2049u, &s_ObjectB);
        a.join();
        b.join();
        // Asserted only after both joins: a failed ASSERT returns from the test, and destroying a
        // thread still joinable would terminate the program.
        ASSERT_EQ(1u, GfxResourceIDMap::GetChunkCount()) << "round " << round;
        EXPECT_EQ(&s_ObjectA, GfxResourceIDMap::GetResource(2048));
        EXPECT_EQ(&s_ObjectB, GfxResourceIDMap::GetResource(2049));
        // Empties the map so that the next round races on a missing chunk again.
        GfxResourceIDMap::FreeAllChunks();
    }
}
