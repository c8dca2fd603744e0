// OxbelMath's widget operations: moving, adjusting and resizing widgets by whole pixels (pivots,
// even amounts on centred axes, limits, rotation, anchors following), the bounds of widget trees
// (the mend: a tree without an enabled widget gives empty bounds where it is, not a box of the
// largest floats), and screen points in a transform's space.
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace OxbelMathWidgetsTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;

// Each test gets its own panel and material, as the test framework builds a new fixture for each
// one. A test puts widgets under the panel with Quad, runs OxbelMath on them and compares flat
// lists of numbers from Place or MinMax, so a failure prints the values side by side.
class OxbelMathWidgetsTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        panel = NewPanel("Panel");
        material = NewMaterial("M");
    }
    // The position is written last, so the test starts from exactly that local position whatever
    // the pivot and size did before. The pivot is the point of the rectangle it names: at (0, 0) a
    // 100 x 100 widget covers 0..100 on both axes with pivot 6, and -50..50 with pivot 4.
    QuadTestWidget* Quad(const char* name, int32_t pivot, int32_t width, int32_t height, TE::Vector3 position = {0, 0, 0})
    {
        QuadTestWidget* quad = NewQuad(name, panel->GetGameObject(), 0, material);
        quad->pivot = pivot;
        quad->SetDimensions(width, height);
        quad->GetTransform()->SetLocalPosition(position);
        return quad;
    }
    // (x, y, width, height) of the widget: its local position and size.
    static std::vector<float> Place(UIWidget* widget)
    {
        const TE::Vector3 p = widget->GetTransform()->GetLocalPosition();
        // Rounded to thousandths because the tests compare exactly, and after a turn of 90 degrees
        // a coordinate meant to be 0 can come out as a tiny fraction. Halves survive, so a centre
        // between two pixels still shows.
        return {std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000, float(widget->width), float(widget->height)};
    }
    // The lower corner, then the upper one. Nothing is rounded, so expected values must be ones a
    // float holds exactly; empty bounds show as the same corner twice.
    static std::vector<float> MinMax(const TE::Bounds& b)
    {
        const TE::Vector3 min = b.GetMin(), max = b.GetMax();
        return {min.x, min.y, min.z, max.x, max.y, max.z};
    }

    UIPanel* panel = nullptr;
    TE::Material* material = nullptr;
};

// Each row runs one call on its own 100 x 100 widget at the origin. In the first row the edges
// start at -50 and 50; the 3 is cut to the even 2, giving -50..52, whose centre is 1 and width
// 102. In the second the edges would go to -51 and 52: the centre lands on 0.5, and the width of
// 103 is taken down to 102.
TEST_F(OxbelMathWidgetsTests, AdjustAndResizeMoveEdgesByWholePixelsWithinTheLimits)
{
    // Pivots and handles share one numbering, row by row from the top-left: code % 3 is the column
    // and code / 3 the row, so 6 is column 0 of row 2, the bottom left.
    constexpr int32_t kLeft = 3, kCenter = 4, kBottomLeft = 6, kTopRight = 2;
    const struct
    {
        const char* what;
        int32_t pivot;
        bool resize;
        int32_t code;
        // For AdjustWidget, the movements of the left, bottom, right and top edges in that order.
        // For ResizeWidget only a and b count: the drag of the handle, or with the centre code the
        // new width and height themselves, so 102 there means two pixels more than 100.
        float a, b, c, d;
        std::vector<float> expected;
    } cases[] = {
        {"centre pivot, right edge +3, left 0: the right edge moves 2, the centre 1", kCenter, false, 0, 0, 0, 3, 0, {1, 0, 102, 100}},
        {"centre pivot, both sides moved: no even amounts, but an even width", kCenter, false, 0, -1, 0, 2, 0, {0.5f, 0, 102, 100}},
        {"left pivot, right edge pulled past the minimum: the left edge stays", kLeft, false, 0, 0, 0, -150, 0, {0, 0, 2, 100}},
        {"left pivot, left edge pushed past the minimum: the right edge stays", kLeft, false, 0, 150, 0, 0, 0, {98, 0, 2, 100}},
        {"halves go up: 0.5 is 1, -0.5 is 0", kBottomLeft, false, 0, 0.5f, -0.5f, 0, 0, {1, 0, 99, 100}},
        {"NaN moves nothing", kBottomLeft, false, 0, NAN, 0, 0, 0, {0, 0, 100, 100}},
        {"resize, centre code, one pixel larger: nothing", kCenter, true, kCenter, 101, 101, 0, 0, {0, 0, 100, 100}},
        {"resize, centre code, two pixels larger: a pixel on each side", kCenter, true, kCenter, 102, 102, 0, 0, {0, 0, 102, 102}},
        {"resize, centre code, ten smaller", kCenter, true, kCenter, 90, 90, 0, 0, {0, 0, 90, 90}},
        {"resize, top-right handle dragged (10, 20)", kBottomLeft, true, kTopRight, 10, 20, 0, 0, {0, 0, 110, 120}},
        {"resize, bottom-left handle dragged (10, 20): the pivot's corner moves", kBottomLeft, true, kBottomLeft, 10, 20, 0, 0, {10, 20, 90, 80}},
        {"resize, code 9: nothing", kBottomLeft, true, 9, 10, 20, 0, 0, {0, 0, 100, 100}},
        {"resize, code -1: nothing", kBottomLeft, true, -1, 10, 20, 0, 0, {0, 0, 100, 100}},
    };
    for (const auto& c : cases)
    {
        QuadTestWidget* quad = Quad(c.what, c.pivot, 100, 100);
        if (c.resize)
            OxbelMath::ResizeWidget(quad, c.code, c.a, c.b);
        else
            OxbelMath::AdjustWidget(quad, c.a, c.b, c.c, c.d);
        EXPECT_EQ(c.expected, Place(quad)) << c.what;
    }

    // The limits given: a maximum, then a minimum above it (the minimum wins).
    QuadTestWidget* limited = Quad("limited", kBottomLeft, 100, 100);
    // The last four arguments are the least width and height, then the largest. Both sides would
    // reach 600 and are held at 300 and 200.
    OxbelMath::AdjustWidget(limited, 0, 0, 500, 500, 2, 2, 300, 200);
    EXPECT_EQ((std::vector<float>{0, 0, 300, 200}), Place(limited));
    // Goes on from 300 x 200. The width would be 50, which the maximum of 100 lets pass and the
    // minimum lifts to 120; applying the maximum last would give 100.
    OxbelMath::AdjustWidget(limited, 0, 0, -250, 0, 120, 2, 100, 200);
    EXPECT_EQ((std::vector<float>{0, 0, 120, 200}), Place(limited));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(OxbelMathWidgetsTests, ATurnedWidgetMovesAlongItsOwnAxesAndDragsAreTurnedIntoThem)
{
    constexpr int32_t kBottomLeft = 6, kRight = 5;
    QuadTestWidget* quad = Quad("turned", kBottomLeft, 100, 50);
    quad->GetTransform()->SetLocalRotation(TE::Quaternion::Euler(0, 0, 90));
    // Its left edge 10 further along its own x, which the turn points up the parent's y.
    OxbelMath::AdjustWidget(quad, 10, 0, 0, 0);
    // Along its own x the left edge goes from 0 to 10 and the width from 100 to 90. The pivot is
    // on that edge, so it moves by (10, 0) in the widget's axes, which is (0, 10) in the parent's.
    EXPECT_EQ((std::vector<float>{0, 10, 90, 50}), Place(quad));
    // A drag up the parent's y is along the widget's own x: the right handle follows it.
    QuadTestWidget* dragged = Quad("dragged", kRight, 100, 50);
    dragged->GetTransform()->SetLocalRotation(TE::Quaternion::Euler(0, 0, 90));
    // The drag arrives in the parent's axes; turned back by 90 degrees, (0, 20) becomes (20, 0)
    // and the width grows to 120. The pivot lies on the dragged edge, so the position follows it
    // to (0, 20).
    OxbelMath::ResizeWidget(dragged, kRight, 0, 20);
    EXPECT_EQ((std::vector<float>{0, 20, 120, 50}), Place(dragged));
}

TEST_F(OxbelMathWidgetsTests, MovesAreWholePixelsAndAnchoredSidesFollow)
{
    constexpr int32_t kBottomLeft = 6;
    QuadTestWidget* free = Quad("free", kBottomLeft, 100, 100, {10, 10, 5});
    OxbelMath::MoveRect(free, 0.5f, -0.5f);
    EXPECT_EQ((std::vector<float>{11, 10, 100, 100}), Place(free)) << "floor(x + 0.5): halves up";
    OxbelMath::MoveWidget(free, -2.4f, 3.6f);
    EXPECT_EQ((std::vector<float>{9, 14, 100, 100}), Place(free));
    EXPECT_EQ(5.0f, free->GetTransform()->GetLocalPosition().z);

    // Anchored to the panel on the left and the bottom: their offsets move with it and the
    // anchors are applied at once.
    QuadTestWidget* anchored = Quad("anchored", kBottomLeft, 100, 100);
    anchored->SetAnchor(panel->GetGameObject(), 0.0f, 10, 0.0f, 20, 0.5f, 0, 0.5f, 0);
    // A side without a target is free. Both are cleared before the reset, so the reset and the
    // move see only the left and bottom sides anchored.
    anchored->anchorRight->target = nullptr;
    anchored->anchorTop->target = nullptr;
    anchored->ResetAndUpdateAnchors();
    // Read back after the reset and not assumed to be 10 and 20, so the checks depend only on what
    // MoveRect adds.
    const int32_t left = anchored->anchorLeft->offset, bottom = anchored->anchorBottom->offset;
    OxbelMath::MoveRect(anchored, 7, -3);
    EXPECT_EQ(left + 7, anchored->anchorLeft->offset);
    EXPECT_EQ(bottom - 3, anchored->anchorBottom->offset);
    EXPECT_EQ(0, anchored->anchorRight->offset) << "a free side keeps its offset";

    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              OxbelTest::Raised([] { OxbelMath::MoveRect(nullptr, 1, 1); }));
}

TEST_F(OxbelMathWidgetsTests, AdjustingAnAnchoredWidgetMovesItsAnchorsToTheNewEdges)
{
    constexpr int32_t kBottomLeft = 6;
    QuadTestWidget* quad = Quad("anchored", kBottomLeft, 100, 100);
    // After the target comes a relative position and an offset for each of left, bottom, right and
    // top. All the relative positions are 0, so the size is the difference of the offsets: 100 - 0
    // on both axes.
    quad->SetAnchor(panel->GetGameObject(), 0.0f, 0, 0.0f, 0, 0.0f, 100, 0.0f, 100);
    quad->ResetAndUpdateAnchors();
    OxbelMath::AdjustWidget(quad, 10, 0, 30, 5);
    EXPECT_EQ(10, quad->anchorLeft->offset);
    EXPECT_EQ(130, quad->anchorRight->offset);
    EXPECT_EQ(0, quad->anchorBottom->offset);
    EXPECT_EQ(105, quad->anchorTop->offset);
    // Applies the anchors once more: offsets left at their old values would pull the widget back
    // to 100 x 100 here.
    quad->UpdateAnchors();
    EXPECT_EQ((std::vector<float>{10, 0, 120, 105}), Place(quad)) << "the anchors hold the adjusted rectangle";
}

TEST_F(OxbelMathWidgetsTests, WidgetTreeBoundsInTheWorldAndInATransformsSpace)
{
    constexpr int32_t kBottomLeft = 6;
    panel->GetTransform()->SetPosition({1000, 0, 0});
    QuadTestWidget* a = Quad("a", kBottomLeft, 100, 50, {0, 0, 0});
    QuadTestWidget* b = Quad("b", kBottomLeft, 20, 20, {-40, 60, 0});
    // The first widget covers 0..100 by 0..50 and the second -40..-20 by 60..80, together -40..100
    // by 0..80; in the world x gains the panel's 1000.
    EXPECT_EQ((std::vector<float>{960, 0, 0, 1100, 80, 0}), MinMax(OxbelMath::CalculateAbsoluteWidgetBounds(panel->GetTransform())));
    EXPECT_EQ((std::vector<float>{-40, 0, 0, 100, 80, 0}), MinMax(OxbelMath::CalculateRelativeWidgetBoundsSelf(panel->GetTransform())));

    // The mend: no enabled widget gives empty bounds at the tree, not extents of the largest float.
    a->SetEnabled(false);
    b->SetEnabled(false);
    const TE::Bounds none = OxbelMath::CalculateAbsoluteWidgetBounds(panel->GetTransform());
    EXPECT_EQ((std::vector<float>{1000, 0, 0, 1000, 0, 0}), MinMax(none));
    EXPECT_EQ(0.0f, none.GetExtents().x);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 0}), MinMax(OxbelMath::CalculateAbsoluteWidgetBounds(nullptr)));
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 0}), MinMax(OxbelMath::CalculateRelativeWidgetBoundsSelf(panel->GetTransform())));
    b->SetEnabled(true);

    // Inactive objects count only when asked; the content's own inactivity asks.
    b->GetGameObject()->SetActive(false);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 0}), MinMax(OxbelMath::CalculateRelativeWidgetBoundsSelf(panel->GetTransform())));
    EXPECT_EQ((std::vector<float>{-40, 60, 0, -20, 80, 0}), MinMax(OxbelMath::CalculateRelativeWidgetBoundsSelf(panel->GetTransform(), true)));
    // Here the content is the inactive object itself, so its widget counts without the flag; the
    // result is still in the panel's space.
    EXPECT_EQ((std::vector<float>{-40, 60, 0, -20, 80, 0}),
              MinMax(OxbelMath::CalculateRelativeWidgetBoundsActive(panel->GetTransform(), b->GetTransform())));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(OxbelMathWidgetsTests, ClippingPanelsBelowTheContentStandForWhatTheyHold)
{
    constexpr int32_t kBottomLeft = 6;
    // The content is itself a clipping panel: it is not consulted, its widget counts.
    panel->SetClipping(int32_t(UIPanel::ClipMode::SoftEdges));
    // Centre x and y, then width and height: a window of -5..5, so a result cut down to it would
    // show at once.
    panel->SetBaseClipRegion({0, 0, 10, 10});
    Quad("big", kBottomLeft, 100, 100);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 100, 100, 0}), MinMax(OxbelMath::CalculateRelativeWidgetBoundsSelf(panel->GetTransform())));

    // A clipping panel below gives its corners only; a disabled one hides its subtree.
    TE::GameObject* inner = NewWrapped("inner");
    inner->GetTransform()->SetParent(panel->GetTransform(), false);
    inner->GetTransform()->SetLocalPosition({300, 0, 0});
    auto* clip = inner->AddComponent<UIPanel>();
    clip->SetClipping(int32_t(UIPanel::ClipMode::SoftEdges));
    clip->SetBaseClipRegion({0, 0, 40, 20});
    QuadTestWidget* hidden = NewQuad("inside", inner, 0, material);
    // The inner window covers 280..320 by -10..10. This widget is larger than the whole result
    // expected below: if it counted, 500 x 500 could not fit in 320 x 110.
    hidden->SetDimensions(500, 500);
    EXPECT_EQ((std::vector<float>{0, -10, 0, 320, 100, 0}), MinMax(OxbelMath::CalculateRelativeWidgetBoundsSelf(panel->GetTransform())));
    clip->SetEnabled(false);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 100, 100, 0}), MinMax(OxbelMath::CalculateRelativeWidgetBoundsSelf(panel->GetTransform())));
    // Without children only the content's own widget.
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 0}),
              MinMax(OxbelMath::CalculateRelativeWidgetBounds(panel->GetTransform(), panel->GetTransform(), false, false)));
}

TEST_F(OxbelMathWidgetsTests, ScreenPointsMapThroughTheCameraOfTheLayerOrComeBackWithAWarning)
{
    TE::GameObject* target = NewWrapped("target");
    target->SetLayer(9);
    const TE::Vector2 unchanged = OxbelMath::ScreenToLocal({12, 34}, target->GetTransform());
    EXPECT_EQ(12.0f, unchanged.x);
    EXPECT_EQ(34.0f, unchanged.y);
    EXPECT_EQ((std::vector<std::string>{"No camera found for layer 9"}), Warnings());

    // The camera takes its aspect from the screen it starts on.
    platform.screenWidth = 800;
    platform.screenHeight = 600;
    GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
    gameObjects.push_back(cameraObject.GetInstanceID());
    auto* camera = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&cameraObject))->GetComponent<TE::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(300.0f);
    // Only the target's layer is in the mask, so the same target that found no camera above now
    // has one.
    camera->SetCullingMask(1 << 9);
    camera->GetTransform()->SetPosition({0, 0, -10});
    target->GetTransform()->SetPosition({100, 50, 0});
    // The screen's centre is the camera's axis: 300 units a half height, a unit a pixel.
    const TE::Vector2 local = OxbelMath::ScreenToLocal({410, 320}, target->GetTransform());
    EXPECT_NEAR(-90.0f, local.x, 1e-3f);
    EXPECT_NEAR(-30.0f, local.y, 1e-3f);
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              OxbelTest::Raised([] { OxbelMath::ScreenToLocal({0, 0}, nullptr); }));
}
} // namespace OxbelMathWidgetsTest
