/*
 * Keeps one UITouch per finger id that is down and passes each change on to the touch's view.
 * Deliver checks the phase against the finger table, makes or updates the touch, then calls the
 * gesture recognizers and the view's touch method with the same event.
 */
#include "Platform/Host/HostTouches.h"

#include "Platform/UIKit/UIGestureRecognizer.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"

namespace
{
    // Indexed by finger id. A non-null slot means the finger is down and holds a reference to its
    // touch.
    UITouch* s_Fingers[HostTouches::kMaxFingerId + 1] = {};

    UITouchSet LiveTouches()
    {
        UITouchSet live;
        for (UITouch* touch : s_Fingers)
            if (touch != nullptr)
                live.push_back(touch);
        return live;
    }

    void CallTouchMethod(UIView* view, UITouchPhase phase, const UITouchSet& touches, UIEvent* event)
    {
        switch (phase)
        {
        case UITouchPhaseBegan: view->touchesBegan(touches, event); break;
        case UITouchPhaseMoved:
        case UITouchPhaseStationary: view->touchesMoved(touches, event); break;
        case UITouchPhaseEnded: view->touchesEnded(touches, event); break;
        case UITouchPhaseCancelled: view->touchesCancelled(touches, event); break;
        }
    }
}

bool HostTouches::Deliver(int id, UITouchPhase phase, CGPoint inWindow, unsigned long tapCount, double timestamp, UITouchType type)
{
    if (id < 0 || id > kMaxFingerId || phase < UITouchPhaseBegan || phase > UITouchPhaseCancelled)
        return false;
    // A reference to the slot: assigning to it below fills or empties the table.
    UITouch*& finger = s_Fingers[id];
    // Began needs an empty slot and the other phases a filled one; a mismatch in either direction
    // is refused.
    if ((phase == UITouchPhaseBegan) != (finger == nullptr))
        return false;
    if (phase == UITouchPhaseBegan)
    {
        UIWindow* window = UIWindow::keyWindow();
        if (window == nullptr)
            return false;
        finger = UITouch::hostMake(window->hitTestForTouch(inWindow), inWindow, timestamp, tapCount, type);
    }
    else
        finger->hostUpdate(phase, inWindow, timestamp, tapCount);

    // The touch, its view and the event stay alive through the call, whatever it releases.
    NSStrong<UITouch> touch(finger);
    if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
    {
        // The event still holds it; the finger is free for the next began.
        finger->release();
        finger = nullptr;
    }
    UITouchSet all = LiveTouches();
    // An ending touch has just left the table, so it is added back: with two fingers down, the
    // event of the first to lift still holds 2 touches.
    if (finger == nullptr)
        all.push_back(touch.get());
    UIEvent* event = new UIEvent(all);
    if (UIView* view = touch->view())
    {
        NSStrong<UIView> holdView(view);
        UIGestureRecognizersDeliverTouches(view, phase, UITouchSet{ touch.get() }, event);
        CallTouchMethod(view, phase, UITouchSet{ touch.get() }, event);
    }
    event->release();
    return true;
}

bool HostTouches::IsDown(int id)
{
    return id >= 0 && id <= kMaxFingerId && s_Fingers[id] != nullptr;
}

std::vector<int> HostTouches::LiveIds()
{
    std::vector<int> ids;
    for (int id = 0; id <= kMaxFingerId; ++id)
        if (s_Fingers[id] != nullptr)
            ids.push_back(id);
    return ids;
}

void HostTouches::Clear()
{
    // By reference, so that the slots themselves are cleared.
    for (UITouch*& finger : s_Fingers)
        NSReleaseAndClear(finger);
}
