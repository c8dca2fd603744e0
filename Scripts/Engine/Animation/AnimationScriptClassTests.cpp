// The animation module's script image as the engine's animation code reaches it: every entry of
// its script-class table is found, an event made through the table's class and constructor has
// the defaults, the engine fills an event object in the class's layout, and the values the
// engine writes have the sizes of the native records.
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/AnimationEvent.h"
#include "Scripts/Engine/Animation/AnimationPlayables.h"
#include "Scripts/Engine/Animation/Animator.h"

#include "Modules/Animation/AnimationEvent.h"
#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Modules/Animation/AnimatorStateInfo.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Field.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

// Named, not anonymous: test files are compiled together.
namespace AnimationScriptClassTesting
{
namespace TE = TrelmEngine;

// Entries are cast from their index, so a new one is covered as soon as kEntryCount grows. EXPECT
// and not ASSERT in the loop lets one run report every entry that is missing.
TEST(AnimationScriptClassTests, EveryEntryOfTheModulesTableIsFound)
{
    for (int entry = 0; entry < AnimationScriptingClasses::kEntryCount; ++entry)
    {
        const auto which = AnimationScriptingClasses::Entry(entry);
        // kOnInvalidateOverrideController is looked up as a method and the rest as classes, so the
        // lookup has to be chosen per entry. Another method added to the table needs its own case
        // here.
        const bool found = which == AnimationScriptingClasses::kOnInvalidateOverrideController ? AnimationScriptingClasses::GetMethod(which) != nullptr
                                                                                                 : AnimationScriptingClasses::GetClass(which) != nullptr;
        EXPECT_TRUE(found) << "entry " << entry;
    }
    // Being found is not enough for these two: the table must give the very class object the
    // script type uses, since the next test casts an object of the table's class to
    // TE::AnimationEvent.
    EXPECT_EQ(TE::AnimationEvent::StaticClass(), AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimationEvent));
    EXPECT_EQ(TE::AnimationState::StaticClass(), AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimationState));
}

TEST(AnimationScriptClassTests, AnEventMadeThroughTheTableHasTheDefaultsAndTheEnginesLayout)
{
    ScriptingClassPtr klass = AnimationScriptingClasses::GetClass(AnimationScriptingClasses::kAnimationEvent);
    ASSERT_NE(nullptr, klass);
    // The constructor runs as its own step and its result is asserted, because the checks that
    // follow describe what it leaves in the object.
    ScriptingObjectPtr object = Scripting::InstantiateObject(klass);
    ASSERT_TRUE(klass->RunDefaultConstructor(reinterpret_cast<Tarnix::Object*>(object)));
    // The cast converts nothing: the same object is read through the script type, so the C++
    // members must lie where the class's fields do.
    auto* event = reinterpret_cast<TE::AnimationEvent*>(object);
    EXPECT_EQ(0.0f, event->m_Time);
    EXPECT_EQ("", ScriptingTest::Utf8(event->m_FunctionName));
    EXPECT_EQ("", ScriptingTest::Utf8(event->m_StringParameter));
    EXPECT_EQ(nullptr, event->m_ObjectReferenceParameter);
    EXPECT_EQ(0.0f, event->m_FloatParameter);
    EXPECT_EQ(0, event->m_IntParameter);
    EXPECT_EQ(0, event->m_MessageOptions);
    EXPECT_EQ(0, event->m_Source);
    EXPECT_EQ(nullptr, event->m_StateSender);

    // The engine writes its fields by offset; the script class reads them back by name.
    AnimationEvent native;
    // The values set here differ from the constructor's defaults, such as 1.25 against 0 and
    // "left" against "". A field left unwritten, or written at another offset, therefore shows in
    // the checks.
    native.time = 1.25f;
    native.functionName = "OnStep";
    native.data = "left";
    native.floatParameter = 0.5f;
    native.intParameter = 7;
    native.messageOptions = 1;
    ::AnimatorStateInfo state{};
    // The two members come back under other names: fullPath through GetStateHash and
    // normalizedTime through GetNormalizedTime.
    state.fullPath = 99;
    state.normalizedTime = 0.75f;
    // The native event holds a pointer to the record, so state has to live until ToScriptObject
    // has run.
    native.stateInfo = &state;
    AnimationEvent::ToScriptObject(native, object);
    EXPECT_EQ(1.25f, event->m_Time);
    EXPECT_EQ("OnStep", ScriptingTest::Utf8(event->m_FunctionName));
    EXPECT_EQ("left", ScriptingTest::Utf8(event->m_StringParameter));
    EXPECT_EQ(0.5f, event->m_FloatParameter);
    EXPECT_EQ(7, event->m_IntParameter);
    EXPECT_EQ(1, event->m_MessageOptions);
    // No source is set on the native event here. It was 0 after the constructor, and with
    // stateInfo attached it is expected to be 2.
    EXPECT_EQ(2, event->m_Source) << "an animator's event";
    EXPECT_EQ(99, event->m_AnimatorStateInfo.GetStateHash());
    EXPECT_EQ(0.75f, event->m_AnimatorStateInfo.GetNormalizedTime());
}

TEST(AnimationScriptClassTests, TheEnginesValuesHaveTheSizesOfTheNativeRecords)
{
    // Compared with sizeof alone, the check would still hold if both sides changed together; the
    // literal 36 on the next line pins the size itself.
    EXPECT_EQ(int32_t(sizeof(::AnimatorStateInfo)), TE::AnimatorStateInfo::StaticClass()->GetValueSize());
    EXPECT_EQ(36, TE::AnimatorStateInfo::StaticClass()->GetValueSize());
    EXPECT_EQ(32, TE::AnimatorTransitionInfo::StaticClass()->GetValueSize());
    EXPECT_EQ(int32_t(sizeof(::AnimatorClipInfo)), TE::AnimatorClipInfo::StaticClass()->GetValueSize());
    const struct
    {
        const char* name;
        Tarnix::Class* klass;
    } playables[] = {
        {"AnimationClipPlayable", TE::Animations::AnimationClipPlayable::StaticClass()},
        {"AnimationLayerMixerPlayable", TE::Animations::AnimationLayerMixerPlayable::StaticClass()},
        {"AnimationMixerPlayable", TE::Animations::AnimationMixerPlayable::StaticClass()},
        {"AnimationMotionXToDeltaPlayable", TE::Animations::AnimationMotionXToDeltaPlayable::StaticClass()},
        {"AnimationOffsetPlayable", TE::Animations::AnimationOffsetPlayable::StaticClass()},
        {"AnimationPosePlayable", TE::Animations::AnimationPosePlayable::StaticClass()},
        {"AnimationRemoveScalePlayable", TE::Animations::AnimationRemoveScalePlayable::StaticClass()},
        {"AnimationScriptPlayable", TE::Animations::AnimationScriptPlayable::StaticClass()},
        {"AnimatorControllerPlayable", TE::Animations::AnimatorControllerPlayable::StaticClass()},
    };
    for (const auto& playable : playables)
    {
        SCOPED_TRACE(playable.name);
        // The lines below use the class pointer, so a missing class ends the whole test here and
        // the later rows are not checked.
        ASSERT_NE(nullptr, playable.klass);
        // Eight of these types are one template told apart by Kind, so the name shows that each
        // alias reached its own class and not a neighbour's.
        EXPECT_EQ(playable.name, std::string(playable.klass->GetName()));
        // The value size leaves out the box header while the field offset counts it, which is why
        // a value of just one handle has its field at 16.
        EXPECT_EQ(int32_t(sizeof(::PlayableHandle)), playable.klass->GetValueSize());
        ASSERT_NE(nullptr, playable.klass->FindField("m_Handle"));
        EXPECT_EQ(16, playable.klass->FindField("m_Handle")->GetOffset()) << "the one field, after the box header";
    }
    // The event's records follow the state sender, as the engine writes them.
    EXPECT_EQ(16 + 56, TE::AnimationEvent::StaticClass()->FindField("m_AnimatorStateInfo")->GetOffset());
    // 16 is the object header again, with the place after it added: the reference lies at 16 + 24
    // = 40 and the state record at 16 + 56 = 72.
    EXPECT_EQ(16 + 24, TE::AnimationEvent::StaticClass()->FindField("m_ObjectReferenceParameter")->GetOffset());
}
} // namespace AnimationScriptClassTesting
