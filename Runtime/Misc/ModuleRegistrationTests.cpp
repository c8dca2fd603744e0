#include "Runtime/Misc/ModuleRegistration.h"

#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Jobs/JobsModule.h"
#include "Runtime/Misc/ComponentRequirement.h"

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

    ASSERT_EQ(registry.GetModules().size(), 2u);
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
        EXPECT_EQ(list->GetCount(), 2);

    // A second run on the same registry does nothing.
    InitializeModulesAndClasses(registry);
    EXPECT_EQ(registry.GetModules().size(), 2u);
    EXPECT_EQ(registry.moduleInitialize.GetCount(), 2);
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
