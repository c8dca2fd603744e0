// The stacking sizer: sizes by fixed extent, percentage and weight (the published table of its
// cases), weights that sum to zero, the cross axis stretched or kept, pinned grandchildren
// following their layout, the content size, and registering, inserting and detaching children.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/ui/LayoutTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayoutGroup.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace PennaroLayoutGroupTest
{
using namespace Pennaro;
using namespace PennaroTest;
using TE::Vector3;
using Strings = std::vector<std::string>;

// How one child asks for its length: 'w' weight, 'p' percentage, 'f' fixed extent.
struct ChildRule
{
    char kind;
    float value;
};

class pnroUILayoutGroupTests : public LayoutFixture
{
protected:
    // A sizer whose rectangle is length long on its stacking axis and 50 across, at the origin.
    pnroUILayoutContainerSizer* NewSizer(bool alongX, float length, TE::Vector2 inset = {}, float gap = 0.0f)
    {
        auto* sizer = NewLayout<pnroUILayoutContainerSizer>("sizer");
        sizer->alongX = alongX;
        sizer->inset = inset;
        sizer->gap = gap;
        // A layout hangs down from its origin, so its height runs from a negative low y up to 0. A
        // column of length 100 gets (0, -100, 0) and (50, 0, 0), a row (0, -50, 0) and (100, 0,
        // 0).
        sizer->lowCorner = alongX ? Vector3{0, -50, 0} : Vector3{0, -length, 0};
        sizer->highCorner = alongX ? Vector3{length, 0, 0} : Vector3{50, 0, 0};
        return sizer;
    }

    pnroUILayout* Append(pnroUILayoutContainerSizer* sizer, ChildRule rule, const char* name = "child")
    {
        pnroUILayout* child = NewLayout(name);
        // The fixed slot keeps the extent the child already has, so the rule's value goes into the
        // child's corners; for the other two kinds it goes into the slot.
        pnroUILayoutSlot* slot = rule.kind == 'f' ? pnroUILayoutSlot::FixedExtentSlot() : NewSlot(nullptr);
        if (rule.kind == 'f')
            child->highCorner = sizer->alongX ? Vector3{rule.value, 0, 0} : Vector3{1, 0, 0};
        if (rule.kind == 'f' && !sizer->alongX)
            child->lowCorner = {0, -rule.value, 0};
        if (rule.kind == 'p')
            slot->sharePercent = rule.value;
        if (rule.kind == 'w')
            slot->growWeight = rule.value;
        // Appending arranges the sizer at once, so corners and slot have to be complete before it.
        sizer->AppendLayout(child, slot);
        return child;
    }

    // Each child's length on the sizer's stacking axis.
    static std::string Lengths(pnroUILayoutContainerSizer* sizer)
    {
        std::string shown;
        for (int32_t i = 0; i < sizer->slots->Count(); ++i)
        {
            pnroUILayout* child = (*sizer->slots)[i]->layout;
            const Vector3 extent = child->WorldHighCorner() - child->WorldLowCorner();
            char text[16];
            std::snprintf(text, sizeof(text), "%g", static_cast<double>(sizer->alongX ? extent.x : extent.y));
            shown += (shown.empty() ? "" : " ") + std::string(text);
        }
        return shown;
    }
};

TEST_F(pnroUILayoutGroupTests, LengthsByFixedExtentPercentageAndWeight)
{
    // The sizers are 100 long without inset or gap. A fixed child does not shrink the base of a
    // percentage: 60 and 50 % give 60 and 50, together 110. An earlier percentage does: after the
    // first 50 the second 50 % gets 25, half of what is left, and the weight takes the last 25.
    // Weights split the rest: 1, 1, 2 give 25, 25, 50.
    const struct
    {
        const char* what;
        bool alongX;
        std::vector<ChildRule> children;
        const char* lengths;
    } cases[] = {
        {"three weights", false, {{'w', 1}, {'w', 1}, {'w', 2}}, "25 25 50"},
        {"fixed 30, 50 %, weight", true, {{'f', 30}, {'p', 50}, {'w', 1}}, "30 50 20"},
        {"two 50 % and a weight", true, {{'p', 50}, {'p', 50}, {'w', 1}}, "50 25 25"},
        {"percentages of available also after a fixed child", false, {{'f', 60}, {'p', 50}}, "60 50"},
        {"one weight takes what is left", false, {{'f', 10}, {'w', 7}}, "10 90"},
    };
    for (const auto& c : cases)
    {
        pnroUILayoutContainerSizer* sizer = NewSizer(c.alongX, 100);
        for (const ChildRule& rule : c.children)
            Append(sizer, rule);
        EXPECT_EQ(c.lengths, Lengths(sizer)) << c.what;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroUILayoutGroupTests, AColumnWithInsetsAndGapsStacksDownFromTheTop)
{
    // Two insets of 5 and two gaps of 2 leave 100 - 10 - 4 = 86; a total weight of 4 makes 21.5
    // for weight 1 and 43 for weight 2.
    pnroUILayoutContainerSizer* sizer = NewSizer(false, 100, {0, 5}, 2);
    pnroUILayout* a = Append(sizer, {'w', 1}, "a");
    pnroUILayout* b = Append(sizer, {'w', 1}, "b");
    pnroUILayout* c = Append(sizer, {'w', 2}, "c");
    EXPECT_EQ("21.5 21.5 43", Lengths(sizer));
    // Stacking starts at the inset, y -5, and goes down: a ends at -26.5, b starts one gap lower
    // at -28.5, and c ends at -95, which leaves the lower inset.
    EXPECT_EQ("(0, -26.5, 0) (50, -5, 0)", Show(a->WorldLowCorner()) + " " + Show(a->WorldHighCorner()));
    EXPECT_EQ("(0, -50, 0) (50, -28.5, 0)", Show(b->WorldLowCorner()) + " " + Show(b->WorldHighCorner()));
    EXPECT_EQ("(0, -95, 0) (50, -52, 0)", Show(c->WorldLowCorner()) + " " + Show(c->WorldHighCorner()));
    // The content counts gaps and insets as well: 86 + 4 + 10 = 100.
    EXPECT_FLOAT_EQ(100.0f, sizer->get_ContentSize().y);
    EXPECT_FLOAT_EQ(50.0f, sizer->get_ContentSize().x);
    EXPECT_EQ(sizer->GetTransform(), a->GetTransform()->GetParent()) << "appended children join the sizer";
}

TEST_F(pnroUILayoutGroupTests, WeightsSummingToNothingShareWhatIsLeftEqually)
{
    pnroUILayoutContainerSizer* sizer = NewSizer(false, 100);
    Append(sizer, {'w', 0});
    // Read after the first append, since that already arranges a lone child of weight 0; the
    // difference then covers the second pass alone.
    const size_t before = Errors().size();
    Append(sizer, {'w', 0});
    EXPECT_EQ("50 50", Lengths(sizer));
    ASSERT_EQ(before + 1, Errors().size()) << "one error for the one pass";
    EXPECT_EQ("pnroUILayoutContainerSizer sizer: its children's weights sum to zero or less; they share the remaining length equally", Errors().back());

    // 2, -2 and 0 sum to zero, so the 90 is split into three equal parts.
    pnroUILayoutContainerSizer* opposed = NewSizer(true, 90);
    Append(opposed, {'w', 2});
    Append(opposed, {'w', -2});
    Append(opposed, {'w', 0});
    EXPECT_EQ("30 30 30", Lengths(opposed)) << "weights cancelling out share too, with no sign flipped";
}

TEST_F(pnroUILayoutGroupTests, WithoutStretchAcrossAChildKeepsItsCrossExtentAndPlace)
{
    pnroUILayoutContainerSizer* sizer = NewSizer(false, 100, {4, 0});
    sizer->stretchAcross = false;
    // Created at x 7 with a width of 3, the child keeps x 7 to 10: neither the inset of 4 nor the
    // sizer's width applies. Its y lies on the stacking axis, so the sizer still moves it from -3
    // to 0.
    pnroUILayout* child = NewLayout("child", {7, -3, 0}, sizer->GetGameObject());
    child->highCorner = {3, 0, 0};
    sizer->AppendLayout(child, NewSlot(nullptr));
    EXPECT_EQ("(7, -100, 0) (10, 0, 0)", Show(child->WorldLowCorner()) + " " + Show(child->WorldHighCorner()));

    sizer->stretchAcross = true;
    // Setting the field moves nothing, so the arrangement is asked for. The child then spans 4 to
    // 50 - 4 = 46.
    sizer->Relayout();
    EXPECT_EQ("(4, -100, 0) (46, 0, 0)", Show(child->WorldLowCorner()) + " " + Show(child->WorldHighCorner())) << "between the insets";
}

TEST_F(pnroUILayoutGroupTests, PinnedGrandchildrenFollowTheirLayoutsEdges)
{
    pnroUILayoutContainerSizer* sizer = NewSizer(false, 100);
    pnroUILayout* row = NewLayout("row");
    // The foot sits on the bottom edge of the row's unit square, y -1. When the row grows to 100,
    // that edge drops by 99 and takes the foot to -100; x has no pin and stays 0.5.
    TE::GameObject* foot = NewChild("foot", {0.5f, -1, 0}, row->GetGameObject());
    AddSlot(row, foot, "b");
    sizer->AppendLayout(row, NewSlot(nullptr));
    EXPECT_EQ("(0.5, -100, 0)", Show(foot->GetTransform()->GetPosition())) << "pinned to the bottom edge it sat on";
}

TEST_F(pnroUILayoutGroupTests, EdgeMovesArrangeAndReportContentWithoutEdgeEvents)
{
    pnroUILayoutContainerSizer* sizer = NewSizer(true, 100);
    // This listener has to stay silent: no "edges" entry appears in the lists taken below.
    ListenEdges(sizer, "edges");
    sizer->add_ContentChanged(ListenLayout<pnroUISignal>("content", "Signal", 0));
    sizer->contentSize = {9, 9};
    sizer->Relayout();
    EXPECT_EQ((Strings{"content"}), Take()) << "an empty sizer still reports";
    EXPECT_EQ(9.0f, sizer->contentSize.x) << "and leaves its content size as it was";

    pnroUILayout* a = Append(sizer, {'w', 1}, "a");
    pnroUILayout* b = Append(sizer, {'w', 1}, "b");
    EXPECT_EQ((Strings{"content", "content"}), Take());
    sizer->MoveEdges({0, 0, 0}, {20, 0, 0}, false);
    EXPECT_EQ("60 60", Lengths(sizer)) << "carryChildren makes no difference to a group";
    EXPECT_FLOAT_EQ(120.0f, sizer->contentSize.x);
    EXPECT_EQ((Strings{"content"}), Take());

    pnroUILayout* first = NewLayout("first");
    // A third equal weight splits the 120 into 40 each, and index 0 puts the new child at the
    // start of the row.
    sizer->InsertLayout(first, NewSlot(nullptr), 0);
    EXPECT_EQ(first, (*sizer->slots)[0]->layout);
    EXPECT_EQ("(0, -50, 0)", Show(first->WorldLowCorner()));
    EXPECT_EQ("40 40 40", Lengths(sizer));

    sizer->DetachLayout(a);
    EXPECT_EQ(nullptr, a->GetTransform()->GetParent());
    EXPECT_EQ("60 60", Lengths(sizer));
    EXPECT_EQ(b, (*sizer->slots)[1]->layout);
    // Drops the events of the insertion and the first detaching, so that the second detaching of a
    // is seen alone.
    Take();
    sizer->DetachLayout(a);
    EXPECT_EQ((Strings{"content"}), Take()) << "an unregistered child still re-arranges the others";
}

TEST_F(pnroUILayoutGroupTests, AChildEventThatDestroysTheSizerEndsTheArrangement)
{
    pnroUILayoutContainerSizer* sizer = NewSizer(true, 100);
    pnroUILayout* a = Append(sizer, {'w', 1}, "a");
    pnroUILayout* b = Append(sizer, {'w', 1}, "b");
    sizer->add_ContentChanged(ListenLayout<pnroUISignal>("content", "Signal", 0));
    ListenEdges(a, "a");
    ListenEdges(b, "b");
    Take();
    // Set after the appends, so that it runs at the first event of the move below. The row grows
    // from 100 to 110 and a from 50 to 55; b is then left alone and no content event follows.
    s_UIHook = [sizer] { TE::Object::DestroyImmediate(sizer); };
    sizer->MoveEdges({0, 0, 0}, {10, 0, 0}, true);
    EXPECT_EQ((Strings{"a (0, 0, 0) (5, 0, 0)"}), Take());
    EXPECT_FALSE(Alive(sizer));
}
} // namespace PennaroLayoutGroupTest
