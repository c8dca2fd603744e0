#include "Platform/UIKit/UIGestureRecognizer.h"

#include "Platform/UIKit/UIView.h"

#include <vector>

void UIGestureRecognizer::setState(UIGestureRecognizerState state)
{
    const bool fires = state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged;
    if (fires && state != UIGestureRecognizerStateChanged && m_State == UIGestureRecognizerStatePossible && m_Delegate != nullptr
        && !m_Delegate->gestureRecognizerShouldBegin(this))
    {
        m_State = UIGestureRecognizerStateFailed;
        return;
    }
    m_State = state;
    if (fires && m_Action)
    {
        NSStrong<UIGestureRecognizer> keep(this);
        Action action = m_Action; // the action may drop the recogniser's last reference
        action(this);
    }
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*)
{
    if (state() == UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateEnded);
}

void UIGestureRecognizersDeliverTouches(UIView* view, UITouchPhase phase, const UITouchSet& touches, UIEvent* event)
{
    // Every recogniser on the way up, held: an action may tear the views down.
    std::vector<NSStrong<UIGestureRecognizer>> recognizers;
    for (UIView* v = view; v != nullptr; v = v->superview())
        for (UIGestureRecognizer* r : v->gestureRecognizers())
            recognizers.emplace_back(r);
    for (const NSStrong<UIGestureRecognizer>& r : recognizers)
    {
        switch (phase)
        {
        case UITouchPhaseBegan: r->touchesBegan(touches, event); break;
        case UITouchPhaseMoved:
        case UITouchPhaseStationary: r->touchesMoved(touches, event); break;
        case UITouchPhaseEnded: r->touchesEnded(touches, event); break;
        case UITouchPhaseCancelled: r->touchesCancelled(touches, event); break;
        }
        if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
            r->reset();
    }
}
