// Control identifiers kept from event to event by their hints, the tab rule across callers,
// named controls and the event type scripts see.
#include "Modules/IMGUI/ControlIDList.h"
#include "Modules/IMGUI/IMGUITestFixture.h"

#include <vector>

using namespace IMGUITest;

namespace GUIStateTest
{
class GUIStateTests : public IMGUIFixture
{
protected:
    // One pass of a caller: an identifier per hint, in order.
    std::vector<int32_t> Pass(ControlIDList& list, const std::vector<int32_t>& hints, int32_t focusType = kFocusNative)
    {
        State().BeginOnGUI(list);
        std::vector<int32_t> ids;
        for (int32_t hint : hints)
            ids.push_back(State().GetControlID(hint, focusType, nullptr));
        State().EndOnGUI();
        return ids;
    }
};
} // namespace GUIStateTest

using namespace GUIStateTest;

TEST_F(GUIStateTests, IdentifiersFollowTheSequenceOfHints)
{
    ControlIDList list;
    SetEvent(kLayout);
    const std::vector<int32_t> first = Pass(list, {10, 20, 30});
    EXPECT_EQ(first, Pass(list, {10, 20, 30})) << "the same hints in the same order keep their identifiers";

    const std::vector<int32_t> inserted = Pass(list, {10, 99, 20, 30});
    EXPECT_EQ(first[0], inserted[0]);
    for (size_t i = 1; i < inserted.size(); ++i)
        for (int32_t old : first)
            EXPECT_NE(old, inserted[i]) << "after a new hint every control gets a new identifier";
    EXPECT_EQ(inserted, Pass(list, {10, 99, 20, 30})) << "and from the next event on they stay";

    SetEvent(kEventUsed);
    EXPECT_EQ(std::vector<int32_t>({-1}), Pass(list, {10})) << "a used event hands out none";
    const int32_t outside = State().GetControlID(10, kFocusNative, nullptr);
    EXPECT_EQ(outside + 1, State().GetControlID(10, kFocusNative, nullptr)) << "outside a call: the counter";
}

TEST_F(GUIStateTests, TabMovesAcrossCallersAndWraps)
{
    ControlIDList a, b;
    SetEvent(kKeyDown);
    const std::vector<int32_t> idsA = Pass(a, {1, 2}, kFocusKeyboard);
    const std::vector<int32_t> idsB = Pass(b, {3, 4}, kFocusKeyboard);
    ControlIDList* lists[] = {&a, &b};

    // Nobody focused: forward picks the first list's first focusable, backward the last's last.
    EXPECT_EQ(idsA[0], ChooseTabKeyboardControl(lists, 2, 1));
    EXPECT_EQ(idsB[1], ChooseTabKeyboardControl(lists, 2, -1));

    struct Case
    {
        int32_t focused;
        int direction;
        int32_t expected;
    };
    const Case cases[] = {
        {idsA[0], 1, idsA[1]},  // next in the same list
        {idsA[1], 1, idsB[0]},  // into the next list
        {idsB[1], 1, idsA[0]},  // the last wraps to the first
        {idsB[0], -1, idsA[1]}, // backward into the previous list
        {idsA[1], -1, idsA[0]},
    };
    for (const Case& c : cases)
    {
        State().m_KeyboardControl = c.focused;
        Pass(a, {1, 2}, kFocusKeyboard);
        Pass(b, {3, 4}, kFocusKeyboard);
        EXPECT_EQ(c.expected, ChooseTabKeyboardControl(lists, 2, c.direction)) << "from " << c.focused << " by " << c.direction;
    }

    ControlIDList passive;
    Pass(passive, {5}, kFocusPassive);
    ControlIDList* none[] = {&passive};
    EXPECT_EQ(0, ChooseTabKeyboardControl(none, 1, 1)) << "no focusable control: focus 0";
}

TEST_F(GUIStateTests, NamedControlsAndKeyboardControl)
{
    ControlIDList list;
    SetEvent(kLayout);
    State().BeginOnGUI(list);
    State().SetNextControlName("ok");
    const int32_t ok = State().GetControlID(7, kFocusKeyboard, nullptr);
    State().SetNextControlName("again");
    State().m_ControlIDList->m_Cursor = 0; // the same control named again
    EXPECT_EQ(ok, State().GetControlID(7, kFocusKeyboard, nullptr));
    State().EndOnGUI();
    EXPECT_EQ(0u, State().m_NamedControls.count("ok")) << "one name per identifier";
    ASSERT_EQ(1u, State().m_NamedControls.count("again"));
    EXPECT_EQ(ok, State().m_NamedControls["again"].first);
    EXPECT_EQ(-1, State().m_NamedControls["again"].second) << "no window drawn";

    State().SetKeyboardControl(-1);
    EXPECT_EQ(0, State().m_KeyboardControl);
}

TEST_F(GUIStateTests, ScriptsSeeFilteredTypes)
{
    struct Case
    {
        int32_t enabled;
        int64_t raw;
        int64_t seen;
    };
    // No clip pushed: the whole screen is in the clip.
    const Case cases[] = {
        {1, kMouseDown, kMouseDown}, {1, kKeyDown, kKeyDown}, {0, kKeyDown, kEventIgnore},
        {0, kRepaint, kRepaint},     {0, kLayout, kLayout},   {0, kEventUsed, kEventUsed},
    };
    for (const Case& c : cases)
    {
        InputEvent& event = SetEvent(c.raw, 50.0f, 50.0f);
        State().GetClipState().BeginFrame(event);
        State().m_Enabled = c.enabled;
        EXPECT_EQ(c.seen, GetFilteredEventType(event)) << "raw " << c.raw << " enabled " << c.enabled;
    }

    // Inside a window's clip a MouseDown outside it reads as Ignore; a key press passes.
    State().m_Enabled = 1;
    InputEvent& down = SetEvent(kMouseDown, 500.0f, 500.0f);
    State().GetClipState().BeginFrame(down);
    Vector2f scroll(0.0f, 0.0f);
    State().GetClipState().Push(down, Rectf(0, 0, 100, 100), scroll, Vector2f(0, 0));
    EXPECT_EQ(kEventIgnore, GetFilteredEventType(down));
    down.m_Type = kKeyDown;
    EXPECT_EQ(kKeyDown, GetFilteredEventType(down));
    State().GetClipState().Clear();
}
