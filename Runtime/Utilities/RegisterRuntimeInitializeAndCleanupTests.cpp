/*
 * Checks the registry through callbacks that append "+name" or "-name" to one shared log, which
 * makes the order of calls a plain string compare. The registry list is shared by the whole
 * process, so runs here also reach nodes registered elsewhere; those do not write to this log.
 * Tests clear the log before a run they check, and their nodes unlink themselves when destroyed.
 */
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    std::string s_Log;

    void Init(void* userData) { s_Log += "+" + std::string(static_cast<const char*>(userData)); }
    void Clean(void* userData) { s_Log += "-" + std::string(static_cast<const char*>(userData)); }
    // Starts a nested run from inside an initialise callback, while the outer run is still on this
    // node.
    void RunAgain(void* userData)
    {
        Init(userData);
        RegisterRuntimeInitializeAndCleanup::RunInitializations();
    }
}

TEST(RegisterRuntimeInitializeAndCleanupTests, OrderAndReverseOrder)
{
    // Equal orders run by ascending node address whatever the registration order: the nodes of
    // an array have ascending addresses, and are linked here back to front.
    alignas(RegisterRuntimeInitializeAndCleanup) unsigned char storage[4][sizeof(RegisterRuntimeInitializeAndCleanup)];
    struct NodeDef { int order; const char* name; };
    // Sorted by order and then address this gives early (-1), a (0, index 0), b (0, index 2), late
    // (5).
    const NodeDef defs[4] = { { 0, "a" }, { 5, "late" }, { 0, "b" }, { -1, "early" } };
    RegisterRuntimeInitializeAndCleanup* nodes[4];
    // Placement new into one array fixes the relative addresses, which separate local variables
    // would not guarantee.
    for (int i = 3; i >= 0; --i)
        nodes[i] = new (storage[i]) RegisterRuntimeInitializeAndCleanup(&Init, &Clean, defs[i].order, const_cast<char*>(defs[i].name));

    s_Log.clear();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    EXPECT_EQ(s_Log, "+early+a+b+late");
    s_Log.clear();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    EXPECT_EQ(s_Log, "-late-b-a-early");
    // A second clean-up finds nothing initialised.
    s_Log.clear();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    EXPECT_EQ(s_Log, "");

    // Objects made by placement new are not destroyed automatically; without these calls the list
    // would keep pointers into a dead stack frame.
    for (RegisterRuntimeInitializeAndCleanup* node : nodes)
        node->~RegisterRuntimeInitializeAndCleanup();
    // Unlinked nodes are gone from the list.
    s_Log.clear();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    EXPECT_EQ(s_Log, "");
}

TEST(RegisterRuntimeInitializeAndCleanupTests, SecondRunInitialisesOnlyNewNodes)
{
    RegisterRuntimeInitializeAndCleanup first(&Init, &Clean, 0, const_cast<char*>("first"));
    s_Log.clear();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    EXPECT_EQ(s_Log, "+first");
    EXPECT_TRUE(first.IsInitialized());

    // Order -10 sorts before first, yet it is initialised later, because first already ran.
    // Clean-up follows the sorted order and not the order of initialisation: keys, second, first,
    // walked backwards.
    RegisterRuntimeInitializeAndCleanup second(&Init, &Clean, -10, const_cast<char*>("second"));
    // No initialise callback: still marked, so its clean-up runs.
    RegisterRuntimeInitializeAndCleanup cleanupOnly(nullptr, &Clean, -1000000, const_cast<char*>("keys"));
    s_Log.clear();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    EXPECT_EQ(s_Log, "+second");
    EXPECT_TRUE(cleanupOnly.IsInitialized());

    s_Log.clear();
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
    EXPECT_EQ(s_Log, "-first-second-keys");
}

TEST(RegisterRuntimeInitializeAndCleanupTests, ReentrantRunDoesNotRepeatARunningNode)
{
    RegisterRuntimeInitializeAndCleanup outer(&RunAgain, nullptr, 0, const_cast<char*>("outer"));
    s_Log.clear();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    // One entry shows that the nested run found outer already marked; marking it after the
    // callback would recurse without end.
    EXPECT_EQ(s_Log, "+outer");
    // Takes the mark off again; the null clean-up callback is skipped.
    RegisterRuntimeInitializeAndCleanup::RunCleanups();
}
