/*
 * Checks the order in which modules enter a registry, the refusal of module tables without a
 * usable ranking, and the start and stop of the job, linked and Game Center modules. Cases that
 * need a registry build their own, but the linked-module list, the started flags, the callback
 * pump and the counters here are process-wide. The cases therefore compare with values read
 * beforehand, or set that state themselves. A last case looks up two profiler markers.
 */
#include "Runtime/Misc/ModuleRegistration.h"

#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Jobs/JobsModule.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Interfaces/ModuleDescriptor.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/LinkedModules.h"
#include "Runtime/Misc/ServiceModules.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace
{
    // Outlives a single case, so the test that reads it sets it to zero first.
    int s_ClassesRegisteredRuns = 0;
    // The registry last handed to the callback; comparing addresses shows that Invoke passes its
    // argument on.
    RuntimeCallbackRegistry* s_SeenRegistry = nullptr;
    // Calls of the First row's load and unload hooks. They are not zeroed between cases, so the
    // tests compare differences.
    int s_FirstLoads = 0;
    int s_FirstUnloads = 0;

    void OnClassesRegistered(RuntimeCallbackRegistry& registry)
    {
        ++s_ClassesRegisteredRuns;
        s_SeenRegistry = &registry;
    }

    // A table whose rows are out of rank order, with an engine area among them.
    void AreaTypes() {}
    // A test expects the module record to point at this very array, not at a copy of it.
    const ComponentRequirementPair kSecondPairs[] = { { "Camera", "Transform" }, { "Light", "Transform" } };
    // Without a name or a rank this row counts as an engine area and makes no module record.
    const ModuleDescriptor kArea = {.registerTypes = &AreaTypes};
    const ModuleDescriptor kFirst = {
        .name = "First", .linkedRank = 1, .load = [] { ++s_FirstLoads; }, .unload = [] { ++s_FirstUnloads; }};
    const ModuleDescriptor kSecond = {.name = "Second", .linkedRank = 2, .requirements = kSecondPairs, .requirementCount = std::size(kSecondPairs)};
    // Rank 7 leaves a gap after 2: ranks have to differ, not follow one another.
    const ModuleDescriptor kThird = {.name = "Third", .linkedRank = 7};
    // Read in table order the ranks are 7, none, 2, 1; registration has to turn that into First,
    // Second, Third.
    const ModuleDescriptor* const kTable[] = { &kThird, &kArea, &kSecond, &kFirst };
    // Three of the four rows have a name.
    constexpr size_t kTableModules = 3;
}

TEST(ModuleRegistrationTests, RegistersTheJobAndCoreModulesOnceAndRunsTheClassList)
{
    RuntimeCallbackRegistry registry;
    registry.classesRegistered.Register(&OnClassesRegistered);
    s_ClassesRegisteredRuns = 0;

    InitializeModulesAndClasses(registry, kTable);
    EXPECT_TRUE(registry.AreModulesInitialized());
    EXPECT_EQ(s_ClassesRegisteredRuns, 1);
    EXPECT_EQ(s_SeenRegistry, &registry);

    // The 2 stands for Jobs and Core; the table's three named rows and the service modules come on
    // top.
    ASSERT_EQ(registry.GetModules().size(), 2u + kTableModules + kServiceModuleCount);
    EXPECT_STREQ(registry.GetModules()[0]->moduleName, "Jobs");
    EXPECT_EQ(registry.GetModules()[0]->count, 0u);
    const ModuleComponentRequirements& core = *registry.GetModules()[1];
    EXPECT_STREQ(core.moduleName, "Core");
    size_t coreCount = 0;
    // This call also writes coreCount, so it has to come before the count is compared.
    EXPECT_EQ(core.pairs, ComponentRequirement::GetCoreRequirements(coreCount));
    EXPECT_EQ(core.count, coreCount);
    ASSERT_GT(core.count, 1u);
    EXPECT_STREQ(core.pairs[0].requiringClass, "Camera");
    EXPECT_STREQ(core.pairs[0].requiredClass, "Transform");
    // A module adds one callback to each of the three phase lists, even when it has no work there,
    // so each list is as long as the module list.
    for (CallbackArrayBase* list : { static_cast<CallbackArrayBase*>(&registry.moduleInitialize),
             static_cast<CallbackArrayBase*>(&registry.moduleIntermediate), static_cast<CallbackArrayBase*>(&registry.moduleCleanup) })
        EXPECT_EQ(list->GetCount(), int(2 + kTableModules + kServiceModuleCount));

    // A second run on the same registry does nothing.
    InitializeModulesAndClasses(registry, kTable);
    // Without the guard the module count would have doubled and the class callback would have run
    // twice.
    EXPECT_EQ(registry.GetModules().size(), 2u + kTableModules + kServiceModuleCount);
    EXPECT_EQ(registry.moduleInitialize.GetCount(), int(2 + kTableModules + kServiceModuleCount));
    EXPECT_EQ(s_ClassesRegisteredRuns, 1);
}

TEST(ModuleRegistrationTests, TheJobModuleIsInitialisedBetweenTheInitialiseAndCleanupRuns)
{
    RuntimeCallbackRegistry registry;
    InitializeModulesAndClasses(registry, kTable);
    // Registration alone must not start the job module. The query takes no registry, so this also
    // relies on earlier cases having cleaned up whatever they initialised.
    EXPECT_FALSE(IsJobsModuleInitialized());
    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(IsJobsModuleInitialized());
    registry.moduleIntermediate.Invoke();
    EXPECT_TRUE(IsJobsModuleInitialized());
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsJobsModuleInitialized());
}

// The linked modules follow the core record by their rows' ranks, not the table's order, each
// with its row's pairs; the engine areas make none. (The engine's own order is checked against
// the player's table in Player/Registration.)
TEST(ModuleRegistrationTests, LinkedModulesFollowTheCoreRecordByRankWithTheirRowsPairs)
{
    RuntimeCallbackRegistry registry;
    // Called directly, without InitializeModulesAndClasses, so no Jobs record comes first and Core
    // is at index 0.
    RegisterStaticallyLinkedModules(registry, kTable);
    // The last entry comes from the service modules, which follow the linked ones.
    const char* const order[] = { "Core", "First", "Second", "Third", "GameCenter" };
    ASSERT_EQ(std::size(order), registry.GetModules().size());
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_STREQ(order[i], registry.GetModules()[i]->moduleName) << i;
    ASSERT_EQ(kTableModules, GetLinkedModuleCount());
    // Index 2 is the third module by rank; index 3 equals the count, so it is already outside and
    // gives null.
    EXPECT_STREQ("Third", GetLinkedModuleName(2));
    EXPECT_EQ(nullptr, GetLinkedModuleName(3));
    // In the registry Core takes index 0, so First is 1, Second is 2 and Third is 3. Only Second's
    // row has pairs.
    EXPECT_EQ(kSecondPairs, registry.GetModules()[2]->pairs);
    EXPECT_EQ(2u, registry.GetModules()[2]->count);
    EXPECT_EQ(nullptr, registry.GetModules()[1]->pairs);
    EXPECT_EQ(0u, registry.GetModules()[3]->count);
}

// A table that cannot give one order registers nothing and keeps the modules made before.
TEST(ModuleRegistrationTests, ATableWithoutOneRankPerNamedRowIsRefused)
{
    RuntimeCallbackRegistry made;
    // Puts three modules in the process-wide list, so the count checks below can show that a
    // refused table leaves it alone.
    ASSERT_TRUE(RegisterLinkedModules(made, kTable));
    const ModuleDescriptor unranked = {.name = "Unranked"};
    const ModuleDescriptor sameRank = {.name = "SameRank", .linkedRank = 2};
    const ModuleDescriptor sameName = {.name = "Second", .linkedRank = 9};
    const ModuleDescriptor rankedArea = {.linkedRank = 4, .registerTypes = &AreaTypes};
    struct Case
    {
        const char* what;
        const ModuleDescriptor* row;
    } cases[] = { { "a named row without a rank", &unranked }, { "two rows of one rank", &sameRank },
                  { "two rows of one name", &sameName }, { "a ranked row without a name", &rankedArea } };
    for (const Case& c : cases)
    {
        // First and Second are valid together, so the third row alone is the reason for the
        // refusal.
        const ModuleDescriptor* const table[] = { &kFirst, &kSecond, c.row };
        RuntimeCallbackRegistry registry;
        EXPECT_FALSE(RegisterLinkedModules(registry, table)) << c.what;
        EXPECT_TRUE(registry.GetModules().empty()) << c.what;
        EXPECT_EQ(kTableModules, GetLinkedModuleCount()) << c.what;
    }
    // One row more than the limit, with distinct names and ranks from 1 up, so the number of rows
    // is the only thing left to refuse.
    ModuleDescriptor many[kMaxLinkedModules + 1];
    const ModuleDescriptor* manyRows[kMaxLinkedModules + 1];
    // Eight bytes hold the M, up to six digits and the terminator.
    static char names[kMaxLinkedModules + 1][8];
    for (size_t i = 0; i < std::size(many); ++i)
    {
        snprintf(names[i], sizeof(names[i]), "M%zu", i);
        many[i] = {.name = names[i], .linkedRank = int(i + 1)};
        manyRows[i] = &many[i];
    }
    RuntimeCallbackRegistry registry;
    EXPECT_FALSE(RegisterLinkedModules(registry, manyRows)) << "more rows than slots";
    EXPECT_TRUE(registry.GetModules().empty());
}

TEST(ModuleRegistrationTests, AModuleIsInitialisedOnceAndItsCleanUpActsOnlyAfterIt)
{
    RuntimeCallbackRegistry registry;
    RegisterStaticallyLinkedModules(registry, kTable);
    for (size_t i = 0; i < GetLinkedModuleCount(); ++i)
        EXPECT_FALSE(IsLinkedModuleInitialized(GetLinkedModuleName(i))) << GetLinkedModuleName(i);
    // Clean-up before initialisation does nothing.
    const int unloads = s_FirstUnloads;
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsLinkedModuleInitialized("First"));
    EXPECT_EQ(unloads, s_FirstUnloads);

    // This count grows over the whole process, so the test expects one more than before, not 1.
    const int before = GetLinkedModuleInitializationCount("First");
    const int loads = s_FirstLoads;
    registry.moduleInitialize.Invoke();
    // The second run finds the modules already initialised, so the count and the loads rise by 1,
    // not 2.
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(before + 1, GetLinkedModuleInitializationCount("First"));
    EXPECT_EQ(loads + 1, s_FirstLoads) << "the row's load runs once";
    for (size_t i = 0; i < GetLinkedModuleCount(); ++i)
        EXPECT_TRUE(IsLinkedModuleInitialized(GetLinkedModuleName(i))) << GetLinkedModuleName(i);
    registry.moduleCleanup.Invoke();
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(unloads + 1, s_FirstUnloads) << "the row's unload runs once";
    for (size_t i = 0; i < GetLinkedModuleCount(); ++i)
        EXPECT_FALSE(IsLinkedModuleInitialized(GetLinkedModuleName(i))) << GetLinkedModuleName(i);
    // An unknown name answers false.
    EXPECT_FALSE(IsLinkedModuleInitialized("NoSuchModule"));
}

namespace
{
    // An empty body is enough, as the test only compares the address.
    void PumpGameCenterForTests() {}
}

// The Game Center module's start installs the platform's pump (from the platform calls) once; its stop only clears the
// started flag, and a stop without a start does nothing.
TEST(ModuleRegistrationTests, TheGameCenterModuleInstallsItsCallbackPumpWhenStarted)
{
    PlatformHooks platform;
    platform.gameCenter.processCallbackQueue = &PumpGameCenterForTests;
    // The hooks have to be in place before the module starts, because the start takes the pump
    // from them.
    SetPlatformHooks(platform);
    RuntimeCallbackRegistry registry;
    RegisterStaticallyLinkedModules(registry, kTable);
    // Cases before this one may have started the module, so the pump is emptied first; a null
    // after the clean-up then shows that nothing was installed.
    SetGameCenterCallbackPump(nullptr);
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsGameCenterModuleStarted());
    EXPECT_EQ(nullptr, GetGameCenterCallbackPump());

    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(IsGameCenterModuleStarted());
    EXPECT_EQ(&PumpGameCenterForTests, GetGameCenterCallbackPump());
    // Emptying the pump makes a second installation visible: it stays null only if the started
    // flag blocks the repeated start.
    SetGameCenterCallbackPump(nullptr);
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(nullptr, GetGameCenterCallbackPump()) << "a second start without a stop does nothing";

    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsGameCenterModuleStarted());
    // The pump is still null here, so finding it again shows that clean-up reset the flag and that
    // this start ran in full.
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(&PumpGameCenterForTests, GetGameCenterCallbackPump());
    registry.moduleCleanup.Invoke();
    // Stopping the module leaves the pump installed, so it is removed by hand, and empty hooks
    // replace the test's own for the cases that follow.
    SetGameCenterCallbackPump(nullptr);
    SetPlatformHooks(PlatformHooks{});
}

// Reading the module's unit brings its static markers; the profiler lists them as created.
TEST(ModuleRegistrationTests, TheUIRendererMarkersAreListedStatically)
{
    int found = 0;
    for (const ProfilerMarker* marker = ProfilerMarker::GetStaticMarkers(); marker != nullptr; marker = marker->nextStatic)
    {
        // Skips a marker only when it matches neither name.
        if (std::strcmp(marker->name, "UIR.DrawRanges") != 0 && std::strcmp(marker->name, "UIR.DrawChain") != 0)
            continue;
        ++found;
        EXPECT_EQ(0, marker->category) << marker->name;
        EXPECT_EQ(8, marker->flags) << marker->name;
    }
    // Both names have to appear; a marker listed twice would raise the count above 2.
    EXPECT_EQ(2, found);
}
