/*
 * Keeps each touch's state in window points and converts it to a view's coordinates on request.
 * The host makes a touch once and then updates it in place, while events retain the touches they
 * list.
 */
#include "Platform/UIKit/UITouch.h"

#include "Platform/UIKit/UIView.h"

#include <algorithm>

// A view at (10, 20) inside one at (5, 5) in the window turns the window point (50, 50) into (35,
// 25). A null view leaves the point unchanged.
CGPoint UIViewPointFromWindow(const UIView* view, CGPoint inWindow)
{
    CGPoint point = inWindow;
    // The window's own frame is its screen position: views are measured from the window.
    for (const UIView* v = view; v != nullptr && v->superview() != nullptr; v = v->superview())
    {
        point.x -= v->frame().origin.x;
        point.y -= v->frame().origin.y;
    }
    return point;
}

UITouch* UITouch::hostMake(UIView* view, CGPoint inWindow, double timestamp, unsigned long tapCount, UITouchType type)
{
    UITouch* touch = new UITouch();
    touch->m_View = view != nullptr ? static_cast<UIView*>(view->retain()) : nullptr;
    touch->m_Location = inWindow;
    // Both locations start equal, so a new touch reports no movement.
    touch->m_PreviousLocation = inWindow;
    touch->m_Timestamp = timestamp;
    touch->m_TapCount = tapCount;
    touch->m_Type = type;
    return touch;
}

void UITouch::hostUpdate(UITouchPhase phase, CGPoint inWindow, double timestamp, unsigned long tapCount)
{
    m_Phase = phase;
    // Must come before the new location is stored, or the previous one would be lost.
    m_PreviousLocation = m_Location;
    m_Location = inWindow;
    m_Timestamp = timestamp;
    m_TapCount = tapCount;
}

CGPoint UITouch::locationInView(const UIView* view) const
{
    return UIViewPointFromWindow(view, m_Location);
}

CGPoint UITouch::previousLocationInView(const UIView* view) const
{
    return UIViewPointFromWindow(view, m_PreviousLocation);
}

UITouch::~UITouch()
{
    NSReleaseAndClear(m_View);
}

UIEvent::UIEvent(const UITouchSet& allTouches) : m_AllTouches(allTouches)
{
    for (UITouch* touch : m_AllTouches)
        touch->retain();
}

bool UIEvent::containsTouch(const UITouch* touch) const
{
    // Compares object identity, not position or phase.
    return std::find(m_AllTouches.begin(), m_AllTouches.end(), touch) != m_AllTouches.end();
}

UIEvent::~UIEvent()
{
    for (UITouch* touch : m_AllTouches)
        touch->release();
}
