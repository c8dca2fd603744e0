// Bars on quad widgets: the stepped value and its bounds, notifications only across a step, the
// draw region and thumb by direction, a filled sprite's fill, pans, the slider's press handlers
// (the controller scheme, the thumb's grab offset), the scroll bar's handle (travel, placement,
// an inactive bar's change drawn later) and the older data each class converts.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Reflection.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollBar.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace ProgressBarTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;
using Tarnix::Collector;
using Records = std::vector<std::string>;

// Gives each test its own panel and material. The camera state, the recorder's log and the current
// bar are static and outlive a test, so they are reset around each one.
class ProgressBarTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        ResetUICameraState();
        // Taking the log empties it, so records left by an earlier test do not count in this one.
        ScriptKitTest::Take();
        panel = NewPanel("panel");
        material = NewMaterial("M");
    }
    void TearDown() override
    {
        // The static reference is dropped before the base fixture tears down, so that it does not
        // keep pointing at a bar of the finished test.
        Collector::StoreReference(&UIProgressBar::current, static_cast<UIProgressBar*>(nullptr));
        ResetUICameraState();
        WidgetFixture::TearDown();
    }
    // A bar of the class on its own object under the panel, its foreground a 200 x 20 quad.
    template<class Bar>
    Bar* NewBar(const char* name, int32_t direction, bool start = true)
    {
        // The foreground and direction are set before Start, because Start already draws the bar
        // and tells its listeners. A test passes false for start when it must first add a listener
        // or fill in older data.
        TE::GameObject* object = NewWrapped(name);
        object->GetTransform()->SetParent(panel->GetGameObject()->GetTransform(), false);
        QuadTestWidget* fg = NewQuad("fg", object, 1, material);
        fg->SetDimensions(200, 20);
        auto* bar = object->AddComponent<Bar>();
        bar->SetForeground(fg);
        bar->fillDirection = direction;
        if (start)
            bar->Start();
        return bar;
    }
    // The recorder's OnPlay as the bar's change callback.
    void Listen(UIProgressBar* bar, const char* name)
    {
        // The recorder logs its own object's name followed by "play", so the name given here is
        // what a test looks for in the records.
        auto* recorder = NewComponent<OxbelTest::CallRecorder>(name);
        auto* callback = static_cast<EventDelegate::Callback*>(
            Tarnix::CreateDelegate(EventDelegate::Callback::StaticClass(), recorder, recorder->GetClass()->FindOwnMethod("OnPlay", 0)));
        EventDelegate::Add(bar->onChange, callback);
    }
    static void ExpectRegion(TE::Vector4 expected, TE::Vector4 actual, const std::string& what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
        EXPECT_NEAR(expected.w, actual.w, 1e-6f) << what;
    }

    UIPanel* panel = nullptr;
    TE::Material* material = nullptr;
};

TEST_F(ProgressBarTests, TheValueIsSteppedWithHalvesToEvenAndTheStepCountBounded)
{
    auto* bar = NewBar<UIProgressBar>("bar", 0);
    struct Case
    {
        int32_t steps;
        float stored, value;
    };
    // Five steps are five positions with four intervals: 0.3 * 4 = 1.2 rounds to 1 and gives 0.25.
    // The halves go to the even neighbour, so 0.375 * 4 = 1.5 and 0.625 * 4 = 2.5 both round to 2
    // and give 0.5. With 0 or 1 steps there is no interval and the value is returned as stored.
    // For the bounded count, 0.33 * 20 = 6.6 rounds to 7, which is 0.35.
    for (Case c : {Case{5, 0.3f, 0.25f}, Case{5, 0.375f, 0.5f}, Case{5, 0.625f, 0.5f}, Case{0, 0.3f, 0.3f}, Case{1, 0.3f, 0.3f},
                   // A stored count past the bound reads as 21 positions (steps of 0.05).
                   Case{10000, 0.33f, 0.35f}})
    {
        // The fields are written directly, so it is the getter itself that has to bound the count
        // and step the value.
        bar->stepCount = c.steps;
        bar->storedValue = c.stored;
        EXPECT_FLOAT_EQ(c.value, bar->GetValue()) << c.steps << " steps, stored " << c.stored;
    }
    // Validation writes the bound back into the field, where the getter above only reads as if it
    // were bounded: counts over 21 become 21 and negative ones become 0.
    for (auto [stored, bounded] : {std::pair{30, 21}, std::pair{-2, 0}, std::pair{10000, 21}})
    {
        bar->stepCount = stored;
        bar->OnValidate();
        EXPECT_EQ(bounded, bar->stepCount) << stored;
    }
    // NaN compares false with any bound, so a range check alone need not catch it.
    bar->storedValue = NAN;
    bar->OnValidate();
    EXPECT_EQ(0.0f, bar->storedValue) << "NaN is no position";
}

TEST_F(ProgressBarTests, OnlyAChangeAcrossAStepNotifiesAndRedraws)
{
    auto* bar = NewBar<UIProgressBar>("bar", 0);
    bar->stepCount = 5;
    // The starting value is set without notification and before the listener is added, so the log
    // holds only what the later calls cause.
    bar->Set(0.5f, false);
    Listen(bar, "listener");
    // 0.55 * 4 = 2.2 rounds to step 2, the same 0.5 as before. The raw value is still stored, so
    // small changes can add up until they cross a step.
    bar->Set(0.55f, true);
    EXPECT_EQ(0.55f, bar->storedValue) << "stored";
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "within one step: no callback";
    ExpectRegion({0, 0, 0.5f, 1}, bar->foreground->GetDrawRegion(), "and no redraw");
    // 0.8 * 4 = 3.2 rounds to step 3, so the value read goes from 0.5 to 0.75, and both the
    // callback and the redraw follow.
    bar->Set(0.8f, true);
    EXPECT_EQ((Records{"listener play"}), ScriptKitTest::Take());
    ExpectRegion({0, 0, 0.75f, 1}, bar->foreground->GetDrawRegion(), "the stepped value drawn");
    EXPECT_EQ(nullptr, UIProgressBar::current) << "current only while the list runs";

    // This bar is not started yet, so the listener can be in place before the notification that
    // Start sends.
    auto* early = NewBar<UIProgressBar>("early", 0, false);
    Listen(early, "early");
    early->Set(0.2f, true);
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "before Start a value is only stored";
    early->Start();
    EXPECT_EQ((Records{"early play"}), ScriptKitTest::Take()) << "Start's first notification";
    ExpectRegion({0, 0, 0.2f, 1}, early->foreground->GetDrawRegion(), "drawn at Start");
}

TEST_F(ProgressBarTests, TheDrawRegionFollowsTheDirectionAndAnEmptyBarHidesItsForeground)
{
    struct Case
    {
        UIProgressBar::FillDirection direction;
        TE::Vector4 region;
    };
    // A region reads as left, bottom, right, top in fractions of the widget. At 0.25 a left to
    // right bar covers 0 to 0.25, while a right to left one covers 0.75 to 1, so the inverted
    // directions move the low edge and leave the high one at 1.
    for (Case c : {Case{UIProgressBar::FillDirection::LeftToRight, {0, 0, 0.25f, 1}}, Case{UIProgressBar::FillDirection::RightToLeft, {0.75f, 0, 1, 1}},
                   Case{UIProgressBar::FillDirection::BottomToTop, {0, 0, 1, 0.25f}}, Case{UIProgressBar::FillDirection::TopToBottom, {0, 0.75f, 1, 1}}})
    {
        auto* bar = NewBar<UIProgressBar>("bar", int32_t(c.direction));
        bar->SetValue(0.25f);
        ExpectRegion(c.region, bar->foreground->GetDrawRegion(), "direction " + std::to_string(int32_t(c.direction)));
        EXPECT_TRUE(bar->foreground->GetEnabled());
        // 0.0005 is not zero but lies under the 0.001 threshold, so the foreground is switched
        // off; the next value has to switch it on again.
        bar->SetValue(0.0005f);
        EXPECT_FALSE(bar->foreground->GetEnabled()) << "below 0.001 the plain foreground is off";
        bar->SetValue(0.5f);
        EXPECT_TRUE(bar->foreground->GetEnabled());
    }
}

TEST_F(ProgressBarTests, AFilledSpriteKeepsItsForegroundAndItsRadialDirection)
{
    // The bar runs right to left, so it is horizontal and inverted. A vertical fill is turned to
    // horizontal to match it, while a radial one keeps its own direction and is not inverted.
    for (auto [direction, kept] : {std::pair{FillDirection::Vertical, FillDirection::Horizontal}, std::pair{FillDirection::Radial180, FillDirection::Radial180}})
    {
        TE::GameObject* object = NewWrapped("bar");
        object->GetTransform()->SetParent(panel->GetGameObject()->GetTransform(), false);
        TE::GameObject* fgObject = NewWrapped("fill");
        fgObject->GetTransform()->SetParent(object->GetTransform(), false);
        auto* sprite = fgObject->AddComponent<UISprite>();
        sprite->SetType(int32_t(SpriteType::Filled));
        sprite->SetFillDirection(int32_t(direction));
        auto* bar = object->AddComponent<UIProgressBar>();
        bar->SetForeground(sprite);
        bar->fillDirection = int32_t(UIProgressBar::FillDirection::RightToLeft);
        bar->Start();
        // Zero would switch a plain foreground off. A filled sprite shows it through a fill amount
        // of 0 instead and stays enabled.
        bar->SetValue(0.0f);
        EXPECT_TRUE(sprite->GetEnabled()) << "a filled foreground stays on";
        EXPECT_EQ(0.0f, sprite->GetFillAmount());
        EXPECT_EQ(int32_t(kept), sprite->GetFillDirection());
        EXPECT_EQ(direction != FillDirection::Radial180, sprite->GetInvert()) << "a linear fill follows the bar's inversion";
    }
}

TEST_F(ProgressBarTests, APanFollowsTheDirectionAndTheSliderWantsItsCollider)
{
    auto* bar = NewBar<UIProgressBar>("bar", int32_t(UIProgressBar::FillDirection::TopToBottom));
    bar->SetValue(0.5f);
    // The bar fills downwards, so an upward pan of 0.1 takes 0.5 to 0.4. The next pan, 2
    // downwards, would reach 2.4 and is held to 1.
    bar->OnPan({0, 0.1f});
    EXPECT_NEAR(0.4f, bar->GetValue(), 1e-6f) << "top to bottom: up lowers";
    bar->OnPan({0, -2});
    EXPECT_EQ(1.0f, bar->GetValue()) << "held to 1";

    auto* slider = NewBar<UISlider>("slider", int32_t(UIProgressBar::FillDirection::LeftToRight));
    slider->SetValue(0.5f);
    slider->OnPan({0.25f, 0});
    EXPECT_EQ(0.5f, slider->GetValue()) << "no collider: no pan";
    // The same pan is repeated once the collider exists, so the collider alone explains why the
    // first one did nothing.
    slider->GetGameObject()->AddComponent<TE::BoxCollider2D>();
    // The controller scheme drops presses on the slider but lets pans through: the press leaves
    // 0.5 and the pan then gives 0.5 + 0.25 = 0.75.
    UICamera::SetCurrentScheme(InputScheme::Controller);
    slider->OnPressBackground(slider->GetGameObject(), true);
    EXPECT_EQ(0.5f, slider->GetValue()) << "presses are ignored under the controller";
    slider->OnPan({0.25f, 0});
    EXPECT_EQ(0.75f, slider->GetValue()) << "pans are not";
}

TEST_F(ProgressBarTests, ADraggedThumbKeepsTheOffsetItWasGrabbedAt)
{
    GameObject& object = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
    gameObjects.push_back(object.GetInstanceID());
    auto* camera = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object))->GetComponent<TE::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(200.0f);
    camera->GetTransform()->SetPosition({0, 0, -10});
    platform.screenWidth = 400;
    platform.screenHeight = 400;
    Collector::StoreReference(&UICamera::currentCamera, camera);
    // Presses are ignored under the controller scheme, so the grab needs another one.
    UICamera::SetCurrentScheme(InputScheme::Touch);
    auto* slider = NewBar<UISlider>("slider", int32_t(UIProgressBar::FillDirection::LeftToRight));
    slider->SetValue(0.6f);
    // The foreground spans -100..100: x = 0 is the middle of the bar.
    auto pointAt = [&](float x) {
        // Going through the camera lets the test name points in world units, whatever the pixel
        // scale of the screen is.
        const TE::Vector3 s = camera->WorldToScreenPoint(TE::Vector3{x, 0, 0});
        UICamera::SetLastEventPosition({s.x, s.y});
    };
    pointAt(0);
    // Pressing the thumb stores the value less the point's position: 0.6 - 0.5 = 0.1. The value
    // itself does not jump to the point.
    slider->OnPressForeground(slider->GetGameObject(), true);
    EXPECT_NEAR(0.1f, slider->dragOffset, 1e-4f);
    // x = 20 is (20 + 100) / 200 = 0.6 along the bar, and the stored offset of 0.1 brings it to
    // 0.7.
    pointAt(20);
    slider->OnDragForeground(slider->GetGameObject(), {});
    EXPECT_NEAR(0.7f, slider->GetValue(), 1e-4f) << "0.6 at the grab plus the drag's 0.1";
    // x = -50 is 50 / 200 = 0.25 along the bar. A background drag adds no offset, though the one
    // from the grab was set before.
    pointAt(-50);
    slider->OnDragBackground(slider->GetGameObject(), {});
    EXPECT_NEAR(0.25f, slider->GetValue(), 1e-4f) << "the background jumps to the point";
}

TEST_F(ProgressBarTests, AScrollBarsHandleTravelsTheTrackItLeaves)
{
    auto* bar = NewBar<UIScrollBar>("scroll", int32_t(UIProgressBar::FillDirection::LeftToRight));
    // A handle of 0.25 leaves 0.75 of the track to travel. At value 0.5 it starts at 0.5 * 0.75 =
    // 0.375 and ends at 0.625.
    bar->SetHandleSize(0.25f);
    bar->SetValue(0.5f);
    ExpectRegion({0.375f, 0, 0.625f, 1}, bar->foreground->GetDrawRegion(), "centred handle");
    // The handle's centre travels from -75 to 75 of the 200-unit track.
    EXPECT_NEAR(0.0f, bar->LocalToValue({-75, 0}), 1e-6f);
    // Half the handle is 0.125 * 200 = 25 units, so its centre stops 25 short of each end of the
    // track, at 75 on this side.
    EXPECT_NEAR(1.0f, bar->LocalToValue({75, 0}), 1e-6f);
    // Writing the field does not redraw the bar, so the update is forced before the region is
    // read.
    bar->fillDirection = int32_t(UIProgressBar::FillDirection::TopToBottom);
    bar->ForceUpdate();
    ExpectRegion({0, 0.375f, 1, 0.625f}, bar->foreground->GetDrawRegion(), "vertical, from the top");
    // With size 1 the travel is 1 - 1 = 0, and a position divided by it would have no meaning, so
    // the current value comes back wherever the point lies.
    bar->SetHandleSize(1.0f);
    bar->SetValue(0.3f);
    EXPECT_EQ(0.3f, bar->LocalToValue({0, 99})) << "a whole-track handle has no travel";
    bar->SetHandleSize(NAN);
    EXPECT_EQ(0.0f, bar->GetHandleSize());

    // Inactive: stored, nobody told, drawn at the next refresh.
    bar->fillDirection = int32_t(UIProgressBar::FillDirection::LeftToRight);
    // A whole-track handle at value 0 draws the full region, which is what must still be seen
    // after the change below. The listener is added afterwards so that these two calls are not
    // logged.
    bar->SetHandleSize(1.0f);
    bar->SetValue(0.0f);
    Listen(bar, "listener");
    bar->SetEnabled(false);
    bar->SetHandleSize(0.5f);
    EXPECT_EQ(0.5f, bar->GetHandleSize());
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    ExpectRegion({0, 0, 1, 1}, bar->foreground->GetDrawRegion(), "not drawn yet");
    EXPECT_TRUE(bar->isDirty);
    // The update is called by hand and draws the pending change: at value 0 a handle of 0.5 covers
    // 0 to 0.5.
    bar->Update();
    ExpectRegion({0, 0, 0.5f, 1}, bar->foreground->GetDrawRegion(), "drawn by the next update");
}

TEST_F(ProgressBarTests, OlderDataConvertsOnceBySlidersAndScrollBarsOwnRules)
{
    struct Case
    {
        bool scrollBar;
        int32_t direction;
        bool inverted;
        UIProgressBar::FillDirection expected;
    };
    using FD = UIProgressBar::FillDirection;
    // The two classes read a vertical direction the opposite way: 1 without inversion is bottom to
    // top for a slider and top to bottom for a scroll bar. Inversion flips either one.
    for (Case c : {Case{false, 0, false, FD::LeftToRight}, Case{false, 0, true, FD::RightToLeft}, Case{false, 1, false, FD::BottomToTop},
                   Case{false, 1, true, FD::TopToBottom}, Case{true, 0, true, FD::RightToLeft}, Case{true, 1, false, FD::TopToBottom},
                   Case{true, 1, true, FD::BottomToTop}})
    {
        // The bar is left unstarted because Start does the conversion, and the older fields must
        // be filled in by then.
        UISlider* slider = c.scrollBar ? NewBar<UIScrollBar>("bar", 0, false) : NewBar<UISlider>("bar", 0, false);
        slider->legacyInverted = c.inverted;
        if (auto* scroll = c.scrollBar ? static_cast<UIScrollBar*>(slider) : nullptr)
        {
            // A scroll bar takes its direction and value from older fields of its own, not from
            // the slider's; only the inversion flag is shared.
            scroll->legacyScrollDirection = c.direction;
            scroll->legacyScroll = 0.4f;
        }
        else
        {
            slider->legacyDirection = c.direction;
            slider->legacyRawValue = 0.4f;
        }
        slider->Start();
        EXPECT_EQ(int32_t(c.expected), slider->fillDirection) << (c.scrollBar ? "scroll bar " : "slider ") << c.direction << " " << c.inverted;
        EXPECT_FLOAT_EQ(0.4f, slider->GetValue());
        // Direction 0 is left to right. If a second Upgrade converted again, the cases that expect
        // another direction would change it back from 0.
        slider->fillDirection = 0;
        slider->Upgrade();
        EXPECT_EQ(0, slider->fillDirection) << "converted once";
    }
}
} // namespace ProgressBarTest
