// Active animations over the engine's legacy Animation (clips whose local x is their time) and
// its Animator, on the unscaled clock the test moves: plays in both directions and their turns,
// the finish list and message once per play, skipped inside another's callbacks, the activation
// and deactivation rules, callbacks that destroy their caller; then the three value drivers.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/tweens/ActiveAnimation.h"
#include "Scripts/Kits/Oxbel/tweens/AnimationTestScripts.h"
#include "Scripts/Kits/Oxbel/tweens/AnimationTestSupport.h"
#include "Scripts/Kits/Oxbel/tweens/WidgetDrivers.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace ActiveAnimationTest
{
using namespace Oxbel;
using OxbelTest::Alive;
using OxbelTest::AnimationListener;
using Tarnix::Collector;

// Each test builds its objects with Legacy or WithAnimator, starts them with a Play and moves them
// with Step, which stands in for the engine's frame loop. The listener's recorded calls and its
// callback are static, so they outlive a test and are reset around each one.
class ActiveAnimationTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AnimationListener::calls.clear();
        AnimationListener::then = nullptr;
    }
    // The callback may hold a lambda that captured the finished test's locals by reference, so it
    // is dropped before the base tears anything down. The time scale is global and some tests
    // leave it at 0.
    void TearDown() override
    {
        AnimationListener::then = nullptr;
        TE::Time::SetTimeScale(1.0f);
        WidgetFixture::TearDown();
    }
    // An object with a legacy Animation of "Open" (1 s) and "Close" (0.5 s).
    TE::Animation* Legacy(const char* name)
    {
        // The order fixes the state indices the tests pass to StateTime: "Open" is 0 and "Close"
        // is 1. The first clip is also the default one.
        TE::Animation* animation = OxbelTest::AddLegacyAnimation(NewWrapped(name), {{"Open", 1.0f}, {"Close", 0.5f}}, assets);
        EXPECT_NE(nullptr, animation);
        return animation;
    }
    TE::Animator* WithAnimator(const char* name)
    {
        TE::Animator* animator = OxbelTest::AddAnimatorOf(NewWrapped(name), {{"Open", 1.0f}}, assets);
        EXPECT_NE(nullptr, animator);
        return animator;
    }
    // Frames of dt seconds, each animation's update running while it is enabled.
    void Step(std::vector<ActiveAnimation*> animations, float seconds, float dt = 0.05f)
    {
        // Rounded, since a float quotient just below a whole number would lose its last frame if
        // truncated. With the default dt, 0.25 s is 5 frames; less than half a dt runs none.
        for (int frames = int(std::lround(seconds / dt)); frames > 0; --frames)
        {
            *platform.clock += dt;
            // The time manager has to read the moved clock before the animations update, or they
            // would advance by the delta of the frame before.
            time->Update();
            // Both conditions are asked again on every frame: a finish callback may have destroyed
            // an animation, and a play that ended disables its component, which is what stops
            // further updates here.
            for (ActiveAnimation* animation : animations)
                if (Alive(animation) && animation->GetEnabled())
                    animation->Update();
        }
    }
    void Step(ActiveAnimation* animation, float seconds) { Step(std::vector<ActiveAnimation*>{animation}, seconds); }
    AnimationListener* ListenTo(ActiveAnimation* animation)
    {
        // Call this after a static Play, which clears the finish list. The listener sits on the
        // animated object, so its records begin with that object's name, and "Finished" has to
        // match a name registered for the class.
        auto* listener = animation->GetGameObject()->AddComponent<AnimationListener>();
        EventDelegate::Add(animation->onFinished, EventDelegate::New(listener, Tarnix::String::New("Finished")));
        return listener;
    }
    float StateTime(TE::Animation* animation, int32_t index) { return animation->GetStateAtIndex(index)->GetTime(); }
    float NormalizedTime(TE::Animator* animator) { return animator->GetAnimatorStateInfo(0).GetNormalizedTime(); }
    static Tarnix::String* S(const char* text) { return Tarnix::String::New(text); }
};

TEST_F(ActiveAnimationTests, ALegacyClipRunsOnTheUnscaledClockAndReportsItsEndOnce)
{
    // With the time scale at 0 scaled time stands still, so any progress below must come from the
    // unscaled clock.
    TE::Time::SetTimeScale(0.0f);
    TE::Animation* animation = Legacy("panel");
    ActiveAnimation* active = ActiveAnimation::Play(animation, S("Open"), PlayDirection::Forward);
    ASSERT_NE(nullptr, active);
    EXPECT_FALSE(animation->GetEnabled()) << "the engine no longer advances the clip";
    EXPECT_TRUE(active->GetEnabled());
    EXPECT_TRUE(active->GetIsPlaying());
    AnimationListener* listener = ListenTo(active);
    Step(active, 0.25f);
    EXPECT_NEAR(0.25f, OxbelTest::LocalX(listener->GetGameObject()), 1e-4f) << "sampled at its time with the time scale 0";
    // A frame without unscaled time does nothing.
    time->Update();
    // The clock was not moved before this time update, so the frame's delta is 0 and the state
    // stays at 0.25.
    active->Update();
    EXPECT_NEAR(0.25f, StateTime(animation, 0), 1e-5f);
    // 16 frames would take the clip from 0.25 to 1.05, past its length of 1. The time is clamped,
    // hence the exact comparisons, and Step skips the frames left after the component disables
    // itself.
    Step(active, 0.8f);
    EXPECT_EQ(1.0f, StateTime(animation, 0)) << "held at its length";
    EXPECT_EQ(1.0f, OxbelTest::LocalX(listener->GetGameObject()));
    EXPECT_FALSE(active->GetEnabled());
    EXPECT_FALSE(active->GetIsPlaying());
    EXPECT_EQ(std::vector<std::string>{"panel finished"}, AnimationListener::calls);
    // A finished report has to put this back to null, because an animation that ends while it is
    // set runs no callbacks.
    EXPECT_EQ(nullptr, ActiveAnimation::current);
    // Enabled again without a play, it owes nothing.
    active->SetEnabled(true);
    // Step updates it again because it is enabled, but the one report of the play is already spent
    // and the count stays at 1.
    Step(active, 0.1f);
    EXPECT_EQ(1u, AnimationListener::calls.size());
}

TEST_F(ActiveAnimationTests, TurnsAndRestartsOfALegacyClip)
{
    TE::Animation* animation = Legacy("panel");
    ActiveAnimation* active = ActiveAnimation::Play(animation, S("Open"), PlayDirection::Forward);
    Step(active, 0.4f);
    // Toggle after a forward play: backwards from where the clip is.
    active->Play(S("Open"), PlayDirection::Toggle);
    // Toggle takes the opposite of the last direction. The clip is neither at its start nor at its
    // end, so its time is kept and the turn shows no jump.
    EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection);
    EXPECT_NEAR(0.4f, StateTime(animation, 0), 1e-5f);
    Step(active, 0.1f);
    EXPECT_NEAR(0.3f, StateTime(animation, 0), 1e-5f);
    // Ten frames back from 0.3 would reach -0.2; the time stops at exactly 0 and the play ends
    // there.
    Step(active, 0.5f);
    EXPECT_EQ(0.0f, StateTime(animation, 0));
    EXPECT_FALSE(active->GetEnabled());

    // Reverse from 0 starts at the end; forward from the end starts at 0.
    active = ActiveAnimation::Play(animation, S("Close"), PlayDirection::Reverse);
    // A reverse play from time 0 would be over before it began, so Play moves the state to its
    // length, 0.5 for "Close".
    EXPECT_EQ(0.5f, StateTime(animation, 1));
    // No frame has run since Play, so the object can only be at 0.5 if Play itself sampled the
    // clip.
    EXPECT_EQ(0.5f, OxbelTest::LocalX(animation->GetGameObject())) << "sampled at once";
    Step(active, 0.5f);
    EXPECT_EQ(0.0f, StateTime(animation, 1));
    active->Finish();
    EXPECT_EQ(0.0f, StateTime(animation, 1)) << "the end of a reverse play is 0";
    active = ActiveAnimation::Play(animation, S("Close"), PlayDirection::Forward);
    Step(active, 0.5f);
    ASSERT_EQ(0.5f, StateTime(animation, 1));
    // The mirror of the reverse case: the state stands at its length of 0.5, where a forward play
    // has nothing left to run.
    ActiveAnimation::Play(animation, S("Close"), PlayDirection::Forward);
    EXPECT_EQ(0.0f, StateTime(animation, 1)) << "a finished clip plays again from 0";
    // The last direction is now forward, so Rewind means 0 and Finish means 0.5, the opposite ends
    // from a reverse play.
    active->Rewind();
    EXPECT_EQ(0.0f, StateTime(animation, 1));
    active->Finish();
    EXPECT_EQ(0.5f, StateTime(animation, 1));
    // Other numbers count by their sign.
    active->Play(S("Close"), PlayDirection(-7));
    EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection);
    // The speed is the sign alone: -7 plays at -1, not seven times as fast.
    EXPECT_EQ(-1.0f, animation->GetStateAtIndex(1)->GetSpeed());
}

TEST_F(ActiveAnimationTests, TheDefaultClipPlaysWithoutAName)
{
    TE::Animation* animation = Legacy("panel");
    ActiveAnimation* active = ActiveAnimation::Play(animation, PlayDirection::Forward);
    ASSERT_NE(nullptr, active);
    // The default clip is the first one given to the builder, so "Open" runs and "Close" stays
    // still.
    EXPECT_TRUE(animation->IsPlaying(S("Open")));
    EXPECT_FALSE(animation->IsPlaying(S("Close")));
    Step(active, 1.0f);
    EXPECT_EQ(1.0f, StateTime(animation, 0));
    EXPECT_FALSE(active->GetEnabled());
}

TEST_F(ActiveAnimationTests, AnAnimationEndingInsideAnothersCallbacksSkipsItsOwnButStillDeactivates)
{
    TE::Animation* first = Legacy("first");
    TE::Animation* second = Legacy("second");
    ActiveAnimation* a = ActiveAnimation::Play(first, S("Close"), PlayDirection::Forward);
    ActiveAnimation* b = ActiveAnimation::Play(second, S("Close"), PlayDirection::Forward, ActivationRule::DoNothing, DeactivationRule::DeactivateAfterForward);
    ListenTo(a);
    ListenTo(b);
    // Leaves b at 0.45 of its 0.5 s, one frame short of its end, so that the single frame run
    // inside the callback below finishes it.
    Step(b, 0.45f);
    std::vector<std::string> seen;
    // This runs after every recorded call, whichever listener made it, so it acts for the first
    // object only. A report from b would still show up in the recorded calls.
    AnimationListener::then = [&](AnimationListener* listener) {
        if (listener->GetGameObject() != a->GetGameObject())
            return;
        seen.push_back(ActiveAnimation::current == a ? "a current" : "not current");
        // b ends while a's callbacks run.
        Step(b, 0.05f);
    };
    // b is not in this list, so it advances only through the nested Step, while current is still
    // a.
    Step(a, 0.5f);
    EXPECT_EQ(std::vector<std::string>{"a current"}, seen);
    EXPECT_EQ(std::vector<std::string>{"first finished"}, AnimationListener::calls);
    EXPECT_FALSE(b->GetEnabled());
    EXPECT_FALSE(b->notifyPending) << "its report is spent";
    EXPECT_FALSE(second->GetGameObject()->GetActiveSelf()) << "the deactivation rule still applies";
    // The first animation was started without a deactivation rule, so its object outlives the same
    // kind of end.
    EXPECT_TRUE(first->GetGameObject()->GetActiveSelf());
}

TEST_F(ActiveAnimationTests, TheFinishMessageGoesToItsReceiverAfterTheList)
{
    TE::Animation* animation = Legacy("panel");
    // A separate object, so the name at the front of each record tells the list's callback from
    // the message.
    TE::GameObject* receiver = NewWrapped("receiver");
    receiver->AddComponent<AnimationListener>();
    ActiveAnimation* active = ActiveAnimation::Play(animation, S("Close"), PlayDirection::Forward);
    ListenTo(active);
    Collector::StoreReference(&active->finishReceiver, receiver);
    Collector::StoreReference(&active->finishMessage, S("OnFinishMessage"));
    Step(active, 0.5f);
    EXPECT_EQ((std::vector<std::string>{"panel finished", "receiver message"}), AnimationListener::calls);
    // Start drops the message when the list has a valid entry.
    active->Start();
    // Start is called by hand after the play has been checked; earlier it would have dropped the
    // message the test waits for.
    EXPECT_EQ(nullptr, active->finishReceiver);
    EXPECT_EQ(nullptr, active->finishMessage);
}

TEST_F(ActiveAnimationTests, ActivationRulesOnAnInactiveObject)
{
    TE::Animation* animation = Legacy("legacy");
    animation->GetGameObject()->SetActive(false);
    // The legacy form plays an inactive object only under ActivateThenPlay. IgnoreInactive has a
    // meaning for the animator form alone and is refused here like DoNothing.
    for (ActivationRule rule : {ActivationRule::DoNothing, ActivationRule::IgnoreInactive})
        EXPECT_EQ(nullptr, ActiveAnimation::Play(animation, S("Open"), PlayDirection::Forward, rule, DeactivationRule::DoNotDeactivate))
            << int32_t(rule);
    // A refused play returns before it adds its component, so the object is left as it was.
    EXPECT_EQ(nullptr, animation->GetGameObject()->GetComponent<ActiveAnimation>());
    // Parented while the object is inactive, so the activation below runs on an object with a
    // panel beneath it.
    UIPanel* panel = NewPanel("inner");
    panel->GetTransform()->SetParent(animation->GetGameObject()->GetTransform());
    ActiveAnimation* active = ActiveAnimation::Play(animation, S("Open"), PlayDirection::Forward, ActivationRule::ActivateThenPlay,
                                                    DeactivationRule::DeactivateAfterReverse);
    ASSERT_NE(nullptr, active);
    EXPECT_TRUE(animation->GetGameObject()->GetActiveInHierarchy());
    Step(active, 1.0f);
    EXPECT_TRUE(animation->GetGameObject()->GetActiveSelf()) << "a forward end keeps it";
    // DoNothing is enough now that the object is active. The result is not kept: the Step below
    // goes on with the earlier pointer, which relies on Play reusing the component already on the
    // object. The clip stands at 1, so the reverse play needs the full second.
    ActiveAnimation::Play(animation, S("Open"), PlayDirection::Reverse, ActivationRule::DoNothing, DeactivationRule::DeactivateAfterReverse);
    Step(active, 1.0f);
    EXPECT_FALSE(animation->GetGameObject()->GetActiveSelf()) << "a reverse end deactivates";

    TE::Animator* animator = WithAnimator("animator");
    animator->GetGameObject()->SetActive(false);
    EXPECT_EQ(nullptr, ActiveAnimation::Play(animator, S("Open"), PlayDirection::Forward, ActivationRule::DoNothing, DeactivationRule::DoNotDeactivate));
    // The play is set up and its state name kept, yet the object is not activated, as the last
    // check shows.
    ActiveAnimation* played = ActiveAnimation::Play(animator, S("Open"), PlayDirection::Forward, ActivationRule::IgnoreInactive, DeactivationRule::DoNotDeactivate);
    ASSERT_NE(nullptr, played) << "the animator form plays without looking";
    EXPECT_EQ("Open", OxbelTest::Utf8(played->stateName));
    EXPECT_FALSE(animator->GetGameObject()->GetActiveSelf());
}

TEST_F(ActiveAnimationTests, AnAnimatorStatePlaysBothWaysOnTheUnscaledClock)
{
    TE::Time::SetTimeScale(0.0f);
    TE::Animator* animator = WithAnimator("animator");
    ActiveAnimation* active = ActiveAnimation::Play(animator, S("Open"), PlayDirection::Forward, ActivationRule::DoNothing, DeactivationRule::DoNotDeactivate);
    ASSERT_NE(nullptr, active);
    ListenTo(active);
    // Checked before any frame: the animator is already in the named state when Play returns.
    EXPECT_EQ(TE::Animator::StringToHash(S("Open")), animator->GetAnimatorStateInfo(0).GetStateHash());
    Step(active, 0.4f);
    // The clip lasts 1 s, so the normalised time equals the seconds played.
    EXPECT_NEAR(0.4f, active->GetPlaybackTime(), 1e-4f);
    EXPECT_TRUE(active->GetIsPlaying());
    // Toggle while running turns round in place.
    active->Play(S("Open"), PlayDirection::Toggle);
    EXPECT_EQ(int32_t(PlayDirection::Reverse), active->lastDirection);
    Step(active, 0.1f);
    EXPECT_NEAR(0.3f, active->GetPlaybackTime(), 1e-4f);
    // Only 0.3 is left to run back, so 0.4 s overshoots and the time has to stop at exactly 0.
    Step(active, 0.4f);
    EXPECT_EQ(0.0f, active->GetPlaybackTime());
    EXPECT_FALSE(active->GetEnabled());
    EXPECT_FALSE(animator->GetEnabled()) << "an ended play disables the animator";
    EXPECT_EQ(std::vector<std::string>{"animator finished"}, AnimationListener::calls);

    // Reverse from the end; Finish and Rewind by the last direction.
    active = ActiveAnimation::Play(animator, S("Open"), PlayDirection::Reverse, ActivationRule::DoNothing, DeactivationRule::DoNotDeactivate);
    EXPECT_NEAR(1.0f, active->GetPlaybackTime(), 1e-4f);
    Step(active, 0.25f);
    EXPECT_NEAR(0.75f, active->GetPlaybackTime(), 1e-4f);
    active->Finish();
    // An update of zero seconds makes the animator take up the time that Finish set without moving
    // it on.
    animator->Update(0.0f);
    EXPECT_EQ(0.0f, active->GetPlaybackTime());
    active->Rewind();
    animator->Update(0.0f);
    // For a reverse play the start is the far end, so Rewind gives 1 where Finish gave 0.
    EXPECT_NEAR(1.0f, active->GetPlaybackTime(), 1e-4f);
}

TEST_F(ActiveAnimationTests, CallbacksThatDestroyTheirCallerEndThePlayCleanly)
{
    // The callback destroys either the component alone or its whole object. Both leave the ending
    // play with a message to send and an object to deactivate, and it must give up both.
    for (const bool wholeObject : {false, true})
    {
        TE::Animation* animation = Legacy("panel");
        TE::GameObject* receiver = NewWrapped("receiver");
        receiver->AddComponent<AnimationListener>();
        ActiveAnimation* active = ActiveAnimation::Play(animation, S("Close"), PlayDirection::Forward, ActivationRule::DoNothing,
                                                        DeactivationRule::DeactivateAfterForward);
        ListenTo(active);
        Collector::StoreReference(&active->finishReceiver, receiver);
        Collector::StoreReference(&active->finishMessage, S("OnFinishMessage"));
        // The second pass would otherwise still hold the record of the first.
        AnimationListener::calls.clear();
        AnimationListener::then = [&](AnimationListener* listener) {
            // The receiver's listener would come through here too if the message were sent, so
            // only the animated object's own call destroys anything.
            if (listener->GetGameObject() == active->GetGameObject())
                TE::Object::DestroyImmediate(wholeObject ? static_cast<TE::Object*>(active->GetGameObject()) : active);
        };
        Step(active, 0.5f);
        EXPECT_FALSE(Alive(active)) << wholeObject;
        EXPECT_EQ(std::vector<std::string>{"panel finished"}, AnimationListener::calls) << "no message from a destroyed animation";
        // Were the destroyed animation left here, every later end would count as nested and skip
        // its report.
        EXPECT_EQ(nullptr, ActiveAnimation::current);
        // Dropped inside the loop because the lambda refers to this pass's variables.
        AnimationListener::then = nullptr;
    }
}

TEST_F(ActiveAnimationTests, DriversCopyTheirValuesIntoTheWidgetAndPanel)
{
    TE::Material* material = NewMaterial("quads");
    UIPanel* panel = NewPanel("panel");
    auto* widget = NewQuad("quad", panel->GetGameObject(), 0, material);
    auto* size = widget->GetGameObject()->AddComponent<WidgetSizeDriver>();
    // Halves go to the even neighbour: 10.5 gives 10 and 11.5 gives 12. Height gets the value plus
    // 1, so the first row expects 10 by 12 and a swap of the two would show.
    const struct
    {
        float value;
        int32_t whole;
    } sizes[] = {{10.5f, 10}, {11.5f, 12}, {40.0f, 40}, {7.49f, 7}};
    for (const auto& c : sizes)
    {
        size->width = c.value;
        size->height = c.value + 1.0f;
        size->LateUpdate();
        EXPECT_EQ(c.whole, widget->GetWidth()) << c.value;
        EXPECT_EQ(TE::Mathf::RoundToInt(c.value + 1.0f), widget->GetHeight()) << c.value;
    }
    auto* colour = widget->GetGameObject()->AddComponent<WidgetColorDriver>();
    EXPECT_EQ(1.0f, widget->GetColor().g) << "applied once on enabling";
    colour->color = TE::Color{0.25f, 0.5f, 0.75f, 1.0f};
    colour->LateUpdate();
    EXPECT_EQ(0.5f, widget->GetColor().g);
    // One driver class serves both targets: on the panel's object it sets the panel's alpha, and
    // on the widget's object below, the widget's.
    auto* alpha = panel->GetGameObject()->AddComponent<WidgetAlphaDriver>();
    alpha->alpha = 0.25f;
    alpha->LateUpdate();
    EXPECT_EQ(0.25f, panel->GetAlpha());
    auto* widgetAlpha = widget->GetGameObject()->AddComponent<WidgetAlphaDriver>();
    widgetAlpha->alpha = 0.5f;
    widgetAlpha->LateUpdate();
    EXPECT_EQ(0.5f, widget->GetAlpha());
    // Without a widget or panel the drivers do nothing.
    auto* bare = NewComponent<WidgetSizeDriver>("bare");
    // There is nothing to compare: the check is that both updates return on objects with no
    // target.
    bare->LateUpdate();
    NewComponent<WidgetAlphaDriver>("bare alpha")->LateUpdate();
}
} // namespace ActiveAnimationTest
