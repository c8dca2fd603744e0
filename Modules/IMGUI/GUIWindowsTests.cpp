// Windows: declared in Layout, brought to the front and focused by a click, destroyed when a
// Layout pass does not declare them, moved for their next declaration, the modal slot and its
// refusals. Window functions are script code; here windows have none, so only the routing runs.
#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIWindow.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Modules/IMGUI/IMGUITestFixture.h"
#include "TestSupport/Core/TestLogCapture.h"

using namespace IMGUITest;

namespace GUIWindowsTest
{
class GUIWindowsTests : public IMGUIFixture
{
protected:
    Rectf Declare(int32_t id, const Rectf& rect, bool modal = false)
    {
        return GUIWindows::DoWindow(State(), id, 0, rect, nullptr, m_Title, nullptr, nullptr, false, modal);
    }
    // A Layout pass that declares the given windows.
    void LayoutPass(std::initializer_list<int32_t> ids)
    {
        SetEvent(kLayout);
        GUIWindows::BeginWindows(State(), true, true);
        for (int32_t id : ids)
            Declare(id, Rectf(id * 50.0f, id * 50.0f, 100, 100));
        GUIWindows::EndWindows(State(), true);
    }
    void Click(float x, float y)
    {
        SetEvent(kMouseDown, x, y);
        GUIWindows::BeginWindows(State(), true, true);
    }
    std::vector<int32_t> FrontToBack()
    {
        std::vector<int32_t> ids;
        for (size_t i = 0; i < GUIWindows::GetWindowCount(State()); ++i)
            ids.push_back(GUIWindows::GetWindow(State(), i)->m_ID);
        return ids;
    }

    GUIContent m_Title;
};
} // namespace GUIWindowsTest

using namespace GUIWindowsTest;

TEST_F(GUIWindowsTests, AClickBringsAWindowToTheFrontAndFocusesIt)
{
    LayoutPass({1, 2}); // window 1 at (50, 50), window 2 at (100, 100), 100 x 100 each
    Click(0, 0);
    EXPECT_EQ(std::vector<int32_t>({1, 2}), FrontToBack());

    Click(175, 175); // only window 2
    EXPECT_EQ(2, GUIWindows::GetFocusedWindow(State()));
    EXPECT_EQ(std::vector<int32_t>({2, 1}), FrontToBack()) << "the clicked window comes to the front";
    EXPECT_EQ(0, GUIWindows::GetWindow(State(), 0)->m_Depth);

    Click(120, 120); // both: the front one takes it
    EXPECT_EQ(2, GUIWindows::GetFocusedWindow(State()));

    SetEvent(kMouseUp, 60, 60);
    GUIWindows::BeginWindows(State(), true, true);
    EXPECT_EQ(2, GUIWindows::GetFocusedWindow(State())) << "only a MouseDown moves the focus";

    Click(500, 500);
    EXPECT_EQ(-1, GUIWindows::GetFocusedWindow(State())) << "outside every window: no focus";
}

TEST_F(GUIWindowsTests, AWindowNotDeclaredInALayoutPassIsDestroyedWithItsFocus)
{
    LayoutPass({1, 2});
    Click(175, 175);
    ASSERT_EQ(2, GUIWindows::GetFocusedWindow(State()));
    LayoutPass({1});
    EXPECT_EQ(std::vector<int32_t>({1}), FrontToBack());
    EXPECT_EQ(-1, GUIWindows::GetFocusedWindow(State()));
    const Rectf gone = GUIWindows::GetWindowRect(State(), 2);
    EXPECT_EQ(0.0f, gone.width);
}

TEST_F(GUIWindowsTests, AMovedWindowKeepsItsRectangleForOneDeclaration)
{
    SetEvent(kLayout);
    Declare(1, Rectf(0, 0, 10, 10));
    GUIWindows::MoveWindow(State(), 1, Rectf(0, 0, 10, 10));
    EXPECT_EQ(5.0f, Declare(1, Rectf(5, 5, 10, 10)).x) << "the same rectangle does not count as a move";
    GUIWindows::MoveWindow(State(), 1, Rectf(40, 0, 10, 10));
    EXPECT_EQ(40.0f, Declare(1, Rectf(5, 5, 10, 10)).x);
    EXPECT_EQ(5.0f, Declare(1, Rectf(5, 5, 10, 10)).x);
    EXPECT_EQ(5.0f, GUIWindows::GetWindowRect(State(), 1).x);
}

TEST_F(GUIWindowsTests, OneModalWindowAtATime)
{
    TestLogCapture log;
    SetEvent(kLayout);
    Declare(1, Rectf(0, 0, 10, 10));
    Declare(3, Rectf(0, 0, 30, 30), true);
    EXPECT_TRUE(GUIWindows::HasModalWindow(State()));
    EXPECT_EQ(30.0f, GUIWindows::GetWindowRect(State(), 3).width) << "the modal window is found apart from the array";

    const Rectf refused = Declare(4, Rectf(1, 2, 3, 4), true);
    EXPECT_EQ(1.0f, refused.x) << "the requested rectangle comes back unchanged";
    Declare(1, Rectf(0, 0, 10, 10), true);
    EXPECT_EQ(std::vector<int32_t>({1}), FrontToBack()) << "the newer window stays normal";
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("You cannot show two modal windows at once", log.Messages()[0]);
    EXPECT_EQ("Attempting to show modal windows at once; the newer windows will not be modal", log.Messages()[1]);

    // Behind a modal window a click anywhere goes to the modal window; with no function to run it
    // is not hidden from the behaviours.
    SetEvent(kMouseDown, 5, 5);
    GUIWindows::BeginWindows(State(), true, false);
    EXPECT_EQ(3, GUIWindows::GetFocusedWindow(State()));
}

TEST_F(GUIWindowsTests, DeclaringAWindowInsideAWindowFunctionIsRefused)
{
    SetEvent(kLayout);
    Declare(1, Rectf(0, 0, 10, 10));
    State().m_Windows->m_CurrentWindow = State().m_Windows->m_Windows[0];
    TestLogCapture log;
    const Rectf refused = Declare(2, Rectf(1, 2, 3, 4));
    EXPECT_EQ(0.0f, refused.x);
    EXPECT_EQ(0.0f, refused.width);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI code path.", log.Messages()[0]);
    State().m_Windows->m_CurrentWindow = nullptr;
}

TEST_F(GUIWindowsTests, HoverIsAllowedOnlyAwayFromWindowsOnRepaint)
{
    LayoutPass({1});
    SetEvent(kRepaint, 60, 60);
    GUIWindows::BeginWindows(State(), true, true);
    EXPECT_FALSE(State().m_Shared->m_HoverAllowed);
    SetEvent(kRepaint, 500, 500);
    GUIWindows::BeginWindows(State(), true, true);
    EXPECT_TRUE(State().m_Shared->m_HoverAllowed);
}

TEST_F(GUIWindowsTests, ARepaintRunsEveryWindowInsideItsOwnClip)
{
    LayoutPass({1, 2});
    Click(175, 175); // window 2 focused and in front
    SetEvent(kRepaint, 60, 60);
    State().m_MouseUsed = 0;
    State().m_ShowKeyboardControl = 1;
    GUIWindows::EndWindows(State(), true);
    EXPECT_EQ(1, State().m_MouseUsed) << "the mouse is over window 1";
    EXPECT_EQ(1, State().m_ShowKeyboardControl) << "restored after each window";
    EXPECT_EQ(0u, State().GetClipState().GetDepth()) << "each window's clip was popped";
    EXPECT_EQ(0, State().m_OnGUIDepth);
    EXPECT_EQ(nullptr, State().m_ControlIDList);
    EXPECT_EQ(-1, GetCurrentWindowID(State()));
    EXPECT_TRUE(State().m_Shared->m_HoverAllowed) << "normal windows: hover allowed afterwards";
}
