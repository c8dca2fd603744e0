/*
 * Exercises the event queue and the ownership of command names in the records that pass through
 * it. The tests share the process-wide queue, so the fixture empties it before and after each one.
 * Events are built by MakeEvent, whose x position serves as a marker: after pops and removals the
 * tests read x to tell which event they hold.
 */
#include "Runtime/Input/GUIEventManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Builds an event for display 2 unless the test changes it afterwards. The command is duplicated
// into the event, so a literal or a temporary may be passed, and null leaves the event without a
// name.
InputEvent MakeEvent(int64_t type, float x, const char* command = nullptr)
{
    InputEvent event;
    event.Init(2);
    event.m_Type = type;
    event.m_MousePosition[0] = x;
    event.SetCommandName(command);
    return event;
}

class GUIEventManagerTests : public ::testing::Test
{
protected:
    void SetUp() override { GetGUIEventManager().Clear(); }
    void TearDown() override { GetGUIEventManager().Clear(); }
};
}

TEST_F(GUIEventManagerTests, NewEventIsIgnoreTypeWithNothingElse)
{
    InputEvent event;
    // The constructor has already run Init(0), so this also shows that a second Init replaces the
    // display index.
    event.Init(3);
    EXPECT_EQ(event.m_Type, kEventIgnore);
    EXPECT_EQ(event.m_ClickCount, 0);
    EXPECT_EQ(event.m_Character, 0);
    EXPECT_EQ(event.m_KeyCode, 0);
    EXPECT_EQ(event.m_CommandName, nullptr);
    EXPECT_EQ(event.m_DisplayIndex, 3);
}

TEST_F(GUIEventManagerTests, DroppedTypesAndOldestFirst)
{
    GUIEventManager& queue = GetGUIEventManager();
    for (int64_t type : { 9, 10, 11, 15, 16, 20, 21 })
        queue.QueueEvent(MakeEvent(type, 0.0f));
    EXPECT_EQ(queue.GetEventCount(), 0u);

    // Includes numbers with no named event type, 1000 and -1, because the filter lists what it
    // drops and lets the rest in.
    for (int64_t type : { 0, 1, 2, 3, 4, 7, 8, 12, 14, 17, 19, 22, 1000, -1 })
        queue.QueueEvent(MakeEvent(type, float(type)));
    EXPECT_EQ(queue.GetEventCount(), 14u);
    // 22 is the twelfth type queued, hence index 11.
    EXPECT_EQ(queue.FindEvent(22), 11);
    EXPECT_EQ(queue.FindEvent(9), -1);

    InputEvent out;
    for (int64_t type : { 0, 1, 2, 3, 4, 7, 8, 12, 14, 17, 19, 22, 1000, -1 })
    {
        ASSERT_TRUE(queue.PopEvent(out));
        EXPECT_EQ(out.m_Type, type);
        EXPECT_EQ(out.m_MousePosition[0], float(type));
    }
    InputEvent untouched = MakeEvent(5, 42.0f);
    EXPECT_FALSE(queue.PopEvent(untouched));
    EXPECT_EQ(untouched.m_Type, 5) << "an empty pop leaves the event as it was";
    EXPECT_EQ(untouched.m_MousePosition[0], 42.0f);
}

TEST_F(GUIEventManagerTests, QueuedCopiesOwnTheirCommandNames)
{
    GUIEventManager& queue = GetGUIEventManager();
    {
        // The inner scope changes the source's name and then destroys the source, so the queued
        // event can still read "Copy" only if it holds its own duplicate.
        InputEvent event = MakeEvent(14, 1.0f, "Copy");
        queue.QueueEvent(event);
        event.SetCommandName("Paste");
    }
    queue.QueueEvent(MakeEvent(14, 2.0f, "SelectAll"));
    queue.QueueEvent(MakeEvent(14, 3.0f));
    EXPECT_STREQ(queue.GetEvent(0).m_CommandName, "Copy");
    // Takes out the middle event, which leaves "Copy" followed by the event without a name.
    queue.EraseEvent(1);
    ASSERT_EQ(queue.GetEventCount(), 2u);

    // The target starts with a name of its own, so the pops cover replacing a held name and then
    // replacing one by null.
    InputEvent out = MakeEvent(0, 0.0f, "old name");
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_STREQ(out.m_CommandName, "Copy");
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.m_CommandName, nullptr);
    EXPECT_EQ(out.m_MousePosition[0], 3.0f);
}

TEST_F(GUIEventManagerTests, ClearDestroysEveryEvent)
{
    GUIEventManager& queue = GetGUIEventManager();
    for (int i = 0; i < 5; ++i)
        queue.QueueEvent(MakeEvent(4, float(i), "KeyCommand"));
    queue.Clear();
    EXPECT_EQ(queue.GetEventCount(), 0u);
    InputEvent out;
    EXPECT_FALSE(queue.PopEvent(out));
}

TEST_F(GUIEventManagerTests, NewestEventOfADisplayAndRemovalFromTheBack)
{
    GUIEventManager& queue = GetGUIEventManager();
    EXPECT_EQ(nullptr, queue.FindLastForDisplay(1)) << "empty queue";
    for (int i = 0; i < 6; ++i)
    {
        InputEvent event = MakeEvent(0, float(i));
        // The displays run 0, 1, 0, 0, 1, 0, so the newest event of display 1 is at index 4 and
        // that of display 0 at index 5.
        event.m_DisplayIndex = i == 1 || i == 4 ? 1 : 0;
        queue.Push(event);
    }
    const InputEvent* last = queue.FindLastForDisplay(1);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(4.0f, last->m_MousePosition[0]) << "the later of display 1's two";
    EXPECT_EQ(5.0f, queue.FindLastForDisplay(0)->m_MousePosition[0]);
    EXPECT_EQ(nullptr, queue.FindLastForDisplay(2));

    // As the GUI removes the events it used after dispatch: by index, last to first.
    for (size_t index : { size_t(4), size_t(3), size_t(0) })
        queue.RemoveAt(index);
    ASSERT_EQ(3u, queue.Count());
    for (size_t i = 0; i < queue.Count(); ++i)
        EXPECT_EQ(float(std::vector<int>{1, 2, 5}[i]), queue.At(i).m_MousePosition[0]) << i;
    // The event with x 4 is gone, so the search has to go back to the older one of display 1.
    EXPECT_EQ(1.0f, queue.FindLastForDisplay(1)->m_MousePosition[0]);
}

// Under AddressSanitizer a record assigned to itself must not read its freed command name.
TEST_F(GUIEventManagerTests, AssignCopiesAndIsSafeOntoItself)
{
    InputEvent event = MakeEvent(14, 7.0f, "Duplicate");
    event.m_Modifiers = 5;
    InputEvent& alias = event;
    // alias is the same object, so Assign runs with its source and target equal; the assignment
    // operator below takes the same path.
    event.Assign(alias);
    ASSERT_NE(event.m_CommandName, nullptr);
    EXPECT_STREQ(event.m_CommandName, "Duplicate");
    EXPECT_EQ(event.m_Modifiers, 5);
    event = alias;
    EXPECT_STREQ(event.m_CommandName, "Duplicate");

    InputEvent copy(event);
    EXPECT_NE(copy.m_CommandName, event.m_CommandName) << "a copy duplicates the name";
    EXPECT_STREQ(copy.m_CommandName, "Duplicate");
    InputEvent other = MakeEvent(0, 1.0f);
    copy.Assign(other);
    EXPECT_EQ(copy.m_CommandName, nullptr);
    EXPECT_EQ(copy.m_Type, 0);
}
