// Grids, tables and wrap content over quad widgets: cell positions by arrangement, line length
// and pivot, snapping with halves to even, no animation at Start, removal of a stranger, tables
// sized by their cells (columns, padding, alignment, sorting, pivot, one layout a frame), wrap
// content carrying items across the list with their real indices and its index limits, and
// hostile stored sizes and counts.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Reflection.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/layout/UITable.h"
#include "Scripts/Kits/Oxbel/layout/UIWrapContent.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace LayoutTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;
using Tarnix::Collector;
using Points = std::vector<std::pair<float, float>>;

// Shared ground for the layout tests: a material for the quads and one panel that the holders hang
// under. A test fills a holder with children, calls the layout component's messages by hand and
// reads back local positions.
class LayoutTests : public OxbelTest::WidgetFixture
{
protected:
    // The base fixture goes first, since the material and the panel are made with its helpers.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        material = NewMaterial("M");
        panel = NewPanel("panel");
    }
    // A child of parent: a w x h quad (centred on its object) at (x, y).
    TE::Transform* Child(TE::GameObject* parent, const char* name, int32_t w = 10, int32_t h = 10, float x = 0, float y = 0)
    {
        QuadTestWidget* quad = NewQuad(name, parent, 0, material);
        quad->SetDimensions(w, h);
        quad->GetTransform()->SetLocalPosition({x, y, 0});
        return quad->GetTransform();
    }
    // Parented without keeping the world position, so the holder's local values are those it was
    // created with.
    TE::GameObject* Holder(const char* name)
    {
        TE::GameObject* object = NewWrapped(name);
        object->GetTransform()->SetParent(panel->GetTransform(), false);
        return object;
    }
    // The points come in child order, not in the order a layout sorted the children. Expected
    // lists must be written the same way.
    static Points Positions(TE::GameObject* parent)
    {
        Points points;
        TE::Transform* t = parent->GetTransform();
        for (int32_t i = 0; i < t->GetChildCount(); ++i)
            points.push_back({t->GetChild(i)->GetLocalPosition().x, t->GetChild(i)->GetLocalPosition().y});
        return points;
    }
    template<class Callback>
    Callback* PlayOf(OxbelTest::CallRecorder* recorder)
    {
        // Binds the recorder's parameterless OnPlay to whichever callback type the component under
        // test takes, so one recorder serves them all.
        return static_cast<Callback*>(Tarnix::CreateDelegate(Callback::StaticClass(), recorder, recorder->GetClass()->FindOwnMethod("OnPlay", 0)));
    }

    TE::Material* material = nullptr;
    UIPanel* panel = nullptr;
};

// With a line limit, a horizontal grid puts child i in column i % perLine and row i / perLine,
// rows going down. At 2 a line with 200-unit cells, child 3 lands in column 1, row 1, at (200,
// -200). A vertical grid swaps the two roles, so child 4 starts the third column at (400, 0). A
// limit of 0 or below gives a single line.
TEST_F(LayoutTests, AGridFillsItsCellsByArrangementLineLengthAndPivot)
{
    struct Case
    {
        UIGrid::Arrangement arrangement;
        int32_t perLine;
        int32_t pivot;
        Points expected;
    };
    const Case cases[] = {
        {UIGrid::Arrangement::Horizontal, 2, 0, {{0, 0}, {200, 0}, {0, -200}, {200, -200}, {0, -400}}},
        // The centre pivot: maxX 1, maxY 2, the block shifted by (100, -200).
        {UIGrid::Arrangement::Horizontal, 2, 4, {{-100, 200}, {100, 200}, {-100, 0}, {100, 0}, {-100, -200}}},
        {UIGrid::Arrangement::Horizontal, 0, 0, {{0, 0}, {200, 0}, {400, 0}, {600, 0}, {800, 0}}},
        {UIGrid::Arrangement::Vertical, 0, 0, {{0, 0}, {0, -200}, {0, -400}, {0, -600}, {0, -800}}},
        {UIGrid::Arrangement::Vertical, 2, 0, {{0, 0}, {0, -200}, {200, 0}, {200, -200}, {400, 0}}},
        {UIGrid::Arrangement::Horizontal, -1, 0, {{0, 0}, {200, 0}, {400, 0}, {600, 0}, {800, 0}}},
    };
    for (const Case& c : cases)
    {
        TE::GameObject* holder = Holder("grid");
        for (int32_t i = 0; i < 5; ++i)
            Child(holder, ("c" + std::to_string(i)).c_str());
        auto* grid = holder->AddComponent<UIGrid>();
        grid->arrangement = int32_t(c.arrangement);
        grid->maxPerLine = c.perLine;
        grid->pivot = c.pivot;
        // Start lays out within the call, so the positions can be read without stepping a frame.
        grid->Start();
        EXPECT_EQ(c.expected, Positions(holder)) << "arrangement " << int32_t(c.arrangement) << ", " << c.perLine << " per line, pivot " << c.pivot;
        EXPECT_FALSE(grid->GetEnabled()) << "laid out and idle";
    }
}

TEST_F(LayoutTests, CellSnapRoundsHalvesToEvenAndACellOfZeroLeavesItsAxis)
{
    TE::GameObject* holder = Holder("snap");
    // 250 / 100 is 2.5 and goes to the even 2, giving 200; 350 / 100 is 3.5 and goes to 4, giving
    // 400. Rounding halves up would give 300 for the first. The y values stay because the cell
    // height is 0.
    Child(holder, "a", 10, 10, 250, 37);
    Child(holder, "b", 10, 10, 350, -12);
    auto* grid = holder->AddComponent<UIGrid>();
    grid->arrangement = int32_t(UIGrid::Arrangement::CellSnap);
    grid->sorting = int32_t(UIGrid::Sorting::Alphabetic);
    grid->cellWidth = 100;
    grid->cellHeight = 0;
    grid->Start();
    EXPECT_EQ((Points{{200, 37}, {400, -12}}), Positions(holder));
}

TEST_F(LayoutTests, AGridAnimatesOnlyAfterStartAndNotWhatIsAlreadyInItsCell)
{
    TE::GameObject* holder = Holder("smooth");
    TE::Transform* first = Child(holder, "a");
    TE::Transform* second = Child(holder, "b");
    auto* grid = holder->AddComponent<UIGrid>();
    grid->animateSmoothly = true;
    grid->Start();
    EXPECT_EQ((Points{{0, 0}, {200, 0}}), Positions(holder)) << "Start places at once";
    EXPECT_FALSE(IsLive(second->GetComponent<SpringPosition>()));
    EXPECT_TRUE(grid->animateSmoothly) << "restored";
    // The first child is put a hair off its cell at (0, 0) and the second well away from its own
    // at (200, 0), so one layout shows both outcomes.
    first->SetLocalPosition({0.005f, 0, 0});
    second->SetLocalPosition({50, 50, 0});
    // The request only enables the grid; the layout itself happens in the Update below.
    grid->SetRepositionNow(true);
    EXPECT_TRUE(grid->GetEnabled());
    grid->Update();
    EXPECT_FALSE(IsLive(first->GetComponent<SpringPosition>())) << "within 0.01 of its cell";
    EXPECT_EQ(0.0f, first->GetLocalPosition().x) << "placed at once";
    auto* spring = second->GetComponent<SpringPosition>();
    ASSERT_TRUE(IsLive(spring));
    EXPECT_EQ(200.0f, spring->target.x);
    EXPECT_EQ(15.0f, spring->strength);
    EXPECT_TRUE(spring->useUnscaledTime && spring->updateScrollView);

    // Moved off its cell on purpose: if the failed removal laid the grid out again, x would return
    // to 0.
    first->SetLocalPosition({3, 3, 0});
    TE::GameObject* stranger = NewWrapped("stranger");
    EXPECT_FALSE(grid->RemoveChild(stranger->GetTransform()));
    EXPECT_EQ(3.0f, first->GetLocalPosition().x) << "nothing moved";
    EXPECT_EQ(1, grid->GetIndex(second));
    // Two children make 2 the first index past the end.
    EXPECT_EQ(nullptr, grid->GetChild(2));
    EXPECT_EQ(nullptr, grid->GetChild(-1));
}

TEST_F(LayoutTests, HostileGridSizesGiveFinitePositions)
{
    // Both a wrapped grid and a single line are tried, since they compute their extents
    // differently. An infinite cell is a trap even for the first child, because 0 times infinity
    // is NaN.
    for (int32_t perLine : {2, -1})
        for (float size : {0.0f, NAN, INFINITY, 1e30f})
        {
            TE::GameObject* holder = Holder("hostile");
            for (int32_t i = 0; i < 4; ++i)
                Child(holder, "c");
            auto* grid = holder->AddComponent<UIGrid>();
            grid->cellWidth = size;
            grid->cellHeight = size;
            grid->maxPerLine = perLine;
            // A pivot other than 0 brings the block's shift into play, so its arithmetic meets the
            // strange sizes too.
            grid->pivot = 8;
            grid->Start();
            for (auto [x, y] : Positions(holder))
                EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << size << " with " << perLine << " a line";
        }
    // A negative line length is no limit: one line.
    TE::GameObject* holder = Holder("negative");
    for (int32_t i = 0; i < 3; ++i)
        Child(holder, "c");
    auto* grid = holder->AddComponent<UIGrid>();
    grid->cellWidth = 10;
    grid->cellHeight = 10;
    grid->maxPerLine = -1;
    grid->Start();
    EXPECT_EQ((Points{{0, 0}, {10, 0}, {20, 0}}), Positions(holder));
}

// In one row each child is centred in a column as wide as itself: widths 10, 20 and 30 give x of
// 5, 10 + 10 = 20 and 30 + 15 = 45. Padding counts on both sides of a cell, so with 5 the first
// column is 20 wide and the second child sits at 20 + 5 + 10 = 35.
TEST_F(LayoutTests, ATableSizesColumnsAndRowsByTheirCells)
{
    struct Case
    {
        int32_t columns;
        TE::Vector2 padding;
        int32_t alignment;
        Points expected;
    };
    // Children 10, 20 and 30 wide, 10 high, centred on their objects.
    const Case cases[] = {
        {0, {0, 0}, 0, {{5, -5}, {20, -5}, {45, -5}}},
        {-5, {0, 0}, 0, {{5, -5}, {20, -5}, {45, -5}}},
        {0, {5, 0}, 0, {{10, -5}, {35, -5}, {70, -5}}},
        {1, {0, 0}, 0, {{5, -5}, {10, -15}, {15, -25}}},
        // Centred in a 30-wide column.
        {1, {0, 0}, 4, {{15, -5}, {15, -15}, {15, -25}}},
    };
    // With one column the width is that of the widest child, 30. Alignment 0 leaves the children
    // at its left edge, at x 5, 10 and 15. A negative column count acts like 0, a single row.
    for (const Case& c : cases)
    {
        TE::GameObject* holder = Holder("table");
        Child(holder, "a", 10, 10);
        Child(holder, "b", 20, 10);
        Child(holder, "c", 30, 10);
        auto* table = holder->AddComponent<UITable>();
        table->columns = c.columns;
        table->padding = c.padding;
        table->cellAlignment = c.alignment;
        table->Start();
        EXPECT_EQ(c.expected, Positions(holder)) << c.columns << " columns, padding " << c.padding.x << ", alignment " << c.alignment;
    }
}

TEST_F(LayoutTests, ATableRowsByColumnsSortsAndShiftsToItsPivot)
{
    TE::GameObject* holder = Holder("rows");
    // Child i starts at y = i, so sorting by height reverses the order of creation.
    for (int32_t i = 0; i < 5; ++i)
        Child(holder, ("r" + std::to_string(i)).c_str(), 10, 10, 0, float(i));
    auto* table = holder->AddComponent<UITable>();
    table->columns = 2;
    table->sorting = int32_t(UITable::Sorting::Vertical);
    // The points below are in child order: r0 is laid out last, alone in the third row, yet comes
    // first in the list as (5, -25).
    table->Start();
    // Greatest y first: r4 r3 / r2 r1 / r0.
    EXPECT_EQ((Points{{5, -25}, {15, -15}, {5, -15}, {15, -5}, {5, -5}}), Positions(holder));

    TE::GameObject* block = Holder("block");
    Child(block, "a", 50, 40);
    Child(block, "b", 50, 40);
    auto* centred = block->AddComponent<UITable>();
    // Unshifted, the two centres are (25, -20) and (75, -20). Moving the block by (-50, 20) puts
    // them at (-25, 0) and (25, 0).
    centred->pivot = 4;
    centred->Start();
    // 100 x 40 from (0, 0) to (100, -40): its centre moved onto the origin.
    EXPECT_EQ((Points{{25 - 50, -20 + 20}, {75 - 50, -20 + 20}}), Positions(block));
}

TEST_F(LayoutTests, SeveralRequestsInAFrameCostOneTableLayout)
{
    TE::GameObject* holder = Holder("table");
    Child(holder, "a");
    auto* table = holder->AddComponent<UITable>();
    table->Start();
    auto* recorder = NewComponent<OxbelTest::CallRecorder>("layouts");
    // Attached after Start, so the layout done there is not recorded.
    Collector::StoreReference(&table->onReposition, PlayOf<UITableRepositionCallback>(recorder));
    // Empties the record, leaving only what the requests below cause.
    ScriptKitTest::Take();
    for (int32_t i = 0; i < 3; ++i)
        table->SetRepositionNow(true);
    table->LateUpdate();
    // The second step finds no request pending and must add no call.
    table->LateUpdate();
    EXPECT_EQ((std::vector<std::string>{"layouts play"}), ScriptKitTest::Take());
    EXPECT_FALSE(table->GetEnabled());
}

// Ten items at y 0 down to -900 span 1000 units, so an item wraps once it is more than 500 from
// the view's centre, and moves by 1000.
class WrapContentTests : public LayoutTests
{
protected:
    // A vertical view 300 high over ten items 100 apart.
    void SetUp() override
    {
        LayoutTests::SetUp();
        panel->SetClipping(int32_t(UIPanel::ClipMode::ConstrainOnly));
        // Centred on y -100 and 300 high, the region runs from 50 down to -250.
        panel->SetBaseClipRegion({0, -100, 200, 300});
        view = panel->GetGameObject()->AddComponent<UIScrollView>();
        view->axes = int32_t(UIScrollView::ScrollAxes::Vertical);
        holder = Holder("wrap");
        for (int32_t i = 0; i < 10; ++i)
            Child(holder, ("item " + std::to_string(i)).c_str(), 100, 100, 0, -100.0f * float(i));
        // Added after the items exist, as its Start collects the holder's children.
        wrap = holder->AddComponent<UIWrapContent>();
    }
    float ItemY(int32_t i) { return holder->GetTransform()->GetChild(i)->GetLocalPosition().y; }

    UIScrollView* view = nullptr;
    TE::GameObject* holder = nullptr;
    UIWrapContent* wrap = nullptr;
};

// Item 7 at -700 is 600 from the centre and moves up to 300. Item 6 at -600 is exactly 500 away,
// which is not past the limit, so it stays.
TEST_F(WrapContentTests, ItemsScrolledPastHalfTheListMoveToTheOtherEnd)
{
    wrap->cullContent = false;
    wrap->Start();
    EXPECT_EQ(10, wrap->children->size);
    // The view's centre is at -100: the last three items, more than 500 below it, go to the top.
    EXPECT_EQ(-600.0f, ItemY(6));
    EXPECT_EQ(300.0f, ItemY(7));
    EXPECT_EQ(100.0f, ItemY(9));
    // Scrolling the list up by 100 a step keeps every item within 500 of the view's centre.
    for (int32_t step = 1; step <= 6; ++step)
    {
        view->MoveBy({0, 100, 0});
        // Moving the content up by 100 lowers the view's centre by 100 in the holder's space.
        const float centre = -100.0f - 100.0f * float(step);
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_LE(std::fabs(ItemY(i) - centre), 500.0f) << "step " << step << " item " << i;
    }
    // The centre is now at -700. Item 9, last at 100, has gone back down by 1000 to -900; item 0
    // has gone from 0 to -1000.
    EXPECT_EQ(-900.0f, ItemY(9)) << "back below, as real index -9";
    EXPECT_EQ(-1000.0f, ItemY(0));
    EXPECT_EQ(-1100.0f, ItemY(1));
    EXPECT_FALSE(view->keepInsideClip) << "no limits: endless";
}

TEST_F(WrapContentTests, TheIndexRangeStopsTheWrapAndKeepsTheContentInside)
{
    wrap->cullContent = false;
    // The real index of an item is its y over 100, so the range allows y from -1000 to 0. Item 7
    // would wrap to 300, index 3, and is refused.
    wrap->minIndex = -10;
    wrap->maxIndex = 0;
    wrap->Start();
    EXPECT_EQ(-700.0f, ItemY(7)) << "real index 3 is outside the range: it stays";
    EXPECT_TRUE(view->keepInsideClip);
    // The centre jumps to -700. Item 0 may go to -1000, but item 1 would need -1100, index -11,
    // and stays at -100 although it is 600 away.
    view->MoveBy({0, 600, 0});
    EXPECT_EQ(-1000.0f, ItemY(0)) << "-10 is inside the range";
    EXPECT_EQ(-100.0f, ItemY(1)) << "-11 is not";
    EXPECT_TRUE(view->keepInsideClip);
}

TEST_F(WrapContentTests, CullingSwitchesOffItemsOutsideTheViewAndStrangeSettingsStayFinite)
{
    // Culling is left at its default here. Item 0 lies inside the region, while item 6 at -600 is
    // below its lower edge of -250.
    wrap->Start();
    EXPECT_TRUE(holder->GetTransform()->GetChild(0)->GetGameObject()->GetActiveSelf());
    EXPECT_FALSE(holder->GetTransform()->GetChild(6)->GetGameObject()->GetActiveSelf()) << "600 below the view's centre";

    view->axes = int32_t(UIScrollView::ScrollAxes::Both);
    // Turned on beforehand, so that finding it off shows the wrap pass itself cleared it.
    view->keepInsideClip = true;
    wrap->SortBasedOnScrollMovement();
    // A size of 0 makes the whole list's extent 0, and a division by it would leave infinite or
    // NaN positions.
    wrap->itemSize = 0;
    wrap->WrapItems();
    EXPECT_FALSE(view->keepInsideClip) << "the wrap pass turns it off all the same";
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_TRUE(std::isfinite(ItemY(i)));
}
} // namespace LayoutTest
