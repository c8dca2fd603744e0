// The UI mask: its quad, bounds and thin collider, resizing around its pin, a zero extent, and
// the collider removed when it is no longer asked for.
#include "Platform/Tarnix/Array.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIMask.h"

#include <gtest/gtest.h>

namespace PennaroMaskTest
{
using namespace Pennaro;
using namespace PennaroTest;
using TE::Vector3;

// Compares quads and positions as text, so a whole set of corners fits in one expectation.
class pnroUIMaskTests : public LayoutFixture
{
protected:
    // Reads the mesh afresh on each call, so the result reflects the latest Build. The mask must
    // have a live mesh.
    static std::vector<std::string> Vertices(pnroUIMask* mask)
    {
        std::vector<std::string> shown;
        Tarnix::ArrayOf<Vector3>* vertices = mask->get_MeshFilterRef()->GetSharedMesh()->GetVertices();
        for (int32_t i = 0; i < vertices->GetLength(); ++i)
            shown.push_back(Show((*vertices)[i]));
        return shown;
    }
    // Asks the object itself, not the mask's cache, so it shows what is really attached; the
    // result is null when there is no box.
    static SolidBoxDouble* Box(pnroUIMask* mask) { return mask->GetGameObject()->GetComponent<SolidBoxDouble>(); }
};

TEST_F(pnroUIMaskTests, ADefaultMaskIsAUnitQuadOneUnitInFrontWithAThinColliderOnIt)
{
    // The mask has been built by the time NewMask returns: the mesh is read below without a call
    // to Build.
    pnroUIMask* mask = NewMask("mask");
    TE::Mesh* mesh = mask->get_MeshFilterRef()->GetSharedMesh();
    ASSERT_TRUE(Alive(mesh));
    EXPECT_EQ((std::vector<std::string>{"(-0.5, -0.5, -1)", "(0.5, -0.5, -1)", "(-0.5, 0.5, -1)", "(0.5, 0.5, -1)"}), Vertices(mask));
    EXPECT_EQ(4, mesh->GetUV()->GetLength());
    // Index 3 is the upper right corner, whose u is 1.
    EXPECT_EQ(1.0f, (*mesh->GetUV())[3].x);
    EXPECT_EQ(TE::HideFlags::DontSave, mesh->GetHideFlags());
    const TE::Bounds bounds = mesh->GetBounds();
    EXPECT_EQ("(-0.5, -0.5, 0)", Show(bounds.GetMin())) << "the bounds lie in the object's plane";
    EXPECT_EQ("(0.5, 0.5, 0)", Show(bounds.GetMax()));
    SolidBoxDouble* box = Box(mask);
    ASSERT_TRUE(Alive(box));
    EXPECT_EQ("(0, 0, -1)", Show(box->centre));
    EXPECT_FLOAT_EQ(1.0f, box->size.x);
    EXPECT_FLOAT_EQ(1.0f, box->size.y);
    EXPECT_FLOAT_EQ(0.0002f, box->size.z);

    mask->Build();
    EXPECT_EQ(mesh, mask->get_MeshFilterRef()->GetSharedMesh()) << "a rebuild refills the mesh it made";
    EXPECT_EQ(box, Box(mask)) << "and fits the collider it has";
}

// A 2 x 4 rectangle keeps the axes apart: a column step is worth -1 and a row step -2. Pins 9 and
// -1 lie just outside the valid range and give no offset.
TEST_F(pnroUIMaskTests, PinsPlaceTheLowerLeftCorner)
{
    const struct
    {
        int32_t pin;
        const char* offset;
    } cases[] = {{0, "(0, 0, 0)"},   {1, "(-1, 0, 0)"},  {2, "(-2, 0, 0)"},  {3, "(0, -2, 0)"}, {4, "(-1, -2, 0)"},
                 {5, "(-2, -2, 0)"}, {6, "(0, -4, 0)"},  {7, "(-1, -4, 0)"}, {8, "(-2, -4, 0)"}, {9, "(0, 0, 0)"},
                 {-1, "(0, 0, 0)"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.offset, Show(MaskPinOffset(c.pin, 2.0f, 4.0f))) << "pin " << c.pin;
}

TEST_F(pnroUIMaskTests, ResizingKeepsTheEdgeThatDidNotMove)
{
    pnroUIMask* mask = NewMask("mask");
    // The width becomes 1 + 2 - 0 = 3 about a centre pin, so the object has to move right by 1 to
    // leave the left edge in place.
    mask->ResizeBy({0, 0, 0}, {2, 0, 0});
    EXPECT_FLOAT_EQ(3.0f, mask->extent.x);
    EXPECT_FLOAT_EQ(1.0f, mask->extent.y);
    EXPECT_EQ("(1, 0, 0)", Show(mask->GetTransform()->GetPosition()));
    EXPECT_EQ("(-1.5, -0.5, -1)", Vertices(mask)[0]) << "local: the left edge stays at world x -0.5";
    EXPECT_FLOAT_EQ(3.0f, Box(mask)->size.x) << "the collider follows";

    // Scaled: the corners move in local units, the object in world ones.
    pnroUIMask* scaled = NewMask("scaled", [](pnroUIMask* m) { m->pin = pnroPin::BottomLeft; });
    // The bottom left pin has a zero offset at any size, so the object moves by deltaMin alone: 1
    // local unit, doubled to 2 in the world by the scale.
    scaled->GetTransform()->SetLocalScale({2, 2, 1});
    // The width is 1 + 1 - 1 = 1 and the height 1 + 1 - 0 = 2; both are local, so the scale does
    // not enter them.
    scaled->ResizeBy({1, 0, 0}, {1, 1, 0});
    EXPECT_EQ("(2, 0, 0)", Show(scaled->GetTransform()->GetPosition()));
    EXPECT_FLOAT_EQ(1.0f, scaled->extent.x);
    EXPECT_FLOAT_EQ(2.0f, scaled->extent.y);
}

// The old width of 0 would be the divisor in the pin ratio. ResizeBy leaves that offset at 0
// instead, so the move is 0 + 1 - 0 = 1 and the new width 0 + 3 - 1 = 2.
TEST_F(pnroUIMaskTests, AZeroExtentMovesByDeltaMinWithoutDividing)
{
    pnroUIMask* mask = NewMask("flat", [](pnroUIMask* m) { m->extent = {0.0f, 1.0f}; });
    mask->ResizeBy({1, 0, 0}, {3, 0, 0});
    EXPECT_FLOAT_EQ(2.0f, mask->extent.x);
    EXPECT_EQ("(1, 0, 0)", Show(mask->GetTransform()->GetPosition())) << "moved by deltaMin.x along its x axis";
    // Build then places the corner from the pin as usual: half of the new width to the left, -1.
    EXPECT_EQ("(-1, -0.5, -1)", Vertices(mask)[0]) << "the centre pin of the new width";
}

TEST_F(pnroUIMaskTests, ClearingAddsColliderRemovesTheBoxAtTheNextBuild)
{
    pnroUIMask* mask = NewMask("mask");
    SolidBoxDouble* box = Box(mask);
    ASSERT_TRUE(Alive(box));
    mask->addsCollider = false;
    mask->Build();
    // Build uses the deferred Destroy, so the pending calls have to run before the box counts as
    // gone.
    delayedCalls->Update(-1);
    EXPECT_FALSE(Alive(box));
    // This build starts with no live box and the flag still clear, which covers the path with
    // nothing to remove.
    mask->Build();
    EXPECT_EQ(nullptr, mask->GetGameObject()->GetComponent<SolidBoxDouble>()) << "none added back";

    // The flag is cleared in the configure step, before the first build, so a box is never added
    // to this mask.
    pnroUIMask* bare = NewMask("bare", [](pnroUIMask* m) { m->addsCollider = false; });
    EXPECT_EQ(nullptr, Box(bare));
    EXPECT_TRUE(Alive(bare->get_MeshFilterRef()->GetSharedMesh())) << "the quad is built all the same";
}

TEST_F(pnroUIMaskTests, DestroyingTheMaskTakesItsMesh)
{
    pnroUIMask* mask = NewMask("doomed");
    TE::Mesh* mesh = mask->get_MeshFilterRef()->GetSharedMesh();
    TE::Object::DestroyImmediate(mask);
    // OnDestroy runs with the mask, but it destroys the mesh through the deferred call, which is
    // flushed here.
    delayedCalls->Update(-1);
    EXPECT_FALSE(Alive(mesh));
}
} // namespace PennaroMaskTest
