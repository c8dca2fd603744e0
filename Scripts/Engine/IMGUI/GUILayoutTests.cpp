// The automatic layout's tree measured and placed (the row and column cases worked by hand below,
// margins, stretching, rounding of halves to even), and its replay across the events of a pass
// through GUILayoutUtility and the automatic-layout controls.
#include "Scripts/Engine/IMGUI/GUILayoutEntry.h"

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Input/InputEvent.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Engine/Core/RectOffset.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUIAutoLayout.h"
#include "Scripts/Engine/IMGUI/GUILayoutUtility.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"

#include <gtest/gtest.h>

namespace TE = TrelmEngine;

namespace
{
// Supplies the screen size and the current event that GUILayoutUtility reads, plus builders for
// entries, margins and option arrays. Tests that measure a group directly do not depend on the
// event type; the replay tests set it with SetType before each phase.
class GUILayoutTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        LoadIMGUIModule();
        platform.screenWidth = 320;
        platform.screenHeight = 240;
        // One pixel per point makes the screen 320 by 240 in layout units too, because
        // ArrangeScreen divides the pixel size by this factor.
        GetGUIState(0).m_PixelsPerPoint = 1.0f;
        event = TE::Event::New(0);
        // GUILayoutUtility raises a NullReferenceException when there is no current event, so one
        // is installed before a test body runs.
        Tarnix::Collector::StoreReference(&TE::Event::s_Current, event);
    }
    void TearDown() override
    {
        // The current event is a static and would otherwise still refer to this test's event after
        // the fixture is gone.
        Tarnix::Collector::StoreReference(&TE::Event::s_Current, nullptr);
        ExportTest::Fixture::TearDown();
        UnloadIMGUIModule();
    }

    // Writes straight into the native event, so the next layout call sees the new type at once;
    // the event from SetUp must exist.
    void SetType(int32_t type) { static_cast<InputEvent*>(event->m_NativeEvent)->m_Type = type; }

    // An entry that does not stretch (a new style stretches its width).
    static TE::GUILayoutEntry* Entry(float minWidth, float maxWidth, float minHeight = 0.0f, float maxHeight = 0.0f, TE::GUIStyle* style = nullptr)
    {
        TE::GUILayoutEntry* entry =
            TE::GUILayoutEntry::New(minWidth, maxWidth, minHeight, maxHeight, style != nullptr ? style : TE::GUIStyle::GetEmptyStyle(), nullptr);
        // Cleared after construction, because the constructor takes the stretch weights from the
        // style. A test that wants stretching sets the weight afterwards.
        entry->m_StretchWidth = 0;
        entry->m_StretchHeight = 0;
        return entry;
    }

    // Each call makes a new style, so changing its margins cannot affect another entry or the
    // shared empty style.
    static TE::GUIStyle* StyleWithMargin(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        TE::GUIStyle* style = TE::GUIStyle::New();
        TE::RectOffset* margin = style->GetMargin();
        margin->SetLeft(left);
        margin->SetRight(right);
        margin->SetTop(top);
        margin->SetBottom(bottom);
        return style;
    }

    // Keeps the order of the list, which matters because a later option can override an earlier
    // one.
    static TE::GUIAutoLayoutOptions* Options(std::initializer_list<TE::GUIAutoLayoutOption*> options)
    {
        auto* array = TE::GUIAutoLayoutOptions::New(static_cast<int32_t>(options.size()));
        int32_t i = 0;
        for (TE::GUIAutoLayoutOption* option : options)
            Tarnix::Collector::StoreReference(&array->Data()[i++], option);
        return array;
    }

    TestPlatformCalls platform;
    TE::Event* event = nullptr;
};

// Compares the horizontal placement alone, so it can be used after PlaceX without any height pass.
void ExpectX(const TE::GUILayoutEntry* entry, float x, float width)
{
    EXPECT_FLOAT_EQ(x, entry->m_Rect.x);
    EXPECT_FLOAT_EQ(width, entry->m_Rect.width);
}
} // namespace

// Row, spacing 4, ranges (10, 10) and (20, 40): the sums are 10 + 4 + 20 = 34 and 10 + 4 + 40 = 54;
// in 60 the available width 56 puts t at (56 - 34) / 20, clamped to 1.
TEST_F(GUILayoutTests, ARowSharesItsWidthBetweenTheChildrensRanges)
{
    TE::GUILayoutGroup* row = TE::GUILayoutGroup::New();
    row->m_Vertical = false;
    row->m_Spacing = 4.0f;
    TE::GUILayoutEntry* first = Entry(10.0f, 10.0f);
    TE::GUILayoutEntry* second = Entry(20.0f, 40.0f);
    row->AddChild(first);
    row->AddChild(second);
    row->MeasureWidth();
    EXPECT_FLOAT_EQ(34.0f, row->m_ChildMinWidth);
    EXPECT_FLOAT_EQ(54.0f, row->m_ChildMaxWidth);
    EXPECT_FLOAT_EQ(34.0f, row->m_MinWidth);
    EXPECT_FLOAT_EQ(54.0f, row->m_MaxWidth);
    // The second child gets 20 + 1 * 20 = 40 and starts at 10 + 4 = 14. The clamp leaves 6 of the
    // 60 points unused, since neither child stretches.
    row->PlaceX(0.0f, 60.0f);
    ExpectX(first, 0.0f, 10.0f);
    ExpectX(second, 14.0f, 40.0f);

    // In 44 the available width 40 gives t = (40 - 34) / 20 = 0.3: the second child 20 + 6.
    row->PlaceX(0.0f, 44.0f);
    ExpectX(first, 0.0f, 10.0f);
    ExpectX(second, 14.0f, 26.0f);
}

// The space stands between two entries with margins, so the case covers both an entry that takes
// no margins and the collapsed margin that must survive across it.
TEST_F(GUILayoutTests, MarginsCollapseInARowAndSpacesTakeNoPart)
{
    TE::GUILayoutGroup* row = TE::GUILayoutGroup::New();
    row->m_Vertical = false;
    TE::GUILayoutEntry* a = Entry(10.0f, 10.0f, 0.0f, 0.0f, StyleWithMargin(3, 5, 0, 0));
    TE::GUILayoutEntry* space = Entry(7.0f, 7.0f);
    // Without this the space would count as an ordinary neighbour, and margins would be worked out
    // against it instead of between a and b.
    space->m_UsesMargins = false;
    TE::GUILayoutEntry* b = Entry(10.0f, 10.0f, 0.0f, 0.0f, StyleWithMargin(8, 2, 0, 0));
    row->AddChild(a);
    row->AddChild(space);
    row->AddChild(b);
    row->MeasureWidth();
    // a, the space's 7 without margins, then max(5, 8) before b.
    EXPECT_FLOAT_EQ(10.0f + 7.0f + 8.0f + 10.0f, row->m_ChildMinWidth);
    EXPECT_EQ(3, row->m_MarginLeftStored) << "an empty-style group passes its outer children's margins on";
    EXPECT_EQ(2, row->m_MarginRightStored);
    // The group is given exactly its own 35 points. The outer margins 3 and 2 are not part of that
    // width; they are left for the parent to apply, so a starts at 0 rather than 3.
    row->PlaceX(0.0f, row->m_MaxWidth);
    ExpectX(a, 0.0f, 10.0f);
    ExpectX(space, 10.0f, 7.0f);
    // The collapsed margin goes in front of b, after the space: 10 + 7 + 8 = 25.
    ExpectX(b, 25.0f, 10.0f);
}

// A new group is a column unless m_Vertical is cleared, so this test leaves the flag alone.
TEST_F(GUILayoutTests, AColumnTakesTheWidestChildAndFillsItsWidth)
{
    TE::GUILayoutGroup* column = TE::GUILayoutGroup::New();
    TE::GUILayoutEntry* narrow = Entry(10.0f, 20.0f, 5.0f, 5.0f, StyleWithMargin(2, 2, 1, 3));
    TE::GUILayoutEntry* wide = Entry(30.0f, 50.0f, 7.0f, 7.0f, StyleWithMargin(4, 1, 6, 0));
    TE::GUILayoutEntry* ignored = Entry(500.0f, 500.0f);
    // At 500 wide this entry would decide both ends of the column's range if it were counted.
    ignored->m_UsesMargins = false;
    column->AddChild(narrow);
    column->AddChild(wide);
    column->AddChild(ignored);
    column->MeasureWidth();
    // Widest with margins: 30 + 5 and 50 + 5; less the smallest margins (2 and 1).
    EXPECT_FLOAT_EQ(35.0f - 3.0f, column->m_ChildMinWidth) << "a child without margins does not count";
    EXPECT_FLOAT_EQ(55.0f - 3.0f, column->m_ChildMaxWidth);
    column->MeasureHeight();
    // 5, then max(3, 6) between, 7, then the space-like child's 0 heights.
    EXPECT_FLOAT_EQ(5.0f + 6.0f + 7.0f, column->m_ChildMinHeight);
    // The widened span starts at -2. The narrow child begins at -2 + 2 = 0 and could take 43 - 4 =
    // 39, but its maximum holds it at 20. The wide child begins at -2 + 4 = 2 and takes 43 - 5 =
    // 38, inside its range of 30 to 50.
    column->PlaceX(0.0f, 40.0f);
    column->PlaceY(0.0f, column->m_MaxHeight);
    // Widened by its own margins (2, 1): each child spans 43 less its own margins, within its range.
    ExpectX(narrow, 0.0f, 20.0f);
    ExpectX(wide, 2.0f, 38.0f);
    EXPECT_FLOAT_EQ(0.0f, narrow->m_Rect.y);
    // The first child's height 5 plus the larger of the touching margins, 3 and 6, gives 11.
    EXPECT_FLOAT_EQ(11.0f, wide->m_Rect.y);
}

// Across a row the tallest child counts no margins (unlike the widest child across a column);
// the smallest top and bottom margins pass on from an empty-style group, unless a width option
// was given: then they pad the heights instead.
TEST_F(GUILayoutTests, ARowTakesTheTallestChildWithoutItsMargins)
{
    struct Case
    {
        bool widthOptionGiven;
        float minHeight, maxHeight;
        int32_t storedTop, storedBottom;
    };
    // Both runs use the same children. The smallest margins are min(4, 1) = 1 on top and min(2, 3)
    // = 2 below: passed on in the first run, added to the heights as 3 in the second, where
    // nothing is left to store.
    for (const Case& c : {Case{false, 8.0f, 9.0f, 1, 2}, Case{true, 8.0f + 3.0f, 9.0f + 3.0f, 0, 0}})
    {
        TE::GUILayoutGroup* row = TE::GUILayoutGroup::New();
        row->m_Vertical = false;
        // Set directly instead of through TakeOptions, so that no width option changes the ranges
        // as well.
        row->m_WidthOptionGiven = c.widthOptionGiven;
        row->AddChild(Entry(0.0f, 0.0f, 5.0f, 9.0f, StyleWithMargin(0, 0, 4, 2)));
        // Its minimum is above its maximum on purpose. The row takes the largest minimum, 8 from
        // here, and the largest maximum, 9 from the other child, each on its own.
        row->AddChild(Entry(0.0f, 0.0f, 8.0f, 6.0f, StyleWithMargin(0, 0, 1, 3)));
        row->MeasureHeight();
        EXPECT_FLOAT_EQ(8.0f, row->m_ChildMinHeight) << c.widthOptionGiven;
        EXPECT_FLOAT_EQ(9.0f, row->m_ChildMaxHeight) << c.widthOptionGiven;
        EXPECT_FLOAT_EQ(c.minHeight, row->m_MinHeight) << c.widthOptionGiven;
        EXPECT_FLOAT_EQ(c.maxHeight, row->m_MaxHeight) << c.widthOptionGiven;
        EXPECT_EQ(c.storedTop, row->m_MarginTopStored) << c.widthOptionGiven;
        EXPECT_EQ(c.storedBottom, row->m_MarginBottomStored) << c.widthOptionGiven;
    }
}

// Spare space goes past a child's maximum once it has a weight: the plain entry ends at 11
// although its range stops at 10.
TEST_F(GUILayoutTests, StretchingSharesTheSpareWidthByWeight)
{
    TE::GUILayoutGroup* row = TE::GUILayoutGroup::New();
    row->m_Vertical = false;
    TE::GUILayoutEntry* plain = Entry(10.0f, 10.0f);
    plain->m_StretchWidth = 1;
    TE::GUILayoutEntry* spring = Entry(0.0f, 0.0f);
    spring->m_StretchWidth = 10000;
    row->AddChild(plain);
    row->AddChild(spring);
    row->MeasureWidth();
    EXPECT_EQ(10001, row->m_StretchSumX);
    // 10001 spare points: one per weight.
    row->PlaceX(0.0f, 10.0f + 10001.0f);
    ExpectX(plain, 0.0f, 11.0f);
    ExpectX(spring, 11.0f, 10000.0f);
}

// If the running position were rounded along with the rectangles, the third child would start at 2
// + 1 = 3. Kept exact, it reaches 2.5 + 1 = 3.5, and the gap between 3 and 4 in the results is
// expected.
TEST_F(GUILayoutTests, HalvesRoundToTheEvenNeighbourWhileTheRunningXStaysExact)
{
    TE::GUILayoutGroup* row = TE::GUILayoutGroup::New();
    row->m_Vertical = false;
    TE::GUILayoutEntry* children[3] = {Entry(2.5f, 2.5f), Entry(1.0f, 1.0f), Entry(1.0f, 1.0f)};
    for (TE::GUILayoutEntry* child : children)
        row->AddChild(child);
    row->MeasureWidth();
    row->PlaceX(0.0f, 4.5f);
    ExpectX(children[0], 0.0f, 2.0f);  // a width of 2.5 rounds to 2
    ExpectX(children[1], 2.0f, 1.0f);  // x 2.5 rounds to 2
    ExpectX(children[2], 4.0f, 1.0f);  // x 3.5 rounds to 4
}

// With no children there is nothing to add to the style's padding, so both ends of the width range
// are 3 + 4 and the minimum height is 1 + 2.
TEST_F(GUILayoutTests, AGroupWithoutChildrenMeasuresToItsPadding)
{
    TE::GUIStyle* padded = TE::GUIStyle::New();
    padded->GetPadding()->SetLeft(3);
    padded->GetPadding()->SetRight(4);
    padded->GetPadding()->SetTop(1);
    padded->GetPadding()->SetBottom(2);
    TE::GUILayoutGroup* group = TE::GUILayoutGroup::New();
    group->SetStyle(padded);
    group->MeasureWidth();
    group->MeasureHeight();
    EXPECT_FLOAT_EQ(7.0f, group->m_MinWidth);
    EXPECT_FLOAT_EQ(7.0f, group->m_MaxWidth);
    EXPECT_FLOAT_EQ(3.0f, group->m_MinHeight);
}

// The constructor's range of 5 to 8 is replaced by 20, and then the later minimum lifts it to 30.
// With the two width options swapped, the fixed width would have the last word.
TEST_F(GUILayoutTests, OptionsOverrideInOrder)
{
    TE::GUILayoutEntry* entry = TE::GUILayoutEntry::New(
        5.0f, 8.0f, 0.0f, 0.0f, TE::GUIStyle::GetEmptyStyle(),
        Options({TE::GUIAutoLayout::OptionFixedWidth(20.0f), TE::GUIAutoLayout::OptionMinWidth(30.0f), TE::GUIAutoLayout::OptionStretchHeight(true)}));
    EXPECT_FLOAT_EQ(30.0f, entry->m_MinWidth);
    EXPECT_FLOAT_EQ(30.0f, entry->m_MaxWidth) << "a minimum above the maximum raises it";
    EXPECT_EQ(0, entry->m_StretchWidth);
    EXPECT_EQ(1, entry->m_StretchHeight);
    // The option keeps its flag as a boxed integer, so it must be unboxed as int32_t and not as
    // bool.
    EXPECT_EQ(0, Tarnix::UnboxAs<int32_t>(TE::GUIAutoLayout::OptionStretchWidth(false)->m_Value));
}

// The same calls are made twice: under the layout event they declare entries, under the repaint
// event they read the placed rectangles back by position. The sizes passed the second time are not
// used to find an entry.
TEST_F(GUILayoutTests, ALaterEventReplaysTheLayoutEventsRectangles)
{
    SetType(TE::kEventLayout);
    TE::GUILayoutUtility::BeginPass(77);
    const TE::Rect placeholder = TE::GUILayoutUtility::ReserveRect(10.0f, 5.0f, TE::GUIStyle::GetEmptyStyle(), nullptr);
    EXPECT_FLOAT_EQ(1.0f, placeholder.width);
    // The direction is set here and not again on repaint, because the replay returns this same
    // group object.
    TE::GUILayoutUtility::BeginGroup(TE::GUIStyle::GetEmptyStyle(), nullptr, TE::GUILayoutGroup::StaticClass())->m_Vertical = false;
    TE::GUILayoutUtility::ReserveRect(20.0f, 6.0f, TE::GUIStyle::GetEmptyStyle(), nullptr);
    TE::GUILayoutUtility::ReserveRect(30.0f, 6.0f, TE::GUIStyle::GetEmptyStyle(), nullptr);
    TE::GUILayoutUtility::EndGroup();
    // Must run after the group is closed, so that the root is again the current top group and the
    // whole tree is arranged.
    TE::GUILayoutUtility::ArrangeScreen();
    TE::GUILayoutUtility::SelectRecord(77, false);

    SetType(TE::kEventRepaint);
    // With a repaint event this selects record 77 and keeps its tree; a layout event would have
    // replaced it with an empty one.
    TE::GUILayoutUtility::BeginPass(77);
    const TE::Rect first = TE::GUILayoutUtility::ReserveRect(10.0f, 5.0f, TE::GUIStyle::GetEmptyStyle(), nullptr);
    EXPECT_FLOAT_EQ(0.0f, first.y);
    EXPECT_FLOAT_EQ(5.0f, first.height);
    TE::GUILayoutUtility::BeginGroup(TE::GUIStyle::GetEmptyStyle(), nullptr, TE::GUILayoutGroup::StaticClass());
    const TE::Rect second = TE::GUILayoutUtility::ReserveRect(20.0f, 6.0f, TE::GUIStyle::GetEmptyStyle(), nullptr);
    const TE::Rect third = TE::GUILayoutUtility::ReserveRect(30.0f, 6.0f, TE::GUIStyle::GetEmptyStyle(), nullptr);
    // The row follows the first control in the root column, whose height is 5.
    EXPECT_FLOAT_EQ(5.0f, second.y);
    EXPECT_FLOAT_EQ(20.0f, third.x) << "the row placed its second entry after the first";
    EXPECT_FLOAT_EQ(30.0f, third.width);

    // One more control than the layout event declared.
    EXPECT_NE(std::string::npos, ExportTest::RaisedBy([] {
                  // Both children of the open row have been read, so its cursor is past the end
                  // and the next request raises instead of returning a wrong rectangle.
                  TE::GUILayoutUtility::ReserveRect(1.0f, 1.0f, TE::GUIStyle::GetEmptyStyle(), nullptr);
              }).find("System.ArgumentException: Layout replay overran"));
    TE::GUILayoutUtility::EndGroup();

    SetType(TE::kEventUsed);
    // The root's two children have been read as well, so an answer without an exception shows that
    // a used event leaves the cursor alone.
    EXPECT_FLOAT_EQ(1.0f, TE::GUILayoutUtility::ReserveRect(10.0f, 5.0f, TE::GUIStyle::GetEmptyStyle(), nullptr).height)
        << "a used event answers the placeholder";
}

// BeginPass puts the root on the stack of open groups, so the first EndGroup closes the root
// itself without an error, and the second finds the stack empty.
TEST_F(GUILayoutTests, ClosingAGroupThatIsNotOpenLogsAndTheLastCloseLeavesAFreshGroup)
{
    SetType(TE::kEventLayout);
    TE::GUILayoutUtility::BeginPass(78);
    TE::GUILayoutGroup* top = TE::GUILayoutUtility::GetTopGroup();
    TE::GUILayoutUtility::EndGroup();
    // The replacement has no children and is not on the stack, so a later call still has a group
    // to add to.
    EXPECT_NE(top, TE::GUILayoutUtility::GetTopGroup());
    EXPECT_EQ(0, TE::GUILayoutUtility::GetTopGroup()->GetChildCount());
    // Created after the first close, so the count covers the second one alone.
    TestLogCapture log;
    TE::GUILayoutUtility::EndGroup();
    EXPECT_EQ(1u, log.Count());
}

// The group may be made narrower than its content needs, since its own range no longer follows the
// content's minimum.
TEST_F(GUILayoutTests, AScrollGroupNarrowerThanItsContentShowsTheHorizontalBar)
{
    TE::GUIScrollGroup* scroll = TE::GUIScrollGroup::New();
    Tarnix::Collector::StoreReference(&scroll->m_BarXStyle, TE::GUIStyle::New());
    Tarnix::Collector::StoreReference(&scroll->m_BarYStyle, TE::GUIStyle::New());
    TE::GUILayoutEntry* content = Entry(100.0f, 200.0f, 10.0f, 10.0f);
    scroll->AddChild(content);
    scroll->MeasureWidth();
    EXPECT_FLOAT_EQ(100.0f, scroll->m_ContentMinWidth);
    EXPECT_FLOAT_EQ(200.0f, scroll->m_ContentMaxWidth);
    EXPECT_FLOAT_EQ(32.0f, scroll->m_MinWidth) << "a measured minimum above 32 is reported as 32";
    // 60 is less than the content's minimum of 100, so the bar appears. The group keeps its 60
    // points while the child is placed in 100, its minimum.
    scroll->PlaceX(0.0f, 60.0f);
    EXPECT_TRUE(scroll->m_ShowBarX);
    EXPECT_FLOAT_EQ(60.0f, scroll->m_Rect.width);
    EXPECT_FLOAT_EQ(100.0f, scroll->m_ViewWidth);
    ExpectX(content, 0.0f, 100.0f);

    TE::GUIScrollGroup* sized = TE::GUIScrollGroup::New();
    // Taken before measuring, as the layout event does when it opens a group; the measure must
    // then leave 50 in place rather than lower it to 32.
    sized->TakeOptions(Options({TE::GUIAutoLayout::OptionMinWidth(50.0f)}));
    sized->AddChild(Entry(100.0f, 200.0f));
    sized->MeasureWidth();
    EXPECT_FLOAT_EQ(50.0f, sized->m_MinWidth) << "an option's minimum stays";
}
