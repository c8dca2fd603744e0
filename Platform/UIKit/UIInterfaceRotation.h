#pragma once
// How the main screen's interface turns: the host turns the device, a root controller that
// allows the device's orientation (and says shouldAutorotate) hears viewWillTransitionToSize
// with the turn as target transform, then the screen, the key window and the controller's view
// take the new shape, and the host is told. A root controller that does not allow the shown
// orientation turns it without a transition. Main thread.

class UIWindow;

// The transform of a turn from one orientation to another: 90 degrees from 1 to 3, -90 from 1
// to 4, 180 between 1 and 2 (and between 3 and 4).
struct CGAffineTransform UIKitTurnTransform(long from, long to);
// The mask the key window's root controller and the application allow (0 without one).
unsigned long UIKitAllowedOrientations();
// Turns the interface to orientation (1-4): the delegate hears
// applicationWillChangeStatusBarOrientation, with transition the root controller
// viewWillTransitionToSize first. False when it is shown already or the code is bad.
bool UIKitTurnInterface(long orientation, bool transition);
// The device's orientation, when the root controller autorotates to it and it is not shown:
// a turn with its transition. True when the interface turned.
bool UIKitFollowDeviceOrientation();
// A new root controller in the key window that does not allow the shown orientation: the
// interface turns to the device's orientation when allowed, else to the lowest allowed one.
void UIKitFitInterfaceToRootController(UIWindow* window);
// The host turned the device to orientation: UIDevice's orientation, then the interface follows
// when the root controller allows. True when the interface turned.
bool UIKitHostTurnDevice(long orientation);
