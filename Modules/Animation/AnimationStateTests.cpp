// Legacy animation states: wrapping by mode, the advance with its event windows (a loop's wrap,
// a ping-pong bounce, the end of a once clip), pausing on an event and resuming the other way,
// a handler that sets the time, fades, stopping queued clones, the clip's hook and the unknown
// wrap mode. Events fire into a recording script behaviour.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationEventTestFixture.h"
#include "Modules/Animation/AnimationState.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace AnimationEventTest;
typedef std::vector<std::string> Calls;

namespace
{
// Gives each test one activated object whose script is a Receiver tagged 1. Fired events are read
// back through Take() as strings such as "1 OnInt 95": the tag, the handler and the int parameter.
// "1 Step" carries no parameter.
class AnimationStateTests : public EventFixture
{
protected:
    void SetUp() override
    {
        EventFixture::SetUp();
        m_Target = CreateObjectFromCode<GameObject>();
        GameObjectUtility::AddComponent(*m_Target, Transform::GetTypeStatic());
        auto& behaviour = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(*m_Target, MonoBehaviour::GetTypeStatic()));
        {
            TestLogCapture log;
            behaviour.m_Ref.SetScriptClass(behaviour, Receiver::StaticClass(), nullptr);
        }
        static_cast<Receiver*>(behaviour.GetLiveInstance())->m_Tag = 1;
        // Activated last, once the transform and the script are in place.
        m_Target->Activate();
    }
    void TearDown() override
    {
        // The target goes before the base fixture is torn down, the reverse of the order in SetUp.
        GameObjectUtility::DestroyObjectFully(m_Target);
        EventFixture::TearDown();
    }

    // A legacy clip over [0, 1] (a float curve gives the range) whose events carry their time in
    // hundredths as the int parameter.
    AnimationClip& MakeClip(std::initializer_list<EventSpec> events)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        // Kept by instance ID, which can still be looked up after a test has destroyed the clip
        // itself, as the clip hook test does.
        m_Made.push_back(clip->GetInstanceID());
        clip->SetLegacy(true);
        AnimationCurve curve;
        curve.AddKey(Keyframe(0.0f, 0.0f));
        curve.AddKey(Keyframe(1.0f, 1.0f));
        clip->AddFloatCurve(curve, "", Transform::GetTypeStatic(), "m_Dummy", 0);
        for (const EventSpec& spec : events)
        {
            AnimationEvent event;
            event.time = spec.time;
            event.functionName = spec.function;
            // Rounded, not truncated, so that 0.95f * 100 gives 95 even where the product lands
            // just below it.
            event.intParameter = int32_t(std::lround(spec.time * 100.0f));
            clip->AddEvent(event);
        }
        return *clip;
    }

    // The argument is a point in time, not a step: the state moves by the difference from its last
    // advance, scaled by its speed. Advance to 0.3 and then to 0.65 moves a state of speed 1 by
    // 0.3 and then by 0.35.
    AnimationState::UpdateResult Advance(AnimationState& state, double to)
    {
        return state.UpdateAnimationState(to, *m_Target->GetTransformPtr());
    }

    GameObject* m_Target = nullptr;
};

// WrapTime takes the range's start and stop, the mode and a time. Once and clamp hold the time
// inside the range, loop takes it modulo the length, ping-pong reflects it at both ends, and the
// default mode and the unknown 3 hand it back unchanged.
TEST_F(AnimationStateTests, WrapTimeByMode)
{
    // A loop maps the stop itself to the start (1.0 gives 0.0) and counts negative times back from
    // the stop (-0.25 gives 0.75). Ping-pong repeats after twice the length: 1.25 lies 0.25 back
    // from the stop, and 2.25 is 0.25 into the next round.
    const struct
    {
        int32_t mode;
        float t, expected;
    } cases[] = {
        {AnimationState::kWrapOnce, 0.5f, 0.5f},      {AnimationState::kWrapOnce, 1.5f, 1.0f},
        {AnimationState::kWrapOnce, -0.5f, 0.0f},     {AnimationState::kWrapClampForever, 3.0f, 1.0f},
        {AnimationState::kWrapLoop, 1.25f, 0.25f},    {AnimationState::kWrapLoop, -0.25f, 0.75f},
        {AnimationState::kWrapLoop, 1.0f, 0.0f},      {AnimationState::kWrapPingPong, 1.25f, 0.75f},
        {AnimationState::kWrapPingPong, 2.25f, 0.25f}, {AnimationState::kWrapPingPong, -0.25f, 0.25f},
        {AnimationState::kWrapDefault, 1.5f, 1.5f},   {3, 7.0f, 7.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, AnimationState::WrapTime(0.0f, 1.0f, c.mode, c.t)) << c.mode << " " << c.t;
}

// From 0.9 an advance of 0.3 crosses the stop. The pass fires what lies after 0.9 up to and
// including 1.0, then goes on from 0 up to 0.2, so the events on the stop and on the start both
// fire although a loop maps them to the same wrapped time.
TEST_F(AnimationStateTests, LoopPastTheEndFiresToTheStopThenFromTheStart)
{
    AnimationClip& clip = MakeClip({{0.0f, "OnInt"}, {0.1f, "OnInt"}, {0.5f, "OnInt"}, {0.95f, "OnInt"}, {1.0f, "OnInt"}});
    AnimationState state;
    state.Init("Walk", &clip, AnimationState::kWrapLoop, false, 0.0);
    state.SetTime(0.9f);
    EXPECT_EQ(AnimationState::kUpdated, Advance(state, 0.3));
    EXPECT_NEAR(0.2f, state.m_WrappedTime, 1e-6f);
    // m_Time keeps the running total of 1.2, while m_WrappedTime holds the place inside the clip,
    // 0.2.
    EXPECT_NEAR(1.2, state.m_Time, 1e-6);
    EXPECT_EQ(Calls({"1 OnInt 95", "1 OnInt 100", "1 OnInt 0", "1 OnInt 10"}), Take());
    // The next advance goes on from the cursor.
    Advance(state, 0.65);
    // The step of 0.35 takes the wrapped time from 0.2 to 0.55, so 0.5 is the one event in the
    // window and 0.1 does not repeat.
    EXPECT_EQ(Calls({"1 OnInt 50"}), Take());
}

TEST_F(AnimationStateTests, PingPongBouncesAtTheStopAndFiresBackward)
{
    AnimationClip& clip = MakeClip({{0.2f, "OnInt"}, {0.8f, "OnInt"}, {0.9f, "OnInt"}});
    AnimationState state;
    state.Init("Swing", &clip, AnimationState::kWrapPingPong, false, 0.0);
    state.SetTime(0.85f);
    Advance(state, 0.4); // 0.85 -> 1 -> 0.75: 0.9 is passed on the way up and down
    EXPECT_NEAR(0.75f, state.m_WrappedTime, 1e-6f);
    // 0.8 fires once because the pass starts above it at 0.85 and meets it just on the way down.
    EXPECT_EQ(Calls({"1 OnInt 90", "1 OnInt 90", "1 OnInt 80"}), Take());
    Advance(state, 0.9); // 1.25 -> 1.75: wrapped 0.25 going backward
    EXPECT_NEAR(0.25f, state.m_WrappedTime, 1e-6f);
    // The way from 0.75 down to 0.25 holds none of the three events: 0.8 and 0.2 lie just outside
    // it.
    EXPECT_TRUE(Take().empty());
    // 1.75 -> 1.85: wrapped 0.15, still going backward, so 0.2 is passed.
    Advance(state, 1.0);
    EXPECT_EQ(Calls({"1 OnInt 20"}), Take());
}

TEST_F(AnimationStateTests, OnceStaysAtTheStopThenDropsItsWeightAndRewinds)
{
    AnimationClip& clip = MakeClip({});
    AnimationState state;
    state.Init("Jump", &clip, AnimationState::kWrapOnce, false, 0.0);
    state.SetEnabled(true);
    state.m_Weight = 1.0f;
    EXPECT_EQ(AnimationState::kUpdated, Advance(state, 0.6));
    EXPECT_FLOAT_EQ(0.6f, state.m_WrappedTime);
    // 1.2 lies past the stop at 1, so the state ends in this advance. kFadeStopped thus also
    // reports a clip that ran out, with no fade involved.
    EXPECT_EQ(AnimationState::kFadeStopped, Advance(state, 1.2));
    EXPECT_EQ(0.0f, state.m_Weight);
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_EQ(0.0, state.m_Time);
    EXPECT_EQ(0.0f, state.m_WrappedTime);
    // The place reached before the rewind is kept apart, since m_WrappedTime is already back at 0.
    // It is held at the stop: 1.0, not 1.2.
    EXPECT_FLOAT_EQ(1.0f, state.m_SavedWrappedTime);
    EXPECT_FALSE(state.HasFlag(AnimationState::kPendingDestruction));
}

// The default mode does not clamp, so the saved place is the 1.5 reached, where a once clip would
// save 1.0. Running past the stop still ends the state.
TEST_F(AnimationStateTests, DefaultWrapGrowsPastTheEndAndStillStops)
{
    AnimationClip& clip = MakeClip({});
    AnimationState state;
    state.Init("Idle", &clip, AnimationState::kWrapDefault, false, 0.0);
    state.SetEnabled(true);
    state.m_Weight = 1.0f;
    EXPECT_EQ(AnimationState::kFadeStopped, Advance(state, 1.5));
    EXPECT_FLOAT_EQ(1.5f, state.m_SavedWrappedTime);
    EXPECT_FALSE(state.IsEnabled());
}

TEST_F(AnimationStateTests, SpeedZeroMovesNoTimeAndFiresNothingButFadesRun)
{
    AnimationClip& clip = MakeClip({{0.1f, "OnInt"}});
    AnimationState state;
    state.Init("Hold", &clip, AnimationState::kWrapLoop, false, 0.0);
    state.SetSpeed(0.0f);
    // Fades run on the time that passes, not on the state's speed: a fade to weight 1 over 1 s
    // stands at 0.5 after 0.5 s while m_Time stays at 0.
    state.SetupFade(false, 1.0f, 1.0f);
    Advance(state, 0.5);
    EXPECT_EQ(0.0, state.m_Time);
    EXPECT_TRUE(Take().empty());
    EXPECT_FLOAT_EQ(0.5f, state.m_Weight);
    // The fade is overrun by 0.2 s; the weight still lands on exactly 1 and the running flag goes.
    Advance(state, 1.2);
    EXPECT_EQ(1.0f, state.m_Weight);
    EXPECT_FALSE(state.HasFlag(AnimationState::kFadeRunning));
}

TEST_F(AnimationStateTests, PausedOnAnEventResumesTheOtherWayWithoutFiringItAgain)
{
    AnimationClip& clip = MakeClip({{0.1f, "OnInt"}, {0.3f, "Step"}, {0.6f, "OnInt"}});
    AnimationState state;
    state.Init("Talk", &clip, AnimationState::kWrapLoop, false, 0.0);
    bool paused = false;
    // The handler acts once, through paused, so a wrong second firing would show up as an extra "1
    // Step". It captures locals by reference and is valid just while the test body runs.
    Receiver::s_OnStep = [&] {
        if (!paused)
            state.SetSpeed(0.0f);
        paused = true;
    };
    Advance(state, 0.5);
    EXPECT_EQ(Calls({"1 OnInt 10", "1 Step"}), Take());
    // Speed 0 set inside the handler ends the pass at the event's own time, 0.3, not at the 0.5
    // the advance was heading for.
    EXPECT_FLOAT_EQ(0.3f, state.m_WrappedTime);
    EXPECT_NEAR(0.3, state.m_Time, 1e-6);
    // Nothing moves at speed 0, but the passed time is used up: the next advance covers 0.8 to
    // 1.05, which is 0.25.
    Advance(state, 0.8);
    EXPECT_TRUE(Take().empty());
    state.SetSpeed(-1.0f);
    Advance(state, 1.05); // 0.3 -> 0.05 backward
    EXPECT_EQ(Calls({"1 OnInt 10"}), Take());
    EXPECT_NEAR(0.05f, state.m_WrappedTime, 1e-6f);
}

// SetTime inside a handler moves the cursor the advance is working with. The pass stops there, so
// the event at 0.4 does not fire, and the 0.8 stays in place of the 0.5 the advance aimed at.
TEST_F(AnimationStateTests, SetTimeInAHandlerEndsThePassAndKeepsItsTime)
{
    AnimationClip& clip = MakeClip({{0.2f, "Step"}, {0.4f, "OnInt"}});
    AnimationState state;
    state.Init("Skip", &clip, AnimationState::kWrapLoop, false, 0.0);
    Receiver::s_OnStep = [&] { state.SetTime(0.8f); };
    Advance(state, 0.5);
    EXPECT_EQ(Calls({"1 Step"}), Take());
    EXPECT_FLOAT_EQ(0.8f, state.m_WrappedTime);
    EXPECT_FLOAT_EQ(0.8f, float(state.m_Time));
}

// Immediate destruction is refused inside animation events: the advance goes on.
TEST_F(AnimationStateTests, AHandlerCannotDestroyTheOwnerAtOnce)
{
    AnimationClip& clip = MakeClip({{0.2f, "Step"}, {0.4f, "OnInt"}});
    AnimationState state;
    state.Init("Boom", &clip, AnimationState::kWrapLoop, false, 0.0);
    Receiver::s_OnStep = [&] { GameObjectUtility::DestroyObjectFully(m_Target); };
    TestLogCapture log;
    EXPECT_EQ(AnimationState::kUpdated, Advance(state, 0.5));
    // The event at 0.4 still fires, so the refused destruction did not cut the pass short at 0.2.
    EXPECT_EQ(Calls({"1 Step", "1 OnInt 40"}), Take());
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Destroying GameObjects immediately is not permitted"));
    EXPECT_NE(nullptr, Object::IDToPointer(m_Target->GetInstanceID()));
}

// A handler that destroys some other object during the component's frame: the component sees
// that it still lives and goes on to sample the advanced state.
TEST_F(AnimationStateTests, TheComponentSamplesAfterAHandlerDestroysAnotherObject)
{
    AnimationClip& clip = MakeClip({{0.2f, "Step"}});
    AnimationCurveVec3 position;
    position.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0.0f, 0.0f, 0.0f)));
    position.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(0.0f, 0.0f, 0.0f)));
    // The one key that moves x sits at 0.5. Reading 5 at the end therefore shows that the pose was
    // sampled at the advanced time and not at 0.
    position.AddKey(KeyframeTpl<Vector3f>(0.5f, Vector3f(5.0f, 0.0f, 0.0f)));
    clip.AddPositionCurve(position, "");
    clip.SetWrapMode(AnimationState::kWrapLoop);
    Animation& animation = *static_cast<Animation*>(GameObjectUtility::AddComponent(*m_Target, Animation::GetTypeStatic()));
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    clips.push_back(PPtr<AnimationClip>(&clip));
    animation.SetClips(clips);
    ASSERT_TRUE(animation.Play(clip.GetName(), Animation::kStopSameLayer));
    GameObject* other = CreateObjectFromCode<GameObject>();
    const int32_t otherID = other->GetInstanceID();
    // Holds the ID, not the pointer, so a further call would find nothing to destroy.
    Receiver::s_OnStep = [otherID] {
        if (Object* object = Object::IDToPointer(otherID))
            Object::DestroyObject(object);
    };
    animation.UpdateAnimation(0.5);
    Receiver::s_OnStep = nullptr;
    EXPECT_EQ(Calls({"1 Step"}), Take());
    EXPECT_EQ(nullptr, Object::IDToPointer(otherID));
    EXPECT_FLOAT_EQ(5.0f, m_Target->GetTransformPtr()->GetLocalPosition().x);
}

TEST_F(AnimationStateTests, FadesStopWhenAskedAndKeepTheFasterRunningFade)
{
    AnimationClip& clip = MakeClip({});
    AnimationState state;
    state.Init("Fade", &clip, AnimationState::kWrapLoop, false, 0.0);
    state.SetEnabled(true);
    state.m_Weight = 1.0f;
    // The speed is the change of weight over the length: (0 - 1) / 0.5 = -2 per second.
    state.SetupFade(true, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(-2.0f, state.m_FadeSpeed);
    // A slower fade to the same target keeps the running speed.
    state.SetupFade(true, 0.0f, 2.0f);
    // 2 s would mean -0.5 per second, slower than the -2 already running toward 0.
    EXPECT_FLOAT_EQ(-2.0f, state.m_FadeSpeed);
    EXPECT_EQ(AnimationState::kUpdated, Advance(state, 0.25));
    EXPECT_FLOAT_EQ(0.5f, state.m_Weight);
    // 0.35 s at -2 is worth 0.7 against the 0.5 left. The weight is held at 0 and, as the fade was
    // set up to stop, the state is disabled.
    EXPECT_EQ(AnimationState::kFadeStopped, Advance(state, 0.6));
    EXPECT_EQ(0.0f, state.m_Weight);
    EXPECT_FALSE(state.IsEnabled());
    // A fade of no length completes at once.
    state.SetupFade(false, 1.0f, 0.0f);
    // There is no length to divide by, so the change from 0 to 1 is multiplied by a fixed 100000
    // instead.
    EXPECT_FLOAT_EQ(100000.0f * 1.0f, state.m_FadeSpeed);
}

// Stop marks a state for deletion when it was enabled and carries kDestroyWhenStopped. It does not
// delete: the clone here is a local, and removal is left to the owner of the states.
TEST_F(AnimationStateTests, StoppingAQueuedCloneMarksItForDeletion)
{
    AnimationClip& clip = MakeClip({});
    AnimationState clone;
    clone.Init("Walk - Queued Clone", &clip, AnimationState::kWrapOnce, true, 0.0);
    clone.SetFlags(AnimationState::kDestroyWhenStopped);
    EXPECT_TRUE(clone.HasFlag(AnimationState::kQueuedClone));
    clone.Stop();
    EXPECT_FALSE(clone.HasFlag(AnimationState::kPendingDestruction)); // never played
    clone.SetEnabled(true);
    clone.Stop();
    EXPECT_TRUE(clone.HasFlag(AnimationState::kPendingDestruction));

    AnimationState plain;
    plain.Init("Walk", &clip, AnimationState::kWrapOnce, false, 0.0);
    plain.SetEnabled(true);
    plain.Stop();
    EXPECT_FALSE(plain.HasFlag(AnimationState::kPendingDestruction));
}

TEST_F(AnimationStateTests, TheClipHookUpdatesItsStatesAndLeavesThemWhenTheClipGoes)
{
    AnimationClip& clip = MakeClip({});
    AnimationState a;
    AnimationState b;
    a.Init("A", &clip, AnimationState::kWrapLoop, false, 0.0);
    b.Init("B", &clip, AnimationState::kWrapLoop, false, 0.0);
    // The hook is one static slot shared by all clips, so the test sets it back to null at its
    // end.
    AnimationClip::SetClipStateHook(&AnimationState::NotifyClipChanged);
    // Cleared so that the bit checked below can come just from the change to the clip.
    a.m_DirtyMask = 0;
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "OnInt";
    clip.AddEvent(event);
    clip.ClipWasModified(true);
    EXPECT_TRUE(a.HasFlag(AnimationState::kHasEvents));
    EXPECT_EQ(AnimationState::kRebuildCurves, a.m_DirtyMask & AnimationState::kRebuildCurves);
    {
        // This state dies while the clip lives. Were it still among the clip's states, destroying
        // the clip below would reach a dead object.
        AnimationState gone;
        gone.Init("Gone", &clip, AnimationState::kWrapLoop, false, 0.0);
    }
    Object::DestroyObject(&clip);
    EXPECT_EQ(nullptr, a.m_Clip);
    EXPECT_EQ(nullptr, b.m_Clip);
    EXPECT_FALSE(b.HasFlag(AnimationState::kHasEvents));
    AnimationClip::SetClipStateHook(nullptr);
}

// An unknown mode reports once in this advance and fires nothing, although 0.1 lies between 0 and
// 0.5.
TEST_F(AnimationStateTests, AnUnknownWrapModeIsReportedAndTimeStillAdvances)
{
    AnimationClip& clip = MakeClip({{0.1f, "OnInt"}});
    AnimationState state;
    state.Init("Odd", &clip, 3, false, 0.0);
    TestLogCapture log;
    Advance(state, 0.5);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Unknown wrapMode", log.Messages()[0]);
    EXPECT_NEAR(0.5, state.m_Time, 1e-6);
    EXPECT_TRUE(Take().empty());
}
} // namespace
