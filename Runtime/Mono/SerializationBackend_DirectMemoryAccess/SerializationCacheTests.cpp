/*
 * Exercises the cache from several threads with real script classes. One test races three threads
 * to build the same class and expects a single record; the other keeps a record in use on a loader
 * thread while the main thread fills and clears the cache. Atomic flags order the threads, and
 * each worker attaches to the script domain before it touches a class and detaches last.
 * FlushFrames runs the end-of-frame callbacks between steps.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"

#include "Platform/Tarnix/Domain.h"
#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace SerializationTest
{

namespace
{
    using Clock = std::chrono::steady_clock;

    // Waits for flag, failing the test instead of hanging.
    bool WaitFor(const std::atomic<bool>& flag)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (!flag.load())
        {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    void FlushFrames()
    {
        for (int i = 0; i < 3; ++i)
            EndOfFrameCallback::TriggerAll();
    }
}

TEST(SerializationCacheTests, ThreadsBuildingOneClassAtOnceShareOneRecord)
{
    for (int round = 0; round < 5; ++round)
    {
        // Without the clear, rounds after the first would find the finished record and no longer
        // race to build it.
        SerializationCache::Clear();
        FlushFrames();
        std::atomic<bool> go { false };
        std::atomic<int> ready { 0 };
        const ClassSerializationCommands* seen[3] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&, t] {
                Tarnix::AttachCurrentThread(Tarnix::GetDomain());
                ready.fetch_add(1);
                if (WaitFor(go))
                    seen[t] = SerializationCache::Get(AllRows::StaticClass());
                Tarnix::DetachCurrentThread();
            });
        // Holds go back until all three threads are attached, so that their Get calls overlap as
        // closely as possible.
        while (ready.load() < 3)
            std::this_thread::yield();
        go.store(true);
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_NE(nullptr, seen[0]);
        EXPECT_EQ(seen[0], seen[1]) << round;
        EXPECT_EQ(seen[0], seen[2]) << round;
        EXPECT_EQ(seen[0], SerializationCache::Get(AllRows::StaticClass()));
        // The copies built by losing threads must not be counted.
        EXPECT_EQ(1u, SerializationCache::GetRecordCount());
    }
    FlushFrames();
}

// A loader holds a record across several frames while the main thread grows the table and
// clears the cache: nothing it holds is freed under it (AddressSanitizer would see it).
TEST(SerializationCacheTests, ALoaderKeepsWhatItReadsOverFrames)
{
    SerializationCache::Clear();
    FlushFrames();
    std::atomic<bool> holding { false };
    std::atomic<bool> framesDone { false };
    std::atomic<bool> readAfterFrames { false };
    size_t commandCount = 0;
    std::thread loader([&] {
        Tarnix::AttachCurrentThread(Tarnix::GetDomain());
        {
            // Opened before Get, so the record is covered from the moment it is returned; the
            // inner block closes the scope before the thread detaches.
            SerializationCache::ReadScope scope;
            const ClassSerializationCommands* record = SerializationCache::Get(AllRows::StaticClass());
            // Set only after Get returns, so the main thread's first Clear comes once the loader
            // has its record.
            holding.store(true);
            if (WaitFor(framesDone) && record != nullptr)
            {
                const SerializationCommandList* list = record->Find(kScriptTransferBinaryRead);
                commandCount = list != nullptr ? list->commands.size() : 0;
                for (const SerializationCommand& command : list->commands)
                    EXPECT_NE(nullptr, command.function);
                readAfterFrames.store(true);
            }
        }
        Tarnix::DetachCurrentThread();
    });
    ASSERT_TRUE(WaitFor(holding));
    // Enough classes to grow the table past 32 buckets a few times.
    ScriptingImagePtr core = Scripting::OpenAssemblyImage("TrelmEngine.CoreModule.dll");
    ASSERT_GT(Scripting::GetImageClassCount(core), 80);
    for (int round = 0; round < 4; ++round)
    {
        for (int i = 0; i < 80; ++i)
            EXPECT_NE(nullptr, SerializationCache::Get(Scripting::GetImageClass(core, i)));
        // At least, not exactly: in the first round the loader's class can be in the table as
        // well, which would give 81.
        EXPECT_GE(SerializationCache::GetRecordCount(), 80u);
        SerializationCache::Clear();
        FlushFrames();
    }
    framesDone.store(true);
    loader.join();
    // Stays false if the loader timed out or got no record. The join above is what lets this
    // thread read the plain commandCount afterwards.
    EXPECT_TRUE(readAfterFrames.load());
    EXPECT_EQ(59u, commandCount);
    FlushFrames();
}
} // namespace SerializationTest
