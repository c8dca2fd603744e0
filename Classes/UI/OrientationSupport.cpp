#include "Classes/UI/OrientationSupport.h"

#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>
#include <cstdio>

int TrelmClampOrientation(int code)
{
    return code >= 5 ? 1 : code;
}

int TrelmOrientationOfController(UIViewController* controller)
{
    UIView* view = controller != nullptr ? controller->view() : nullptr;
    UIView* top = view;
    while (top != nullptr && top->superview() != nullptr)
        top = top->superview();
    UIWindow* window = dynamic_cast<UIWindow*>(top);
    UIScreen* screen = window != nullptr && window->screen() != nullptr ? window->screen() : nullptr;
    if (screen == nullptr)
        return 1;
    const CGPoint origin = screen->coordinateSpace().convertPointToCoordinateSpace(CGPoint{ 0, 0 }, screen->fixedCoordinateSpace());
    const double epsilon = 1.1920929e-7;
    const bool xZero = std::fabs(origin.x) < epsilon, yZero = std::fabs(origin.y) < epsilon;
    int code = 2;
    if (xZero && yZero)
        code = 1;
    else if (xZero)
        code = 4;
    else if (yZero)
        code = 3;
    return TrelmClampOrientation(code);
}

int OrientationAfterTransform(int code, CGAffineTransform transform)
{
    const float degrees = std::round(float(std::atan2(transform.b, transform.a) * 57.29577951308232));
    const int rotation = int(degrees);
    if (rotation == 0)
        return code;
    const bool known = rotation == 90 || rotation == -90 || rotation == 180 || rotation == -180;
    if (!known)
    {
        NSAssertionHandler::currentHandler().handleFailureInMethod(
            "OrientationAfterTransform", "Classes/UI/OrientationSupport", __LINE__,
            "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
        return code;
    }
    if (code < 1 || code > 4)
    {
        std::printf("rotation unhandled: %d\n", rotation);
        std::fflush(stdout);
        return code;
    }
    static const int kHalfTurn[4] = { 2, 1, 4, 3 };
    static const int kQuarterLeft[4] = { 3, 4, 2, 1 };  // 90
    static const int kQuarterRight[4] = { 4, 3, 1, 2 }; // -90
    if (rotation == 90)
        return kQuarterLeft[code - 1];
    if (rotation == -90)
        return kQuarterRight[code - 1];
    return kHalfTurn[code - 1];
}

CGAffineTransform TrelmRotationForOrientation(int code)
{
    switch (code)
    {
    case 2: return CGAffineTransformMakeRotation(M_PI);
    case 3: return CGAffineTransformMakeRotation(M_PI_2);
    case 4: return CGAffineTransformMakeRotation(-M_PI_2);
    default: return CGAffineTransformIdentity;
    }
}

CGAffineTransform TrelmTransformBetween(int from, int to)
{
    return CGAffineTransformConcat(CGAffineTransformInvert(TrelmRotationForOrientation(from)), TrelmRotationForOrientation(to));
}

void TrelmOrientView(UIViewController* controller, UIView* view, int code)
{
    if (view == nullptr)
        return;
    const int from = TrelmOrientationOfController(controller);
    const CGAffineTransform turn = TrelmTransformBetween(from, code);
    const CGAffineTransform m = CGAffineTransformConcat(CGAffineTransformInvert(view->transform()), turn);
    view->setTransform(turn);
    const CGSize size = view->bounds().size;
    // Rounded: the turn's sines are a hair off 0 and 1.
    view->setBounds(CGRectMake(0, 0, std::round(std::fabs(size.width * m.a + size.height * m.c) * 1e6) / 1e6,
                               std::round(std::fabs(size.width * m.b + size.height * m.d) * 1e6) / 1e6));
}

unsigned long TrelmAllowedAutorotationMask()
{
    unsigned long mask = 0;
    for (int code = 1; code <= 4; ++code)
        if (TrelmIsOrientationAllowed(code))
            mask |= 1ul << code;
    return mask;
}

void TrelmFinishRendering()
{
    if (IsGfxDeviceValid())
        GetGfxDevice().FinishGPU();
}
