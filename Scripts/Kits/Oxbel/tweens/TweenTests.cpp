// The tweener base on the engine's clock, which the test moves: instant and delayed runs, the
// wraps of Loop and PingPong, finish lists (callbacks that play again, one-shot entries, entries
// added while they run), Toggle, Finish, the bounce and easing curves against their formulas, and
// unscaled tweens under a time scale of 0; then the members' targets.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Light.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/tweens/LightCalls.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTestScripts.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace TweenTest
{
using namespace Oxbel;
using OxbelTest::FactorTween;
using Tarnix::Collector;

// Drives one tweener on a holder object by moving the clock by hand. The recorded samples and the
// finish count are static, shared by all FactorTween objects, so SetUp empties them before each
// test.
class TweenTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        FactorTween::samples.clear();
        FactorTween::finishes = 0;
        holder = NewWrapped("holder");
    }
    void TearDown() override
    {
        // The time scale and the table of light calls are shared by all tests. They are put back
        // here so that a scale of 0 or a fake light does not reach the next test.
        TE::Time::SetTimeScale(1.0f);
        GetLightCalls() = LightCalls{};
        WidgetFixture::TearDown();
    }
    // The clock moves by seconds in frames of 0.05 s, the tweener's update running in each.
    void Step(UITweener* tween, float seconds)
    {
        // The frame count is rounded, not truncated: 1.9 / 0.05 may come out just under 38 in
        // floating point, and truncation would then lose a frame.
        for (int frames = int(std::lround(seconds / 0.05f)); frames > 0; --frames)
        {
            *platform.clock += 0.05;
            // The clock moves on every frame, even while the tweener is disabled. Only the
            // tweener's own update is skipped then, so a tween that finishes midway is not driven
            // any further.
            time->Update();
            if (tween->GetEnabled())
                tween->Update();
        }
    }
    FactorTween* Started(float duration, float delay = 0.0f)
    {
        // The first update runs here, before the clock moves. The time later passed to Step
        // therefore counts in full: 0.35 s on a tween of 1 s advances the factor by 0.35.
        auto* tween = UITweener::Begin<FactorTween>(holder, duration, delay);
        tween->Update();
        return tween;
    }

    TE::GameObject* holder = nullptr;
};

TEST_F(TweenTests, InstantAndDelayedRunsAndTheStepPerSecond)
{
    // A duration of 0 has no finite rate, so the step per second is a fixed 1000 and one update is
    // enough to reach the end. The negative duration below is treated the same way.
    auto* instant = UITweener::Begin<FactorTween>(holder, 0.0f, 0.0f);
    EXPECT_EQ(1000.0f, instant->GetStepPerSecond());
    instant->Update();
    ASSERT_FALSE(FactorTween::samples.empty());
    EXPECT_EQ(1.0f, FactorTween::samples.back().first);
    EXPECT_TRUE(FactorTween::samples.back().second) << "finished";
    EXPECT_FALSE(instant->GetEnabled());
    EXPECT_EQ(1, FactorTween::finishes);
    EXPECT_EQ(1000.0f, UITweener::Begin<FactorTween>(holder, -2.0f, 0.0f)->GetStepPerSecond());

    FactorTween* delayed = Started(1.0f, 2.0f);
    // 1.9 s stays inside the delay of 2 s. The next 0.2 s ends at 2.1 s, so only the last few
    // frames of 0.05 count, which is why the factor is bounded by 0.16 instead of being compared
    // exactly.
    Step(delayed, 1.9f);
    EXPECT_EQ(0.0f, delayed->GetFactor()) << "still in its delay";
    Step(delayed, 0.2f);
    EXPECT_GT(delayed->GetFactor(), 0.0f) << "the frames past the delay advance";
    EXPECT_LT(delayed->GetFactor(), 0.16f);
    // Disabling and playing again starts a new delay but keeps the factor reached so far, so the
    // comparison is with that factor and not with 0.
    delayed->SetEnabled(false);
    delayed->PlayForward();
    const float restarted = delayed->GetFactor();
    Step(delayed, 1.9f);
    EXPECT_EQ(restarted, delayed->GetFactor()) << "the delay again after the restart";
}

TEST_F(TweenTests, LoopsWrapForwardAndPingPongsTurnBack)
{
    struct Case
    {
        int32_t style;
        bool forward;
        float start;
        float expected;
        bool reversedAfter;
    };
    // Style 2 turns back at the end: 0.9 + 0.35 = 1.25 becomes 0.75, now in reverse. Style 1
    // wraps: 1.25 becomes 0.25, still forward. Style 1 in reverse goes from 0.1 to -0.25 and is
    // not wrapped, so the factor stays negative while the sample given out is held at 0.
    for (const Case& c : {Case{2, true, 0.9f, 0.75f, true}, Case{1, true, 0.9f, 0.25f, false}, Case{1, false, 0.1f, -0.25f, true}})
    {
        FactorTween* tween = Started(1.0f);
        tween->style = c.style;
        tween->factor = c.start;
        // A negative step is what makes a tweener run in reverse; -1 is the reversed rate of a
        // duration of 1 s.
        if (!c.forward)
            tween->stepPerSecond = -1.0f;
        Step(tween, 0.35f);
        EXPECT_NEAR(c.expected, tween->factor, 1e-4f) << c.style << " " << c.forward;
        EXPECT_EQ(c.reversedAfter, tween->GetDirection() == PlayDirection::Reverse) << c.style;
        if (!c.forward)
            EXPECT_EQ(0.0f, FactorTween::samples.back().first) << "a reversed loop samples its start";
    }
}

TEST_F(TweenTests, FinishListsRunOnceRestartWithoutASecondFinishAndKeepTheirOrder)
{
    FactorTween* tween = Started(1.0f);
    auto* recorder = holder->AddComponent<OxbelTest::CallRecorder>();
    // Three entries: one that stays, one that is removed after its call (the true argument), and
    // one that plays this same tweener again while the list is still being run.
    EventDelegate::Add(tween->onFinished, EventDelegate::New(recorder, Tarnix::String::New("OnPlay")));
    EventDelegate::Add(tween->onFinished, EventDelegate::New(recorder, Tarnix::String::New("OnPlayOnce")), true);
    EventDelegate::Add(tween->onFinished, EventDelegate::New(tween, Tarnix::String::New("PlayAgain")));
    ScriptKitTest::Recorded().clear();
    // Up to the frame that passes 1 (the next would finish the replayed run at 1 again).
    for (int frame = 0; frame < 40 && FactorTween::finishes == 0; ++frame)
        Step(tween, 0.05f);
    // PlayAgain writes nothing to the record, so two names are expected from three entries. Their
    // order is the order in which they were added.
    EXPECT_EQ((std::vector<std::string>{"holder play", "holder once"}), ScriptKitTest::Recorded());
    EXPECT_TRUE(tween->GetEnabled()) << "the callback played it again";
    EXPECT_EQ(1, FactorTween::finishes);
    ASSERT_EQ(2, tween->onFinished->Count()) << "the one-shot entry went";
    EXPECT_EQ("OnPlay", Tarnix::Utf8Of((*tween->onFinished)[0]->methodName));
    EXPECT_EQ("PlayAgain", Tarnix::Utf8Of((*tween->onFinished)[1]->methodName));
}

TEST_F(TweenTests, ToggleFinishAndRewind)
{
    FactorTween* tween = Started(1.0f);
    tween->Toggle();
    EXPECT_EQ(PlayDirection::Forward, tween->GetDirection()) << "at 0 it plays forward";
    // The factor is set by hand, so the direction Toggle picks depends on this value and not on
    // time passed.
    tween->factor = 0.5f;
    tween->Toggle();
    EXPECT_EQ(PlayDirection::Reverse, tween->GetDirection()) << "at 0.5 it turns";
    tween->SetEnabled(false);
    // The samples are emptied first, so an empty list afterwards proves that Finish did nothing
    // while the tweener was disabled.
    FactorTween::samples.clear();
    tween->Finish();
    EXPECT_TRUE(FactorTween::samples.empty()) << "a disabled tweener does not finish";
    tween->SetEnabled(true);
    tween->Finish();
    EXPECT_EQ(0.0f, FactorTween::samples.back().first) << "reversed: its start";
    EXPECT_FALSE(tween->GetEnabled());
    // The tweener is still in reverse, and a reversed run begins at 1, so rewinding sets 1 and not
    // 0.
    tween->Rewind();
    EXPECT_EQ(1.0f, tween->factor);
}

TEST_F(TweenTests, TheEasingsFollowTheirFormulas)
{
    EXPECT_EQ(0.0f, UITweener::Bounce(0.0f));
    EXPECT_NEAR(1.0f, UITweener::Bounce(1.0f), 1e-5f);
    // The bounce curve is made of pieces that meet at these three points. Comparing the value just
    // before each point with the value at it catches a jump between neighbouring pieces.
    for (float at : {0.363636f, 0.727272f, 0.90909f})
        EXPECT_NEAR(UITweener::Bounce(at - 1e-5f), UITweener::Bounce(at), 1e-3f) << at;
    const float pi = 3.14159265358979f;
    // Keyed by the easing's number. The lambdas must convert to plain function pointers and so
    // cannot capture, which is why pi is written out in each. Every formula gives 0 at 0 and 1 at
    // 1; in between they differ, for example easing 2 at 0.5 gives sin(pi / 4), about 0.707.
    std::map<int32_t, float (*)(float)> formulas = {
        {0, [](float x) { return x; }},
        {1, [](float x) { return 1.0f - std::sin(0.5f * 3.14159265358979f * (1.0f - x)); }},
        {2, [](float x) { return std::sin(0.5f * 3.14159265358979f * x); }},
        {3, [](float x) { return x - std::sin(2.0f * 3.14159265358979f * x) / (2.0f * 3.14159265358979f); }},
        {4, [](float x) { return UITweener::Bounce(x); }},
        {5, [](float x) { return 1.0f - UITweener::Bounce(1.0f - x); }},
    };
    (void)pi;
    FactorTween* tween = Started(1.0f);
    for (const auto& [easing, formula] : formulas)
        for (int i = 0; i <= 10; ++i)
        {
            tween->easing = easing;
            // Sample is called directly, so neither the clock nor the duration matters, and the
            // value recorded last is the eased one.
            tween->Sample(float(i) / 10.0f, false);
            EXPECT_NEAR(formula(float(i) / 10.0f), FactorTween::samples.back().first, 1e-4f) << easing << " at " << i;
        }
}

TEST_F(TweenTests, UnscaledTweensRunWhileTheTimeScaleIsZero)
{
    FactorTween* tween = Started(1.0f);
    // A fresh tween uses unscaled time, so 0.5 s still advances it to 0.5. Once switched to scaled
    // time, another 0.25 s adds nothing.
    TE::Time::SetTimeScale(0.0f);
    Step(tween, 0.5f);
    EXPECT_NEAR(0.5f, tween->GetFactor(), 1e-4f);
    tween->useUnscaledTime = false;
    Step(tween, 0.25f);
    EXPECT_NEAR(0.5f, tween->GetFactor(), 1e-4f) << "the scaled clock stands";
}

TEST_F(TweenTests, HostileSettingsEndInFiniteValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both durations are combined with a NaN delay, a huge time scale and a style that is neither
    // 1 nor 2. The results are not fixed here; the rule is only that no NaN or infinity reaches
    // ApplyFactor.
    for (float duration : {nan, -1.0f})
    {
        FactorTween* tween = Started(duration);
        tween->delay = nan;
        tween->timeScale = 1e30f;
        tween->style = 9;
        Step(tween, 0.1f);
        for (const auto& sample : FactorTween::samples)
            EXPECT_TRUE(std::isfinite(sample.first)) << duration;
    }
}

// ---- Members ----

TEST_F(TweenTests, AlphaOnALightScalesItsFirstIntensityAndColourSwitchesANearBlackLightOff)
{
    // The lambdas below capture nothing, so the state of the fake light has to be static for them
    // to reach it.
    static float s_Intensity = 0.8f;
    static bool s_Enabled = true;
    static TE::Color s_Colour{1, 1, 1, 1};
    // The holder's transform stands in for the light component. The fakes ignore the component
    // they are given, so any component of the object will do.
    GetLightCalls().lightOf = [](TE::GameObject* go) -> TE::Component* { return go->GetTransform(); };
    GetLightCalls().intensity = [](TE::Component*) { return s_Intensity; };
    GetLightCalls().setIntensity = [](TE::Component*, float v) { s_Intensity = v; };
    GetLightCalls().color = [](TE::Component*) { return s_Colour; };
    GetLightCalls().setColor = [](TE::Component*, TE::Color c) { s_Colour = c; };
    GetLightCalls().setEnabled = [](TE::Component*, bool on) { s_Enabled = on; };
    // The light's own intensity is the base that the alpha scales: 0.8 * 0.5 = 0.4. The duration
    // of 0 applies it inside Begin.
    TweenAlpha* alpha = TweenAlpha::Begin(holder, 0.0f, 0.5f, 0.0f);
    ASSERT_NE(nullptr, alpha);
    EXPECT_EQ(1.0f, alpha->from) << "a light alone reads 1";
    EXPECT_NEAR(0.4f, s_Intensity, 1e-6f) << "half the first intensity";
    // All channels are close to black, so the light is switched off. The next colour has red alone
    // at 0.5, and that is enough to switch it on again.
    TweenColor::Begin(holder, 0.0f, TE::Color{0.003f, 0.003f, 0.003f, 1});
    EXPECT_FALSE(s_Enabled);
    TweenColor::Begin(holder, 0.0f, TE::Color{0.5f, 0, 0, 1});
    EXPECT_TRUE(s_Enabled);
    EXPECT_EQ(0, FactorTween::finishes);
}

// The seam over the engine's light: the tween reaches the light component itself.
TEST_F(TweenTests, AlphaOnAnEngineLightScalesItsIntensityThroughTheScriptApi)
{
    InstallLightBinding();
    auto* light = holder->AddComponent<TE::Light>();
    ASSERT_NE(nullptr, light);
    // LightOf must return the very component that was added; for an object without a light it
    // returns null, as the last check of this test shows.
    EXPECT_EQ(light, LightOf(holder));
    light->SetIntensity(0.8f);
    TweenAlpha* alpha = TweenAlpha::Begin(holder, 0.0f, 0.5f, 0.0f);
    ASSERT_NE(nullptr, alpha);
    EXPECT_NEAR(0.4f, light->GetIntensity(), 1e-6f);
    // The light is disabled, yet the colour is still written to it, so reading it back gives
    // 0.003.
    TweenColor::Begin(holder, 0.0f, TE::Color{0.003f, 0.003f, 0.003f, 1});
    EXPECT_FALSE(light->GetEnabled());
    EXPECT_NEAR(0.003f, light->GetColor().r, 1e-6f);
    EXPECT_EQ(nullptr, LightOf(NewWrapped("no light")));
}

TEST_F(TweenTests, InstantBeginsShowTheEndWithoutAFinishAndOvershootsAreOpen)
{
    auto* recorder = holder->AddComponent<OxbelTest::CallRecorder>();
    TweenScale* scale = TweenScale::Begin(holder, 0.0f, TE::Vector3{2, 2, 2});
    EXPECT_EQ(2.0f, holder->GetTransform()->GetLocalScale().x);
    EXPECT_FALSE(scale->GetEnabled());
    // The instant run left the scale at 2, and this Begin captures it as the start. A factor of
    // 1.5 then gives 2 * -0.5 + 3 * 1.5 = 3.5.
    scale = TweenScale::Begin(holder, 1.0f, TE::Vector3{3, 3, 3});
    EventDelegate::Add(scale->onFinished, EventDelegate::New(recorder, Tarnix::String::New("OnPlay")));
    scale->updateTable = true;
    scale->Sample(1.0f, false);
    EXPECT_FALSE(scale->updateTable) << "no table above: cleared at the first step";
    scale->ApplyFactor(1.5f, false);
    EXPECT_EQ(3.5f, holder->GetTransform()->GetLocalScale().x) << "open interpolation passes its end";

    // The end position shows without an update, and the tweener is left disabled, so nothing moves
    // the holder afterwards.
    TweenPosition* position = TweenPosition::Begin(holder, 0.0f, TE::Vector3{5, 6, 0});
    EXPECT_EQ(5.0f, holder->GetTransform()->GetLocalPosition().x);
    EXPECT_FALSE(position->GetEnabled());
}
} // namespace TweenTest
