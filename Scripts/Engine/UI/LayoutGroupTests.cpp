// Layout groups: linear totals and placement over padding, spacing, forced expansion, size
// control, scale, weights and exclusions; the grid from each corner and under each constraint;
// nested groups in one rebuild; settings that mark only on a change, and a change made during a
// layout pass marking on the next frame.
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Scripts/Engine/Core/RectOffset.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/GridLayoutGroup.h"
#include "Scripts/Engine/UI/LayoutElement.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/LayoutTestScripts.h"
#include "Scripts/Engine/UI/LinearLayoutGroup.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::SizeSource;
using CanvasUITest::SpacingChanger;

// A child along the layout axis: its layout sizes (negative: none reported), the size delta it
// is given (what an uncontrolled axis keeps), its scale, and whether it is left out.
struct Child
{
    // A flexible size of -1 still counts as 1 when the group forces expansion: three such children
    // give a total of 3.
    float min, preferred, flexible;
    // Matters when the group does not control sizes: deltas of 10, 20 and 30 with two gaps of 5
    // make both totals 70.
    float sizeDelta = 10.0f;
    // Enters the totals when the group uses child scale: a preferred 10 at scale 2 counts as 20.
    float scale = 1.0f;
    // Two separate ways out of the layout: Ignored gets a LayoutElement that excludes it, Inactive
    // has its object switched off.
    enum Presence
    {
        In,
        Ignored,
        Inactive
    } presence = In;
};

// Where a child ended up along an axis: its leading edge (left, or down from the top) and size.
struct Span
{
    float edge, size;
};

// One group and what a rebuild must make of it. The expand, control and scale flags are applied to
// both axes, so they shape the cross results as well.
struct LinearCase
{
    const char* name;
    bool vertical;
    int32_t padding[4]; // left, right, top, bottom
    // Counted between children and not after the last: three children have two gaps, an empty
    // group none.
    float spacing;
    bool expand, control, useScale;
    TE::TextAnchor alignment;
    float length; // of the group's rect along the layout axis; the cross length is 50
    std::vector<Child> children;
    // Along the layout axis, padding and spacing included: padding 10 + 10, two gaps of 5 and
    // preferred sizes of 60 give 90.
    float totalMin, totalPreferred, totalFlexible;
    std::vector<Span> placed; // of the children that take part
    std::vector<Span> cross;  // along the cross axis; empty: not checked
};

constexpr auto kUpperLeft = TE::TextAnchor::UpperLeft;
// With padding 5 above and below, an expanded child gets 50 - 10 = 40 across, starting at 5.
constexpr float kCross = 50.0f;

// Three ways to share the length. Above the preferred size the surplus goes by flex: 100 - 70 = 30
// over a flex of 3 adds 10 to each, giving 20, 30 and 40. Between minimum and preferred the sizes
// are interpolated: (40 - 10) / (70 - 10) = 0.5 gives 5, 10 and 15. Without flex the surplus moves
// the start: 100 - 30 = 70 with a right alignment. Uncontrolled children are aligned within their
// share: a 10 wide child centred in a slot of 20 starts at 5.
const LinearCase kLinearCases[] = {
    {"the three children share the surplus by their forced flex",
     false, {0, 0, 0, 0}, 5.0f, true, true, false, kUpperLeft, 100.0f,
     {{0, 10, -1}, {0, 20, -1}, {0, 30, -1}},
     10.0f, 70.0f, 3.0f,
     {{0, 20}, {25, 30}, {60, 40}},
     {{0, 50}, {0, 50}, {0, 50}}},
    {"padding is kept on both sides",
     false, {10, 10, 5, 5}, 5.0f, true, true, false, kUpperLeft, 120.0f,
     {{0, 10, -1}, {0, 20, -1}, {0, 30, -1}},
     30.0f, 90.0f, 3.0f,
     {{10, 20}, {35, 30}, {70, 40}},
     {{5, 40}, {5, 40}, {5, 40}}},
    {"uncontrolled children keep their size and move within their slot",
     false, {0, 0, 0, 0}, 5.0f, true, false, false, TE::TextAnchor::UpperCenter, 100.0f,
     {{-1, -1, -1, 10}, {-1, -1, -1, 20}, {-1, -1, -1, 30}},
     70.0f, 70.0f, 3.0f,
     {{5, 10}, {30, 20}, {65, 30}},
     {}},
    {"narrower than preferred interpolates from the minimum",
     false, {0, 0, 0, 0}, 5.0f, false, true, false, kUpperLeft, 40.0f,
     {{0, 10, -1}, {0, 20, -1}, {0, 30, -1}},
     10.0f, 70.0f, 0.0f,
     {{0, 5}, {10, 10}, {25, 15}},
     // Not flexible across: the preferred height at the top.
     {{0, 10}, {0, 20}, {0, 30}}},
    {"narrower than the minimum overflows at the minimum",
     false, {0, 0, 0, 0}, 0.0f, false, true, false, kUpperLeft, 20.0f,
     {{10, 20, -1}, {10, 20, -1}, {10, 20, -1}},
     30.0f, 60.0f, 0.0f,
     {{0, 10}, {10, 10}, {20, 10}},
     {}},
    {"flexible space is shared by weight",
     false, {0, 0, 0, 0}, 0.0f, false, true, false, kUpperLeft, 100.0f,
     {{0, 0, 1}, {0, 0, 2}, {0, 0, 1}},
     0.0f, 0.0f, 4.0f,
     {{0, 25}, {25, 50}, {75, 25}},
     {}},
    {"without flex the surplus goes to the alignment",
     false, {0, 0, 0, 0}, 0.0f, false, true, false, TE::TextAnchor::LowerRight, 100.0f,
     {{0, 10, -1}, {0, 20, -1}},
     0.0f, 30.0f, 0.0f,
     {{70, 10}, {80, 20}},
     // Lower row: the bottom of the 50 high rect.
     {{40, 10}, {30, 20}}},
    {"an empty group is its padding, no spacing taken off",
     false, {3, 4, 1, 2}, 5.0f, true, true, false, kUpperLeft, 100.0f,
     {},
     7.0f, 7.0f, 0.0f,
     {},
     {}},
    {"a vertical group stacks downward from the top padding",
     true, {0, 0, 4, 6}, 5.0f, true, true, false, kUpperLeft, 100.0f,
     {{0, 10, -1}, {0, 20, -1}},
     15.0f, 45.0f, 2.0f,
     {{4, 37.5f}, {46.5f, 47.5f}},
     {{0, 50}, {0, 50}}},
    {"ignored and inactive children are left out",
     false, {0, 0, 0, 0}, 0.0f, false, true, false, kUpperLeft, 100.0f,
     {{0, 10, -1}, {0, 20, -1, 10, 1, Child::Ignored}, {0, 30, -1, 10, 1, Child::Inactive}, {0, 40, -1}},
     0.0f, 50.0f, 0.0f,
     {{0, 10}, {10, 40}},
     {}},
    {"scaled children take their scaled size in line",
     false, {0, 0, 0, 0}, 0.0f, false, true, true, kUpperLeft, 100.0f,
     {{0, 10, -1, 10, 2}, {0, 10, -1}},
     0.0f, 30.0f, 0.0f,
     // A size delta stays unscaled; the second starts after the first's scaled width.
     {{0, 10}, {20, 10}},
     {}},
};

class LayoutGroupTests : public CanvasUITest::GraphicFixture
{
protected:
    // Objects an earlier test left to the fixture's end marked their roots as they went.
    void SetUp() override
    {
        GraphicFixture::SetUp();
        // The queue is shared by all tests, and several of them compare its exact count, so each
        // has to start from an empty one.
        CanvasRebuildRegistry::LayoutQueue()->Clear();
    }
    TE::RectTransform* Rect(const char* name, TE::GameObject* parent = nullptr)
    {
        // The cast relies on RectObject giving the object a RectTransform as its transform.
        return static_cast<TE::RectTransform*>(RectObject(name, parent)->GetTransform());
    }
    // Makes a new object on each call, so a group given the result never shares its padding with
    // another group.
    static TE::RectOffset* Offset(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        TE::RectOffset* offset = TE::RectOffset::New();
        offset->SetLeft(left);
        offset->SetRight(right);
        offset->SetTop(top);
        offset->SetBottom(bottom);
        return offset;
    }
    // The child's leading edge and size on the axis, from its anchors at the parent's top-left.
    static Span SpanOf(TE::RectTransform* child, int32_t axis)
    {
        // Undoes the arithmetic of LayoutGroup::Place, scale included, so that the expectations
        // can be written as edges. The size comes back unscaled: position 30, size 10, pivot 0.5
        // and scale 2 read as edge 20, size 10.
        const TE::Vector2 size = child->GetSizeDelta();
        const TE::Vector2 pivot = child->GetPivot();
        const TE::Vector3 scale = child->GetLocalScale();
        if (axis == 0)
            return {child->GetAnchoredPosition().x - size.x * pivot.x * scale.x, size.x};
        // Y is negated so that edges count downward: position -22.75, size 37.5 and pivot 0.5 read
        // as edge 4.
        return {-child->GetAnchoredPosition().y - size.y * (1.0f - pivot.y) * scale.y, size.y};
    }
};

TEST_F(LayoutGroupTests, LinearGroupsTotalAndPlaceTheirChildren)
{
    for (const LinearCase& c : kLinearCases)
    {
        SCOPED_TRACE(c.name);
        TE::RectTransform* root = Rect("group");
        const int32_t axis = c.vertical ? 1 : 0;
        // The case's length lies along the layout axis, so a vertical group has its two sizes
        // swapped.
        TE::Vector2 size{c.length, kCross};
        if (c.vertical)
            size = {kCross, c.length};
        root->SetSizeDelta(size);
        LinearLayoutGroup* group;
        if (c.vertical)
            group = root->GetGameObject()->AddComponent<VerticalLayoutGroup>();
        else
            group = root->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
        group->SetPadding(Offset(c.padding[0], c.padding[1], c.padding[2], c.padding[3]));
        group->SetSpacing(c.spacing);
        group->SetExpandChildWidth(c.expand);
        group->SetExpandChildHeight(c.expand);
        group->SetControlChildWidth(c.control);
        group->SetControlChildHeight(c.control);
        group->SetUseChildScaleWidth(c.useScale);
        group->SetUseChildScaleHeight(c.useScale);
        group->SetChildAlignment(c.alignment);
        // Holds the children expected in the layout, in sibling order, which is the order of the
        // case's spans and of the group's own list.
        std::vector<TE::RectTransform*> placed;
        for (const Child& spec : c.children)
        {
            TE::RectTransform* child = Rect("child", root->GetGameObject());
            // Where the group controls sizes this is overwritten; where it does not, it is the
            // size the child keeps.
            child->SetSizeDelta({spec.sizeDelta, spec.sizeDelta});
            child->SetLocalScale({spec.scale, spec.scale, 1.0f});
            auto* source = child->GetGameObject()->AddComponent<SizeSource>();
            // The same sizes on both axes.
            source->minWidth = source->minHeight = spec.min;
            source->preferredWidth = source->preferredHeight = spec.preferred;
            source->flexibleWidth = source->flexibleHeight = spec.flexible;
            // The size source stays on the child that is left out, so a failed exclusion would
            // show in the totals: preferred 10 + 20 + 40 instead of 50.
            if (spec.presence == Child::Ignored)
                child->GetGameObject()->AddComponent<LayoutElement>()->SetExcludeFromLayout(true);
            else if (spec.presence == Child::Inactive)
                child->GetGameObject()->SetActive(false);
            else
                placed.push_back(child);
        }
        // Runs the passes at once on this root, without waiting for the queue to be worked off.
        LayoutRootRebuilder::RebuildNow(root);
        EXPECT_FLOAT_EQ(c.totalMin, group->GetTotalMinSize(axis));
        EXPECT_FLOAT_EQ(c.totalPreferred, group->GetTotalPreferredSize(axis));
        EXPECT_FLOAT_EQ(c.totalFlexible, group->GetTotalFlexibleSize(axis));
        // Asserted, not just expected, because the loop below indexes the case's spans by the
        // placed children.
        ASSERT_EQ(c.placed.size(), placed.size());
        ASSERT_EQ(static_cast<int32_t>(placed.size()), group->GetLayoutChildren()->Count());
        for (size_t i = 0; i < placed.size(); ++i)
        {
            SCOPED_TRACE(i);
            const Span along = SpanOf(placed[i], axis);
            EXPECT_FLOAT_EQ(c.placed[i].edge, along.edge);
            EXPECT_FLOAT_EQ(c.placed[i].size, along.size);
            // An empty cross list leaves that axis unchecked; otherwise it needs one span for each
            // placed child.
            if (!c.cross.empty())
            {
                // 1 - axis is the other axis: 0 becomes 1 and 1 becomes 0.
                const Span across = SpanOf(placed[i], 1 - axis);
                EXPECT_FLOAT_EQ(c.cross[i].edge, across.edge);
                EXPECT_FLOAT_EQ(c.cross[i].size, across.size);
            }
            // Every placed child hangs from the parent's top-left corner.
            EXPECT_EQ(0.0f, placed[i]->GetAnchorMin().x);
            EXPECT_EQ(1.0f, placed[i]->GetAnchorMax().y);
        }
        // Destroyed at once, so no group of one case is still alive when the next is built.
        TE::Object::DestroyImmediate(root->GetGameObject());
    }
    EXPECT_TRUE(Errors().empty());
}

struct GridCase
{
    const char* name;
    GridCorner corner;
    GridAxis startAxis;
    GridConstraint constraint;
    // Has no effect under the flexible constraint: the last case passes 2 and still gets four
    // columns.
    int32_t count;
    int32_t children;
    TE::Vector2 cellSize;
    TE::Vector2 spacing;
    // In child order, with a space after each pair, the last included, since the test builds its
    // string the same way.
    const char* cells; // each child's "column,row " in the grid
    float totalMinWidth, totalPreferredWidth, totalHeight;
};

// Seven cells in three columns need three rows, so from a lower corner the first child is in row
// 2. The flexible case fits (70 + 5) / (30 + 5) = 2.1, so two columns; five cells then take three
// rows, 3 * 10 + 2 * 2 = 34 high. Its preferred width of 100 is three columns, 3 * 30 + 2 * 5, and
// its minimum is a single cell. In the last case the step is 10 - 15 = -5, so no column count can
// be worked out from the width, and two overlapping columns give the preferred 2 * 10 - 15 = 5.
const GridCase kGridCases[] = {
    {"three fixed columns from the upper left", GridCorner::UpperLeft, GridAxis::Horizontal, GridConstraint::FixedColumnCount, 3, 7,
     {10, 10}, {0, 0}, "0,0 1,0 2,0 0,1 1,1 2,1 0,2 ", 30, 30, 30},
    {"from the upper right", GridCorner::UpperRight, GridAxis::Horizontal, GridConstraint::FixedColumnCount, 3, 7, {10, 10}, {0, 0},
     "2,0 1,0 0,0 2,1 1,1 0,1 2,2 ", 30, 30, 30},
    {"from the lower left", GridCorner::LowerLeft, GridAxis::Horizontal, GridConstraint::FixedColumnCount, 3, 7, {10, 10}, {0, 0},
     "0,2 1,2 2,2 0,1 1,1 2,1 0,0 ", 30, 30, 30},
    {"from the lower right the first child is bottom right", GridCorner::LowerRight, GridAxis::Horizontal,
     GridConstraint::FixedColumnCount, 3, 7, {10, 10}, {0, 0}, "2,2 1,2 0,2 2,1 1,1 0,1 2,0 ", 30, 30, 30},
    {"columns first", GridCorner::UpperLeft, GridAxis::Vertical, GridConstraint::FixedColumnCount, 3, 7, {10, 10}, {0, 0},
     "0,0 0,1 0,2 1,0 1,1 1,2 2,0 ", 30, 30, 30},
    {"two fixed rows over five leave the sixth cell empty", GridCorner::UpperLeft, GridAxis::Horizontal, GridConstraint::FixedRowCount,
     2, 5, {10, 10}, {0, 0}, "0,0 1,0 2,0 0,1 1,1 ", 30, 30, 20},
    {"flexible: as many columns as fit, with spacing", GridCorner::UpperLeft, GridAxis::Horizontal, GridConstraint::Flexible, 2, 5,
     {30, 10}, {5, 2}, "0,0 1,0 0,1 1,1 0,2 ", 30, 100, 34},
    {"flexible with no positive step puts everything in one row", GridCorner::UpperLeft, GridAxis::Horizontal, GridConstraint::Flexible,
     2, 4, {10, 10}, {-15, 0}, "0,0 1,0 2,0 3,0 ", 10, 5, 10},
};

TEST_F(LayoutGroupTests, GridCellsFromEachCornerAndUnderEachConstraint)
{
    for (const GridCase& c : kGridCases)
    {
        SCOPED_TRACE(c.name);
        TE::RectTransform* root = Rect("grid");
        // The width decides the column count in the flexible cases; under a fixed count the cells
        // do not depend on it.
        root->SetSizeDelta({70.0f, 100.0f});
        auto* grid = root->GetGameObject()->AddComponent<GridLayoutGroup>();
        grid->SetStartCorner(c.corner);
        grid->SetStartAxis(c.startAxis);
        grid->SetConstraint(c.constraint);
        grid->SetConstraintCount(c.count);
        grid->SetCellSize(c.cellSize);
        grid->SetSpacing(c.spacing);
        std::vector<TE::RectTransform*> children;
        for (int32_t i = 0; i < c.children; ++i)
            children.push_back(Rect("cell", root->GetGameObject()));
        LayoutRootRebuilder::RebuildNow(root);
        EXPECT_FLOAT_EQ(c.totalMinWidth, grid->GetMinWidth());
        EXPECT_FLOAT_EQ(c.totalPreferredWidth, grid->GetPreferredWidth());
        EXPECT_FLOAT_EQ(c.totalHeight, grid->GetMinHeight());
        // Negative stands for not set: a grid never asks for a share of surplus width.
        EXPECT_EQ(-1.0f, grid->GetFlexibleWidth());
        std::string cells;
        // Cell plus gap is the distance between neighbouring cells, so dividing an edge by it
        // gives the column or row.
        const float stepX = c.cellSize.x + c.spacing.x;
        const float stepY = c.cellSize.y + c.spacing.y;
        for (TE::RectTransform* child : children)
        {
            EXPECT_TRUE(child->GetSizeDelta().Equals(c.cellSize));
            const Span x = SpanOf(child, 0);
            const Span y = SpanOf(child, 1);
            // No padding is set and the alignment is left at its upper-left default, so the grid
            // starts at 0 and the edges are whole multiples of the step. A negative step works
            // too: edges 0, -5, -10 and -15 over -5 give columns 0 to 3.
            cells += std::to_string(static_cast<int>(x.edge / stepX)) + "," + std::to_string(static_cast<int>(y.edge / stepY)) + " ";
        }
        EXPECT_EQ(c.cells, cells);
        TE::Object::DestroyImmediate(root->GetGameObject());
    }
}

TEST_F(LayoutGroupTests, AnAlignedGridSitsCentredInThePaddedSurplus)
{
    TE::RectTransform* root = Rect("grid");
    root->SetSizeDelta({100.0f, 100.0f});
    auto* grid = root->GetGameObject()->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({20.0f, 20.0f});
    // Padding on the leading sides alone makes the two axes differ, and shows that centring is
    // done in what the padding leaves over, not in the whole rect.
    grid->SetPadding(Offset(10, 0, 6, 0));
    grid->SetChildAlignment(TE::TextAnchor::MiddleCenter);
    TE::RectTransform* only = Rect("cell", root->GetGameObject());
    LayoutRootRebuilder::RebuildNow(root);
    // One cell in 90 x 94 after the padding: centred there.
    EXPECT_FLOAT_EQ(10.0f + 35.0f, SpanOf(only, 0).edge);
    EXPECT_FLOAT_EQ(6.0f + 37.0f, SpanOf(only, 1).edge);
}

TEST_F(LayoutGroupTests, NestedGroupsAreSizedBottomUpInOneRebuild)
{
    TE::RectTransform* column = Rect("column");
    column->SetSizeDelta({200.0f, 300.0f});
    auto* vertical = column->GetGameObject()->AddComponent<VerticalLayoutGroup>();
    // Keeps the rows at their preferred heights. Their width is still expanded, which gives each
    // row the column's full 200.
    vertical->SetExpandChildHeight(false);
    vertical->SetSpacing(10.0f);
    std::vector<TE::RectTransform*> rows;
    // Padding 5 + 5 turns the cell heights of 30 and 40 into rows of 40 and 50.
    for (float height : {30.0f, 40.0f})
    {
        TE::RectTransform* row = Rect("row", column->GetGameObject());
        rows.push_back(row);
        auto* horizontal = row->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
        horizontal->SetPadding(Offset(0, 0, 5, 5));
        horizontal->SetExpandChildHeight(false);
        for (float width : {50.0f, 70.0f})
        {
            auto* cell = Rect("cell", row->GetGameObject())->GetGameObject()->AddComponent<SizeSource>();
            cell->preferredWidth = width;
            cell->preferredHeight = height;
        }
    }
    // Building the hierarchy marked the layout on its own; after the clear, the one mark below is
    // all that starts the rebuild.
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    // Marks a cell two levels down in the second row. The first row is checked as well, so the
    // mark has to climb to the column and not stop at the cell's own row.
    LayoutRootRebuilder::MarkForLayout(static_cast<TE::RectTransform*>(rows[1]->GetChild(0)));
    CanvasRebuildRegistry::RunRebuilds();
    // The rows' totals (cells plus padding) were there when the column read them.
    EXPECT_FLOAT_EQ(40.0f + 10.0f + 50.0f, vertical->GetPreferredHeight());
    // The widest row decides: both have cells of 50 + 70 = 120.
    EXPECT_FLOAT_EQ(120.0f, vertical->GetPreferredWidth());
    EXPECT_FLOAT_EQ(0.0f, SpanOf(rows[0], 1).edge);
    EXPECT_FLOAT_EQ(40.0f, SpanOf(rows[0], 1).size);
    // The second row starts after the first row's 40 and the spacing of 10.
    EXPECT_FLOAT_EQ(50.0f, SpanOf(rows[1], 1).edge);
    EXPECT_FLOAT_EQ(50.0f, SpanOf(rows[1], 1).size);
    // The rows were placed before their cells: each row's 200 width went to its two cells.
    auto* second = static_cast<TE::RectTransform*>(rows[1]->GetChild(1));
    EXPECT_FLOAT_EQ(200.0f, SpanOf(rows[1], 0).size);
    // The cells prefer 50 + 70 = 120 of the row's 200; the surplus of 80 gives 40 to each, so the
    // first is 90 wide and the second starts there.
    EXPECT_FLOAT_EQ(50.0f + 40.0f, SpanOf(second, 0).edge);
    EXPECT_FLOAT_EQ(5.0f, SpanOf(second, 1).edge);
    EXPECT_FLOAT_EQ(40.0f, SpanOf(second, 1).size);
    // Resizing the rows during the pass must not queue them again, which a nested group ensures by
    // not marking on its own size changes.
    EXPECT_EQ(0, CanvasRebuildRegistry::LayoutQueue()->Count());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LayoutGroupTests, SettingsMarkTheRootOnlyWhenTheyChange)
{
    TE::RectTransform* root = Rect("root");
    TE::RectTransform* inner = Rect("inner", root->GetGameObject());
    root->GetGameObject()->AddComponent<VerticalLayoutGroup>();
    auto* grid = inner->GetGameObject()->AddComponent<GridLayoutGroup>();
    EXPECT_FALSE(grid->GetIsRootGroup());
    // Two groups were enabled, but the inner one's mark climbs to the same root, which the queue
    // holds once.
    EXPECT_EQ(1, CanvasRebuildRegistry::LayoutQueue()->Count()) << "enabling marked the root";
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    // These three calls set the values a new grid already has, so they also pin its defaults:
    // cells of 100 by 100, a count of 2 and the upper-left alignment.
    grid->SetCellSize({100.0f, 100.0f});
    grid->SetConstraintCount(2);
    grid->SetChildAlignment(TE::TextAnchor::UpperLeft);
    EXPECT_EQ(0, CanvasRebuildRegistry::LayoutQueue()->Count());
    // Raised to 1 before it is compared; 2 to 1 is a change and marks once.
    grid->SetConstraintCount(-4);
    EXPECT_EQ(1, grid->GetConstraintCount());
    EXPECT_EQ(1, CanvasRebuildRegistry::LayoutQueue()->Count());
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    grid->SetConstraintCount(0);
    EXPECT_EQ(0, CanvasRebuildRegistry::LayoutQueue()->Count()) << "0 stores 1, which it already holds";

    // A nested group leaves its own size changes to its parent; a root group marks itself.
    grid->OnRectTransformDimensionsChange();
    EXPECT_EQ(0, CanvasRebuildRegistry::LayoutQueue()->Count());
    // Without a parent the grid becomes its own root. The move itself may mark the layout, so the
    // queue is cleared again before the call under test.
    inner->SetParent(nullptr, false);
    EXPECT_TRUE(grid->GetIsRootGroup());
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    grid->OnRectTransformDimensionsChange();
    EXPECT_EQ(1, CanvasRebuildRegistry::LayoutQueue()->Count());
}

TEST_F(LayoutGroupTests, AChangeDuringALayoutPassMarksOnTheNextFrame)
{
    TE::RectTransform* root = Rect("root");
    root->SetSizeDelta({100.0f, 100.0f});
    auto* group = root->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
    // Changes the group's spacing from inside each layout pass: it reads 1 after the first rebuild
    // and 2 after the second.
    auto* changer = root->GetGameObject()->AddComponent<SpacingChanger>();
    // The cast gives Store the type of the field, since the variable holds the derived horizontal
    // group.
    Tarnix::Collector::Store(&changer->group, static_cast<LinearLayoutGroup*>(group));
    // Enabling the group has already queued its root, so no explicit mark is needed.
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_EQ(1.0f, group->GetSpacing());
    EXPECT_EQ(0, CanvasRebuildRegistry::LayoutQueue()->Count()) << "not queued into the pass that runs";
    // One frame is enough to take DelayedMarkDirty past its yield, and its second step queues the
    // root.
    Frame(0.02);
    EXPECT_EQ(1, CanvasRebuildRegistry::LayoutQueue()->Count());

    // The next rebuild applies the change (and makes the next one).
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_EQ(2.0f, group->GetSpacing());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LayoutGroupTests, ANullPaddingFailsThePassesWithANullReference)
{
    TE::RectTransform* root = Rect("root");
    auto* group = root->GetGameObject()->AddComponent<VerticalLayoutGroup>();
    Rect("child", root->GetGameObject());
    // The setter accepts the null without raising; the failure comes when a pass asks for the
    // padding.
    group->SetPadding(nullptr);
    // Position 0 means the raised text begins with the exception's full name; if nothing or
    // something else were raised, find would not return 0.
    EXPECT_EQ(0u, ScriptKitTest::Raised([&] { LayoutRootRebuilder::RebuildNow(root); }).find("System.NullReferenceException"));
}
} // namespace
