#pragma once
// Gesture recognisers attached to views: they see a touch before its view does (the view's and
// then each superview's, in the order they were added) and call their action when they
// recognise. A tap recogniser recognises a touch that ends; a subclass may end sooner. The view
// still gets its touches. The action may release the recogniser, its view or the views around:
// the delivery holds what it calls. Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UITouch.h"

#include <functional>

class UIView;
class UIGestureRecognizer;

enum UIGestureRecognizerState : long
{
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

class UIGestureRecognizerDelegate
{
public:
    // False keeps the recogniser from recognising.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer*) { return true; }

protected:
    ~UIGestureRecognizerDelegate() = default;
};

class UIGestureRecognizer : public NSObject
{
public:
    typedef std::function<void(UIGestureRecognizer*)> Action;

    // initWithTarget:action:: the action runs on each recognition (with the recogniser).
    explicit UIGestureRecognizer(Action action) : m_Action(std::move(action)) {}

    UIGestureRecognizerState state() const { return m_State; }
    // Ended (recognised), Began or Changed call the action (when the delegate lets it begin);
    // the state goes back to Possible once the touches of the gesture have ended.
    void setState(UIGestureRecognizerState state);
    UIGestureRecognizerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(UIGestureRecognizerDelegate* delegate) { m_Delegate = delegate; } // not retained
    UIView* view() const { return m_View; }

    virtual void touchesBegan(const UITouchSet&, UIEvent*) {}
    virtual void touchesMoved(const UITouchSet&, UIEvent*) {}
    virtual void touchesEnded(const UITouchSet&, UIEvent*) {}
    virtual void touchesCancelled(const UITouchSet&, UIEvent*) {}

    // --- UIKit side ---
    void setView(UIView* view) { m_View = view; }
    // The gesture's touches have ended or been cancelled.
    void reset() { m_State = UIGestureRecognizerStatePossible; }

private:
    Action m_Action;
    UIGestureRecognizerState m_State = UIGestureRecognizerStatePossible;
    UIGestureRecognizerDelegate* m_Delegate = nullptr;
    UIView* m_View = nullptr; // not retained: the view holds its recognisers
};

class UITapGestureRecognizer : public UIGestureRecognizer
{
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    void touchesEnded(const UITouchSet&, UIEvent*) override;
};

// Hands one touch call to the recognisers of view and its superviews (what the host's
// delivery calls before the view's own method).
void UIGestureRecognizersDeliverTouches(UIView* view, UITouchPhase phase, const UITouchSet& touches, UIEvent* event);
