#pragma once
// Orientation arithmetic of the view controllers: the orientation a controller is shown in, the
// orientation after a rotation transform, and the counter-rotation of a view. Codes are the
// screen orientation codes (1 portrait, 2 upside down, 3 UIKit's landscape right, 4 its
// landscape left). Main thread.

#include "Platform/QuartzCore/CGAffineTransform.h"

class UIView;
class UIViewController;

// Codes of 5 or more become 1.
int TrelmClampOrientation(int code);
// From the screen's coordinate spaces: where the interface's origin lies in the fixed space.
// Clamped; 1 for a controller whose view is in no window.
int TrelmOrientationOfController(UIViewController* controller);
// The orientation code shows after transform turns it (0, ±90, 180 or -180 degrees). A code
// outside 1-4 prints "rotation unhandled: <degrees>" and stays. Another angle keeps code, with
// the assertion's report: the host makes only quarter turns.
int OrientationAfterTransform(int code, CGAffineTransform transform);
// Rotation by pi for 2, pi/2 for 3, -pi/2 for 4, identity otherwise.
CGAffineTransform TrelmRotationForOrientation(int code);
// The inverse of from's rotation, then to's.
CGAffineTransform TrelmTransformBetween(int from, int to);
// Counter-rotates view to show in code while controller's interface is in another: its
// transform becomes the turn between them, its bounds the old ones turned (width and height
// exchanged for quarter turns).
void TrelmOrientView(UIViewController* controller, UIView* view, int code);
// The allowed auto-rotation set as a UIKit mask (1 << code for each allowed code).
unsigned long TrelmAllowedAutorotationMask();
// The graphics device finishes its outstanding work (before re-orienting).
void TrelmFinishRendering();
