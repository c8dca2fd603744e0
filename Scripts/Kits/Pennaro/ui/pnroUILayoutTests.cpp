// The layout rectangle: its top-left origin, edge moves carrying pinned plain children, sprites,
// masks and nested layouts, zero moves, the fitted box collider, corners placed at world points,
// the rectangle taken from a collider, and a layout destroyed by a child's callback.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayout.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIMask.h"

#include <gtest/gtest.h>

namespace PennaroLayoutTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using TE::Vector3;
using Strings = std::vector<std::string>;

// Sprites and listeners write to one event log, so Take shows the order of their calls as well as
// the moves they were given.
class pnroUILayoutTests : public LayoutFixture
{
protected:
    // World positions are shown because a child's local position changes when its layout's origin
    // moves, even if the child stays where it is.
    static std::string WorldOf(TE::GameObject* object) { return Show(object->GetTransform()->GetPosition()); }

    // The sprite on a child of the layout, recording its resizes.
    ResizeRecordingSprite* ChildSprite(const char* name, pnroUILayout* layout, Vector3 position)
    {
        ResizeRecordingSprite* sprite = NewSprite<ResizeRecordingSprite>(name, Quads(name, 1));
        sprite->GetTransform()->SetParent(layout->GetTransform());
        // Set after the parent, so the position counts in the world wherever the layout's origin
        // lies.
        sprite->GetTransform()->SetPosition(position);
        return sprite;
    }
};

TEST_F(pnroUILayoutTests, ANewLayoutIsAUnitSquareHangingFromItsOrigin)
{
    pnroUILayout* layout = NewLayout("layout", {10, 0, 0});
    EXPECT_EQ("(0, -1, 0)", Show(layout->lowCorner));
    EXPECT_EQ("(1, 0, 0)", Show(layout->highCorner));
    EXPECT_EQ(0, layout->get_SlotCount());
    EXPECT_FALSE(layout->fitsCollider);
    EXPECT_EQ("(10, -1, 0)", Show(layout->WorldLowCorner()));
    EXPECT_EQ("(11, 0, 0)", Show(layout->WorldHighCorner()));
    pnroUILayoutSlot* fixed = pnroUILayoutSlot::FixedExtentSlot();
    EXPECT_TRUE(fixed->keepsExtent);
    EXPECT_EQ(-1.0f, fixed->sharePercent);
    EXPECT_EQ(1.0f, fixed->growWeight);
    EXPECT_FALSE(fixed->pinLeft || fixed->pinRight || fixed->pinTop || fixed->pinBottom);
}

TEST_F(pnroUILayoutTests, MovingTheLeftEdgeReoriginsTheLayoutAndCarriesChildrenByTheirPins)
{
    // The layout spans x 10 to 11 and the children start at its centre, so their different ends
    // come from their pins alone.
    pnroUILayout* layout = NewLayout("layout", {10, 0, 0});
    TE::GameObject* right = NewChild("right", {10.5f, -0.5f, 0}, layout->GetGameObject());
    TE::GameObject* left = NewChild("left", {10.5f, -0.5f, 0}, layout->GetGameObject());
    TE::GameObject* both = NewChild("both", {10.5f, -0.5f, 0}, layout->GetGameObject());
    TE::GameObject* free = NewChild("free", {10.5f, -0.5f, 0}, layout->GetGameObject());
    ResizeRecordingSprite* sprite = ChildSprite("sprite", layout, {10.5f, -0.5f, 0});
    AddSlot(layout, right, "r");
    AddSlot(layout, left, "l");
    AddSlot(layout, both, "lr");
    AddSlot(layout, free);
    // The slot refers to the sprite separately from its target object; with that reference the
    // sprite is resized and not merely carried.
    Collector::StoreReference(&AddSlot(layout, sprite->GetGameObject(), "lr")->sprite, static_cast<pnroBaseSprite*>(sprite));
    ListenEdges(layout, "edges");
    Take();

    // The left edge goes from 10 to 8 and the right one stays at 11. A child follows the mean move
    // of its pinned edges: right 0, left -2, both (-2 + 0) / 2 = -1. The unpinned child keeps its
    // world place although its parent moved. Children are handled before the layout raises its own
    // event.
    layout->MoveEdges({-2, 0, 0}, {0, 0, 0}, true);
    EXPECT_EQ("(8, 0, 0)", WorldOf(layout->GetGameObject()));
    EXPECT_EQ("(0, -1, 0)", Show(layout->lowCorner)) << "the origin stays at the top-left corner";
    EXPECT_EQ("(3, 0, 0)", Show(layout->highCorner));
    EXPECT_EQ("(10.5, -0.5, 0)", WorldOf(right)) << "pinned right: the right edge did not move";
    EXPECT_EQ("(8.5, -0.5, 0)", WorldOf(left));
    EXPECT_EQ("(9.5, -0.5, 0)", WorldOf(both)) << "centred between the edges";
    EXPECT_EQ("(10.5, -0.5, 0)", WorldOf(free)) << "unpinned: stays put";
    EXPECT_EQ((Strings{"sprite resize (0, 0, 0) (2, 0, 0)", "edges (-2, 0, 0) (0, 0, 0)"}), Take())
        << "dragged 2 left, its right edge goes back: it widens towards the left";
}

TEST_F(pnroUILayoutTests, ZeroMovesFireTheEventAndMoveNothing)
{
    pnroUILayout* layout = NewLayout("layout", {3, 4, 0});
    TE::GameObject* child = NewChild("child", {3.5f, 3.5f, 0}, layout->GetGameObject());
    // Pinned to four edges, the child would drift over the two passes if a zero move shifted it.
    AddSlot(layout, child, "lrtb");
    ListenEdges(layout, "edges");
    layout->Relayout();
    layout->Relayout();
    EXPECT_EQ((Strings{"edges (0, 0, 0) (0, 0, 0)", "edges (0, 0, 0) (0, 0, 0)"}), Take());
    EXPECT_EQ("(3, 4, 0)", WorldOf(layout->GetGameObject()));
    EXPECT_EQ("(3.5, 3.5, 0)", WorldOf(child));
}

TEST_F(pnroUILayoutTests, TopAndBottomPinsCentreAPlainChildWhenOnlyTheBottomMoves)
{
    pnroUILayout* layout = NewLayout("layout");
    TE::GameObject* child = NewChild("child", {0.5f, -0.5f, 0}, layout->GetGameObject());
    AddSlot(layout, child, "tb");
    // The bottom moves by -2 and the top by 0, so the child moves by -1, from -0.5 to -1.5; the
    // low corner goes from -1 to -3.
    layout->MoveEdges({0, -2, 0}, {0, 0, 0}, true);
    EXPECT_EQ("(0.5, -1.5, 0)", WorldOf(child));
    EXPECT_EQ("(0, -3, 0)", Show(layout->lowCorner));
}

TEST_F(pnroUILayoutTests, WithoutCarryingChildrenStayWhereTheyWereInTheWorld)
{
    pnroUILayout* layout = NewLayout("layout", {10, 0, 0});
    TE::GameObject* child = NewChild("child", {10.5f, -0.5f, 0}, layout->GetGameObject());
    AddSlot(layout, child, "l");
    // Carried, the left pin would take the child to 8.5. Without carrying, its local x goes from
    // 0.5 to 2.5 to make up for the origin's move to 8.
    layout->MoveEdges({-2, 0, 0}, {0, 0, 0}, false);
    EXPECT_EQ("(8, 0, 0)", WorldOf(layout->GetGameObject()));
    EXPECT_EQ("(10.5, -0.5, 0)", WorldOf(child));
}

TEST_F(pnroUILayoutTests, NestedLayoutsAndMasksAreMovedInTheirOwnSpace)
{
    pnroUILayout* outer = NewLayout("outer", {10, 0, 0});
    pnroUILayout* inner = NewLayout("inner", {10, 0, 0}, outer->GetGameObject());
    inner->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
    // At half scale these corners cover one world unit, so inner starts exactly on outer's
    // rectangle, x 10 to 11.
    inner->highCorner = {2, 0, 0};
    inner->lowCorner = {0, -2, 0};
    Collector::StoreReference(&AddSlot(outer, inner->GetGameObject(), "lr")->layout, inner);
    ListenEdges(inner, "inner");
    Take();
    // Inner is dragged to x 8 with the origin, then its right edge goes back out by 2 world units,
    // 2 / 0.5 = 4 of its own. Its local width of 2 + 4 = 6 covers 3 in the world, x 8 to 11.
    outer->MoveEdges({-2, 0, 0}, {0, 0, 0}, true);
    EXPECT_EQ((Strings{"inner (0, 0, 0) (4, 0, 0)"}), Take()) << "2 world units are 4 of the half-scale child";
    EXPECT_EQ("(8, -1, 0)", Show(inner->WorldLowCorner()));
    EXPECT_EQ("(11, 0, 0)", Show(inner->WorldHighCorner())) << "the parent's edges";

    pnroUILayout* holder = NewLayout("holder");
    pnroUIMask* mask = NewMask("mask");
    mask->GetTransform()->SetParent(holder->GetTransform());
    // The mask is centred on its position. The holder widens to x 0 to 3, so the mask moves by (0
    // + 2) / 2 = 1 to x 1.5, and an extent of 3 reaches both edges.
    mask->GetTransform()->SetPosition({0.5f, -0.5f, 0});
    Collector::StoreReference(&AddSlot(holder, mask->GetGameObject(), "lr")->mask, mask);
    holder->MoveEdges({0, 0, 0}, {2, 0, 0}, true);
    EXPECT_FLOAT_EQ(3.0f, mask->extent.x);
    EXPECT_EQ("(1.5, -0.5, 0)", WorldOf(mask->GetGameObject())) << "the centred mask fills the widened layout";
}

TEST_F(pnroUILayoutTests, ASlotWithASpriteAndALayoutResizesOnlyTheSprite)
{
    pnroUILayout* layout = NewLayout("layout");
    ResizeRecordingSprite* sprite = ChildSprite("sprite", layout, {0.5f, -0.5f, 0});
    // Sprite and layout sit on one object and the slot refers to both; the sprite comes first.
    pnroUILayout* inner = sprite->GetGameObject()->AddComponent<pnroUILayout>();
    ListenEdges(inner, "inner");
    pnroUILayoutSlot* slot = AddSlot(layout, sprite->GetGameObject(), "lr");
    Collector::StoreReference(&slot->sprite, static_cast<pnroBaseSprite*>(sprite));
    Collector::StoreReference(&slot->layout, inner);
    Take();
    layout->MoveEdges({0, 0, 0}, {1, 0, 0}, true);
    EXPECT_EQ((Strings{"sprite resize (0, 0, 0) (1, 0, 0)"}), Take());

    // A destroyed sprite counts as none: the nested layout takes the move.
    TE::Object::DestroyImmediate(sprite);
    // The layout goes from 2 to 3 wide, so inner's right edge moves by 1.
    layout->MoveEdges({0, 0, 0}, {1, 0, 0}, true);
    EXPECT_EQ((Strings{"inner (0, 0, 0) (1, 0, 0)"}), Take());
}

TEST_F(pnroUILayoutTests, AFittedColliderFollowsTheEdges)
{
    pnroUILayout* layout = NewLayout("layout");
    auto* box = layout->GetGameObject()->AddComponent<SolidBoxDouble>();
    box->centre = {0.5f, -0.5f, 0};
    box->size = {1, 1, 0};
    layout->MoveEdges({0, 0, 0}, {2, 0, 0}, true);
    EXPECT_EQ("(0.5, -0.5, 0)", Show(box->centre)) << "not fitted unless asked";
    layout->fitsCollider = true;
    // The box grows by the edge move from its own size, 1 + 2 = 3 with its centre at 1.5. The
    // layout itself is 5 wide by now, since the first move left the box alone.
    layout->MoveEdges({0, 0, 0}, {2, 0, 0}, true);
    EXPECT_EQ("(1.5, -0.5, 0)", Show(box->centre));
    EXPECT_EQ("(3, 1, 0)", Show(box->size));
    // One unit more on the left makes the box 4 wide. Its centre is local to the origin, which
    // moved left as well, so the box runs from 0 to 4 around 2.
    layout->MoveEdges({-1, 0, 0}, {0, 0, 0}, true);
    EXPECT_EQ("(2, -0.5, 0)", Show(box->centre)) << "re-origined: the box spans the new rectangle";
    EXPECT_EQ("(4, 1, 0)", Show(box->size));
}

TEST_F(pnroUILayoutTests, PlacingCornersAtWorldPoints)
{
    pnroUILayout* layout = NewLayout("layout", {10, 0, 0});
    // The arguments are world points. The origin goes to the low x and the high y, here (0, 0),
    // and the corners are then held relative to it.
    layout->PlaceCorners({0, -5, 0}, {4, 0, 0});
    EXPECT_EQ("(0, 0, 0)", WorldOf(layout->GetGameObject()));
    EXPECT_EQ("(0, -5, 0)", Show(layout->lowCorner));
    EXPECT_EQ("(4, 0, 0)", Show(layout->highCorner));
}

TEST_F(pnroUILayoutTests, AdoptingTheColliderBoundsLeavesTheColliderAndChildrenInPlace)
{
    pnroUILayout* layout = NewLayout("layout", {10, 0, 0});
    layout->AdoptColliderBounds();
    EXPECT_FALSE(layout->fitsCollider) << "no box collider: nothing changes";
    EXPECT_EQ("(1, 0, 0)", Show(layout->highCorner));

    TE::GameObject* loose = NewChild("loose", {12, -1, 0}, layout->GetGameObject());
    auto* box = layout->GetGameObject()->AddComponent<SolidBoxDouble>();
    // Local to the layout at x 10: in the world the box covers x 11 to 13 and y -2 to 0, so the
    // origin has to move to (11, 0).
    box->centre = {2, -1, 0};
    box->size = {2, 2, 0};
    layout->AdoptColliderBounds();
    EXPECT_TRUE(layout->fitsCollider);
    EXPECT_EQ("(11, 0, 0)", WorldOf(layout->GetGameObject()));
    EXPECT_EQ("(0, -2, 0)", Show(layout->lowCorner));
    EXPECT_EQ("(2, 0, 0)", Show(layout->highCorner));
    EXPECT_EQ("(1, -1, 0)", Show(box->centre)) << "the box's world centre stays at (12, -1)";
    EXPECT_EQ("(12, -1, 0)", WorldOf(loose));
    // The adoption switched fitsCollider on, so the box widens from 2 to 4 with the layout.
    layout->MoveEdges({0, 0, 0}, {2, 0, 0}, true);
    EXPECT_EQ("(4, 2, 0)", Show(box->size)) << "and follows later moves";
}

TEST_F(pnroUILayoutTests, ASlotWithoutATargetIsRefusedBeforeAnythingMoves)
{
    pnroUILayout* layout = NewLayout("layout", {10, 0, 0});
    // The missing target is noticed before the layout writes its corners or position; otherwise
    // the origin would stand at x 8 when the exception leaves.
    AddSlot(layout, nullptr);
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              Raised([layout] { layout->MoveEdges({-2, 0, 0}, {0, 0, 0}, true); }));
    EXPECT_EQ("(10, 0, 0)", WorldOf(layout->GetGameObject()));
    EXPECT_EQ("(0, -1, 0)", Show(layout->lowCorner));
}

TEST_F(pnroUILayoutTests, AChildCallbackThatDestroysTheLayoutEndsTheMove)
{
    pnroUILayout* layout = NewLayout("layout");
    ResizeRecordingSprite* first = ChildSprite("first", layout, {0.5f, -0.5f, 0});
    ResizeRecordingSprite* second = ChildSprite("second", layout, {0.5f, -0.5f, 0});
    // These slots have no pins. A sprite is still called with a move of zero, and that call is
    // enough to run the hook.
    Collector::StoreReference(&AddSlot(layout, first->GetGameObject())->sprite, static_cast<pnroBaseSprite*>(first));
    Collector::StoreReference(&AddSlot(layout, second->GetGameObject())->sprite, static_cast<pnroBaseSprite*>(second));
    ListenEdges(layout, "edges");
    Take();
    s_UIHook = [layout] { TE::Object::DestroyImmediate(layout); };
    layout->MoveEdges({0, 0, 0}, {1, 0, 0}, true);
    EXPECT_EQ((Strings{"first resize (0, 0, 0) (0, 0, 0)"}), Take()) << "no further child, no event";
    EXPECT_FALSE(Alive(layout));
}
} // namespace PennaroLayoutTest
