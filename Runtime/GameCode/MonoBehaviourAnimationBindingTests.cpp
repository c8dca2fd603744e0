/*
 * Exercises the enabled-flag binding directly: one test writes curve values to a live behaviour
 * and reads the flag back through the binding, the other checks which attributes are accepted and
 * which value type is reported.
 */
#include "Runtime/GameCode/MonoBehaviourAnimationBinding.h"

#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/GameCode/GameCodeTestTypes.h"

#include <gtest/gtest.h>

TEST(MonoBehaviourAnimationBindingTests, EnabledCurveSwitchesOutsideTheThreshold)
{
    TestBehaviour* behaviour = CreateObjectFromCode<TestBehaviour>();
    const MonoBehaviourPropertyBinding binding;
    const struct
    {
        float value;
        bool enabled;
    } cases[] = { { 0.0005f, false }, { -0.0005f, false }, { 0.0f, false }, { 0.5f, true }, { -0.5f, true }, { 0.0011f, true } };
    for (const auto& c : cases)
    {
        // Starts from the opposite state, so a write that did nothing would fail the case instead
        // of passing by chance.
        behaviour->SetEnabled(!c.enabled);
        binding.SetFloatValue(*behaviour, c.value);
        EXPECT_EQ(c.enabled, behaviour->GetEnabled()) << c.value;
        EXPECT_EQ(c.enabled ? 1.0f : 0.0f, binding.GetFloatValue(*behaviour)) << c.value;
    }
    Object::DestroyObject(behaviour);
}

TEST(MonoBehaviourAnimationBindingTests, BindsOnlyAFloatCurveOnTheEnabledFlag)
{
    const MonoBehaviourPropertyBinding binding;
    EXPECT_TRUE(binding.BindsAttribute("m_Enabled", false));
    EXPECT_FALSE(binding.BindsAttribute("m_Enabled", true));
    // Differs from the accepted name only in case, which the comparison respects.
    EXPECT_FALSE(binding.BindsAttribute("m_enabled", false));
    EXPECT_FALSE(binding.BindsAttribute(nullptr, false));
    EXPECT_EQ(&NonObjectTypes::Bool, binding.GetValueType());
    EXPECT_STREQ("bool", binding.GetValueType()->className);
}
