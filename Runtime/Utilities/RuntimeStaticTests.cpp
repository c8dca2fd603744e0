/*
 * Tests creation by racing threads, creation and destruction through the registry, and the cutting
 * of names. Counted counts its constructions and destructions in shared atomics, which a test
 * resets before the step it measures. The two namespace-scope objects register before the tests
 * start and are created by the registry run or by first use.
 */
#include "Runtime/Utilities/RuntimeStatic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    std::atomic<int> s_Constructions{0};
    std::atomic<int> s_Destructions{0};

    struct Counted
    {
        // Yielding inside the constructor gives other threads a chance to reach Get while the
        // object is still unpublished.
        explicit Counted(MemLabelId l) : label(l) { ++s_Constructions; std::this_thread::yield(); }
        ~Counted() { ++s_Destructions; }
        MemLabelId label;
        int value = 5;
    };

    // Has no constructor taking a label, unlike Counted, so it covers the branch that constructs T
    // without one.
    struct Plain
    {
        int value = 9;
    };

    RuntimeStatic<Counted> s_Shared(kMemUtility, "Log System", "LogMessages");
    RuntimeStatic<Plain> s_Registered(kMemDefault);
}

TEST(RuntimeStaticTests, ConcurrentFirstUseCreatesOnce)
{
    RuntimeStatic<Counted> local(kMemDefault);
    s_Constructions = 0;
    std::atomic<bool> go{false};
    // Sized up front, so each thread writes its own element and the vector never reallocates
    // meanwhile.
    std::vector<Counted*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The threads spin until go is set, so that their first calls to Get fall close together.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { while (!go) {} seen[i] = local.Get(); });
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(s_Constructions, 1);
    for (Counted* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(seen[0]->label.identifier, kMemDefault.identifier);
    s_Destructions = 0;
    // Called by hand because RuntimeStatic has no destructor of its own that would destroy the
    // object; leaving scope just unlinks the node.
    local.Destroy();
    EXPECT_EQ(s_Destructions, 1);
    EXPECT_FALSE(local.IsCreated());
}

TEST(RuntimeStaticTests, RegistryCreatesAndDestroys)
{
    EXPECT_STREQ(s_Shared.GetAreaName(), "Log System");
    EXPECT_STREQ(s_Shared.GetObjectName(), "LogMessages");
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    EXPECT_TRUE(s_Shared.IsCreated());
    EXPECT_TRUE(s_Registered.IsCreated());
    EXPECT_EQ(s_Shared->value, 5);
    EXPECT_EQ(s_Registered->value, 9);
    EXPECT_EQ(s_Shared->label.identifier, kMemUtility.identifier);

    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    EXPECT_FALSE(s_Shared.IsCreated());
    EXPECT_FALSE(s_Registered.IsCreated());
    // Lazily created again by its next user; freed again at the next clean-up.
    EXPECT_EQ(s_Registered->value, 9);
    // The lazy creation above did not mark the node, as the last clean-up had cleared it. This run
    // finds the object present and sets the mark; without it RunCleanups would skip the node and
    // the object would stay.
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    EXPECT_FALSE(s_Registered.IsCreated());
}

TEST(RuntimeStaticTests, NamesAreCut)
{
    RuntimeStatic<Plain> local(kMemDefault);
    EXPECT_STREQ(local.GetAreaName(), "");
    local.SetNames("0123456789012345678901234567890123456789", nullptr);
    // 31 of the 40 characters remain, ending in the 0 at index 30.
    EXPECT_STREQ(local.GetAreaName(), "0123456789012345678901234567890");
    EXPECT_STREQ(local.GetObjectName(), "");
}
