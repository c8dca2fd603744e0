/*
 * Routes one parsed event to the part of the host that acts on it, and reports whether it was
 * taken. DeliverHostInputEvent picks the route by the event's kind; the helpers above it handle
 * life changes, keyboard keys and resizes, which need a further choice or several steps. Text and
 * keyboard events go to the current first responder and fail without one, while key events go to
 * the receiver stored by SetHostKeyReceiver. The text input and the window are held for the length
 * of the call.
 */
#include "Platform/Host/HostInputDelivery.h"

#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/HostFakeControllers.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/HostTouches.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIInterfaceRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace
{
    HostKeyReceiver s_KeyReceiver = nullptr;

    void DeliverLife(HostLifeEvent life)
    {
        UIApplication* application = UIApplication::sharedApplication();
        switch (life)
        {
        case HostLifeEvent::kResign: application->hostResign(); break;
        case HostLifeEvent::kActivate: application->hostActivate(); break;
        case HostLifeEvent::kBackground: application->hostEnterBackground(); break;
        case HostLifeEvent::kForeground: application->hostEnterForeground(); break;
        case HostLifeEvent::kMemory: application->hostMemoryWarning(); break;
        case HostLifeEvent::kTerminate: application->hostTerminate(); break;
        }
    }

    // What the keyboard's keys do to the text input being edited; false without one.
    bool DeliverKeyboard(HostKeyboardAction action)
    {
        UITextInputControl* input = UITextInputControl::firstResponder();
        if (input == nullptr)
            return false;
        // The call below may run callbacks that drop the input, so this reference keeps it alive
        // until the function returns.
        NSStrong<UITextInputControl> hold(input);
        switch (action)
        {
        case HostKeyboardAction::kDone:
            // A line's return key ends it; a text view's return is a line break, Done its button.
            if (dynamic_cast<UITextField*>(input) != nullptr)
                input->hostReturn();
            else
                input->hostPressDone();
            return true;
        case HostKeyboardAction::kCancel: input->hostPressCancel(); return true;
        case HostKeyboardAction::kHide: input->resignFirstResponder(); return true;
        case HostKeyboardAction::kBackspace: input->hostDeleteBackward(); return true;
        }
        return true;
    }

    void DeliverResize(double width, double height)
    {
        // The screen changes first, so that code run by the frame changes below already reads the
        // new size; the scale stays as it was.
        UIScreen::hostSetMainScreen(width, height, UIScreen::mainScreen()->scale());
        UIWindow* window = UIWindow::keyWindow();
        if (window == nullptr)
            return;
        NSStrong<UIWindow> hold(window);
        window->setFrame(CGRectMake(0, 0, width, height));
        UIViewController* controller = window->rootViewController();
        // view() would load a view that is not loaded yet, so a resize leaves such a controller
        // alone. A loaded view gets the window's bounds, which are in the window's own
        // coordinates.
        if (controller != nullptr && controller->isViewLoaded())
            controller->view()->setFrame(window->bounds());
    }
}

bool DeliverHostInputEvent(const HostInputEvent& event)
{
    switch (event.kind)
    {
    case HostInputEvent::Kind::kTouch:
    {
        // A touch without its own time gets the clock's reading at delivery, in seconds since
        // startup.
        const double timestamp = event.hasTimestamp ? event.timestamp : HostClock::SecondsSinceStartup();
        return HostTouches::Deliver(event.finger, event.phase, CGPoint{ event.x, event.y }, (unsigned long)event.tapCount, timestamp,
                                    event.touchType);
    }
    case HostInputEvent::Kind::kKey:
        // A key without a receiver is dropped and still counts as delivered. The name points into
        // the event, so a receiver that needs it after the call must copy it.
        if (s_KeyReceiver != nullptr)
            s_KeyReceiver(event.key.c_str(), event.down);
        return true;
    case HostInputEvent::Kind::kLife: DeliverLife(event.life); return true;
    case HostInputEvent::Kind::kResize: DeliverResize(event.width, event.height); return true;
    case HostInputEvent::Kind::kClock: return true;
    case HostInputEvent::Kind::kOpenURL: UIApplication::sharedApplication()->hostOpenURL(event.url.c_str()); return true;
    case HostInputEvent::Kind::kPad: return DeliverHostPadEvent(event);
    case HostInputEvent::Kind::kText:
    {
        // Typed into the open keyboard (a refused edit still was typed).
        UITextInputControl* input = UITextInputControl::firstResponder();
        if (input == nullptr)
            return false;
        NSStrong<UITextInputControl> hold(input);
        // The url field carries the typed text in UTF-8; the control is given UTF-16.
        input->hostInsertText(UTF8ToUTF16(event.url));
        return true;
    }
    case HostInputEvent::Kind::kKeyboard: return DeliverKeyboard(event.keyboard);
    case HostInputEvent::Kind::kAccel:
        CMMotionManagerFake::FeedAccelerometer(CMAccelerometerData{ { event.x, event.y, event.z }, HostClock::SecondsSinceStartup() });
        return true;
    case HostInputEvent::Kind::kRotate: UIKitHostTurnDevice(event.orientation); return true;
    case HostInputEvent::Kind::kAlert: UIAlertController::hostTapOrHold(); return true;
    }
    return true;
}

// Replaces the earlier receiver; null goes back to dropping keys.
void SetHostKeyReceiver(HostKeyReceiver receiver)
{
    s_KeyReceiver = receiver;
}
