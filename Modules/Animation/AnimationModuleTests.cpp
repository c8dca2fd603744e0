// The animation module's start-up and clean-up: the names, the binding cache, the interface and
// the skin-matrix routine they publish, each acting once in its state; and its registration
// record with its three callbacks, registered twice.

#include "Modules/Animation/AnimationModule.h"

#include "Modules/Animation/AnimatorSkinMatrices.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimatorSkinMatrices.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/LinkedModules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(AnimationModuleTests, TheModulesStartUpBuildsTheNamesAndItsCleanUpReleasesThem)
{
    ASSERT_NE(nullptr, kAnimationModule.load);
    kAnimationModule.load();
    EXPECT_EQ(42, orvane::FindHumanoidBindingIndex(0x316cd34bu));
    // The binding cache with the behaviour's enabled flag and the rect transform's floats.
    EXPECT_NE(nullptr, GenericAnimationBindingCache::Get().GetCustomBinding(24));
    EXPECT_NE(nullptr, GenericAnimationBindingCache::Get().GetCustomBinding(28));
    EXPECT_EQ(nullptr, GenericAnimationBindingCache::Get().GetCustomBinding(23));
    // The module's interface, 16-aligned, until the clean-up.
    IAnimation* animation = GetIAnimation();
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(animation) % 16);
    EXPECT_EQ(&CalculateAnimatorSkinMatrices, GetCalculateAnimatorSkinMatrices());
    // A second start-up keeps the one interface.
    kAnimationModule.load();
    EXPECT_EQ(animation, GetIAnimation());
    kAnimationModule.unload();
    EXPECT_TRUE(orvane::GetHumanoidBindingNames().empty());
    EXPECT_EQ(nullptr, GetIAnimation());
    EXPECT_EQ(nullptr, GetCalculateAnimatorSkinMatrices());
    // A clean-up without a start-up touches nothing.
    const CalculateAnimatorSkinMatricesFunc other = [](AnimatorSkinMatricesRecord*) {};
    SetCalculateAnimatorSkinMatrices(other);
    kAnimationModule.unload();
    EXPECT_EQ(nullptr, GetIAnimation());
    EXPECT_EQ(other, GetCalculateAnimatorSkinMatrices());
    SetCalculateAnimatorSkinMatrices(nullptr);
}

// Registered twice, the module's record is listed twice and its start-up runs once for both:
// one interface until the clean-up, which a second run leaves alone.
TEST(AnimationModuleTests, RegisteredTwiceTheModuleStartsOnceWithOneInterface)
{
    const ModuleDescriptor* const table[] = { &kAnimationModule };
    RuntimeCallbackRegistry registry;
    ASSERT_TRUE(RegisterLinkedModules(registry, table));
    ASSERT_TRUE(RegisterLinkedModules(registry, table));
    const ModuleComponentRequirements* record = nullptr;
    int listed = 0;
    for (const ModuleComponentRequirements* module : registry.GetModules())
        if (std::strcmp(module->moduleName, "Animation") == 0)
        {
            EXPECT_TRUE(record == nullptr || record == module);
            record = module;
            ++listed;
        }
    EXPECT_EQ(2, listed);
    // Six component types this build does not register, each needing a Transform.
    ASSERT_NE(nullptr, record);
    ASSERT_EQ(6u, record->count);
    for (size_t i = 0; i < record->count; ++i)
    {
        EXPECT_EQ(nullptr, record->pairs[i].requiringClass) << i;
        EXPECT_STREQ("Transform", record->pairs[i].requiredClass) << i;
    }
    // One callback in each of the first three lists per registration.
    const int perList = registry.moduleInitialize.GetCount();
    EXPECT_EQ(perList, registry.moduleIntermediate.GetCount());
    EXPECT_EQ(perList, registry.moduleCleanup.GetCount());
    EXPECT_EQ(2, perList);

    const int before = GetLinkedModuleInitializationCount("Animation");
    registry.moduleInitialize.Invoke();
    IAnimation* animation = GetIAnimation();
    ASSERT_NE(nullptr, animation);
    registry.moduleInitialize.Invoke();
    kAnimationModule.load();
    EXPECT_EQ(animation, GetIAnimation());
    EXPECT_EQ(before + 1, GetLinkedModuleInitializationCount("Animation"));
    registry.moduleIntermediate.Invoke();
    EXPECT_EQ(animation, GetIAnimation());
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(nullptr, GetIAnimation());
    EXPECT_EQ(nullptr, GetCalculateAnimatorSkinMatrices());
    EXPECT_TRUE(orvane::GetHumanoidBindingNames().empty());
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(nullptr, GetIAnimation());
}
