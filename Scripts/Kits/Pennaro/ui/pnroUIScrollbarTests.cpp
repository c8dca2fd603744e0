// The scrollbar: the fraction clamped and reported on every assignment, steps along each axis,
// the knob placed along the track, track presses and knob drags through the UI camera, a track
// that leaves the knob no travel, arrow repeats frame by frame, the wheel only over the track,
// and a listener that destroys the bar.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIScrollbar.h"

#include <gtest/gtest.h>

namespace PennaroScrollbarTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

// Fixture whose NewBar gives each test a wired bar, by default with a travel of 8: a track of 10
// less a knob of 2. The knob is a child of the track item, so points are measured in the track's
// space.
class pnroUIScrollbarTests : public UIFixture
{
protected:
    // A bar on "bar" with a track item at the world origin, the knob as the track's child and
    // both arrows; Scrolled recorded as "scrolled bar", the named message sent to "receiver".
    pnroUIScrollbar* NewBar(pnroScrollAxis axis = pnroScrollAxis::Vertical, float track = 10.0f, float knob = 2.0f)
    {
        TE::GameObject* receiver = NewWrapped("receiver");
        receiver->AddComponent<ControlReceiver>();
        TE::GameObject* object = NewWrapped("bar");
        // The bar stays inactive while its fields are filled, so that Awake and OnEnable first run
        // at SetActive(true), with the items and arrows in place to subscribe to.
        object->SetActive(false);
        auto* bar = object->AddComponent<pnroUIScrollbar>();
        trackItem = NewItem("track");
        knobItem = NewItem("knob", trackItem->GetGameObject());
        minus = NewItem("minus");
        plus = NewItem("plus");
        Collector::StoreReference(&bar->trackItem, trackItem);
        Collector::StoreReference(&bar->knobItem, knobItem);
        Collector::StoreReference(&bar->knobTransform, knobItem->GetTransform());
        Collector::StoreReference(&bar->minusArrow, minus);
        Collector::StoreReference(&bar->plusArrow, plus);
        Collector::StoreReference(&trackItem->notifyTarget, receiver);
        Collector::StoreReference(&bar->scrolledMessage, Pennaro::Text(kDefaultItemMessage));
        bar->axis = axis;
        bar->trackExtent = track;
        bar->knobExtent = knob;
        object->SetActive(true);
        bar->add_Scrolled(ListenLayout<pnroUIScrollbarSignal>("scrolled", "Control", 1));
        // Throws away what the setup recorded, so a test's first Take holds its own entries alone.
        Take();
        return bar;
    }

    // The item's last touch at the screen point.
    static void TouchAt(pnroUIItem* item, float x, float y) { item->lastTouch.screenPos = TE::Vector2{x, y}; }

    // Parts of the bar made last: a second NewBar in the same test replaces them.
    pnroUIItem* trackItem = nullptr;
    pnroUIItem* knobItem = nullptr;
    pnroUIItem* minus = nullptr;
    pnroUIItem* plus = nullptr;
};

// The order matters: the Scrolled listener is told before the receiver gets the message.
const Strings kReported{"scrolled bar", "receiver OnUIItemSignal bar"};

TEST_F(pnroUIScrollbarTests, EveryAssignmentIsClampedAndReportedEvenWhenUnchanged)
{
    pnroUIScrollbar* bar = NewBar();
    bar->set_Fraction(1.7f);
    EXPECT_EQ(1.0f, bar->get_Fraction());
    EXPECT_EQ(kReported, Take());
    bar->set_Fraction(1.0f);
    EXPECT_EQ(kReported, Take()) << "the same value reports again";
    bar->SetFractionQuietly(-3.0f);
    EXPECT_EQ(0.0f, bar->get_Fraction());
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ("(0, 0, 0)", Show(knobItem->GetTransform()->GetLocalPosition())) << "the quiet write still moves the knob";
}

TEST_F(pnroUIScrollbarTests, StepsRunDownAVerticalBarAndBackAlongAHorizontalOne)
{
    struct Case
    {
        pnroScrollAxis axis;
        int32_t direction;
        float stepScale;
        float expected;
    };
    // From 0.5 the rows give 0.5 - 0.1, 0.5 + 0.1 * 2, 0.5 + 0.1 and 0.5 - 0.1 * 0.5: one
    // direction has opposite effects on the two axes. The comparison has a tolerance because 0.1
    // has no exact float value.
    for (const Case& c : {Case{pnroScrollAxis::Vertical, -1, 1.0f, 0.4f}, Case{pnroScrollAxis::Vertical, 1, 2.0f, 0.7f},
                          Case{pnroScrollAxis::Horizontal, -1, 1.0f, 0.6f}, Case{pnroScrollAxis::Horizontal, 1, 0.5f, 0.45f}})
    {
        pnroUIScrollbar* bar = NewBar(c.axis);
        bar->SetFractionQuietly(0.5f);
        bar->stepScale = c.stepScale;
        bar->StepBy(c.direction);
        EXPECT_NEAR(c.expected, bar->get_Fraction(), 1e-6f) << static_cast<int>(c.axis) << " " << c.direction;
    }
}

TEST_F(pnroUIScrollbarTests, TheKnobSlidesAlongTheTrackAndAPointSetsTheFraction)
{
    pnroUIScrollbar* vertical = NewBar();
    // Half of the travel of 8 is 4, hence y -4. For the point below, y -6 gives 6 / 8 = 0.75 and x
    // 3 plays no part.
    vertical->set_Fraction(0.5f);
    EXPECT_EQ("(0, -4, 0)", Show(knobItem->GetTransform()->GetLocalPosition())) << "a vertical track runs downwards";
    vertical->FractionFromWorldPoint({3, -6, 0});
    EXPECT_FLOAT_EQ(0.75f, vertical->get_Fraction());

    pnroUIScrollbar* horizontal = NewBar(pnroScrollAxis::Horizontal);
    // The second NewBar made a new track item. Moving it to x 20 turns the world x of 22 into a
    // local 2, so the fraction is 2 / 8 = 0.25; y 5 is ignored on this axis.
    trackItem->GetTransform()->SetPosition({20, 0, 0});
    horizontal->FractionFromWorldPoint({22, 5, 0});
    EXPECT_FLOAT_EQ(0.25f, horizontal->get_Fraction()) << "measured in the track's space";
    EXPECT_EQ("(2, 0, 0)", Show(knobItem->GetTransform()->GetLocalPosition()));
}

TEST_F(pnroUIScrollbarTests, ATrackLeavingTheKnobNoTravelKeepsTheFraction)
{
    // A knob of 2 leaves a travel of 0 and then -1, the two cases FractionFromWorldPoint turns
    // away before it reports. StepBy doesn't look at the travel, so StepPlus still goes from 0.3
    // to 0.4.
    for (float track : {2.0f, 1.0f})
    {
        pnroUIScrollbar* bar = NewBar(pnroScrollAxis::Vertical, track, 2.0f);
        bar->SetFractionQuietly(0.3f);
        bar->FractionFromWorldPoint({0, -1, 0});
        EXPECT_FLOAT_EQ(0.3f, bar->get_Fraction()) << track;
        EXPECT_TRUE(Take().empty()) << "nothing reported";
        bar->StepPlus();
        EXPECT_NEAR(0.4f, bar->get_Fraction(), 1e-6f) << "steps still work";
    }
}

TEST_F(pnroUIScrollbarTests, PressesGoThroughTheUICameraAndADragKeepsTheGrabOffset)
{
    NewUICamera("camera", 0.0f, 0.0f);
    pnroUIScrollbar* bar = NewBar();
    // The camera centres the 200 x 100 screen on the origin, one unit a pixel.
    TouchAt(trackItem, 100, 44);
    // Screen y 44 is 6 below the middle of the screen at 50, and 6 / 8 makes the 0.75 below.
    EXPECT_EQ("(0, -6, 0)", Show(TouchWorldPoint(trackItem)));
    bar->OnTrackPressed();
    EXPECT_FLOAT_EQ(0.75f, bar->get_Fraction());

    bar->SetFractionQuietly(0.0f);
    // Screen y 49 is world y -1 while the knob is at 0, so the offset is 0 - (-1) = 1. The first
    // drag step gives -1 + 1 = 0; at screen y 47 it is -3 + 1 = -2, and 2 / 8 = 0.25.
    TouchAt(knobItem, 100, 49);
    bar->OnKnobPressed();
    EXPECT_TRUE(bar->knobHeld);
    EXPECT_EQ("(0, 1, 0)", Show(bar->knobGrabOffset));
    bar->DragStep();
    EXPECT_FLOAT_EQ(0.0f, bar->get_Fraction()) << "pressing below the knob's origin does not make it jump";
    TouchAt(knobItem, 100, 47);
    bar->DragStep();
    EXPECT_FLOAT_EQ(0.25f, bar->get_Fraction());
    bar->OnKnobTouchEnded();
    EXPECT_FALSE(bar->knobHeld);
}

TEST_F(pnroUIScrollbarTests, AHeldArrowStepsAtThePressAfterTheFirstWaitAndThenEveryFrame)
{
    Manager();
    pnroUIScrollbar* bar = NewBar();
    bar->OnPlusArrowPressed();
    EXPECT_NEAR(0.1f, bar->get_Fraction(), 1e-6f) << "one step at the press";
    std::string steps;
    // The frames fall 0.1 to 0.9 s after the press. The five up to 0.5 s are too early, 0.6 s is
    // the first past 0.55 s, and the later ones step as well. Four repeats bring the fraction to
    // 0.5, short of 1, where the clamp would hide a step.
    for (int frame = 0; frame < 9; ++frame)
    {
        const float before = bar->get_Fraction();
        Frame(0.1);
        steps += bar->get_Fraction() > before ? '1' : '0';
    }
    EXPECT_EQ("000001111", steps) << "frames at 0.1 s: the first repeat after 0.55 s";
    bar->OnArrowPressEnded();
    const float released = bar->get_Fraction();
    Frame(0.1);
    EXPECT_EQ(released, bar->get_Fraction());

    bar->OnMinusArrowPressed();
    bar->GetGameObject()->SetActive(false);
    EXPECT_EQ(0, bar->arrowHeld) << "disabling ends the repeat";
    const float disabled = bar->get_Fraction();
    Frame(1.0);
    EXPECT_EQ(disabled, bar->get_Fraction());
}

TEST_F(pnroUIScrollbarTests, TheWheelStepsOnlyWhileThePointerIsOverTheTrack)
{
    pnroUIManager* manager = Manager();
    pnroUIScrollbar* bar = NewBar();
    bar->SetFractionQuietly(0.5f);
    auto wheel = [manager](float value) {
        void* arguments[] = {&value};
        UIEvents::Raise(manager->WheelScrolled, arguments);
    };
    wheel(1.0f);
    EXPECT_EQ(0.5f, bar->get_Fraction()) << "not over the track";
    bar->OnTrackPointerEntered();
    // The second entry must not hook OnWheel again; with two handlers the next wheel event would
    // give 0.3 in place of 0.4.
    bar->OnTrackPointerEntered();
    wheel(1.0f);
    EXPECT_NEAR(0.4f, bar->get_Fraction(), 1e-6f) << "a positive value steps by -1, once";
    wheel(-2.0f);
    wheel(0.0f);
    EXPECT_NEAR(0.5f, bar->get_Fraction(), 1e-6f);
    bar->OnTrackPointerLeft();
    wheel(1.0f);
    EXPECT_NEAR(0.5f, bar->get_Fraction(), 1e-6f);

    bar->wheelEnabled = false;
    bar->OnTrackPointerEntered();
    wheel(1.0f);
    EXPECT_NEAR(0.5f, bar->get_Fraction(), 1e-6f) << "wheel off";
}

TEST_F(pnroUIScrollbarTests, AScrolledListenerMayDestroyTheBar)
{
    pnroUIScrollbar* bar = NewBar();
    // The hook destroys the bar while Scrolled is being raised, so set_Fraction finds it gone at
    // its first IsLive check and returns before the knob and the message.
    s_UIHook = [bar] { TE::Object::DestroyImmediate(bar->GetGameObject()); };
    bar->set_Fraction(0.5f);
    EXPECT_EQ((Strings{"scrolled bar"}), Take()) << "gone before its message";
    EXPECT_FALSE(Alive(bar));
}
} // namespace PennaroScrollbarTest
