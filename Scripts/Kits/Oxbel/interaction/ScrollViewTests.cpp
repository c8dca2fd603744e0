// Scroll views over a panel of quad rows: presses refused when the content fits, the screen
// standing for a clip of no width, a drag through a camera and its momentum, the coast by the
// damping formula, release snapping (Stop) or springing (CoastAndSpring) to whole units, the
// wheel's pending scroll, bar values and handles, bar fading, older data and hostile settings.
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIDragScrollView.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollBar.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <string>

namespace ScrollViewTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;
using Tarnix::Collector;

// The momentum test passes this same step to DampenVelocity and to Frame, so the computed travel
// and the view's own frame cover equal time.
constexpr float kTick = 1.0f / 30.0f;

// One vertical scroll view on a panel, driven by hand. Tests write the UICamera statics that real
// input would fill, call the view's press, drag and wheel methods directly, and advance time
// through Frame. The pointer, the camera and the clock are therefore shared state between the
// helpers and the view.
class ScrollViewTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The pointer and camera records are static and outlive a test, so they are reset here as
        // well as in TearDown.
        ResetUICameraState();
        platform.screenWidth = 400;
        platform.screenHeight = 400;
        material = NewMaterial("M");
        panel = NewPanel("list");
        panel->SetClipping(int32_t(UIPanel::ClipMode::ConstrainOnly));
        // Centre (0, 0) and size 200 x 200: the clip covers -100..100 on both axes. The row
        // positions and the expected offsets below rest on this.
        panel->SetBaseClipRegion({0, 0, 200, 200});
        view = panel->GetGameObject()->AddComponent<UIScrollView>();
        view->axes = int32_t(UIScrollView::ScrollAxes::Vertical);
        UICamera::SetCurrentScheme(InputScheme::Touch);
    }
    void TearDown() override
    {
        // Reset before the base teardown, so that the statics no longer refer to this test's
        // camera and pointer while its objects are taken down.
        ResetUICameraState();
        WidgetFixture::TearDown();
    }
    // `count` rows of 180 x 40 from the clip's top edge down.
    void Rows(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            QuadTestWidget* row = NewQuad(("row " + std::to_string(i)).c_str(), panel->GetGameObject(), i, material);
            row->SetDimensions(180, 40);
            row->GetTransform()->SetLocalPosition({0, 80.0f - 40.0f * float(i), 0});
        }
        // The rows were parented to the panel without the view taking part, so it has to be told
        // that its content bounds changed.
        view->InvalidateContentBounds();
    }
    // An orthographic camera of a unit a pixel over the 400 x 400 screen, as the event camera's.
    TE::Camera* NewCamera()
    {
        GameObject& object = GameObjectUtility::CreateGameObject("camera", true, "Transform", "Camera", nullptr);
        gameObjects.push_back(object.GetInstanceID());
        auto* camera = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object))->GetComponent<TE::Camera>();
        camera->SetOrthographic(true);
        // The orthographic size is half the visible height: 200 units for half of 400 pixels,
        // which gives one unit a pixel. Another size would scale the drag distances expected
        // below.
        camera->SetOrthographicSize(200.0f);
        camera->GetTransform()->SetPosition({0, 0, -10});
        Collector::StoreReference(&UICamera::currentCamera, camera);
        return camera;
    }
    // A finger at screen y over the view's centre: its pointer record current.
    PointerState* Finger(float y, float startY)
    {
        // The record is reused while there is one, so repeated calls read as one finger moving.
        // Both the position and the total delta are rewritten: Finger(210, 200) gives a total
        // delta of (0, 10) and puts x back at 200.
        PointerState* pointer = UICamera::currentPointer != nullptr ? UICamera::currentPointer : PointerState::New();
        pointer->position = TE::Vector2{200, y};
        pointer->totalDelta = TE::Vector2{0, y - startY};
        Collector::StoreReference(&UICamera::currentPointer, pointer);
        UICamera::currentPointerID = 0;
        return pointer;
    }
    // The view's frame step after dt of the unscaled clock.
    void Frame(float dt = kTick)
    {
        *platform.clock += dt;
        time->Update();
        view->LateUpdate();
        if (auto* spring = panel->GetGameObject()->GetComponent<SpringPanel>(); IsLive(spring) && spring->GetEnabled())
        {
            // Added by the view as it coasts: the player would start it before its first update.
            if (spring->cachedTransform == nullptr)
                spring->Start();
            spring->Update();
        }
    }
    float Y() { return view->GetTransform()->GetLocalPosition().y; }

    TE::Material* material = nullptr;
    UIPanel* panel = nullptr;
    UIScrollView* view = nullptr;
};

TEST_F(ScrollViewTests, ContentThatFitsIsNeverPressedWhenOnlyOverflowDrags)
{
    // Three rows are 120 high, inside the 200 high clip, so nothing overflows.
    Rows(3);
    view->dragOnlyIfOverflowing = true;
    EXPECT_FALSE(view->GetNeedsScrolling());
    view->PointerPress(true);
    EXPECT_FALSE(view->pressed) << "nothing stored";
    EXPECT_FALSE(view->shouldMove);
    Rows(9);
    EXPECT_TRUE(view->GetNeedsScrolling()) << "twelve rows overflow the 200 high clip";

    // A clip of no width compares against the whole screen width on each side of its centre.
    view->axes = int32_t(UIScrollView::ScrollAxes::Horizontal);
    panel->SetBaseClipRegion({0, 0, 0, 200});
    EXPECT_FALSE(view->GetNeedsScrolling()) << "-90..90 lies inside -400..400";
    // Nothing but the screen width changes between the two checks, so the answer has to follow the
    // current screen and not an earlier result.
    platform.screenWidth = 80;
    EXPECT_TRUE(view->GetNeedsScrolling()) << "but not inside -80..80";
}

TEST_F(ScrollViewTests, ADragMovesTheContentAlongItsAxisAndFeedsTheMomentum)
{
    Rows(12);
    NewCamera();
    // Without the soft start the drag is under way at the press itself, and the first 10 pixels
    // move the content by the full 10 units.
    view->softDragStart = false;
    // The screen centre (200, 200) maps to the world origin, so the press point and the finger
    // agree and the first drag step starts from no offset.
    UICamera::lastHitPoint = TE::Vector3{0, 0, 0};
    Finger(200, 200);
    view->PointerPress(true);
    ASSERT_TRUE(view->pressed);
    ASSERT_TRUE(view->GetIsDragging());
    TE::Vector3 momentum{0, 0, 0};
    for (int32_t step = 1; step <= 3; ++step)
    {
        Finger(200.0f + 10.0f * float(step), 200);
        UICamera::currentPointer->position.x += 7.0f * float(step); // sideways: dropped by the axis
        view->PointerDrag();
        // The expected blend: each step aims 10 * 0.35 = 3.5 above the present momentum and goes
        // 0.67 of the way, adding 2.345. Three steps make about 7.035.
        momentum = TE::Vector3::Lerp(momentum, momentum + TE::Vector3{0, 10, 0} * 0.35f, 0.67f);
        EXPECT_NEAR(10.0f * float(step), Y(), 1e-3f) << "step " << step;
        EXPECT_NEAR(momentum.y, view->GetMomentum().y, 1e-4f);
        EXPECT_EQ(0.0f, view->GetTransform()->GetLocalPosition().x);
    }
    // The panel's clip offset moves by the opposite of the transform, 30 up against 30 down, which
    // leaves the visible window in place.
    EXPECT_NEAR(-30.0f, panel->GetClipOffset().y, 1e-3f) << "the clip stays on the screen";

    // With the content 30 up, its span of 130 to -350 still covers the clip, so the release has
    // nothing to correct and only the momentum acts next.
    view->PointerPress(false);
    EXPECT_FALSE(view->pressed);
    // The first coasting frame moves by the damping's travel.
    TE::Vector3 expected = view->GetMomentum();
    const TE::Vector3 travel = OxbelMath::DampenVelocity(expected, view->momentumDamping, kTick);
    Frame();
    EXPECT_NEAR(30.0f + travel.y, Y(), 1e-3f);
    EXPECT_NEAR(expected.y, view->GetMomentum().y, 1e-5f);
}

TEST_F(ScrollViewTests, ReleaseSnapsBackWithStopAndSpringsToWholeUnitsOtherwise)
{
    Rows(12);
    // Both effects use the same view. The Stop pass ends with the content back at 0, so the second
    // pass starts from the same place.
    for (auto effect : {UIScrollView::ReleaseEffect::Stop, UIScrollView::ReleaseEffect::CoastAndSpring})
    {
        view->releaseEffect = int32_t(effect);
        view->softDragStart = false;
        view->PointerPress(true);
        // Dragged 30.4 past the top: the first row's top sits below the clip's top.
        view->MoveBy({0, -30.4f, 0});
        view->PointerPress(false);
        // Looked up after the release, since the spring component may be added by it.
        auto* spring = panel->GetGameObject()->GetComponent<SpringPanel>();
        if (effect == UIScrollView::ReleaseEffect::Stop)
        {
            EXPECT_NEAR(0.0f, Y(), 1e-4f) << "snapped in the same frame";
            EXPECT_TRUE(!IsLive(spring) || !spring->GetEnabled());
        }
        else
        {
            ASSERT_TRUE(IsLive(spring) && spring->GetEnabled());
            EXPECT_EQ(8.0f, spring->strength);
            EXPECT_EQ(0.0f, spring->target.y) << "a whole-unit target";
            EXPECT_NEAR(-30.4f, Y(), 1e-4f) << "not moved yet";
            // The bound of 200 frames, about 6.7 seconds, makes a spring that never settles fail
            // the checks below and not hang the test.
            for (int32_t i = 0; i < 200 && spring->GetEnabled(); ++i)
                Frame();
            // Compared exactly: the spring has to finish on its target itself, not merely close to
            // it.
            EXPECT_EQ(0.0f, Y());
            EXPECT_NEAR(0.0f, panel->GetClipOffset().y, 1e-4f);
        }
    }
}

TEST_F(ScrollViewTests, AWheelTurnTheOtherWayDropsThePendingScroll)
{
    Rows(12);
    view->WheelScroll(1.0f);
    view->WheelScroll(1.0f);
    // One turn adds 0.25, so two turns leave 0.5 pending.
    EXPECT_FLOAT_EQ(0.5f, view->scrollAccumulator);
    view->WheelScroll(-1.0f);
    // The pending 0.5 is dropped before the new turn is added. Summing them would have left 0.25.
    EXPECT_FLOAT_EQ(-0.25f, view->scrollAccumulator);
    EXPECT_TRUE(view->shouldMove);
    const float before = Y();
    // This turn reverses again, so the -0.25 goes and 1.0 is pending when the frame runs.
    view->WheelScroll(4.0f);
    Frame();
    EXPECT_LT(Y(), before) << "a turn up scrolls the content down";
}

TEST_F(ScrollViewTests, BarsShowWhereTheContentIsAndHowMuchOfItShows)
{
    Rows(5); // exactly the clip's 200
    TE::GameObject* barObject = NewWrapped("bar");
    QuadTestWidget* handle = NewQuad("handle", barObject, 0, material);
    handle->SetDimensions(10, 200);
    auto* bar = barObject->AddComponent<UIScrollBar>();
    bar->SetForeground(handle);
    bar->fillDirection = int32_t(UIProgressBar::FillDirection::TopToBottom);
    bar->Start();
    // The bar is attached before the view starts. Later checks need the link to work both ways:
    // MoveBy updates the bar, and the bar's SetValue moves the content.
    Collector::StoreReference(&view->verticalBar, static_cast<UIProgressBar*>(bar));
    view->Start();
    view->SyncBars(true);
    EXPECT_EQ(0.0f, bar->GetValue()) << "inverted vertical bar of content as large as the view";
    EXPECT_EQ(1.0f, bar->GetHandleSize());
    // The same sizes, 200 of content in a view of 200, with the last argument false: the value of
    // a full bar flips from 0 to 1.
    view->SyncBar(bar, 0, 0, 200, 200, false);
    EXPECT_EQ(1.0f, bar->GetValue()) << "not inverted";

    // The first five rows are covered by new ones at the same places, so the span is 15 * 40 = 600
    // and the handle is 200 / 600 of the bar.
    Rows(15); // rows 0..14 from the top: 600 high, 200 seen
    view->SyncBars(true);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, bar->GetHandleSize());
    EXPECT_FLOAT_EQ(0.0f, bar->GetValue()) << "the top in view";
    // 600 - 200 = 400 is the whole scroll range: the last row's bottom goes from -500 to -100, the
    // clip's bottom edge. No SyncBars call follows, so MoveBy must update the bar itself.
    view->MoveBy({0, 400, 0});
    EXPECT_FLOAT_EQ(1.0f, bar->GetValue()) << "the bottom in view";
    bar->SetValue(0.5f);
    EXPECT_NEAR(200.0f, Y(), 1e-3f) << "the bar moves the content halfway";
    EXPECT_NEAR(-200.0f, panel->GetClipOffset().y, 1e-3f);
}

TEST_F(ScrollViewTests, BarsWhileMovingFadeOutAtThreeAndInAtSixPerSecond)
{
    Rows(12);
    TE::GameObject* barObject = NewWrapped("bar");
    QuadTestWidget* handle = NewQuad("handle", barObject, 0, material);
    auto* bar = barObject->AddComponent<UIScrollBar>();
    bar->SetForeground(handle);
    bar->Start();
    Collector::StoreReference(&view->verticalBar, static_cast<UIProgressBar*>(bar));
    view->barVisibility = int32_t(UIScrollView::BarVisibility::WhileMoving);
    bar->SetAlpha(1.0f);
    // 0.1 s at 3 a second takes 0.3 off the alpha. The next frame gives it back in half the time,
    // 0.05 s at 6 a second.
    Frame(0.1f);
    EXPECT_NEAR(0.7f, bar->GetAlpha(), 1e-4f) << "no drag, no momentum: out at 3 a second";
    view->dragTouchID = 0;
    Frame(0.05f);
    EXPECT_NEAR(1.0f, bar->GetAlpha(), 1e-4f) << "a drag under way: in at 6 a second";
}

TEST_F(ScrollViewTests, OlderAxesAndPivotsConvertOnceAsTheViewWakes)
{
    struct Case
    {
        TE::Vector3 scale;
        UIScrollView::ScrollAxes axes;
    };
    for (Case c : {Case{{1, 0, 0}, UIScrollView::ScrollAxes::Horizontal}, Case{{0, 1, 0}, UIScrollView::ScrollAxes::Vertical},
                   Case{{1, 1, 0}, UIScrollView::ScrollAxes::Both}, Case{{0.5f, 2, 0}, UIScrollView::ScrollAxes::Weighted}})
    {
        // Awake converts in place, so each case first puts the old fields back and clears the new
        // ones.
        view->axes = 0;
        view->legacyAxisScale = c.scale;
        view->legacyResetOffset = TE::Vector2{1, 0};
        view->resetPivot = 0;
        view->Awake();
        EXPECT_EQ(int32_t(c.axes), view->axes);
        // The old scale is cleared once used, so a later Awake finds nothing to convert and keeps
        // axes chosen since.
        EXPECT_EQ(0.0f, TE::Vector3::SqrMagnitude(view->legacyAxisScale));
        EXPECT_EQ(2, view->resetPivot) << "offset (1, 0) is the top right";
    }
    // Left by the last case: a scale that is not made of plain zeros and ones becomes the weights,
    // 0.5 and 2.
    EXPECT_EQ(0.5f, view->axisWeights.x);
    EXPECT_EQ(2.0f, view->axisWeights.y);
}

TEST_F(ScrollViewTests, HostileSettingsKeepThePositionFinite)
{
    Rows(12);
    struct Case
    {
        float damping;
        TE::Vector2 weights;
        UIScrollView::ScrollAxes axes;
    };
    // Damping of zero, very large, not a number and negative, then weights that are not finite.
    // The same view goes through all cases, so a position spoiled by one stays visible in those
    // after it.
    for (Case c : {Case{0, {1, 0}, UIScrollView::ScrollAxes::Vertical}, Case{1000, {1, 0}, UIScrollView::ScrollAxes::Vertical},
                   Case{NAN, {1, 0}, UIScrollView::ScrollAxes::Vertical}, Case{9, {NAN, NAN}, UIScrollView::ScrollAxes::Weighted},
                   Case{-5, {INFINITY, 1}, UIScrollView::ScrollAxes::Weighted}})
    {
        view->momentumDamping = c.damping;
        view->axisWeights = c.weights;
        view->axes = int32_t(c.axes);
        // Wheel scroll and momentum are both pending, so both paths run through the damping and
        // the weights in the frames below.
        view->WheelScroll(3.0f);
        view->SetMomentum({0, 5, 0});
        for (int32_t i = 0; i < 10; ++i)
            Frame();
        const TE::Vector3 p = view->GetTransform()->GetLocalPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.damping << " " << c.weights.x;
        EXPECT_TRUE(std::isfinite(panel->GetClipOffset().x) && std::isfinite(panel->GetClipOffset().y));
    }
}

TEST_F(ScrollViewTests, ADragScrollViewForwardsToTheViewAboveAndReleasesItWhenDisabled)
{
    Rows(12);
    // The fourth row, a child of the panel's object: the forwarder has no view assigned and must
    // find the one above it.
    TE::GameObject* item = panel->GetGameObject()->GetTransform()->GetChild(3)->GetGameObject();
    auto* forwarder = item->AddComponent<UIDragScrollView>();
    forwarder->Start();
    EXPECT_EQ(view, forwarder->scrollView);
    EXPECT_TRUE(forwarder->autoFound);
    view->softDragStart = false;
    forwarder->OnPress(true);
    EXPECT_TRUE(view->pressed);
    forwarder->OnScroll(2.0f);
    EXPECT_FLOAT_EQ(0.5f, view->scrollAccumulator);
    // No release message is sent. The forwarder itself has to end the press, or the view would
    // stay pressed with nobody left to release it.
    forwarder->SetEnabled(false);
    EXPECT_FALSE(view->pressed) << "a disabled forwarder lets go of the view it pressed";
}
} // namespace ScrollViewTest
