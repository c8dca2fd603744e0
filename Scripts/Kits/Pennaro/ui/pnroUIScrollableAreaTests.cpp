// The scrollable area: lengths that keep the scrolled distance, short content that does not
// scroll, the rubber band and the spring back, coasting with its decay, the tap threshold, the
// wheel with and without a bar, and measuring the content with its origin counted. Drags are
// scripted through the UI camera, frames are stepped with a fixed UI frame time.
#include "Platform/Tarnix/Collector.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIClock.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIScrollableArea.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIScrollbar.h"

#include <cmath>
#include <gtest/gtest.h>

namespace PennaroScrollableAreaTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;

// A fixed step makes the coasting numbers exact: at 0.02 s a frame moves the content by speed x 20
// x 0.02, which is 0.4 of the speed, and leaves 1 - 2.5 x 0.02 = 0.95 of that speed.
constexpr float kFrame = 0.02f;
// The delayed calls' end-of-frame pass, where end-of-frame waits resume.
constexpr int kEndOfFramePass = 32;

// Holds the pad and content of the area built last. A second NewArea in the same test replaces
// both, so TouchAt and ContentY then refer to the newer area.
class pnroUIScrollableAreaTests : public UIFixture
{
protected:
    void SetUp() override
    {
        // The frame time is static and outlives a test, so it is saved here once the base set-up
        // is done, and TearDown puts it back before the base tears down.
        UIFixture::SetUp();
        savedFrameSeconds = pnroUIClock::frameSeconds;
    }
    void TearDown() override
    {
        pnroUIClock::frameSeconds = savedFrameSeconds;
        UIFixture::TearDown();
    }

    // A vertical area at the origin with its pad and content, seen by a camera that centres the
    // 200 x 100 screen on the origin at one unit a pixel.
    pnroUIScrollableArea* NewArea(float content, float window, pnroUIScrollbar* bar = nullptr)
    {
        NewUICamera("camera", 0.0f, 0.0f);
        // The manager starts the UI clock: the fixed frame time goes in after it.
        Manager();
        pnroUIClock::frameSeconds = kFrame;
        TE::GameObject* object = NewWrapped("area");
        // Inactive while the fields are filled, so that OnEnable runs at SetActive(true) below
        // with the pad, content, bar and lengths in place. On an active object AddComponent would
        // run it while they are still unset.
        object->SetActive(false);
        auto* area = object->AddComponent<pnroUIScrollableArea>();
        pad = NewItem("pad");
        contentRoot = NewWrapped("content");
        Collector::StoreReference(&area->dragPad, pad);
        Collector::StoreReference(&area->contentRoot, contentRoot);
        Collector::StoreReference(&area->linkedBar, bar);
        // The lengths go straight into the fields. The setters would go through ApplyExtents,
        // which converts an existing scroll position, and there is none yet.
        area->contentExtent = content;
        area->windowExtent = window;
        object->SetActive(true);
        // Called by hand because the tests step frames themselves. It sets the bar's visibility
        // from the two lengths.
        area->Start();
        // Drops what building the area has recorded, so a later Take holds just what the test
        // caused.
        Take();
        return area;
    }

    // The pad's touch at world height y, then the press.
    void PressAt(pnroUIScrollableArea* area, float y)
    {
        // The touch has to be in place before the press, which takes it as the point the drag is
        // measured from.
        TouchAt(y);
        area->OnPadPressed();
    }
    // Screen (100, 50) is the world origin, so y = 0.3 becomes screen height 50.3. This just
    // records the touch; the content follows at the next FrameStep.
    void TouchAt(float y) { pad->lastTouch.screenPos = TE::Vector2{100.0f, 50.0f + y}; }
    // On the vertical axis the local y equals the scrolled distance: 2.5 units scrolled reads as
    // 2.5.
    float ContentY() { return contentRoot->GetTransform()->GetLocalPosition().y; }
    // An item inside the pad, held by the current press.
    pnroUIItem* PressedInnerItem()
    {
        pnroUIItem* inner = NewItem("inner", pad->GetGameObject());
        inner->SetEnclosingItem(pad);
        // The press is set up by hand on both sides, the item's own flag and the manager's held
        // item, without dispatching a touch.
        inner->pressedNow = true;
        Collector::StoreReference(&Manager()->heldItem, inner);
        return inner;
    }

    pnroUIItem* pad = nullptr;
    TE::GameObject* contentRoot = nullptr;
    float savedFrameSeconds = 0.0f;
};

TEST_F(pnroUIScrollableAreaTests, ContentNoLongerThanTheWindowDoesNotScroll)
{
    TE::GameObject* barObject = NewWrapped("bar");
    auto* bar = barObject->AddComponent<pnroUIScrollbar>();
    pnroUIScrollableArea* area = NewArea(4.0f, 5.0f, bar);
    EXPECT_FALSE(barObject->GetActiveSelf()) << "bar hidden";
    PressAt(area, 0.0f);
    EXPECT_FALSE(area->pressHeld);
    area->set_Fraction(0.5f);
    EXPECT_EQ(0.0f, ContentY()) << "offset 0";
}

TEST_F(pnroUIScrollableAreaTests, ChangingALengthKeepsTheScrolledDistance)
{
    // The distance is fraction x (content - window): 0.5 x (10 - 5) = 2.5. With content 20 the
    // same 2.5 is 2.5 / 15 of the range. A window of 20 leaves no range, so both drop to 0.
    pnroUIScrollableArea* area = NewArea(10.0f, 5.0f);
    area->set_Fraction(0.5f);
    area->set_ContentExtent(20.0f);
    EXPECT_FLOAT_EQ(2.5f / 15.0f, area->get_Fraction());
    EXPECT_FLOAT_EQ(2.5f, ContentY());
    area->set_WindowExtent(20.0f);
    EXPECT_EQ(0.0f, area->get_Fraction());
    EXPECT_EQ(0.0f, ContentY());
}

TEST_F(pnroUIScrollableAreaTests, PulledPastTheStartTheContentIsDampedAndSpringsBackToExactlyZero)
{
    pnroUIScrollableArea* area = NewArea(10.0f, 4.0f);
    PressAt(area, 0.0f);
    // A drag of -2 overshoots by 2 / 4 = 0.5 of the window; half of that, 0.25, is taken back,
    // giving -1.75.
    TouchAt(-2.0f);
    area->FrameStep();
    EXPECT_TRUE(area->swiping);
    EXPECT_NEAR(-1.75f, ContentY(), 1e-5f) << "half the overshoot relative to the window is taken back";
    area->OnPadTouchEnded();
    int frames = 0;
    // The frame limit turns a spring that does not settle into a failed check instead of an
    // endless loop.
    while (area->swiping && frames < 500)
    {
        area->FrameStep();
        ++frames;
    }
    EXPECT_FALSE(area->swiping) << "the swipe ends";
    EXPECT_EQ(0.0f, ContentY()) << "exactly 0 after " << frames << " frames";
    EXPECT_EQ(0.0f, area->fraction);
}

TEST_F(pnroUIScrollableAreaTests, AReleasedDragCoastsAndDecays)
{
    pnroUIScrollableArea* area = NewArea(10.0f, 5.0f);
    // Starts at 0.2 x 5 = 1, away from both ends. The drag reaches 1.3 and coasting adds at most
    // 0.3 x 0.4 / 0.05 = 2.4, ending below the far end at 5, so neither rubber band nor spring
    // disturbs the numbers.
    area->SetFractionQuietly(0.2f);
    PressAt(area, 0.0f);
    TouchAt(0.3f);
    area->FrameStep();
    EXPECT_NEAR(1.3f, ContentY(), 1e-5f);
    const float fling = area->flingSpeed;
    EXPECT_NEAR(0.3f, fling, 1e-5f) << "last frame's movement";
    area->OnPadTouchEnded();
    const float released = ContentY();
    area->FrameStep();
    // The frame moves by the speed before its decay: 1.3 + 0.3 x 0.4 = 1.42, and then the speed
    // falls to 0.285.
    EXPECT_NEAR(released + fling * 20.0f * kFrame, ContentY(), 1e-6f);
    EXPECT_NEAR(fling * (1.0f - 2.5f * kFrame), area->flingSpeed, 1e-6f);
    float last = area->flingSpeed;
    int frames = 0;
    while (area->flingSpeed != 0.0f && frames < 1000)
    {
        // Keeps the speed going into the frame that zeroes it, which must already be within 0.005.
        // From 0.3 that takes about 80 frames.
        last = area->flingSpeed;
        area->FrameStep();
        ++frames;
    }
    EXPECT_EQ(0.0f, area->flingSpeed);
    EXPECT_LE(std::fabs(last), 0.001f * 5.0f + 1e-6f) << "stops within 0.001 of the window";
    area->FrameStep();
    EXPECT_FALSE(area->swiping);
}

TEST_F(pnroUIScrollableAreaTests, AMoveWithinTheThresholdIsATapAndKeepsTheInnerPress)
{
    pnroUIScrollableArea* area = NewArea(10.0f, 5.0f);
    pnroUIItem* inner = PressedInnerItem();
    PressAt(area, 0.0f);
    // 0.015 is under kSwipeThreshold (0.02) and 0.03 below is over it. The tap leaves the inner
    // press held, so the second press can use the same item.
    TouchAt(0.015f);
    area->FrameStep();
    EXPECT_FALSE(area->swiping);
    EXPECT_EQ(0.0f, ContentY());
    EXPECT_TRUE(inner->pressedNow) << "a tap goes to the item under it";
    area->OnPadTouchEnded();
    EXPECT_FALSE(area->pressHeld);

    PressAt(area, 0.0f);
    TouchAt(0.03f);
    area->FrameStep();
    EXPECT_TRUE(area->swiping);
    EXPECT_FALSE(inner->pressedNow) << "a swipe takes the press from the items inside";
}

TEST_F(pnroUIScrollableAreaTests, TheWheelMovesTheFractionOrStepsTheBar)
{
    pnroUIManager* manager = Manager();
    // Raised through the manager's event, so the area reacts just while the pointer is over its
    // pad. A negative value scrolls forward by kWheelStep.
    auto wheel = [manager](float value) {
        void* arguments[] = {&value};
        UIEvents::Raise(manager->WheelScrolled, arguments);
    };
    pnroUIScrollableArea* area = NewArea(10.0f, 5.0f);
    area->OnPadPointerEntered();
    wheel(-1.0f);
    EXPECT_FLOAT_EQ(0.1f, area->get_Fraction());
    wheel(1.0f);
    wheel(1.0f);
    EXPECT_EQ(0.0f, area->get_Fraction()) << "clamped";
    // Takes the first area off the wheel, so that the next turn reaches the linked one alone.
    area->OnPadPointerLeft();

    TE::GameObject* barObject = NewWrapped("bar");
    auto* bar = barObject->AddComponent<pnroUIScrollbar>();
    pnroUIScrollableArea* linked = NewArea(10.0f, 5.0f, bar);
    linked->OnPadPointerEntered();
    wheel(-1.0f);
    EXPECT_NEAR(0.1f, bar->get_Fraction(), 1e-6f) << "the bar steps";
    EXPECT_NEAR(0.1f, linked->get_Fraction(), 1e-6f) << "and drives the area";
    EXPECT_NEAR(0.5f, ContentY(), 1e-5f);
}

TEST_F(pnroUIScrollableAreaTests, MeasuringCountsTheContentOrigin)
{
    pnroUIScrollableArea* area = NewArea(10.0f, 5.0f);
    TE::GameObject* child = NewWrapped("mesh");
    child->GetTransform()->SetParent(contentRoot->GetTransform());
    TE::Mesh* mesh = TE::Mesh::New();
    // Centre 3.5 and half size 1.5 span 2..5. Counting the origin gives 0..5, so 5; the mesh alone
    // would give 3, and the fallback without a mesh 4.5.
    mesh->SetBounds(TE::Bounds{{0.0f, 3.5f, 0.0f}, {1.0f, 1.5f, 0.0f}});
    child->AddComponent<TE::MeshFilter>()->SetSharedMesh(mesh);
    EXPECT_FLOAT_EQ(5.0f, area->MeasureContentExtent()) << "a mesh spanning y 2..5";
}

TEST_F(pnroUIScrollableAreaTests, TouchingACoastingListCancelsTheInnerPressAfterTheFrame)
{
    pnroUIScrollableArea* area = NewArea(10.0f, 5.0f);
    pnroUIItem* inner = PressedInnerItem();
    // Stands in for a released drag that is still coasting.
    area->flingSpeed = 0.2f;
    Take();
    PressAt(area, 0.0f);
    EXPECT_EQ(0.0f, area->flingSpeed) << "the touch stops the list";
    EXPECT_TRUE(inner->pressedNow) << "kept until this press has been dispatched";
    // Runs the end-of-frame pass by hand, which resumes the waiting coroutine and lets it call
    // CancelPadPresses.
    GetDelayedCallManager().Update(kEndOfFramePass);
    EXPECT_FALSE(inner->pressedNow);
    EXPECT_FALSE(Take().empty());
}
TEST_F(pnroUIScrollableAreaTests, ABarListenerThatDestroysTheAreaLeavesItAlone)
{
    // Destroyed by a listener that runs before the area's own handler, then by the area's own
    // Scrolled listener while the bar drives it.
    for (bool beforeItsHandler : {true, false})
    {
        TE::GameObject* barObject = NewWrapped("bar");
        auto* bar = barObject->AddComponent<pnroUIScrollbar>();
        // Listeners run in the order they were added: this one goes on before the area exists, so
        // it destroys the area ahead of the area's own handler.
        if (beforeItsHandler)
            bar->add_Scrolled(ListenLayout<pnroUIScrollbarSignal>("bar scrolled", "Control", 1));
        pnroUIScrollableArea* area = NewArea(10.0f, 5.0f, bar);
        if (!beforeItsHandler)
            area->add_Scrolled(ListenLayout<pnroUIScrollableAreaSignal>("area scrolled", "Control", 1));
        Take();
        s_UIHook = [area] { TE::Object::DestroyImmediate(area->GetGameObject()); };
        EXPECT_EQ("", Raised([&] { bar->set_Fraction(0.5f); })) << beforeItsHandler;
        EXPECT_FALSE(Alive(area));
        // The content is an object of its own and outlives the area. Had the area still placed it,
        // y would be 0.5 x 5 = 2.5.
        EXPECT_EQ(0.0f, ContentY()) << beforeItsHandler << ": the content stays where the area left it";
        EXPECT_EQ(0.5f, bar->get_Fraction());
        EXPECT_EQ("", Raised([&] { bar->set_Fraction(0.7f); })) << beforeItsHandler << ": the bar goes on alone";
        Take();
    }
}
} // namespace PennaroScrollableAreaTest
