/*
 * Runs the registry mainly on local instances, so the modules made up here never reach the
 * process-wide one. Each phase callback appends its own letter to a shared string, which lets one
 * comparison check both the order and the number of runs. The callbacks take no arguments, so the
 * one that unregisters another finds its registry through a file-level pointer.
 */
#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    std::string s_RegistryCalls;
    // Points at a test's local registry, so it must be set before InitRemovingOther runs and is
    // good only within that test.
    RuntimeCallbackRegistry* s_Registry = nullptr;

    void Init() { s_RegistryCalls += "I"; }
    void Middle() { s_RegistryCalls += "M"; }
    void Clean() { s_RegistryCalls += "C"; }
    void OtherInit() { s_RegistryCalls += "i"; }
    // Empties the entry after it before that one is reached.
    void InitRemovingOther() { s_RegistryCalls += "R"; s_Registry->moduleInitialize.Unregister(&OtherInit); }

    const ModuleComponentRequirements kFirst = { "First", nullptr, 0 };
    const ModuleComponentRequirements kSecond = { "Second", nullptr, 0 };
}

TEST(RuntimeCallbackRegistryTests, ModulesAppendTheirRecordAndOneCallbackPerPhase)
{
    RuntimeCallbackRegistry registry;
    EXPECT_FALSE(registry.AreModulesInitialized());
    EXPECT_EQ(registry.GetModules().size(), 0u);

    s_RegistryCalls.clear();
    registry.RegisterModule(&kFirst, &Init, &Middle, &Clean);
    registry.RegisterModule(&kSecond, &OtherInit, &Middle, &Clean);
    ASSERT_EQ(registry.GetModules().size(), 2u);
    EXPECT_EQ(registry.GetModules()[0], &kFirst);
    EXPECT_EQ(registry.GetModules()[1], &kSecond);
    EXPECT_EQ(registry.moduleInitialize.GetCount(), 2);
    // Both modules passed the same Middle, so a count of 2 shows that equal callbacks are not
    // merged.
    EXPECT_EQ(registry.moduleIntermediate.GetCount(), 2);
    EXPECT_EQ(registry.moduleCleanup.GetCount(), 2);
    EXPECT_EQ(registry.classesRegistered.GetCount(), 0);

    registry.moduleInitialize.Invoke();
    registry.moduleIntermediate.Invoke();
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(s_RegistryCalls, "IiMMCC");
}

TEST(RuntimeCallbackRegistryTests, AnEntryEmptiedDuringARunIsSkippedAndCompactedAway)
{
    RuntimeCallbackRegistry registry;
    s_Registry = &registry;
    s_RegistryCalls.clear();
    registry.RegisterModule(&kFirst, &InitRemovingOther, &Middle, &Clean);
    registry.RegisterModule(&kSecond, &OtherInit, &Middle, &Clean);
    // Puts a callback behind the one that gets emptied, to show that the run carries on past the
    // gap.
    registry.RegisterModule(&kSecond, &Init, &Middle, &Clean);
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(s_RegistryCalls, "RI");
    // Three were registered and one was emptied during the run, which leaves 2.
    EXPECT_EQ(registry.moduleInitialize.GetCount(), 2);
    s_RegistryCalls.clear();
    // InitRemovingOther now unregisters a callback that is already gone, which must change
    // nothing.
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(s_RegistryCalls, "RI");
    // Records are never removed.
    EXPECT_EQ(registry.GetModules().size(), 3u);
}

TEST(RuntimeCallbackRegistryTests, TheProcessWideRegistryIsCreatedOnce)
{
    RuntimeCallbackRegistry& registry = GetRuntimeCallbackRegistry();
    EXPECT_EQ(&registry, &GetRuntimeCallbackRegistry());
}
