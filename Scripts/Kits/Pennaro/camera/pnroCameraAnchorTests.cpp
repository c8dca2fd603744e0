// Camera anchors: pinned to a kit camera's visible or design area (local position under the
// camera) or, without an orthographic kit camera, to the screen's pixel rectangle converted by
// the engine camera; older stored pins and camera holders; the pixel-perfect helper's depth line.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/camera/KitCameraTestSupport.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraAnchor.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"

#include <gtest/gtest.h>

namespace PennaroAnchorTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;

// Compares each component within 1e-4, since sums such as 4.8 - 0.1 are not exact in float.
void ExpectNear(TE::Vector3 expected, TE::Vector3 actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

class pnroCameraAnchorTests : public KitCameraFixture
{
protected:
    // An anchor on a new object under the parent (or a root), aimed at the camera.
    pnroCameraAnchor* NewAnchor(const char* name, TE::Camera* camera, TE::Transform* parent, pnroPin pin, TE::Vector2 offset, float z)
    {
        TE::GameObject* holder = NewWrapped(name);
        if (parent != nullptr)
            holder->GetTransform()->SetParent(parent, false);
        // Set after parenting, so z is measured in the parent's space; Reposition reads that local
        // z as the depth of the point.
        holder->GetTransform()->SetLocalPosition(TE::Vector3{0.0f, 0.0f, z});
        auto* anchor = holder->AddComponent<pnroCameraAnchor>();
        anchor->set_targetCamera(camera);
        anchor->set_pin(pin);
        anchor->set_pixelOffset(offset);
        return anchor;
    }
};

TEST_F(pnroCameraAnchorTests, PinnedToTheKitCamerasAreas)
{
    // The visible width of 9.6 units is 960 design pixels, so each of them covers two screen
    // pixels here.
    Screen(1920, 1280); // visible (-4.8, -3.2, 9.6, 6.4) at 100 pixels per unit
    pnroCamera* kit = NewKitCamera("Kit camera");
    TE::Camera* engine = kit->get_engineCamera();
    TE::Transform* under = kit->GetTransform();
    struct Case
    {
        pnroPin pin;
        TE::Vector2 offset;
        TE::Vector3 local;
    };
    // Offsets count design pixels of 0.01 units: TopRight is 4.8 - 0.1 = 4.7 and 3.2 - 0.1 = 3.1.
    // Pin 9 has no place in the grid, so it yields the bare offset, and its z becomes 0 instead of
    // the 2 it started with.
    for (const Case& c : {Case{pnroPin::TopRight, {-10.0f, -10.0f}, {4.7f, 3.1f, 2.0f}}, Case{pnroPin::BottomLeft, {0.0f, 0.0f}, {-4.8f, -3.2f, 2.0f}},
                          Case{pnroPin::Centre, {5.0f, 0.0f}, {0.05f, 0.0f, 2.0f}}, Case{pnroPin::MidLeft, {0.0f, 0.0f}, {-4.8f, 0.0f, 2.0f}},
                          Case{static_cast<pnroPin>(9), {10.0f, 20.0f}, {0.1f, 0.2f, 0.0f}}})
    {
        pnroCameraAnchor* anchor = NewAnchor("Anchored", engine, under, c.pin, c.offset, 2.0f);
        anchor->Reposition();
        ExpectNear(c.local, anchor->GetTransform()->GetLocalPosition(), "local");
    }
    // The design area instead: the same here but for a wider screen.
    Screen(2048, 1280);
    // Reposition reads the areas stored on the kit camera, so they are refreshed after the screen
    // changes and before the anchor is placed. At two screen pixels per design pixel, 2048 gives
    // 1024 visible pixels and a right edge at 5.12, while the design area still ends at 4.8.
    kit->RefreshProjection();
    pnroCameraAnchor* onDesign = NewAnchor("Design", engine, under, pnroPin::TopRight, {0.0f, 0.0f}, 0.0f);
    onDesign->set_useDesignArea(true);
    onDesign->Reposition();
    ExpectNear({4.8f, 3.2f, 0.0f}, onDesign->GetTransform()->GetLocalPosition(), "design corner");
    // The flag is read on each Reposition, so switching it needs no other reset.
    onDesign->set_useDesignArea(false);
    onDesign->Reposition();
    ExpectNear({5.12f, 3.2f, 0.0f}, onDesign->GetTransform()->GetLocalPosition(), "visible corner");
}

TEST_F(pnroCameraAnchorTests, WithoutAnOrthographicKitCameraTheScreenRectangle)
{
    Screen(1024, 768);
    TE::Camera* plain = NewEngineCamera("Plain");
    plain->GetTransform()->SetPosition(TE::Vector3{0.0f, 0.0f, -10.0f});
    // A root object, so its local z of 10 is also its world z, and it serves as the depth handed
    // to the camera.
    pnroCameraAnchor* centre = NewAnchor("Centre", plain, nullptr, pnroPin::Centre, {0.0f, 0.0f}, 10.0f);
    centre->Reposition();
    // The expected value comes from the same camera conversion, so what is checked is the screen
    // point: half of 1024 and half of 768.
    ExpectNear(plain->ScreenToWorldPoint(TE::Vector3{512.0f, 384.0f, 10.0f}), centre->GetTransform()->GetPosition(), "centre");
    pnroCameraAnchor* nowhere = NewAnchor("Pin 9", plain, nullptr, static_cast<pnroPin>(9), {30.0f, 40.0f}, 10.0f);
    nowhere->Reposition();
    // For a pin outside the grid the depth is 0 as well, not the anchor's own 10.
    ExpectNear(plain->ScreenToWorldPoint(TE::Vector3{30.0f, 40.0f, 0.0f}), nowhere->GetTransform()->GetPosition(), "pin 9");

    // The kit camera is still found and returned by get_kitCamera; only Reposition passes over it
    // because of its projection. The offset then counts screen pixels, so the corner is 1024 - 4 =
    // 1020 and 768 - 4 = 764.
    pnroCamera* perspective = NewKitCamera("Perspective", [](pnroCamera* made) { made->setup->projection = pnroProjectionKind::PerspectiveView; });
    TE::Camera* engine = perspective->get_engineCamera();
    pnroCameraAnchor* corner = NewAnchor("Corner", engine, nullptr, pnroPin::TopRight, {-4.0f, -4.0f}, 5.0f);
    corner->Reposition();
    EXPECT_EQ(perspective, corner->get_kitCamera());
    ExpectNear(engine->ScreenToWorldPoint(TE::Vector3{1020.0f, 764.0f, 5.0f}), corner->GetTransform()->GetPosition(), "perspective");

    // Without a live target Reposition returns before it touches the transform, and it logs
    // nothing.
    pnroCameraAnchor* aimless = NewAnchor("No camera", nullptr, nullptr, pnroPin::TopRight, {0.0f, 0.0f}, 3.0f);
    aimless->Reposition();
    ExpectNear({0.0f, 0.0f, 3.0f}, aimless->GetTransform()->GetLocalPosition(), "no camera: untouched");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroCameraAnchorTests, OlderPinsAndCameraHolders)
{
    // Both directions of the swap are covered, along with values that must stay: the middle row's
    // 3 and 4, and 9 from outside the grid.
    for (auto [legacy, pin] : {std::pair{0, 6}, {1, 7}, {2, 8}, {4, 4}, {6, 0}, {8, 2}, {3, 3}, {9, 9}})
        EXPECT_EQ(pin, MigrateLegacyPin(legacy)) << legacy;
    Screen(960, 640);
    TE::Camera* engine = NewEngineCamera("Holder");
    pnroCameraAnchor* anchor = NewAnchor("Old anchor", nullptr, nullptr, pnroPin::Centre, {0.0f, 0.0f}, 0.0f);
    // Written straight to the field, as stored data would be; the constructor leaves it at -1.
    anchor->legacyPin = 0;
    anchor->set_pin(pnroPin::BottomRight);
    EXPECT_EQ(pnroPin::TopLeft, anchor->get_pin()) << "the older value wins over a pin set before the first read";
    EXPECT_EQ(-1, anchor->legacyPin);
    // Once the older value is used up, a newly set pin holds.
    anchor->set_pin(pnroPin::Centre);
    EXPECT_EQ(pnroPin::Centre, anchor->get_pin());

    // A transform stands in as the holder to show that any component on the camera's object will
    // do. The target is cleared next, so the camera returned can only have come from the holder.
    Collector::StoreReference(&anchor->legacyCameraHolder, static_cast<TE::Component*>(engine->GetTransform()));
    Collector::StoreReference(&anchor->targetCamera, nullptr);
    EXPECT_EQ(engine, anchor->get_targetCamera());
    EXPECT_EQ(nullptr, anchor->legacyCameraHolder);
    // The object has an engine camera but no kit camera, so the lookup ends in null.
    EXPECT_EQ(nullptr, anchor->get_kitCamera());
}

TEST_F(pnroCameraAnchorTests, ThePixelPerfectHelpersDepthLine)
{
    Screen(960, 640);
    // Asked before any helper exists, so both the held instance and the scene search come up
    // empty.
    EXPECT_EQ(nullptr, pnroPixelPerfectHelper::get_instance());
    TE::Camera* engine = NewEngineCamera("Measured");
    engine->SetOrthographic(true);
    engine->SetOrthographicSize(5.0f);
    auto* helper = engine->GetGameObject()->AddComponent<pnroPixelPerfectHelper>();
    EXPECT_EQ(helper, pnroPixelPerfectHelper::get_instance());
    EXPECT_EQ(engine, helper->measuredCamera);
    EXPECT_TRUE(helper->get_isOrthographic());
    EXPECT_EQ(0.0f, helper->depthSlope);
    // The height ratio is 640 / 640 = 1 and the divisor is 1, which leaves the orthographic size
    // of 5 as it is.
    EXPECT_FLOAT_EQ(5.0f, helper->depthIntercept);

    engine->SetOrthographic(false);
    engine->SetFieldOfView(90.0f);
    engine->GetTransform()->SetPosition(TE::Vector3{0.0f, 0.0f, -10.0f});
    helper->pixelHeight = 1280;
    // None of the changes above reach the depth line until this call.
    helper->RefreshParameters();
    // k = 2, tan(45 degrees) = 1.
    EXPECT_FLOAT_EQ(2.0f, helper->depthSlope);
    // The negated product of slope 2 and camera z -10.
    EXPECT_FLOAT_EQ(20.0f, helper->depthIntercept);
    // The static method ignores the doubled pixelHeight, so this is 10 and not 20, and the
    // negative distance still gives a positive result.
    EXPECT_FLOAT_EQ(10.0f, pnroPixelPerfectHelper::PerspectiveUnitsAt(90.0f, -10.0f));
}
} // namespace PennaroAnchorTest
