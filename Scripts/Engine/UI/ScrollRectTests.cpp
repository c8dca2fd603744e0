// Scroll rects over real rect transforms on a fixed clock of 1/30 s: a content smaller than the
// view, the rubber band and the spring back, inertia, clamping, the wheel on one axis, the
// normalized positions, scrollbars linked both ways, hidden and making room, the disable, a
// frame without time while dragging, and listeners that destroy the scroll rect mid-frame.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/UI/ControlTestFixture.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/ScrollRect.h"
#include "Scripts/Engine/UI/Scrollbar.h"
#include "Scripts/Engine/UI/SelectableTestScripts.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::ClickCounter;
using Strings = std::vector<std::string>;

constexpr double kFrame = 1.0 / 30.0;
// How far an elastic content follows a pointer one view size past the edge, in view sizes.
const float kOneViewOverdrag = 1.0f - 1.0f / 1.55f;

class ScrollRectTests : public CanvasUITest::ControlFixture
{
protected:
    // A 100 x 100 view (the scroll rect's own rect, lower-left at the origin) over a content of
    // the size hung from its top-left corner.
    ScrollRect* NewScrollView(TE::Vector2 contentSize, ScrollMovement movement = ScrollMovement::Elastic)
    {
        TE::GameObject* view = Track("Scroll View", {100.0f, 100.0f});
        TE::GameObject* content = RectObject("Content", view);
        TopLeft(Rect(content), contentSize);
        auto* scrollRect = view->AddComponent<ScrollRect>();
        scrollRect->SetContent(Rect(content));
        scrollRect->SetMovement(movement);
        Frame(kFrame);
        return scrollRect;
    }
    static void TopLeft(TE::RectTransform* rect, TE::Vector2 size)
    {
        rect->SetAnchorMin({0.0f, 1.0f});
        rect->SetAnchorMax({0.0f, 1.0f});
        rect->SetPivot({0.0f, 1.0f});
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition({0.0f, 0.0f});
    }
    // One frame of the clock, then the scroll rect's late update.
    void Step(ScrollRect* scrollRect)
    {
        Frame(kFrame);
        scrollRect->LateUpdate();
    }
    static TE::Vector2 At(ScrollRect* scrollRect) { return scrollRect->GetContent()->GetAnchoredPosition(); }
    // A drag by the pointer from the view's centre.
    static void Drag(ScrollRect* scrollRect, TE::Vector2 by)
    {
        UIPointerEventData* drag = Pointer({50.0f, 50.0f});
        scrollRect->OnPotentialDrag(drag);
        scrollRect->OnBeginDrag(drag);
        drag->position = TE::Vector2{50.0f, 50.0f} + by;
        scrollRect->OnDrag(drag);
        scrollRect->OnEndDrag(drag);
    }
    static void Wheel(ScrollRect* scrollRect, TE::Vector2 amount)
    {
        UIPointerEventData* wheel = Pointer({50.0f, 50.0f});
        wheel->scrollAmount = amount;
        scrollRect->OnScroll(wheel);
    }
    // True when the padded content covers the view on both axes.
    static bool Covers(ScrollRect* scrollRect)
    {
        const TE::Bounds view = scrollRect->viewBounds;
        const TE::Bounds content = scrollRect->contentBounds;
        return content.GetMin().x <= view.GetMin().x + 1e-3f && content.GetMin().y <= view.GetMin().y + 1e-3f &&
               content.GetMax().x >= view.GetMax().x - 1e-3f && content.GetMax().y >= view.GetMax().y - 1e-3f;
    }
};

// A content smaller than the view counts as the view's size about its pivot: it reads 0 or 1 by
// which side of the view it lies, and bars of size 1 hide under auto-hide.
TEST_F(ScrollRectTests, AContentSmallerThanTheViewIsPaddedAndItsBarsHide)
{
    ScrollRect* scrollRect = NewScrollView({60.0f, 60.0f});
    struct Case
    {
        TE::Vector2 anchored;
        TE::Vector2 normalized;
    };
    for (const Case& c : {Case{{0.0f, 0.0f}, {0.0f, 0.0f}}, Case{{-10.0f, -10.0f}, {1.0f, 1.0f}}})
    {
        scrollRect->GetContent()->SetAnchoredPosition(c.anchored);
        EXPECT_EQ(c.normalized, scrollRect->GetNormalizedPosition()) << c.anchored.x;
        EXPECT_FLOAT_EQ(100.0f, scrollRect->contentBounds.GetSize().x);
        EXPECT_FLOAT_EQ(100.0f, scrollRect->contentBounds.GetSize().y);
    }
    scrollRect->GetContent()->SetAnchoredPosition({0.0f, 0.0f});
    EXPECT_EQ(0.0f, scrollRect->GetVerticalNormalizedPosition());
    EXPECT_FLOAT_EQ(50.0f, scrollRect->contentBounds.GetMax().y) << "grown downwards from its top pivot";
    Scrollbar* horizontal = NewScrollbar();
    Scrollbar* vertical = NewScrollbar();
    scrollRect->SetHorizontalScrollbar(horizontal);
    scrollRect->SetVerticalScrollbar(vertical);
    scrollRect->SetHorizontalBarVisibility(BarVisibility::AutoHide);
    scrollRect->SetVerticalBarVisibility(BarVisibility::AutoHide);
    Step(scrollRect);
    EXPECT_EQ(1.0f, horizontal->GetSize());
    EXPECT_EQ(1.0f, vertical->GetSize());
    EXPECT_FALSE(horizontal->GetGameObject()->GetActiveSelf());
    EXPECT_FALSE(vertical->GetGameObject()->GetActiveSelf());
    EXPECT_TRUE(Errors().empty());
}

// The rubber band: dragged one view size past an edge, the content shows 1 - 1/1.55 of the view
// past it; inside the range it follows the pointer exactly.
TEST_F(ScrollRectTests, AnElasticOverdragShowsAFractionOfTheDragPastTheEdge)
{
    struct Case
    {
        float drag;
        float at;
    };
    for (const Case& c : {Case{-100.0f, -100.0f * kOneViewOverdrag}, Case{300.0f, 200.0f + 100.0f * kOneViewOverdrag}, Case{50.0f, 50.0f}})
    {
        ScrollRect* scrollRect = NewScrollView({100.0f, 300.0f});
        Drag(scrollRect, {0.0f, c.drag});
        EXPECT_NEAR(c.at, At(scrollRect).y, 1e-3f) << c.drag;
        EXPECT_EQ(0.0f, At(scrollRect).x) << "no room across";
        TE::Object::DestroyImmediate(scrollRect->GetGameObject());
    }
    EXPECT_NEAR(0.355f, kOneViewOverdrag, 5e-4f);
}

// Released past the edge, the spring brings it back within a second, never passing the edge, and
// stops: speeds under 1 unit a second become 0.
TEST_F(ScrollRectTests, ReleasedPastTheEdgeTheSpringReturnsItWithoutOvershoot)
{
    ScrollRect* scrollRect = NewScrollView({100.0f, 300.0f});
    Drag(scrollRect, {0.0f, -100.0f});
    float last = At(scrollRect).y;
    for (int frame = 0; frame < 30; ++frame)
    {
        Step(scrollRect);
        EXPECT_FLOAT_EQ(static_cast<float>(kFrame), TE::Time::GetUnscaledDeltaTime());
        const float y = At(scrollRect).y;
        EXPECT_GE(y, last) << frame;
        EXPECT_LE(y, 0.0f) << frame;
        last = y;
    }
    EXPECT_GT(last, -0.01f);
    for (int frame = 0; frame < 30 && scrollRect->GetVelocity().y != 0.0f; ++frame)
        Step(scrollRect);
    EXPECT_EQ(0.0f, scrollRect->GetVelocity().y);
    EXPECT_LE(At(scrollRect).y, 0.0f);
}

// A glide at 1000 units a second with deceleration 0.135 keeps 13.5 % after a second and stops
// in the frame its speed falls under 1.
TEST_F(ScrollRectTests, InertiaDeceleratesExponentiallyAndStopsUnderOneUnitPerSecond)
{
    ScrollRect* scrollRect = NewScrollView({100.0f, 300.0f}, ScrollMovement::Unrestricted);
    scrollRect->SetVelocity({0.0f, 1000.0f});
    float travelled = 0.0f;
    for (int frame = 1; frame <= 104; ++frame)
    {
        const float before = At(scrollRect).y;
        Step(scrollRect);
        const float speed = scrollRect->GetVelocity().y;
        EXPECT_NEAR(speed * static_cast<float>(kFrame), At(scrollRect).y - before, 1e-3f) << frame;
        travelled = At(scrollRect).y;
        if (frame == 30)
            EXPECT_NEAR(135.0f, speed, 0.05f);
        if (frame == 103)
            EXPECT_GT(speed, 1.0f);
        if (frame == 104)
            EXPECT_EQ(0.0f, speed);
    }
    Step(scrollRect);
    EXPECT_EQ(travelled, At(scrollRect).y) << "stopped";
    // Without inertia nothing glides.
    scrollRect->SetInertia(false);
    scrollRect->SetVelocity({0.0f, 1000.0f});
    Step(scrollRect);
    EXPECT_EQ(travelled, At(scrollRect).y);
    EXPECT_EQ(0.0f, scrollRect->GetVelocity().y);
}

// Clamped content never leaves the view: not by dragging, the wheel or gliding, at either end.
TEST_F(ScrollRectTests, ClampedContentNeverShowsPastTheEdges)
{
    ScrollRect* scrollRect = NewScrollView({100.0f, 300.0f}, ScrollMovement::Clamped);
    struct Case
    {
        const char* what;
        TE::Vector2 by;
        float at;
    };
    for (const Case& c : {Case{"drag", {0.0f, -100.0f}, 0.0f}, Case{"drag", {0.0f, 300.0f}, 200.0f}, Case{"wheel", {0.0f, -80.0f}, 200.0f},
                          Case{"wheel", {0.0f, 500.0f}, 0.0f}, Case{"glide", {0.0f, 3000.0f}, 200.0f}, Case{"glide", {0.0f, -3000.0f}, 0.0f}})
    {
        const std::string what = c.what;
        if (what == "drag")
            Drag(scrollRect, c.by);
        else if (what == "wheel")
            Wheel(scrollRect, c.by);
        else
        {
            scrollRect->SetVelocity(c.by);
            for (int frame = 0; frame < 60; ++frame)
            {
                Step(scrollRect);
                EXPECT_TRUE(Covers(scrollRect)) << what << " frame " << frame;
            }
        }
        EXPECT_NEAR(c.at, At(scrollRect).y, 1e-3f) << what << " by " << c.by.y;
        EXPECT_TRUE(Covers(scrollRect)) << what << " by " << c.by.y;
    }
}

// A view scrolling on one axis takes the wheel's larger tilt on that axis (wheel down moves the
// content up).
TEST_F(ScrollRectTests, TheWheelScrollsAOneAxisViewByItsLargerTilt)
{
    struct Case
    {
        bool horizontal;
        TE::Vector2 wheel;
        TE::Vector2 at;
    };
    for (const Case& c : {Case{false, {5.0f, 2.0f}, {0.0f, 5.0f}}, Case{false, {1.0f, 2.0f}, {0.0f, -2.0f}}, Case{true, {2.0f, 5.0f}, {-5.0f, 0.0f}},
                          Case{true, {3.0f, 1.0f}, {3.0f, 0.0f}}})
    {
        ScrollRect* scrollRect = NewScrollView({300.0f, 300.0f});
        scrollRect->SetHorizontal(c.horizontal);
        scrollRect->SetVertical(!c.horizontal);
        scrollRect->SetScrollSensitivity(2.0f);
        Wheel(scrollRect, c.wheel);
        EXPECT_EQ(c.at * 2.0f, At(scrollRect)) << c.wheel.x << " " << c.wheel.y;
        EXPECT_TRUE(scrollRect->scrolling);
        TE::Object::DestroyImmediate(scrollRect->GetGameObject());
    }
}

// Half way down a 300-high content in a 100-high view puts its lower edge 100 below the view's;
// a place within 0.01 of the current one moves nothing and keeps the velocity.
TEST_F(ScrollRectTests, ANormalizedPositionPlacesTheContentBetweenItsEnds)
{
    ScrollRect* scrollRect = NewScrollView({100.0f, 300.0f});
    EXPECT_EQ(1.0f, scrollRect->GetVerticalNormalizedPosition()) << "the top shown";
    scrollRect->SetVelocity({0.0f, 40.0f});
    scrollRect->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(scrollRect->viewBounds.GetMin().y - 100.0f, scrollRect->contentBounds.GetMin().y, 1e-3f);
    EXPECT_EQ(0.0f, scrollRect->GetVelocity().y);
    scrollRect->SetVelocity({0.0f, 40.0f});
    const TE::Vector3 before = scrollRect->GetContent()->GetLocalPosition();
    scrollRect->SetVerticalNormalizedPosition(0.5f + 0.008f / 200.0f);
    EXPECT_EQ(before, scrollRect->GetContent()->GetLocalPosition());
    EXPECT_EQ(40.0f, scrollRect->GetVelocity().y);
    // Past the ends it is not clamped.
    scrollRect->SetNormalizedPosition({0.0f, -0.5f});
    EXPECT_NEAR(scrollRect->viewBounds.GetMin().y + 100.0f, scrollRect->contentBounds.GetMin().y, 1e-3f);
}

// A linked bar moves the content, and the content's moves set the bar's value and size in the
// next late update (shorter while overstretched).
TEST_F(ScrollRectTests, ALinkedScrollbarAndTheContentFollowEachOther)
{
    ScrollRect* scrollRect = NewScrollView({100.0f, 300.0f});
    Scrollbar* bar = NewScrollbar();
    bar->SetDirection(BarDirection::BottomToTop);
    scrollRect->SetVerticalScrollbar(bar);
    bar->SetValue(0.25f);
    EXPECT_NEAR(0.25f, scrollRect->GetVerticalNormalizedPosition(), 1e-5f);
    ScriptKitTest::Take();
    scrollRect->SetVerticalNormalizedPosition(0.75f);
    Step(scrollRect);
    EXPECT_NEAR(0.75f, bar->GetValue(), 1e-5f);
    EXPECT_NEAR(1.0f / 3.0f, bar->GetSize(), 1e-5f);
    Drag(scrollRect, {0.0f, -100.0f});
    scrollRect->dragging = true;
    Step(scrollRect);
    const float overstretch = -At(scrollRect).y;
    ASSERT_GT(overstretch, 0.0f);
    EXPECT_NEAR((100.0f - overstretch) / 300.0f, bar->GetSize(), 1e-4f);
    EXPECT_GT(bar->GetValue(), 1.0f) << "reported overstretched";
    // Unlinked, the bar moves nothing.
    scrollRect->SetVerticalScrollbar(nullptr);
    const TE::Vector2 at = At(scrollRect);
    bar->SetValue(0.0f);
    EXPECT_EQ(at, At(scrollRect));
    EXPECT_TRUE(Errors().empty());
}

// Auto-hide-and-expand: the view shrinks only along an axis that needs scrolling, and each bar
// stops short of the other's corner.
TEST_F(ScrollRectTests, BarsThatHideAndExpandTheViewMakeRoomOnlyWhereNeeded)
{
    struct Case
    {
        bool wide;
        TE::Vector2 viewport;
        bool horizontalShown;
        float horizontalWidth;
        float verticalHeight;
    };
    for (const Case& c : {Case{false, {-22.0f, 0.0f}, false, -22.0f, 0.0f}, Case{true, {-22.0f, -22.0f}, true, -22.0f, -22.0f}})
    {
        TE::GameObject* view = Track("Scroll View", {100.0f, 100.0f});
        TE::GameObject* viewport = Stretched("Viewport", view);
        TE::GameObject* content = RectObject("Content", viewport);
        TopLeft(Rect(content), {c.wide ? 300.0f : 0.0f, 300.0f});
        if (!c.wide)
            Rect(content)->SetAnchorMax({1.0f, 1.0f});
        TE::GameObject* horizontalObject = RectObject("Scrollbar Horizontal", view);
        Rect(horizontalObject)->SetAnchorMin({0.0f, 0.0f});
        Rect(horizontalObject)->SetAnchorMax({1.0f, 0.0f});
        Rect(horizontalObject)->SetPivot({0.0f, 0.0f});
        Rect(horizontalObject)->SetSizeDelta({0.0f, 20.0f});
        TE::GameObject* verticalObject = RectObject("Scrollbar Vertical", view);
        Rect(verticalObject)->SetAnchorMin({1.0f, 0.0f});
        Rect(verticalObject)->SetAnchorMax({1.0f, 1.0f});
        Rect(verticalObject)->SetPivot({1.0f, 1.0f});
        Rect(verticalObject)->SetSizeDelta({20.0f, 0.0f});
        auto* scrollRect = view->AddComponent<ScrollRect>();
        scrollRect->SetContent(Rect(content));
        scrollRect->SetViewport(Rect(viewport));
        scrollRect->SetHorizontalScrollbar(NewScrollbar(horizontalObject));
        scrollRect->SetVerticalScrollbar(NewScrollbar(verticalObject));
        scrollRect->SetHorizontalBarSpacing(2.0f);
        scrollRect->SetVerticalBarSpacing(2.0f);
        scrollRect->SetHorizontalBarVisibility(BarVisibility::AutoHideExpandView);
        scrollRect->SetVerticalBarVisibility(BarVisibility::AutoHideExpandView);
        TE::Canvas::UpdateCanvasesNow();
        Step(scrollRect);
        const std::string label = c.wide ? "wide" : "narrow";
        EXPECT_EQ(c.viewport, Rect(viewport)->GetSizeDelta()) << label;
        EXPECT_EQ(c.horizontalShown, horizontalObject->GetActiveSelf()) << label;
        EXPECT_TRUE(verticalObject->GetActiveSelf()) << label;
        EXPECT_EQ(c.horizontalWidth, Rect(horizontalObject)->GetSizeDelta().x) << label;
        EXPECT_EQ(c.verticalHeight, Rect(verticalObject)->GetSizeDelta().y) << label;
        TE::Object::DestroyImmediate(view);
    }
    EXPECT_TRUE(Errors().empty());
}

// A disable ends the drag and the glide: enabled again, nothing moves on its own.
TEST_F(ScrollRectTests, NoVelocityIsKeptAcrossADisable)
{
    ScrollRect* scrollRect = NewScrollView({100.0f, 300.0f});
    scrollRect->SetVerticalNormalizedPosition(0.5f);
    scrollRect->SetVelocity({0.0f, 500.0f});
    scrollRect->dragging = true;
    scrollRect->SetEnabled(false);
    scrollRect->SetEnabled(true);
    EXPECT_EQ((TE::Vector2{0.0f, 0.0f}), scrollRect->GetVelocity());
    EXPECT_FALSE(scrollRect->dragging);
    const TE::Vector2 at = At(scrollRect);
    Step(scrollRect);
    EXPECT_EQ(at, At(scrollRect));
}

// A late update in a frame without time while dragging leaves the velocity as it was instead of
// dividing the frame's move by zero.
TEST_F(ScrollRectTests, AFrameWithoutTimeWhileDraggingKeepsTheVelocityFinite)
{
    ScrollRect* scrollRect = NewScrollView({100.0f, 300.0f});
    UIPointerEventData* drag = Pointer({50.0f, 50.0f});
    scrollRect->OnBeginDrag(drag);
    drag->position = {50.0f, 80.0f};
    scrollRect->OnDrag(drag);
    Frame(0.0);
    ASSERT_EQ(0.0f, TE::Time::GetUnscaledDeltaTime());
    scrollRect->LateUpdate();
    EXPECT_TRUE(std::isfinite(scrollRect->GetVelocity().y));
    // A frame with time picks the drag's speed up (smoothed towards the frame's).
    drag->position = {50.0f, 90.0f};
    scrollRect->OnDrag(drag);
    Step(scrollRect);
    EXPECT_NEAR(10.0f / static_cast<float>(kFrame) / 3.0f, scrollRect->GetVelocity().y, 1e-2f);
}

// A value listener that destroys the scroll rect, or a bar's listener that does, ends the late
// update without touching it again.
TEST_F(ScrollRectTests, ListenersThatDestroyTheScrollRectEndTheFrame)
{
    for (bool fromBar : {false, true})
    {
        ScrollRect* scrollRect = NewScrollView({100.0f, 300.0f});
        Scrollbar* bar = NewScrollbar();
        scrollRect->SetVerticalScrollbar(bar);
        Step(scrollRect);
        ScriptKitTest::Take();
        TE::GameObject* view = scrollRect->GetGameObject();
        ClickCounter* recorder = Recorder(fromBar ? bar->GetGameObject() : view);
        if (!fromBar)
            scrollRect->GetOnValueChanged()->Subscribe(recorder->VectorAction());
        Tarnix::Collector::StoreReference(&recorder->destroyOnValue, view);
        scrollRect->GetContent()->SetAnchoredPosition({0.0f, 50.0f});
        Step(scrollRect);
        EXPECT_FALSE(IsAlive(scrollRect)) << fromBar;
        // The bar's value, then (unless its listener destroyed the view) the scroll rect's.
        EXPECT_EQ(fromBar ? 1u : 2u, ScriptKitTest::Take().size()) << fromBar;
        if (fromBar)
            TE::Object::DestroyImmediate(bar->GetGameObject());
    }
    EXPECT_TRUE(Errors().empty());
}
} // namespace

// A NaN or infinite velocity, normalized position, wheel delta or tuning value is refused with a
// warning naming it: the content stays where it was (finite), and a later drag still moves it.
TEST_F(ScrollRectTests, NonFiniteValuesAreRefusedAndTheContentStaysFinite)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case
    {
        const char* name;
        std::function<void(ScrollRect*)> set;
    };
    const Case cases[] = {
        {"ScrollRect.velocity", [&](ScrollRect* s) { s->SetVelocity({0.0f, nan}); }},
        {"ScrollRect.velocity", [&](ScrollRect* s) { s->SetVelocity({-inf, 0.0f}); }},
        {"ScrollRect.verticalNormalizedPosition", [&](ScrollRect* s) { s->SetVerticalNormalizedPosition(nan); }},
        {"ScrollRect.horizontalNormalizedPosition", [&](ScrollRect* s) { s->SetNormalizedPosition({inf, 0.5f}); }},
        {"ScrollRect scroll delta", [&](ScrollRect* s) { Wheel(s, {0.0f, nan}); }},
        {"ScrollRect scroll delta", [&](ScrollRect* s) { Wheel(s, {inf, 1.0f}); }},
        {"ScrollRect.scrollSensitivity", [&](ScrollRect* s) { s->SetScrollSensitivity(nan); }},
        {"ScrollRect.elasticity", [&](ScrollRect* s) { s->SetElasticity(inf); }},
        {"ScrollRect.decelerationRate", [&](ScrollRect* s) { s->SetDecelerationRate(nan); }},
        {"ScrollRect.verticalScrollbarSpacing", [&](ScrollRect* s) { s->SetVerticalBarSpacing(nan); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScrollRect* scrollRect = NewScrollView({100.0f, 300.0f}, ScrollMovement::Clamped);
        scrollRect->SetVerticalNormalizedPosition(0.5f);
        const TE::Vector2 before = At(scrollRect);
        const size_t warnings = Warnings().size();
        c.set(scrollRect);
        for (int frame = 0; frame < 3; ++frame)
            Step(scrollRect);
        ASSERT_EQ(warnings + 1, Warnings().size());
        EXPECT_NE(std::string::npos, Warnings().back().find(c.name)) << Warnings().back();
        EXPECT_EQ(before, At(scrollRect));
        EXPECT_TRUE(std::isfinite(scrollRect->GetVelocity().x) && std::isfinite(scrollRect->GetVelocity().y));
        EXPECT_TRUE(std::isfinite(scrollRect->GetVerticalNormalizedPosition()));
        Drag(scrollRect, {0.0f, 20.0f});
        EXPECT_NEAR(before.y + 20.0f, At(scrollRect).y, 1e-3f) << "a drag still moves it";
        TE::Object::DestroyImmediate(scrollRect->GetGameObject());
    }
}
