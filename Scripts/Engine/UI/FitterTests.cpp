// The fitters: the aspect ratio fitter in each mode inside a parent (and without one), acting only
// on a change; the content size fitter sizing a vertical group's rect to its minimum or preferred
// size per axis in the layout rebuild, and driving nothing when free.
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/AspectRatioFitter.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/ContentSizeFitter.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/LayoutTestScripts.h"
#include "Scripts/Engine/UI/LinearLayoutGroup.h"

#include <gtest/gtest.h>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::SizeSource;

// Gives each test an empty layout queue and a short way to make a rect object.
class FitterTests : public CanvasUITest::GraphicFixture
{
protected:
    void SetUp() override
    {
        GraphicFixture::SetUp();
        // The queue is reached through a static call and shared, so marks left by the base setup
        // or an earlier test would upset the tests that count its entries.
        CanvasRebuildRegistry::LayoutQueue()->Clear();
    }
    TE::RectTransform* Rect(const char* name, TE::GameObject* parent = nullptr)
    {
        // The cast is unchecked and relies on RectObject making objects with a RectTransform.
        return static_cast<TE::RectTransform*>(RectObject(name, parent)->GetTransform());
    }
};

// One row of the aspect table: the mode and parent that go in, and the size that must come out.
struct AspectCase
{
    const char* name;
    AspectMode mode;
    TE::Vector2 parent; // (0, 0): no parent
    TE::Vector2 size;   // the fitted rect's
};

// A child of 50 x 40 at aspect 2.
const AspectCase kAspectCases[] = {
    {"off leaves the rect", AspectMode::Off, {200, 100}, {50, 40}},
    {"the width from the height", AspectMode::WidthFromHeight, {200, 100}, {80, 40}},
    {"the height from the width", AspectMode::HeightFromWidth, {200, 100}, {50, 25}},
    {"fit inside a parent of the same aspect", AspectMode::FitInsideParent, {200, 100}, {200, 100}},
    {"cover a parent of the same aspect", AspectMode::CoverParent, {200, 100}, {200, 100}},
    {"fit inside a square parent", AspectMode::FitInsideParent, {100, 100}, {100, 50}},
    {"cover a square parent", AspectMode::CoverParent, {100, 100}, {200, 100}},
    {"fit inside nothing", AspectMode::FitInsideParent, {0, 0}, {0, 0}},
};

// With aspect 2 in a 100 x 100 parent, fitting takes the full width and 100 / 2 = 50 of height,
// while covering takes the full height and 100 * 2 = 200 of width. The modes without a parent work
// from the rect's own 50 x 40: 40 * 2 = 80 wide, or 50 / 2 = 25 high.
TEST_F(FitterTests, TheAspectRatioFitterKeepsTheRatioInEachMode)
{
    for (const AspectCase& c : kAspectCases)
    {
        SCOPED_TRACE(c.name);
        TE::GameObject* parent = nullptr;
        // Only the x of the parent size is tested, so a row with zero width runs without a parent.
        if (c.parent.x > 0.0f)
        {
            parent = RectObject("parent", nullptr);
            static_cast<TE::RectTransform*>(parent->GetTransform())->SetSizeDelta(c.parent);
        }
        TE::RectTransform* rect = Rect("fitted", parent);
        rect->SetSizeDelta({50.0f, 40.0f});
        auto* fitter = rect->GetGameObject()->AddComponent<AspectRatioFitter>();
        fitter->SetAspectRatio(2.0f);
        // Set after the ratio, so the size read below comes from the mode and ratio 2 together.
        fitter->SetAspectMode(c.mode);
        const TE::Vector2 size = rect->GetRect().GetSize();
        EXPECT_FLOAT_EQ(c.size.x, size.x);
        EXPECT_FLOAT_EQ(c.size.y, size.y);
        // Destroying the parent takes the fitted child with it; without a parent the rect's own
        // object has to go. Either way the next row starts with no leftovers.
        TE::Object::DestroyImmediate(parent != nullptr ? parent : rect->GetGameObject());
    }
}

// Follows one rect through a series of changes, so each expected size builds on the one before and
// the steps cannot be reordered.
TEST_F(FitterTests, TheAspectRatioFitterActsOnlyOnAChange)
{
    TE::RectTransform* rect = Rect("fitted");
    rect->SetSizeDelta({50.0f, 40.0f});
    auto* fitter = rect->GetGameObject()->AddComponent<AspectRatioFitter>();
    fitter->SetAspectMode(AspectMode::HeightFromWidth);
    EXPECT_FLOAT_EQ(50.0f, rect->GetRect().height) << "ratio 1 by default";
    // Widening the rect refits it; the same ratio again does not.
    rect->SetSizeDelta({60.0f, 10.0f});
    // The height set to 10 is overruled: the mode derives it from the width, 60 / 1 = 60.
    EXPECT_FLOAT_EQ(60.0f, rect->GetRect().height);
    // Written to the field directly, so the mode changes without passing through its setter. The
    // new mode shows once the ratio changes: 60 high * 0.5 = 30 wide.
    fitter->m_AspectMode = AspectMode::WidthFromHeight;
    fitter->SetAspectRatio(1.0f);
    EXPECT_FLOAT_EQ(60.0f, rect->GetRect().width);
    fitter->SetAspectRatio(0.5f);
    EXPECT_FLOAT_EQ(30.0f, rect->GetRect().width);
    // A disabled fitter does nothing.
    fitter->SetEnabled(false);
    // An enabled fitter would make the width 60 * 4 = 240.
    fitter->SetAspectRatio(4.0f);
    EXPECT_FLOAT_EQ(30.0f, rect->GetRect().width);
    EXPECT_TRUE(Errors().empty());
}

// One row of the content table: a fit mode for each axis and the size the column must end with.
struct ContentCase
{
    const char* name;
    FitMode horizontal, vertical;
    TE::Vector2 size;
};

// The sizes follow from the two rows made in the test, of 20 x 10 and 40 x 20 preferred and 8 x 4
// and 8 x 9 minimum. The column's width is the widest row, 40 or 8. Its height is the sum plus one
// gap of 5: 10 + 20 + 5 = 35 preferred, 4 + 9 + 5 = 18 minimum.
const ContentCase kContentCases[] = {
    {"preferred on both axes", FitMode::PreferredSize, FitMode::PreferredSize, {40, 35}},
    {"minimum on both axes", FitMode::MinimumSize, FitMode::MinimumSize, {8, 18}},
    {"preferred across, minimum along", FitMode::PreferredSize, FitMode::MinimumSize, {40, 18}},
    {"free drives nothing", FitMode::Free, FitMode::Free, {77, 66}},
};

TEST_F(FitterTests, TheContentSizeFitterSizesAGroupToItsContent)
{
    for (const ContentCase& c : kContentCases)
    {
        SCOPED_TRACE(c.name);
        TE::RectTransform* column = Rect("column");
        // Differs from each content size on both axes, so an axis that was not driven shows up at
        // once.
        column->SetSizeDelta({77.0f, 66.0f});
        column->GetGameObject()->AddComponent<VerticalLayoutGroup>()->SetSpacing(5.0f);
        for (float preferred : {10.0f, 20.0f})
        {
            auto* row = Rect("row", column->GetGameObject())->GetGameObject()->AddComponent<SizeSource>();
            row->minWidth = 8.0f;
            row->preferredWidth = preferred * 2.0f;
            row->minHeight = preferred / 2.0f - 1.0f;
            row->preferredHeight = preferred;
        }
        auto* fitter = column->GetGameObject()->AddComponent<ContentSizeFitter>();
        fitter->SetHorizontalFit(c.horizontal);
        fitter->SetVerticalFit(c.vertical);
        // The sizes are read after this call because the fitter does its work in the layout
        // rebuild, not in its setters.
        CanvasRebuildRegistry::RunRebuilds();
        const TE::Vector2 size = column->GetRect().GetSize();
        EXPECT_FLOAT_EQ(c.size.x, size.x);
        EXPECT_FLOAT_EQ(c.size.y, size.y);
        TE::Object::DestroyImmediate(column->GetGameObject());
    }
    EXPECT_TRUE(Errors().empty());
}

// The queue is emptied between steps, so each count belongs to the one call before it.
TEST_F(FitterTests, TheContentSizeFitterMarksOnlyOnAChangeWhileEnabled)
{
    TE::RectTransform* rect = Rect("fitted");
    auto* fitter = rect->GetGameObject()->AddComponent<ContentSizeFitter>();
    EXPECT_EQ(1, CanvasRebuildRegistry::LayoutQueue()->Count()) << "enabling marked it";
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    // Free is already the mode of a new fitter, so setting it changes nothing and queues nothing.
    fitter->SetHorizontalFit(FitMode::Free);
    EXPECT_EQ(0, CanvasRebuildRegistry::LayoutQueue()->Count());
    fitter->SetHorizontalFit(FitMode::PreferredSize);
    EXPECT_EQ(1, CanvasRebuildRegistry::LayoutQueue()->Count());
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    fitter->SetEnabled(false);
    // Cleared again after disabling, so a mark made by disabling itself is not taken for one made
    // by the setter below.
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    fitter->SetVerticalFit(FitMode::MinimumSize);
    EXPECT_EQ(0, CanvasRebuildRegistry::LayoutQueue()->Count());
}
} // namespace
