/*
 * Turns the main screen's interface and keeps the key window and its root view in step.
 * UIKitTurnInterface does the work in a fixed order: delegate, transition, screen, window, root
 * view, host. Its callers choose the orientation: following the device needs shouldAutorotate and
 * runs a transition, fitting a new root does neither. Both test an orientation against one mask,
 * the AND of what the controller, the application and the device allow.
 */
#include "Platform/UIKit/UIInterfaceRotation.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CGAffineTransform.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

#include <cmath>

namespace
{
    // Quarter turns of each orientation from portrait, counter-clockwise.
    int QuarterTurns(long orientation)
    {
        switch (orientation)
        {
        case 2: return 2;
        case 3: return 1;
        case 4: return -1;
        default: return 0;
        }
    }

    bool Allows(unsigned long mask, long orientation)
    {
        // Bit n of the mask stands for orientation n, so 30 (binary 11110) allows 1 to 4. The
        // range test comes first, which keeps other codes out of the shift.
        return orientation >= 1 && orientation <= 4 && (mask & (1ul << orientation)) != 0;
    }
}

CGAffineTransform UIKitTurnTransform(long from, long to)
{
    // The difference is folded into -1 to 2, the shorter way round: from 4 to 2 gives 2 - (-1) =
    // 3, which becomes -1, and from 3 to 4 gives -2, which becomes 2.
    int quarters = QuarterTurns(to) - QuarterTurns(from);
    if (quarters > 2)
        quarters -= 4;
    if (quarters < -1)
        quarters += 4;
    // Exact for quarter turns, so the angle read back from the transform is whole.
    switch (quarters)
    {
    case 1: return CGAffineTransform{ 0, 1, -1, 0, 0, 0 };
    case -1: return CGAffineTransform{ 0, -1, 1, 0, 0, 0 };
    case 2: return CGAffineTransform{ -1, 0, 0, -1, 0, 0 };
    default: return CGAffineTransformIdentity;
    }
}

unsigned long UIKitAllowedOrientations()
{
    UIWindow* window = UIWindow::keyWindow();
    UIViewController* controller = window != nullptr ? window->rootViewController() : nullptr;
    if (controller == nullptr)
        return 0;
    UIApplication* application = UIApplication::sharedApplication();
    UIApplicationDelegate* delegate = application->delegate();
    // 30 sets bits 1 to 4, so without a delegate the application rules nothing out.
    const unsigned long allowedByApplication = delegate != nullptr ? delegate->applicationSupportedInterfaceOrientationsForWindow(application, window) : 30;
    // The device's own mask too: a phone without upside down never turns its interface there.
    const unsigned long allowedByDevice = static_cast<unsigned long>(TrelmAllowedOrientationMaskForDevice());
    return controller->supportedInterfaceOrientations() & allowedByApplication & allowedByDevice;
}

bool UIKitTurnInterface(long orientation, bool transition)
{
    UIScreen* screen = UIScreen::mainScreen();
    const long from = screen->interfaceOrientation();
    if (orientation < 1 || orientation > 4 || orientation == from)
        return false;
    UIApplication* application = UIApplication::sharedApplication();
    NSStrong<UIApplicationDelegate> delegate(application->delegate());
    if (delegate.get() != nullptr)
        delegate->applicationWillChangeStatusBarOrientation(application, orientation, 0.3);
    // Callbacks may change the key window or its root controller: each is held and read again.
    NSStrong<UIWindow> window(UIWindow::keyWindow());
    const CGSize old = screen->bounds().size;
    // An odd difference swaps the sides: 1 to 3 makes 375 x 667 into 667 x 375, while 3 to 4 keeps
    // the shape. The test is against 0 because % gives -1 for a negative odd number.
    const bool quarter = (QuarterTurns(orientation) - QuarterTurns(from)) % 2 != 0;
    const CGSize size = quarter ? CGSize{ old.height, old.width } : old;
    // This runs before the screen changes, so a controller that asks the screen during the
    // callback still reads the old orientation.
    if (transition && window.get() != nullptr)
    {
        NSStrong<UIViewController> controller(window->rootViewController());
        if (controller.get() != nullptr)
        {
            UIViewControllerTransitionCoordinator* coordinator = new UIViewControllerTransitionCoordinator(UIKitTurnTransform(from, orientation));
            controller->viewWillTransitionToSize(size, coordinator);
            coordinator->release();
        }
    }
    screen->hostSetInterfaceOrientation(orientation);
    if (window.get() != nullptr)
    {
        window->setFrame(screen->bounds());
        NSStrong<UIViewController> controller(window->rootViewController());
        if (controller.get() != nullptr && controller->isViewLoaded())
        {
            UIView* view = controller->view();
            view->setBounds(CGRectMake(0, 0, size.width, size.height));
            view->setCenter(CGPoint{ size.width / 2, size.height / 2 });
        }
    }
    if (UIApplicationHost* host = UIApplicationCurrentHost())
        host->interfaceOrientationChanged(orientation, screen->bounds().size.width, screen->bounds().size.height);
    return true;
}

bool UIKitFollowDeviceOrientation()
{
    UIWindow* window = UIWindow::keyWindow();
    UIViewController* controller = window != nullptr ? window->rootViewController() : nullptr;
    const long device = UIDevice::currentDevice().orientation();
    if (controller == nullptr || !controller->shouldAutorotate() || !Allows(UIKitAllowedOrientations(), device))
        return false;
    return UIKitTurnInterface(device, true);
}

void UIKitFitInterfaceToRootController(UIWindow* window)
{
    if (window == nullptr || window != UIWindow::keyWindow() || window->rootViewController() == nullptr)
        return;
    const unsigned long allowed = UIKitAllowedOrientations();
    if (allowed == 0 || Allows(allowed, UIScreen::mainScreen()->interfaceOrientation()))
        return;
    long to = UIDevice::currentDevice().orientation();
    // The device's orientation is tried first, then 1 to 4 in order. With only bit 4 set and the
    // device at 2, to goes 2, 1, 2, 3, 4 and stops there.
    for (long code = 1; !Allows(allowed, to) && code <= 4; ++code)
        to = code;
    UIKitTurnInterface(to, false);
}

bool UIKitHostTurnDevice(long orientation)
{
    // Stored even when the interface then refuses to follow, so a root set later is fitted from
    // where the device really is.
    UIDevice::currentDevice().hostSetOrientation(orientation);
    return UIKitFollowDeviceOrientation();
}
