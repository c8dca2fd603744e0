/*
 * These tests drive a viewer over a key window and check what it shows, what it requests and how
 * it leaves the player's pause state. The fixture makes a fresh window and viewer for each test
 * and undoes the shared state afterwards. Failures and taps are raised directly from the test
 * through hostFailLoad and sendActionsForControlEvents, and the results are read straight after
 * the call.
 */
#include "Classes/UI/WebViewController.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "Player/PlayerLifeCycle.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/BuildSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    typedef std::vector<double> FrameValues;
    // A vector of doubles can be compared and printed by EXPECT_EQ, so a failed frame check shows
    // all four numbers.
    FrameValues Frame(double x, double y, double width, double height)
    {
        return { x, y, width, height };
    }
    FrameValues Frame(CGRect frame)
    {
        return { double(frame.origin.x), double(frame.origin.y), double(frame.size.width), double(frame.size.height) };
    }

    // Looks at direct children alone; a view nested deeper in parent counts as not shown.
    bool Shows(UIView* parent, UIView* child)
    {
        const auto& views = parent->subviews();
        return std::find(views.begin(), views.end(), child) != views.end();
    }

    class WebViewControllerTests : public ::testing::Test
    {
    protected:
        // The pause state is the player's only with its build settings.
        void SetUp() override
        {
            SetManagerBySlot(ManagerContext::kBuildSettings, CreateObjectFromCode<BuildSettings>());
            m_Window = new UIWindow();
            m_Window->initWithFrame(UIScreen::mainScreen()->bounds());
            m_Window->makeKeyAndVisible();
            m_Viewer = (new WebViewController())->init();
        }
        void TearDown() override
        {
            // The viewer goes before the window, because its destructor takes its views off that
            // window. A test that freed the viewer itself has left this pointer null.
            NSReleaseAndClear(m_Viewer);
            m_Window->release();
            // The pause state outlives a test, so it is put back to running while the build
            // settings are still in their slot.
            SetPlayerPause(kPlayerRunning, false);
            Object* build = GetManagerBySlot(ManagerContext::kBuildSettings);
            // The slot is emptied before the object is destroyed, so it does not point at a dead
            // manager in between.
            SetManagerBySlot(ManagerContext::kBuildSettings, nullptr);
            Object::DestroyObject(build);
        }

        UIWindow* m_Window = nullptr;
        WebViewController* m_Viewer = nullptr;
    };
}

TEST_F(WebViewControllerTests, LoadShowsTheViewsAtTheirFramesAndRecordsTheRequest)
{
    UIWebView* web = m_Viewer->webView();
    UIButton* close = m_Viewer->closeButton();
    EXPECT_EQ(Frame(0, 16, 320, 432), Frame(web->frame()));
    EXPECT_EQ(Frame(0, 448, 320, 32), Frame(close->frame()));
    EXPECT_TRUE(web->scalesPageToFit());
    EXPECT_EQ("Close", close->titleForState(UIControlStateNormal));
    EXPECT_EQ(1, close->buttonType());
    // The ampersand in the query must reach the request unchanged: escaping belongs to the error
    // page, not to the URL.
    m_Viewer->load("https://example.com/news?a=1&b=2");
    EXPECT_TRUE(Shows(m_Window, web));
    EXPECT_TRUE(Shows(m_Window, close));
    EXPECT_EQ(std::vector<std::string>{ "https://example.com/news?a=1&b=2" }, web->requests());
}

// The description may echo the address that failed: it shows as text, never as markup.
TEST_F(WebViewControllerTests, TheErrorPageShowsTheDescriptionEscaped)
{
    m_Viewer->load("https://example.com/");
    // The text holds all five characters that HTMLEscaped replaces.
    NSError* error = new NSError("Could not open <script>alert(\"x\")</script> & 'y'");
    m_Viewer->webView()->hostFailLoad(error);
    error->release();
    // An assert rather than an expect, since element 0 is read next.
    ASSERT_EQ(1u, m_Viewer->webView()->loadedHTML().size());
    EXPECT_EQ("<html><center><font size=+5 color='red'>An error occurred:<br>Could not open &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; "
              "&amp; &#39;y&#39;</font></center></html>",
              m_Viewer->webView()->loadedHTML()[0]);
    EXPECT_EQ("plain", HTMLEscaped("plain"));
}

TEST_F(WebViewControllerTests, ClosingResumesThePlayerEvenWhenItWasNotPaused)
{
    // One viewer serves both rounds, so the second also shows that load works again after a close.
    for (int state : { kPlayerPaused, kPlayerRunning })
    {
        SetPlayerPause(state, false);
        // Confirms that the starting state took hold; otherwise the check after closing would
        // prove nothing for the paused case.
        ASSERT_EQ(state, GetPlayerPause());
        m_Viewer->load("https://example.com/");
        m_Viewer->closeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_EQ(kPlayerRunning, GetPlayerPause()) << state;
        EXPECT_FALSE(Shows(m_Window, m_Viewer->webView()));
        EXPECT_FALSE(Shows(m_Window, m_Viewer->closeButton()));
    }
}

// A viewer freed while showing takes its views down, and a button kept elsewhere no longer
// reaches it.
TEST_F(WebViewControllerTests, FreeingTheViewerTakesItsViewsDown)
{
    m_Viewer->load("https://example.com/");
    UIButton* kept = m_Viewer->closeButton();
    // Keeps the button alive past its viewer, so that a tap can still be sent to it.
    kept->retain();
    NSReleaseAndClear(m_Viewer);
    EXPECT_TRUE(m_Window->subviews().empty());
    // Paused is the telling state here: an action that still ran would switch the player to
    // running.
    SetPlayerPause(kPlayerPaused, false);
    kept->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    kept->release();
}
