// The canvas scaler over real canvases: scale with the screen in each match mode, the physical
// size in each unit and with an unknown DPI, the fixed size's change-only writes, world and
// nested canvases, the setters' bounds and the values a disable leaves.
#include "Modules/UI/Canvas.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasScaler.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UIModule/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;

// Puts the scaler on the canvas's own object, where OnEnable looks for the canvas. The tests call
// Update directly and expect writes, so they depend on OnEnable having run once the component is
// added.
class CanvasScalerTests : public CanvasUITest::GraphicFixture
{
protected:
    CanvasScaler* Scaler(TE::Canvas* canvas) { return canvas->GetGameObject()->AddComponent<CanvasScaler>(); }
    // A screen-space overlay canvas (a new canvas is a world canvas).
    TE::Canvas* Overlay(const char* name = "Canvas", TE::GameObject* parent = nullptr)
    {
        TE::Canvas* canvas = NewCanvas(name, parent);
        // Sets the mode on the native canvas, 0 for overlay. Left as a world canvas, Handle would
        // take the world branch and the scale mode under test would never be read.
        static_cast<UI::Canvas*>(canvas->GetNativePointer())->SetStoredRenderMode(0);
        return canvas;
    }
};

// Runs each row on a fresh canvas and scaler, so the last-written values start at 1 and 100 every
// time.
TEST_F(CanvasScalerTests, ScaleWithScreenMatchesWidthHeightOrBoth)
{
    struct Row
    {
        int width, height;
        float referenceWidth, referenceHeight;
        ScreenMatch match;
        float matchWidthOrHeight;
        float expected;
    };
    const float half = 0.5f;
    // The first two screens have equal ratios on both axes, 0.5 and 2, so every mode and weight
    // must agree. The 1600 x 600 rows have ratios 2 and 1, which tells the modes apart: weight 0.5
    // gives the square root of 2, not 1.5, and weight 3 acts as 1 and gives the height's ratio.
    const Row kRows[] = {
        {540, 960, 1080.0f, 1920.0f, ScreenMatch::BlendWidthHeight, 0.0f, half},
        {540, 960, 1080.0f, 1920.0f, ScreenMatch::BlendWidthHeight, 0.5f, half},
        {540, 960, 1080.0f, 1920.0f, ScreenMatch::BlendWidthHeight, 1.0f, half},
        {540, 960, 1080.0f, 1920.0f, ScreenMatch::ExpandCanvas, 0.0f, half},
        {540, 960, 1080.0f, 1920.0f, ScreenMatch::ShrinkCanvas, 0.0f, half},
        {1600, 1200, 800.0f, 600.0f, ScreenMatch::BlendWidthHeight, 0.3f, 2.0f},
        {1600, 1200, 800.0f, 600.0f, ScreenMatch::ExpandCanvas, 0.0f, 2.0f},
        {1600, 1200, 800.0f, 600.0f, ScreenMatch::ShrinkCanvas, 0.0f, 2.0f},
        {1600, 600, 800.0f, 600.0f, ScreenMatch::BlendWidthHeight, 0.0f, 2.0f},
        {1600, 600, 800.0f, 600.0f, ScreenMatch::BlendWidthHeight, 1.0f, 1.0f},
        {1600, 600, 800.0f, 600.0f, ScreenMatch::BlendWidthHeight, 0.5f, std::sqrt(2.0f)},
        {1600, 600, 800.0f, 600.0f, ScreenMatch::BlendWidthHeight, 3.0f, 1.0f},
        {1600, 600, 800.0f, 600.0f, ScreenMatch::ExpandCanvas, 0.0f, 1.0f},
        {1600, 600, 800.0f, 600.0f, ScreenMatch::ShrinkCanvas, 0.0f, 2.0f},
    };
    for (const Row& row : kRows)
    {
        // The screen size has to be in place before Update, which reads it to form the ratios.
        platform.screenWidth = row.width;
        platform.screenHeight = row.height;
        TE::Canvas* canvas = Overlay();
        CanvasScaler* scaler = Scaler(canvas);
        scaler->SetScaleMode(CanvasScaleMode::ScaleWithScreen);
        scaler->SetReferenceResolution({row.referenceWidth, row.referenceHeight});
        scaler->SetScreenMatch(row.match);
        scaler->SetMatchWidthOrHeight(row.matchWidthOrHeight);
        // Differs from the starting 100; with 100 the writer would skip and the check below would
        // not show a write.
        scaler->SetReferencePixelsPerUnit(50.0f);
        scaler->Update();
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height << " match " << static_cast<int>(row.match) << " " << row.matchWidthOrHeight);
        // Allows for rounding in the logarithm and the power.
        EXPECT_NEAR(row.expected, canvas->GetScaleFactor(), 1e-5f);
        EXPECT_EQ(50.0f, canvas->GetReferencePixelsPerUnit());
    }
}

// The scale is the screen's DPI over the unit's count per inch, the reference pixels per unit
// that count times the reference over the sprites' DPI; an unknown unit counts as inches and an
// unknown DPI (0) falls back.
TEST_F(CanvasScalerTests, PhysicalSizeFollowsTheScreensDpiInEachUnit)
{
    // Pairs of unit value and units per inch. The 7 lies outside the enum and must land in the
    // default branch, like inches.
    const std::pair<int32_t, float> kUnits[] = {{0, 2.54f}, {1, 25.4f}, {2, 1.0f}, {3, 72.0f}, {4, 6.0f}, {7, 1.0f}};
    for (float dpi : {326.0f, 0.0f})
        for (const auto& [unit, perInch] : kUnits)
        {
            platform.screenDpi = dpi;
            TE::Canvas* canvas = Overlay();
            CanvasScaler* scaler = Scaler(canvas);
            scaler->SetScaleMode(CanvasScaleMode::FixedPhysicalSize);
            scaler->SetPhysicalUnit(static_cast<PhysicalUnit>(unit));
            scaler->Update();
            // 96 is the constructor's fallback DPI, which the scaler uses when the screen reports
            // 0.
            const float screenDpi = dpi == 0.0f ? 96.0f : dpi;
            SCOPED_TRACE(testing::Message() << "dpi " << dpi << " unit " << unit);
            EXPECT_NEAR(screenDpi / perInch, canvas->GetScaleFactor(), 1e-4f);
            // The screen's DPI does not enter here, so both passes expect the same number per
            // unit: centimeters give 2.54 x 100 / 96, about 2.646.
            EXPECT_NEAR(perInch * 100.0f / 96.0f, canvas->GetReferencePixelsPerUnit(), 1e-4f);
        }
    platform.screenDpi = 0.0f;
    // No unit is set, so this also checks that points are the default. The result is exact in
    // floating point, hence the strict comparison.
    CanvasScaler* points = Scaler(Overlay());
    points->SetScaleMode(CanvasScaleMode::FixedPhysicalSize);
    points->Update();
    EXPECT_EQ(75.0f, points->GetComponent<TE::Canvas>()->GetReferencePixelsPerUnit()) << "72 x 100 / 96";
}

// A fixed size writes only what changed since the last write, which starts at 1 and 100: a
// canvas showing other values keeps them while the computed ones stay 1 and 100.
TEST_F(CanvasScalerTests, AFixedPixelSizeWritesOnlyChangedValues)
{
    TE::Canvas* canvas = Overlay();
    auto* native = static_cast<UI::Canvas*>(canvas->GetNativePointer());
    // Written straight to the native canvas, past the scaler, whose last-written values remain 1
    // and 100.
    native->SetScaleFactor(3.0f);
    native->SetReferencePixelsPerUnit(40.0f);
    CanvasScaler* scaler = Scaler(canvas);
    // Computes 1 and 100, equal to the last-written pair, so neither 3 nor 40 is replaced.
    scaler->Update();
    EXPECT_EQ(3.0f, canvas->GetScaleFactor());
    EXPECT_EQ(40.0f, canvas->GetReferencePixelsPerUnit());
    // Now 2 differs from the remembered 1 and is written, while the reference is still 100 and is
    // skipped.
    scaler->SetScaleFactor(2.0f);
    scaler->Update();
    EXPECT_EQ(2.0f, canvas->GetScaleFactor());
    EXPECT_EQ(40.0f, canvas->GetReferencePixelsPerUnit());

    // The disable asks for 1 and 100: 1 differs from the last written 2 and goes through, 100 does
    // not differ and leaves the 40.
    scaler->SetEnabled(false);
    EXPECT_EQ(1.0f, canvas->GetScaleFactor()) << "a disable leaves 1";
    EXPECT_EQ(40.0f, canvas->GetReferencePixelsPerUnit()) << "100 was the last written";
}

TEST_F(CanvasScalerTests, WorldCanvasesTakeTheDynamicPixelsAndNestedOnesNothing)
{
    TE::Canvas* world = NewCanvas("World");
    // Stored mode 2 is world space on the native canvas.
    static_cast<UI::Canvas*>(world->GetNativePointer())->SetStoredRenderMode(2);
    CanvasScaler* scaler = Scaler(world);
    scaler->SetDynamicPixelsPerUnit(4.0f);
    scaler->SetReferencePixelsPerUnit(20.0f);
    // Deliberately unlike the dynamic value of 4, so the check below shows which of the two was
    // used.
    scaler->SetScaleFactor(9.0f);
    scaler->Update();
    EXPECT_EQ(4.0f, world->GetScaleFactor());
    EXPECT_EQ(20.0f, world->GetReferencePixelsPerUnit());

    TE::Canvas* root = Overlay("Root");
    TE::Canvas* nested = Overlay("Nested", root->GetGameObject());
    // Stops the test here if the canvas is not nested, since the rest would then prove nothing.
    ASSERT_FALSE(nested->GetIsRootCanvas());
    const float before = nested->GetReferencePixelsPerUnit();
    CanvasScaler* inner = Scaler(nested);
    // Chosen relative to the canvas's present value, so that a write of it would be visible.
    inner->SetReferencePixelsPerUnit(before + 10.0f);
    inner->Update();
    EXPECT_EQ(before, nested->GetReferencePixelsPerUnit()) << "nothing written on a nested canvas";
}

// Reads the stored values back without an Update, so only the setters are tested and no canvas
// write is involved.
TEST_F(CanvasScalerTests, SettersKeepTheirValuesInBounds)
{
    CanvasScaler* scaler = Scaler(Overlay());
    scaler->SetReferenceResolution({0.0f, -0.0f});
    EXPECT_EQ(0.00001f, scaler->GetReferenceResolution().x);
    EXPECT_EQ(0.00001f, scaler->GetReferenceResolution().y) << "-0 counts as positive";
    // Only the small component is moved, and it keeps its negative sign; 5 passes unchanged.
    scaler->SetReferenceResolution({-0.000001f, 5.0f});
    EXPECT_EQ(-0.00001f, scaler->GetReferenceResolution().x);
    EXPECT_EQ(5.0f, scaler->GetReferenceResolution().y);
    scaler->SetScaleFactor(0.001f);
    EXPECT_EQ(0.01f, scaler->GetScaleFactor());
    scaler->SetDefaultSpriteDPI(0.5f);
    EXPECT_EQ(1.0f, scaler->GetDefaultSpriteDPI());
}
} // namespace
