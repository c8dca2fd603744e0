/*
 * Stress-tests the plug-in interface registry with four threads that add and look up at the same
 * time. Each thread checks its own entries straight after adding them, and now and then competes
 * for a GUID shared by all. After the join the main thread looks everything up again and compares
 * the shared winner with what each thread saw. Registrations stay in the registry between rounds,
 * so every round uses fresh GUIDs.
 */
#include "Runtime/PluginInterface/PluginInterface.h"

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
class PluginInterfaceRegistryTests : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterRuntimeInitializeAndCleanup::RunInitializations(); }
    static void TearDownTestSuite() { RegisterRuntimeInitializeAndCleanup::RunCleanups(); }
};

// Tags each round's GUIDs so that rounds (and --gtest_repeat) never meet earlier registrations.
std::atomic<uint64_t> s_Round{1};

// A plug-in's threads register their own interfaces and look each one up right away, while
// every thread also races for one shared GUID: nobody's registration is lost and the first one
// stays for everybody.
TEST_F(PluginInterfaceRegistryTests, FourThreadsAddingAndLookingUpKeepEveryRegistrationAndTheFirstOfEach)
{
    const PluginInterfaceRegistryTable& registry = *GetPluginInterfaceRegistry();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 20000;
    for (int repeat = 0; repeat < 3; ++repeat)
    {
        // The round fills the bits from 40 up, the thread number plus one starts at bit 32, and
        // the index sits below: round 1, thread 0, index 5 gives 0x10100000005. The shared GUID
        // has 0 in the thread bits, so it never equals a thread's own.
        const uint64_t round = s_Round.fetch_add(1) << 40;
        const TrelmInterfaceGUID shared{0xC0FFEEull | round, 0};
        std::atomic<int> lost{0};
        std::atomic<int> wrong{0};
        // Each thread writes only its own element and the main thread reads them after the join,
        // so no lock is needed.
        std::vector<void*> sharedSeen(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kPerThread; ++i)
                {
                    const uint64_t high = round | (uint64_t(t + 1) << 32) | uint64_t(i);
                    // A made-up value that is never dereferenced. The lowest bit is set so that it
                    // cannot be null and pass for a failed look-up.
                    void* mine = reinterpret_cast<void*>(uintptr_t(high ^ 0x5A5Aull) | 1);
                    // Even indices go through the by-halves functions and odd ones through the
                    // GUID struct. The final check reads all by halves, so it also proves that
                    // both forms reach the same entries.
                    if ((i & 1) == 0)
                    {
                        registry.AddInterfaceByHalves(high, uint64_t(i), mine);
                        if (registry.LookUpInterfaceByHalves(high, uint64_t(i)) != mine)
                            lost.fetch_add(1);
                    }
                    else
                    {
                        const TrelmInterfaceGUID guid{high, uint64_t(i)};
                        registry.AddInterface(&guid, mine);
                        if (registry.LookUpInterface(&guid) != mine)
                            lost.fetch_add(1);
                    }
                    if (i % 1000 == 0)
                    {
                        // Every thread offers a different pointer, 0x1000 to 0x4000, at indices 0,
                        // 1000 and so on, 20 times each. Whichever came first must be seen from
                        // then on.
                        registry.AddInterface(&shared, reinterpret_cast<void*>(uintptr_t(0x1000 * (t + 1))));
                        void* seen = registry.LookUpInterface(&shared);
                        if (sharedSeen[t] == nullptr)
                            sharedSeen[t] = seen;
                        else if (sharedSeen[t] != seen)
                            wrong.fetch_add(1);
                    }
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(0, lost.load()) << "round " << repeat;
        EXPECT_EQ(0, wrong.load()) << "round " << repeat;
        void* const winner = registry.LookUpInterface(&shared);
        ASSERT_NE(nullptr, winner);
        for (void* seen : sharedSeen)
            EXPECT_EQ(winner, seen) << "round " << repeat;
        // Every registration is still there afterwards.
        int missing = 0;
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kPerThread; ++i)
            {
                const uint64_t high = round | (uint64_t(t + 1) << 32) | uint64_t(i);
                if (registry.LookUpInterfaceByHalves(high, uint64_t(i)) != reinterpret_cast<void*>(uintptr_t(high ^ 0x5A5Aull) | 1))
                    ++missing;
            }
        EXPECT_EQ(0, missing) << "round " << repeat;
    }
}
} // namespace
