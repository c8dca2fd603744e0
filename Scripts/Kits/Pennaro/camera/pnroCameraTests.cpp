// The kit camera: the projection of its overrides on scripted screens (values read back from the
// areas, the engine camera's matrix and rectangle), region clipping, perspective mode, parent
// chains and their cycles, magnification, the list of cameras, migration of old data, the
// pre-cull step, and a camera without an engine camera. Expected values are the worked examples
// of the camera's description, recomputed here in the same float order.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Kits/Pennaro/camera/KitCameraTestSupport.h"
#include "Scripts/Kits/Pennaro/camera/OrthoProjectionKernels.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestScripts.h"
#include "Scripts/Kits/Pennaro/core/pnroUpdateHub.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"

#include <gtest/gtest.h>

namespace PennaroCameraTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;

// Compares the four members separately, so a failure shows which one is off. The 1e-5 tolerance
// absorbs the rounding in expected literals such as 8.5333333; what names the rectangle or case in
// the failure text.
void ExpectRect(TE::Rect expected, TE::Rect actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.width, actual.width, 1e-5f) << what;
    EXPECT_NEAR(expected.height, actual.height, 1e-5f) << what;
}

// Reads the first override without checking, so the camera's list must exist and hold at least
// one. A new camera qualifies through its fallback override; after a test swaps the list, this
// returns whatever now stands first.
pnroResolutionOverride* Only(pnroCamera* camera)
{
    return (*camera->overrides)[0];
}

class pnroCameraTests : public KitCameraFixture
{
};

TEST_F(pnroCameraTests, ANewCameraOnAScreenTwiceItsDesignSize)
{
    // The 960 x 640 design area is contained at scale 2, so the view is 1920 / (2 x 100) = 9.6
    // units wide and 1280 / (2 x 100) = 6.4 high. Visible and design areas coincide because both
    // aspects are 3:2.
    Screen(1920, 1280);
    pnroCamera* camera = NewKitCamera("Kit camera");
    ExpectRect({-4.8f, -3.2f, 9.6f, 6.4f}, camera->get_visibleArea(), "visible");
    ExpectRect({-4.8f, -3.2f, 9.6f, 6.4f}, camera->get_designArea(), "design");
    TE::Matrix4x4 m = camera->get_engineCamera()->GetProjectionMatrix();
    // At scale 1 the screen would span 19.2 x 12.8 units; the leading factor 2 is the override's
    // scale. The results equal 2 / 9.6 and 2 / 6.4, written in this order so that float rounding
    // agrees.
    EXPECT_FLOAT_EQ(2.0f * (2.0f / 19.2f), m.m00);
    EXPECT_FLOAT_EQ(2.0f * (2.0f / 12.8f), m.m11);
    // With the origin in the middle and no surplus to centre, the matrix carries no translation;
    // m33 of 1 marks it as orthographic.
    EXPECT_FLOAT_EQ(0.0f, m.m03);
    EXPECT_FLOAT_EQ(0.0f, m.m13);
    EXPECT_FLOAT_EQ(1.0f, m.m33);
    EXPECT_TRUE(camera->get_engineCamera()->GetOrthographic());
    EXPECT_EQ(1920.0f, camera->get_outputSize().x);
    EXPECT_EQ(1280.0f, camera->get_outputSize().y);
    EXPECT_EQ(camera, pnroCamera::get_current());
    EXPECT_TRUE(pnroCamera::allCameras->Contains(camera));
    // The expected 0.01 is 1 / 100, the size of one design pixel; a pixel of this screen covers
    // 6.4 / 1280 = 0.005 units.
    EXPECT_FLOAT_EQ(0.01f, camera->WorldUnitsPerPixelAt(5.0f));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroCameraTests, OverridesScaleAndPlaceTheDesignArea)
{
    struct Case
    {
        const char* name;
        int W, H;
        pnroOverrideScaling scaling;
        pnroOrthoOrigin origin;
        // The expected area in world units: screen size / scale / 100, placed by the origin and
        // the centring offset.
        TE::Rect visible;
    };
    // For the first case Contain takes the smaller of 2048 / 960 = 2.133 and 1536 / 640 = 2.4, so
    // the height shows 1536 / 2.133 / 100 = 7.2 units. StretchAxes scales each axis alone: x by 2
    // and y by 1, which brings back exactly 9.6 x 6.4.
    const Case cases[] = {
        // 4:3 is narrower than 3:2: the design width fills the screen, x = 2048 / 960.
        {"contain 2048 x 1536", 2048, 1536, pnroOverrideScaling::Contain, pnroOrthoOrigin::MiddleOrigin, {-4.8f, -3.6f, 9.6f, 7.2f}},
        // 800 / 640 = 1.25 snaps to 1.
        {"snapped 1280 x 800", 1280, 800, pnroOverrideScaling::ContainSnapped, pnroOrthoOrigin::MiddleOrigin, {-6.4f, -4.0f, 12.8f, 8.0f}},
        // 400 / 640 = 0.625 snaps to 0.5.
        {"snapped 600 x 400", 600, 400, pnroOverrideScaling::ContainSnapped, pnroOrthoOrigin::MiddleOrigin, {-6.0f, -4.0f, 12.0f, 8.0f}},
        // A surplus of 5 pixels: 2.5 goes to the even 2; of 7: 3.5 to 4 (the offset moves the view).
        {"centred surplus 5", 955, 633, pnroOverrideScaling::Unscaled, pnroOrthoOrigin::LowerLeftOrigin, {0.02f, 0.04f, 9.55f, 6.33f}},
        // Max(2048 / 960, 1536 / 640) = 2.4: the design height fills the screen.
        {"cover 2048 x 1536", 2048, 1536, pnroOverrideScaling::Cover, pnroOrthoOrigin::MiddleOrigin, {-4.2666667f, -3.2f, 8.5333333f, 6.4f}},
        {"stretch 1920 x 640", 1920, 640, pnroOverrideScaling::StretchAxes, pnroOrthoOrigin::MiddleOrigin, {-4.8f, -3.2f, 9.6f, 6.4f}},
    };
    for (const Case& c : cases)
    {
        Screen(c.W, c.H);
        // The lambda's settings are already in the projection when NewKitCamera returns; the loop
        // reads the area without a refresh of its own.
        pnroCamera* camera = NewKitCamera(c.name, [&](pnroCamera* made) {
            Only(made)->scaling = c.scaling;
            made->setup->origin = c.origin;
        });
        ExpectRect(c.visible, camera->get_visibleArea(), c.name);
    }
    // Centring works on design size less screen size, halved and rounded to the nearest whole
    // number, with ties going to the even one. Whole pixels give the 0.02 and 0.04 unit shifts of
    // the 955 x 633 case.
    EXPECT_EQ(TE::Vector2({2.0f, 4.0f}), CentredOffset(1.0f, 1.0f, 960.0f, 640.0f, 955.0f, 633.0f));
    EXPECT_EQ(-2.0f, CentredOffset(1.0f, 1.0f, 960.0f, 640.0f, 965.0f, 640.0f).x) << "-2.5 goes to -2";
    // Each factor snaps downward or stays: 0.7 goes to 0.5 and 2.6 to 2. Rounding up would make
    // the scaled design area larger than the screen that Contain fitted it to.
    for (auto [x, snapped] : {std::pair{1.25f, 1.0f}, {0.625f, 0.5f}, {0.7f, 0.5f}, {1.0f, 1.0f}, {2.6f, 2.0f}})
        EXPECT_EQ(snapped, SnapContainFactor(x)) << x;
}

TEST_F(pnroCameraTests, OverridesMatchTheirScreens)
{
    pnroResolutionOverride* wide = pnroResolutionOverride::New();
    wide->matchRule = pnroOverrideMatch::SameAspect;
    wide->aspectWidth = 16.0f;
    wide->aspectHeight = 9.0f;
    // The rule compares height / width x 16 with 9: 1080 / 1920 x 16 is 9 exactly, while 768 /
    // 1024 x 16 = 12 misses by 3, far beyond the 0.05 allowed.
    EXPECT_TRUE(wide->Matches(1920, 1080));
    EXPECT_TRUE(wide->Matches(1366, 768)) << "|0.5622 x 16 - 9| = 0.0044";
    EXPECT_FALSE(wide->Matches(1024, 768));
    // No rule is set here, so the record made by New must already ask for exact pixels.
    pnroResolutionOverride* exact = pnroResolutionOverride::New();
    exact->width = 1136;
    exact->height = 640;
    EXPECT_TRUE(exact->Matches(1136, 640));
    // Width and height are not interchangeable: the same screen turned on its side needs an
    // override of its own.
    EXPECT_FALSE(exact->Matches(640, 1136));
    // Stored data can hold a number outside the enum; it must fall through to no match even though
    // the size still fits.
    exact->matchRule = static_cast<pnroOverrideMatch>(7);
    EXPECT_FALSE(exact->Matches(1136, 640)) << "an unknown rule matches nothing";

    // The first match wins; none leaves scale 1 and no offset.
    Screen(1136, 640);
    // Both overrides match 1136 x 640. The manual one stands first and gives 1136 / 200 = 5.68 by
    // 640 / 200 = 3.2 units; the fallback would contain at scale 1 and show 11.36 x 6.4.
    pnroCamera* camera = NewKitCamera("Overrides", [&](pnroCamera* made) {
        pnroResolutionOverride* manual = pnroResolutionOverride::New();
        manual->width = 1136;
        manual->height = 640;
        manual->manualScale = 2.0f;
        auto* list = Tarnix::ArrayOf<pnroResolutionOverride*>::New(2);
        Collector::StoreReference(&(*list)[0], manual);
        // Only reads the camera's current list, so the fallback has to be taken before the next
        // line replaces that list.
        Collector::StoreReference(&(*list)[1], Only(made));
        Collector::StoreReference(&made->overrides, list);
    });
    ExpectRect({-2.84f, -1.6f, 5.68f, 3.2f}, camera->get_visibleArea(), "manual scale 2");
    Screen(1024, 768);
    Collector::StoreReference(&camera->overrides, Tarnix::ArrayOf<pnroResolutionOverride*>::New(0));
    EXPECT_EQ(nullptr, camera->FindActiveOverride());
    // Applies the emptied list to the new screen. Scale 1 shows 1024 / 100 = 10.24 by 768 / 100 =
    // 7.68 units about the middle.
    camera->RefreshProjection();
    ExpectRect({-5.12f, -3.84f, 10.24f, 7.68f}, camera->get_visibleArea(), "no override");
}

TEST_F(pnroCameraTests, ARegionOfTheParentsDesignArea)
{
    Screen(1920, 1280);
    pnroCamera* parent = NewKitCamera("Parent");
    pnroCamera* child = NewKitCamera("Region", [&](pnroCamera* made) {
        made->set_parentView(parent);
        made->clipToRegion = true;
        // The region is in design pixels. Without truncation the width would give 480.7 / 960 =
        // 0.5007 of the viewport, which the tolerance of ExpectRect would reject.
        made->regionPixels = TE::Vector4{0.9f, 0.0f, 480.7f, 320.0f}; // truncated toward zero
    });
    EXPECT_EQ(parent->get_engineCamera(), child->get_sizingCamera());
    EXPECT_EQ(parent, child->ResolveSource());
    // The parent's scale of 2 turns 480 x 320 design pixels into 960 x 640 screen pixels, half of
    // each side. In units that is 4.8 x 3.2, measured from the parent's lower-left corner at
    // (-4.8, -3.2).
    ExpectRect({0.0f, 0.0f, 0.5f, 0.5f}, child->get_engineCamera()->GetRect(), "viewport");
    ExpectRect({-4.8f, -3.2f, 4.8f, 3.2f}, child->get_visibleArea(), "the lower-left quarter");
    ExpectRect({0.0f, 0.0f, 9.6f, 6.4f}, child->get_designArea(), "design area without origin shift");
    // The child was made after the parent, so being the latest camera is not enough to become
    // current.
    EXPECT_EQ(parent, pnroCamera::get_current()) << "a clipped camera never becomes current";
}

TEST_F(pnroCameraTests, PerspectiveManagesOnlyTheFieldOfViewAndViewport)
{
    Screen(1136, 640);
    pnroCamera* camera = NewKitCamera("Perspective", [](pnroCamera* made) {
        made->setup->projection = pnroProjectionKind::PerspectiveView;
        made->setup->fieldOfView = 60.0f;
        made->setup->sortMode = int32_t(TE::TransparencySortMode::Orthographic);
        // Magnification divides the field of view: 60 / 2 = 30 degrees reach the engine camera.
        made->set_magnification(2.0f);
    });
    TE::Camera* engine = camera->get_engineCamera();
    EXPECT_FALSE(engine->GetOrthographic());
    EXPECT_FLOAT_EQ(30.0f, engine->GetFieldOfView());
    EXPECT_EQ(TE::TransparencySortMode::Orthographic, engine->GetTransparencySortMode());
    // In perspective both areas are a plain frame 2 high and 2 x aspect wide, whatever the field
    // of view. The aspect is read back from the engine rather than computed, to compare like with
    // like.
    const float a = engine->GetAspect();
    ExpectRect({-a, -1.0f, 2.0f * a, 2.0f}, camera->get_visibleArea(), "visible");
    ExpectRect({-a, -1.0f, 2.0f * a, 2.0f}, camera->get_designArea(), "design");
    // An untouched engine camera at the same 30 degrees must have the same matrix, which shows
    // that the kit leaves no orthographic matrix of its own behind.
    TE::Camera* plain = NewEngineCamera("Plain");
    plain->SetFieldOfView(30.0f);
    EXPECT_EQ(plain->GetProjectionMatrix(), engine->GetProjectionMatrix()) << "the engine's own matrix";
    // 2 tan(30 degrees) x 10 / 640.
    EXPECT_NEAR(2.0f * 0.57735026f * 10.0f / 640.0f, camera->WorldUnitsPerPixelAt(10.0f), 1e-6f);

    // Zero is raised to 0.01, which keeps the inverse finite at 1 / 0.01 = 100. Setting the
    // inverse goes through the same value: 1 / 4 = 0.25.
    camera->set_magnification(0.0f);
    EXPECT_FLOAT_EQ(0.01f, camera->get_magnification());
    EXPECT_FLOAT_EQ(100.0f, camera->get_inverseMagnification());
    camera->set_inverseMagnification(4.0f);
    EXPECT_FLOAT_EQ(0.25f, camera->get_magnification());
}

TEST_F(pnroCameraTests, ParentChainsAndCycles)
{
    Screen(960, 640);
    // A camera that is its own parent counts as having none; it answers itself and, as the empty
    // error list below confirms, reports no cycle.
    pnroCamera* self = NewKitCamera("Self", [](pnroCamera* made) { made->set_parentView(made); });
    EXPECT_EQ(self, self->ResolveSource());

    pnroCamera* root = NewKitCamera("Root", [](pnroCamera* made) { made->designWidth = 480; });
    pnroCamera* middle = NewKitCamera("Middle", [&](pnroCamera* made) { made->set_parentView(root); });
    pnroCamera* leaf = NewKitCamera("Leaf", [&](pnroCamera* made) { made->set_parentView(middle); });
    EXPECT_EQ(root, leaf->ResolveSource());
    EXPECT_EQ(root, middle->sourceCache);
    // Leaf already holds root as its cached source, so a setter that left the cache alone would
    // still answer root here.
    leaf->set_parentView(self);
    EXPECT_EQ(self, leaf->ResolveSource()) << "a new parent clears the cache";
    EXPECT_TRUE(Errors().empty());

    pnroCamera* a = NewKitCamera("Cycle A");
    pnroCamera* b = NewKitCamera("Cycle B", [&](pnroCamera* made) { made->set_parentView(a); });
    a->set_parentView(b);
    // An answer cached in b would end a's walk before it came round to a again, and the cycle
    // would go unnoticed. Clearing it forces the full walk.
    Collector::StoreReference(&b->sourceCache, nullptr);
    EXPECT_EQ(a, a->ResolveSource());
    // The repeat and the refresh use the answer cached for a, so the cycle is reported once and
    // not on each frame.
    EXPECT_EQ(a, a->ResolveSource());
    a->RefreshProjection();
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("Cycle A")) << Errors()[0];
    EXPECT_EQ(a, b->ResolveSource()) << "a's cached answer ends b's chain";
    EXPECT_EQ(1u, Errors().size());
}

TEST_F(pnroCameraTests, TheCameraListAndTheLayersCamerasSee)
{
    Screen(960, 640);
    pnroCamera* first = NewKitCamera("First");
    pnroCamera* second = NewKitCamera("Second");
    first->get_engineCamera()->SetCullingMask(1 << 3);
    second->get_engineCamera()->SetCullingMask((1 << 3) | (1 << 8));
    // Both cameras see layer 3, and the one that comes earlier in the list wins. Layer 8 skips
    // first because its mask lacks that bit.
    EXPECT_EQ(first, pnroCamera::CameraSeeingLayer(3));
    EXPECT_EQ(second, pnroCamera::CameraSeeingLayer(8));
    EXPECT_EQ(second, pnroCamera::CameraSeeingLayer(40)) << "40 AND 31 is 8";
    EXPECT_EQ(nullptr, pnroCamera::CameraSeeingLayer(5));
    // Disabling takes the camera off the list, so layer 3 passes to second. Enabling adds it back
    // once, hence the count of 2, and makes it current again.
    first->SetEnabled(false);
    EXPECT_FALSE(pnroCamera::allCameras->Contains(first));
    EXPECT_EQ(second, pnroCamera::CameraSeeingLayer(3));
    first->SetEnabled(true);
    EXPECT_EQ(first, pnroCamera::get_current());
    EXPECT_EQ(2, pnroCamera::allCameras->Count());
}

TEST_F(pnroCameraTests, OldDataIsMigratedOnce)
{
    Screen(960, 640);
    pnroCamera* camera = NewKitCamera("Old camera", [](pnroCamera* made) {
        // The version is set back inside the lambda and reads 1 once NewKitCamera returns, so the
        // migration has run by then and sees all the old values set here.
        made->dataVersion = 0;
        Only(made)->width = 1024;
        Only(made)->height = 768;
        made->magnification = 2.0f;
        TE::Camera* engine = made->GetComponent<TE::Camera>();
        engine->SetOrthographic(false);
        engine->SetFieldOfView(40.0f);
        engine->SetRect(TE::Rect{0.0f, 0.0f, 0.5f, 1.0f});
    });
    EXPECT_EQ(1, camera->dataVersion);
    // Migration replaces the newer defaults, 100 pixels per unit from the middle, with 1 pixel per
    // unit from the lower left.
    EXPECT_EQ(1.0f, camera->setup->pixelsPerUnit);
    EXPECT_EQ(pnroOrthoOrigin::LowerLeftOrigin, camera->setup->origin);
    EXPECT_EQ(pnroProjectionKind::PerspectiveView, camera->setup->projection);
    // The engine camera held the already magnified angle, so the stored one is 40 x 2 = 80
    // degrees; dividing by the magnification gives 40 again.
    EXPECT_FLOAT_EQ(80.0f, camera->setup->fieldOfView);
    ExpectRect({0.0f, 0.0f, 0.5f, 1.0f}, camera->setup->viewportRect, "viewport");
    EXPECT_EQ(pnroOverrideMatch::ExactPixels, Only(camera)->matchRule);
    EXPECT_EQ(TE::HideFlags(3), camera->get_engineCamera()->GetHideFlags());
    int notices = 0;
    // A message counts only if it names both the object and the old version; exactly one may do
    // so, however often the camera refreshes.
    for (size_t i = 0; i < log->Count(); ++i)
        if (log->Messages()[i].find("Old camera") != std::string::npos && log->Messages()[i].find("version 0") != std::string::npos)
            ++notices;
    EXPECT_EQ(1, notices);

    pnroResolutionOverride* any = pnroResolutionOverride::New();
    // Only the two full pairs mean any screen. The mixed pair 0 and -1 shows that both numbers
    // must agree.
    for (auto [w, h, rule] : {std::tuple{0, 0, pnroOverrideMatch::AnyScreen}, {-1, -1, pnroOverrideMatch::AnyScreen}, {0, -1, pnroOverrideMatch::ExactPixels}})
    {
        any->width = w;
        any->height = h;
        any->MigrateLegacyData(0);
        EXPECT_EQ(rule, any->matchRule) << w << " " << h;
    }
    // The record still holds 0 and -1, which a version 0 migration would turn into exact pixels;
    // from version 1 on the rule is kept.
    any->matchRule = pnroOverrideMatch::SameAspect;
    any->MigrateLegacyData(1);
    EXPECT_EQ(pnroOverrideMatch::SameAspect, any->matchRule);
}

TEST_F(pnroCameraTests, PreCullCommitsPendingTextThenRefreshes)
{
    Screen(960, 640);
    pnroCamera* camera = NewKitCamera("Pre-cull");
    auto* text = NewWrapped("Text")->AddComponent<TextMeshDouble>();
    pnroUpdateHub::QueueCommit(text);
    // The screen changes after the camera was set up, so the new output size can only come from
    // the pre-cull step.
    Screen(1920, 1280);
    camera->GetGameObject()->SendMessage(Text("OnPreCull"));
    EXPECT_EQ(1, text->commits);
    EXPECT_EQ(1920.0f, camera->get_outputSize().x);

    // A commit that destroys the camera ends the step there.
    Collector::StoreReference(&text->destroyOnCommit, camera->GetGameObject());
    pnroUpdateHub::QueueCommit(text);
    Screen(960, 640);
    camera->GetGameObject()->SendMessage(Text("OnPreCull"));
    EXPECT_EQ(2, text->commits);
    EXPECT_FALSE(Alive(camera));
    EXPECT_FALSE(pnroCamera::allCameras->Contains(camera));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroCameraTests, WithoutAnEngineCameraOneErrorAndNoRegistration)
{
    Screen(960, 640);
    pnroCamera* camera = NewKitCamera("No engine camera", {}, true);
    // The one error names the object, and the camera stays out of both the list and the current
    // slot, so others cannot pick up a camera that has nothing to draw with.
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("No engine camera"));
    EXPECT_FALSE(pnroCamera::allCameras->Contains(camera));
    EXPECT_EQ(nullptr, pnroCamera::get_current());
    // The message still arrives on the game object and must leave the stored area at zero. The
    // queries below answer zero or null instead of raising.
    camera->GetGameObject()->SendMessage(Text("OnPreCull"));
    ExpectRect({0.0f, 0.0f, 0.0f, 0.0f}, camera->get_visibleArea(), "untouched");
    EXPECT_EQ(TE::Vector2({0.0f, 0.0f}), camera->MeasureOutput());
    EXPECT_EQ(nullptr, camera->FindActiveOverride());
    EXPECT_EQ(nullptr, pnroCamera::CameraSeeingLayer(0));
}

TEST_F(pnroCameraTests, CollectionSizesFromTheCamerasSource)
{
    Screen(960, 640);
    pnroCamera* density = NewKitCamera("Density", [](pnroCamera* made) { made->setup->pixelsPerUnit = 32.0f; });
    pnroCamera* halfHeight = NewKitCamera("Half height", [](pnroCamera* made) {
        made->setup->sizing = pnroOrthoSizing::ByHalfHeight;
        made->setup->halfHeight = 5.0f;
        made->designHeight = 768;
    });
    // The child takes sizing and half height from its parent, the resolved source, but keeps its
    // own design height: 5 with 1536, not with 768.
    pnroCamera* child = NewKitCamera("Child", [&](pnroCamera* made) {
        made->set_parentView(halfHeight);
        made->designHeight = 1536;
    });
    pnroCamera* perspective = NewKitCamera("Perspective", [](pnroCamera* made) {
        made->setup->projection = pnroProjectionKind::PerspectiveView;
        // This density must be ignored: a perspective source yields the defaults, 100 pixels per
        // unit and an ortho size of 10.
        made->setup->pixelsPerUnit = 7.0f;
    });
    struct Case
    {
        pnroCamera* camera;
        pnroSizeKind kind;
        float pixelsPerUnit, orthoSize, referenceHeight;
    };
    for (const Case& c : {Case{density, pnroSizeKind::PixelDensity, 32.0f, 10.0f, 640.0f}, Case{halfHeight, pnroSizeKind::FixedOrtho, 100.0f, 5.0f, 768.0f},
                          Case{child, pnroSizeKind::FixedOrtho, 100.0f, 5.0f, 1536.0f}, Case{perspective, pnroSizeKind::PixelDensity, 100.0f, 10.0f, 640.0f}})
    {
        pnroCollectionSize* size = pnroCollectionSize::FromCamera(c.camera);
        EXPECT_EQ(c.kind, size->sizeKind) << c.referenceHeight;
        EXPECT_EQ(c.pixelsPerUnit, size->pixelsPerUnit);
        EXPECT_EQ(c.orthoSize, size->viewOrthoSize);
        EXPECT_EQ(c.referenceHeight, size->referenceHeight) << "the passed camera's own design height";
    }
    // A null camera raises the script runtime's null reference exception, which Raised returns as
    // text.
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              Raised([] { pnroCollectionSize::FromCamera(nullptr); }));
}
} // namespace PennaroCameraTest
