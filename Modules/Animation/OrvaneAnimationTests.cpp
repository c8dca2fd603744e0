// The animation module interface: a binding registered through it serves the module's curve
// binding cache; no property evaluator is made, and destroying an empty slot is harmless.

#include "Modules/Animation/OrvaneAnimation.h"

#include "Modules/Animation/AnimationBindingTestTypes.h"
#include "Modules/Animation/BuiltinAnimationBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

namespace
{
// Publishes a new OrvaneAnimation for each test, so the tests reach it through GetIAnimation as
// other modules do.
class OrvaneAnimationTests : public ::testing::Test
{
protected:
    void SetUp() override { SetIAnimation(&m_Animation); }
    void TearDown() override
    {
        // The published pointer refers to a member of the fixture, so it is withdrawn before the
        // fixture goes.
        SetIAnimation(nullptr);
        // The process's cache again without the test's binding.
        GenericAnimationBindingCache::Destroy();
        // The cache kept a pointer to a binding local to the test body, which is gone by now; a
        // new cache holds no such pointer.
        GenericAnimationBindingCache::Create();
        // The new cache needs the built-in bindings again, or later tests in the process would run
        // without them.
        RegisterBuiltinAnimationBindings(GenericAnimationBindingCache::Get());
    }

    OrvaneAnimation m_Animation;
};

TEST_F(OrvaneAnimationTests, ARegisteredBindingTakesItsKindInTheBindingCache)
{
    RecordingBinding binding({ "custom.glow" }, 5);
    GetIAnimation()->RegisterAnimationBinding(AnimatedFields::GetTypeStatic(), 39, &binding);
    GenericAnimationBindingCache& cache = GenericAnimationBindingCache::Get();
    EXPECT_EQ(&binding, cache.GetCustomBinding(39));
    GenericBinding generic;
    cache.CreateGenericBinding("", AnimatedFields::GetTypeStatic(), 0, "custom.glow", false, generic);
    EXPECT_EQ(39, generic.customType);
    // The same attribute on another type must not resolve to kind 39, since the binding was
    // registered for AnimatedFields.
    cache.CreateGenericBinding("", GameObject::GetTypeStatic(), 0, "custom.glow", false, generic);
    EXPECT_NE(39, generic.customType);
}

TEST_F(OrvaneAnimationTests, NoEvaluatorIsMadeAndAnEmptySlotStaysEmpty)
{
    // One game object serves as both clip and target, as the call ignores its arguments.
    GameObject* object = CreateObjectFromCode<GameObject>();
    EXPECT_EQ(nullptr, GetIAnimation()->CreateAnimatedPropertyEvaluator(*object, *object));
    GameObjectUtility::DestroyObjectFully(object);
    AnimatedPropertyEvaluator* slot = nullptr;
    GetIAnimation()->DestroyAnimatedPropertyEvaluator(&slot);
    EXPECT_EQ(nullptr, slot);
}
} // namespace
