#pragma once
// Touches and touch events. One UITouch object stands for one finger (or the mouse button
// playing one) from began to ended or cancelled; the host updates it in place. Locations are
// kept in the window's points and measured in any view of that window. A UIEvent holds every
// touch alive at the event (the touches ending in it included). Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIGeometry.h"

#include <vector>

class UIView;
class UITouch;

enum UITouchPhase : long
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4
};

enum UITouchType : long
{
    UITouchTypeDirect = 0,
    UITouchTypeIndirect = 1,
    UITouchTypeStylus = 2
};

// The touches of one call, in delivery order; the event or the host holds them.
typedef std::vector<UITouch*> UITouchSet;

class UITouch : public NSObject
{
public:
    UITouchPhase phase() const { return m_Phase; }
    UITouchType type() const { return m_Type; }
    unsigned long tapCount() const { return m_TapCount; }
    // Seconds on the host's clock.
    double timestamp() const { return m_Timestamp; }
    // The view the touch began in (retained); null when it began outside every view.
    UIView* view() const { return m_View; }

    // Points in view's coordinates (null: the window's).
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    // The host has no finer resolution than its points.
    CGPoint preciseLocationInView(const UIView* view) const { return locationInView(view); }
    CGPoint precisePreviousLocationInView(const UIView* view) const { return previousLocationInView(view); }

    CGFloat majorRadius() const { return m_MajorRadius; }
    CGFloat majorRadiusTolerance() const { return m_MajorRadiusTolerance; }
    CGFloat force() const { return m_Force; }
    CGFloat maximumPossibleForce() const { return m_MaximumPossibleForce; }
    CGFloat altitudeAngle() const { return m_AltitudeAngle; }
    CGFloat azimuthAngleInView(const UIView*) const { return m_AzimuthAngle; }

    // --- Host side ---
    // A new touch (one reference) in phase began at a window point.
    static UITouch* hostMake(UIView* view, CGPoint inWindow, double timestamp, unsigned long tapCount, UITouchType type = UITouchTypeDirect);
    // The next event of the touch: its phase and location; the last location becomes the previous.
    void hostUpdate(UITouchPhase phase, CGPoint inWindow, double timestamp, unsigned long tapCount);
    void hostSetPhase(UITouchPhase phase) { m_Phase = phase; }
    void hostSetForce(CGFloat force, CGFloat maximum) { m_Force = force; m_MaximumPossibleForce = maximum; }
    void hostSetRadius(CGFloat radius, CGFloat tolerance) { m_MajorRadius = radius; m_MajorRadiusTolerance = tolerance; }

protected:
    ~UITouch() override;

private:
    UITouch() = default;

    UIView* m_View = nullptr;
    CGPoint m_Location{};
    CGPoint m_PreviousLocation{};
    double m_Timestamp = 0.0;
    unsigned long m_TapCount = 0;
    UITouchPhase m_Phase = UITouchPhaseBegan;
    UITouchType m_Type = UITouchTypeDirect;
    CGFloat m_MajorRadius = 0.0;
    CGFloat m_MajorRadiusTolerance = 0.0;
    CGFloat m_Force = 0.0;
    CGFloat m_MaximumPossibleForce = 0.0;
    CGFloat m_AltitudeAngle = 0.0;
    CGFloat m_AzimuthAngle = 0.0;
};

class UIEvent : public NSObject
{
public:
    // Retains the touches for the event's life.
    explicit UIEvent(const UITouchSet& allTouches);
    const UITouchSet& allTouches() const { return m_AllTouches; }
    bool containsTouch(const UITouch* touch) const;

protected:
    ~UIEvent() override;

private:
    UITouchSet m_AllTouches;
};

// A point of the window in view's coordinates (views' frames summed up to the window).
CGPoint UIViewPointFromWindow(const UIView* view, CGPoint inWindow);
