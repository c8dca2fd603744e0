#include "Runtime/Misc/ModuleRegistration.h"

#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Jobs/JobsModule.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/LinkedModules.h"
#include "Runtime/Misc/ServiceModules.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace
{
    int s_ClassesRegisteredRuns = 0;
    RuntimeCallbackRegistry* s_SeenRegistry = nullptr;

    void OnClassesRegistered(RuntimeCallbackRegistry& registry)
    {
        ++s_ClassesRegisteredRuns;
        s_SeenRegistry = &registry;
    }
}

TEST(ModuleRegistrationTests, RegistersTheJobAndCoreModulesOnceAndRunsTheClassList)
{
    RuntimeCallbackRegistry registry;
    registry.classesRegistered.Register(&OnClassesRegistered);
    s_ClassesRegisteredRuns = 0;

    InitializeModulesAndClasses(registry);
    EXPECT_TRUE(registry.AreModulesInitialized());
    EXPECT_EQ(s_ClassesRegisteredRuns, 1);
    EXPECT_EQ(s_SeenRegistry, &registry);

    ASSERT_EQ(registry.GetModules().size(), 2u + kLinkedModuleCount + kServiceModuleCount);
    EXPECT_STREQ(registry.GetModules()[0]->moduleName, "Jobs");
    EXPECT_EQ(registry.GetModules()[0]->count, 0u);
    const ModuleComponentRequirements& core = *registry.GetModules()[1];
    EXPECT_STREQ(core.moduleName, "Core");
    size_t coreCount = 0;
    EXPECT_EQ(core.pairs, ComponentRequirement::GetCoreRequirements(coreCount));
    EXPECT_EQ(core.count, coreCount);
    ASSERT_GT(core.count, 1u);
    EXPECT_STREQ(core.pairs[0].requiringClass, "Camera");
    EXPECT_STREQ(core.pairs[0].requiredClass, "Transform");
    for (CallbackArrayBase* list : { static_cast<CallbackArrayBase*>(&registry.moduleInitialize),
             static_cast<CallbackArrayBase*>(&registry.moduleIntermediate), static_cast<CallbackArrayBase*>(&registry.moduleCleanup) })
        EXPECT_EQ(list->GetCount(), int(2 + kLinkedModuleCount + kServiceModuleCount));

    // A second run on the same registry does nothing.
    InitializeModulesAndClasses(registry);
    EXPECT_EQ(registry.GetModules().size(), 2u + kLinkedModuleCount + kServiceModuleCount);
    EXPECT_EQ(registry.moduleInitialize.GetCount(), int(2 + kLinkedModuleCount + kServiceModuleCount));
    EXPECT_EQ(s_ClassesRegisteredRuns, 1);
}

TEST(ModuleRegistrationTests, TheJobModuleIsInitialisedBetweenTheInitialiseAndCleanupRuns)
{
    RuntimeCallbackRegistry registry;
    InitializeModulesAndClasses(registry);
    EXPECT_FALSE(IsJobsModuleInitialized());
    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(IsJobsModuleInitialized());
    registry.moduleIntermediate.Invoke();
    EXPECT_TRUE(IsJobsModuleInitialized());
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsJobsModuleInitialized());
}

// The engine registers its modules in one fixed order: the core record, the modules that
// declare component requirements, then those that declare none, then the service modules.
TEST(ModuleRegistrationTests, ModulesFollowTheCoreRecordInTheirFixedOrderWithTheirRecords)
{
    RuntimeCallbackRegistry registry;
    RegisterStaticallyLinkedModules(registry);
    const char* const order[] = { "Core", "Animation", "Audio", "Grid", "ParticleSystem", "Physics", "Physics2D", "TextRendering",
                                  "Tilemap", "UI", "TrelmConnect", "TrelmAnalytics", "IMGUI", "ImageConversion", "JSONSerialize",
                                  "TrelmWebRequest", "TNet", "RoruzEzizud", "Input", "XR", "VR", "TLS", "PerformanceReporting",
                                  "TrelmRemoteSettings", "GameCenter" };
    ASSERT_EQ(std::size(order), registry.GetModules().size());
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_STREQ(order[i], registry.GetModules()[i]->moduleName) << i;

    // The four records the registration itself specifies, with the pairs of classes this build
    // can register (the others name classes it never registers); the animation record keeps its
    // six, none naming a class.
    struct Record
    {
        size_t index;
        size_t count;
        const char* firstRequiring;
        const char* firstRequired;
    } records[] = {
        { 1, 6, nullptr, "Transform" },
        { 2, 2, "AudioListener", "Transform" },
        { 4, 3, "ParticleSystem", "Transform" },
    };
    for (const Record& record : records)
    {
        const ModuleComponentRequirements& module = *registry.GetModules()[record.index];
        ASSERT_EQ(record.count, module.count) << module.moduleName;
        if (record.count == 0)
        {
            EXPECT_EQ(nullptr, module.pairs);
            continue;
        }
        EXPECT_STREQ(record.firstRequiring, module.pairs[0].requiringClass);
        EXPECT_STREQ(record.firstRequired, module.pairs[0].requiredClass);
    }
    size_t coreCount = 0;
    EXPECT_EQ(registry.GetModules()[0]->pairs, ComponentRequirement::GetCoreRequirements(coreCount));
    for (size_t i = 10; i < std::size(order); ++i)
        EXPECT_EQ(0u, registry.GetModules()[i]->count) << order[i];
}

TEST(ModuleRegistrationTests, AModuleIsInitialisedOnceAndItsCleanUpActsOnlyAfterIt)
{
    RuntimeCallbackRegistry registry;
    RegisterStaticallyLinkedModules(registry);
    for (size_t i = 0; i < kLinkedModuleCount; ++i)
        EXPECT_FALSE(IsLinkedModuleInitialized(GetLinkedModuleName(i))) << GetLinkedModuleName(i);
    // Clean-up before initialisation does nothing.
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsLinkedModuleInitialized("Physics"));

    const int before = GetLinkedModuleInitializationCount("Physics");
    registry.moduleInitialize.Invoke();
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(before + 1, GetLinkedModuleInitializationCount("Physics"));
    for (size_t i = 0; i < kLinkedModuleCount; ++i)
        EXPECT_TRUE(IsLinkedModuleInitialized(GetLinkedModuleName(i))) << GetLinkedModuleName(i);
    registry.moduleCleanup.Invoke();
    for (size_t i = 0; i < kLinkedModuleCount; ++i)
        EXPECT_FALSE(IsLinkedModuleInitialized(GetLinkedModuleName(i))) << GetLinkedModuleName(i);
    EXPECT_FALSE(IsLinkedModuleInitialized("NoSuchModule"));
}

namespace
{
    void PumpGameCenterForTests() {}
}

// The Game Center module's start installs the platform's pump (from the platform calls) once; its stop only clears the
// started flag, and a stop without a start does nothing.
TEST(ModuleRegistrationTests, TheGameCenterModuleInstallsItsCallbackPumpWhenStarted)
{
    PlatformHooks platform;
    platform.gameCenter.processCallbackQueue = &PumpGameCenterForTests;
    SetPlatformHooks(platform);
    RuntimeCallbackRegistry registry;
    RegisterStaticallyLinkedModules(registry);
    SetGameCenterCallbackPump(nullptr);
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsGameCenterModuleStarted());
    EXPECT_EQ(nullptr, GetGameCenterCallbackPump());

    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(IsGameCenterModuleStarted());
    EXPECT_EQ(&PumpGameCenterForTests, GetGameCenterCallbackPump());
    SetGameCenterCallbackPump(nullptr);
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(nullptr, GetGameCenterCallbackPump()) << "a second start without a stop does nothing";

    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(IsGameCenterModuleStarted());
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(&PumpGameCenterForTests, GetGameCenterCallbackPump());
    registry.moduleCleanup.Invoke();
    SetGameCenterCallbackPump(nullptr);
    SetPlatformHooks(PlatformHooks{});
}

// Reading the module's unit brings its static markers; the profiler lists them as created.
TEST(ModuleRegistrationTests, TheUIRendererMarkersAreListedStatically)
{
    int found = 0;
    for (const ProfilerMarker* marker = ProfilerMarker::GetStaticMarkers(); marker != nullptr; marker = marker->nextStatic)
    {
        if (std::strcmp(marker->name, "UIR.DrawRanges") != 0 && std::strcmp(marker->name, "UIR.DrawChain") != 0)
            continue;
        ++found;
        EXPECT_EQ(0, marker->category) << marker->name;
        EXPECT_EQ(8, marker->flags) << marker->name;
    }
    EXPECT_EQ(2, found);
}
