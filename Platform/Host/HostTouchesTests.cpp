/*
 * Drives HostTouches::Deliver against a small window and checks which view each touch reaches,
 * where, and with how many live touches. The views write one line per call into a shared log, and
 * the test compares whole logs, so a missing, extra or misordered call fails as well.
 */
#include "Platform/Host/HostTouches.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Shared by all views, so it shows the order of calls across them. SetUp empties it.
    std::vector<std::string> s_Calls;

    struct HostTouchesTests : ::testing::Test
    {
        void SetUp() override { s_Calls.clear(); }
        void TearDown() override { NSRunLoop::mainRunLoop().reset(); }
    };
}

namespace
{
    // Records its touch calls; optionally leaves its superview from inside the first one.
    UITouchType s_LastType = UITouchTypeDirect;

    // Both views of the test are of this class. They are told apart by their coordinates, since a
    // position is logged relative to the view that got the call.
    class TouchLog : public UIView
    {
    public:
        void touchesBegan(const UITouchSet& touches, UIEvent* event) override { Note("began", touches, event); }
        void touchesMoved(const UITouchSet& touches, UIEvent* event) override { Note("moved", touches, event); }
        void touchesEnded(const UITouchSet& touches, UIEvent* event) override { Note("ended", touches, event); }
        void touchesCancelled(const UITouchSet& touches, UIEvent* event) override { Note("cancelled", touches, event); }

        bool leaveOnFirstCall = false;

    private:
        // Writes for example "began 5,10 of 2": the phase, the position in this view cut to whole
        // points, and the number of touches in the event.
        void Note(const char* what, const UITouchSet& touches, UIEvent* event)
        {
            s_LastType = touches[0]->type();
            const CGPoint at = touches[0]->locationInView(this);
            s_Calls.push_back(std::string(what) + " " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) + " of " +
                              std::to_string(event->allTouches().size()));
            if (leaveOnFirstCall)
            {
                // Cleared before leaving, so that the view removes itself just once.
                leaveOnFirstCall = false;
                removeFromSuperview(); // the last reference but the host's
            }
        }
    };
}

TEST_F(HostTouchesTests, HostFingersReachTheHitViewWithEveryLiveTouch)
{
    UIWindow* window = new UIWindow();
    window->initWithFrame(CGRectMake(0, 0, 100, 100));
    TouchLog* back = new TouchLog();
    back->initWithFrame(CGRectMake(0, 0, 100, 100));
    TouchLog* button = new TouchLog();
    button->initWithFrame(CGRectMake(50, 50, 20, 20));
    back->addSubview(button);
    UIViewController* controller = new UIViewController();
    controller->setView(back);
    window->setRootViewController(controller);
    window->makeKeyAndVisible();

    EXPECT_TRUE(HostTouches::Deliver(0, UITouchPhaseBegan, CGPoint{ 10, 10 }, 1, 0.0));
    // Window point 55,60 lies in the button at 50,50, so the button logs 5,10; the first finger is
    // still down, which makes 2 touches.
    EXPECT_TRUE(HostTouches::Deliver(1, UITouchPhaseBegan, CGPoint{ 55, 60 }, 1, 0.1));
    // The three refused calls must also leave no line in the log compared below.
    EXPECT_FALSE(HostTouches::Deliver(1, UITouchPhaseBegan, CGPoint{ 55, 60 }, 1, 0.1)) << "id 1 is down";
    EXPECT_FALSE(HostTouches::Deliver(2, UITouchPhaseMoved, CGPoint{ 1, 1 }, 1, 0.1)) << "id 2 is not down";
    EXPECT_FALSE(HostTouches::Deliver(HostTouches::kMaxFingerId + 1, UITouchPhaseBegan, CGPoint{ 1, 1 }, 1, 0.1));
    EXPECT_TRUE(HostTouches::Deliver(0, UITouchPhaseMoved, CGPoint{ 20, 30 }, 1, 0.2));
    // The lifting finger still counts in its own event, hence "of 2"; the cancel that follows has
    // just itself left, "of 1".
    EXPECT_TRUE(HostTouches::Deliver(1, UITouchPhaseEnded, CGPoint{ 58, 61 }, 1, 0.3));
    EXPECT_TRUE(HostTouches::Deliver(0, UITouchPhaseCancelled, CGPoint{ 20, 30 }, 1, 0.4));
    EXPECT_TRUE(HostTouches::LiveIds().empty());
    EXPECT_EQ((std::vector<std::string>{ "began 10,10 of 1", "began 5,10 of 2", "moved 20,30 of 2", "ended 8,11 of 2", "cancelled 20,30 of 1" }),
              s_Calls);

    // A view that leaves the window inside its own call still sees the call through.
    s_Calls.clear();
    button->leaveOnFirstCall = true;
    // Gives up the test's own reference. Once the view leaves its superview inside the began, the
    // touch is what keeps it alive until the end.
    button->release();
    EXPECT_TRUE(HostTouches::Deliver(3, UITouchPhaseBegan, CGPoint{ 60, 60 }, 2, 0.5));
    EXPECT_TRUE(HostTouches::Deliver(3, UITouchPhaseEnded, CGPoint{ 60, 60 }, 2, 0.6));
    // Both calls use window point 60,60. The began logs 10,10 inside the button; by the end the
    // view has no superview and logs 60,60.
    EXPECT_EQ((std::vector<std::string>{ "began 10,10 of 1", "ended 60,60 of 1" }), s_Calls)
        << "the touch keeps its view, now outside the window";

    // A stylus stays one from its began to its end.
    EXPECT_TRUE(HostTouches::Deliver(4, UITouchPhaseBegan, CGPoint{ 10, 10 }, 1, 0.7, UITouchTypeStylus));
    EXPECT_EQ(UITouchTypeStylus, s_LastType);
    EXPECT_TRUE(HostTouches::Deliver(4, UITouchPhaseEnded, CGPoint{ 10, 10 }, 1, 0.8));
    // The ended call passed no type, and the parameter's default is direct, so the stylus type
    // must come from the touch made at the began.
    EXPECT_EQ(UITouchTypeStylus, s_LastType);
    HostTouches::Clear();
    controller->release();
    back->release();
    window->release();
}
