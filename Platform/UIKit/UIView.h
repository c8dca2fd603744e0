#pragma once
// Views: a rectangle in points with a scale, a layer made from the view's layer class on
// first use, subviews (each retained by its superview) and the host-set safe-area insets.
// setNeedsLayout makes layoutSubviews run in the next run-loop turn (once, however often it was
// asked). A transform is kept for the view's drawing; frame stays the untransformed box around
// center. Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CGAffineTransform.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UITouch.h"

#include <vector>

class CALayer;
struct CALayerClass;
class UIGestureRecognizer;
class UIViewController;
class UIWindow;
struct UIKeyCommand;

typedef unsigned long long UIAccessibilityTraits;
constexpr UIAccessibilityTraits UIAccessibilityTraitAllowsDirectInteraction = 1ull << 13;

// Autoresizing: only the flexible width and height follow a superview's new size here.
typedef unsigned long UIViewAutoresizing;
constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1 << 1;
constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1 << 4;

class UIView : public NSObject
{
public:
    UIView() = default;
    // Frame in the superview's points; bounds start at the origin with the frame's size.
    virtual UIView* initWithFrame(CGRect frame);

    // The class the view's layer is made from; a view class may answer another (null: plain).
    virtual const CALayerClass* layerClass() const;
    CALayer* layer();

    CGRect frame() const { return m_Frame; }
    CGRect bounds() const { return CGRectMake(0, 0, m_Frame.size.width, m_Frame.size.height); }
    // A new size asks for a layout and resizes the flexible subviews by the change.
    void setFrame(CGRect frame);
    // The size of bounds around the same center (the origin of bounds is always 0, 0).
    void setBounds(CGRect bounds);
    CGPoint center() const { return CGPoint{ m_Frame.origin.x + m_Frame.size.width / 2, m_Frame.origin.y + m_Frame.size.height / 2 }; }
    void setCenter(CGPoint center);
    CGAffineTransform transform() const { return m_Transform; }
    void setTransform(CGAffineTransform transform) { m_Transform = transform; }
    UIViewAutoresizing autoresizingMask = 0;
    bool autoresizesSubviews = true;
    // The controller whose view this is (not retained; cleared as the controller lets go).
    UIViewController* viewController() const { return m_ViewController; }
    void setViewController(UIViewController* controller) { m_ViewController = controller; }

    // Animations this system never runs; the switch is only kept.
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);
    CGFloat contentScaleFactor() const { return m_ContentScaleFactor; }
    void setContentScaleFactor(CGFloat scale);
    bool hidden() const { return m_Hidden; }
    void setHidden(bool hidden) { m_Hidden = hidden; }
    // rect in view's points (null: the window's) in this view's points.
    CGRect convertRectFromView(CGRect rect, const UIView* view) const;

    UIEdgeInsets safeAreaInsets() const { return m_SafeAreaInsets; }
    virtual void safeAreaInsetsDidChange() {}

    void setNeedsLayout();
    // Runs layoutSubviews now when a layout is pending, between the controller's
    // viewWillLayoutSubviews and viewDidLayoutSubviews.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    // The hardware key commands the view offers (null: none). The run loop asks the key
    // window's root view once a turn.
    virtual const std::vector<UIKeyCommand>* keyCommands() { return nullptr; }

    // Touch delivery (the touches of the call, the event with all live touches): by default
    // handed on to the superview. A callback may remove or release views: callers hold theirs.
    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);
    // The deepest subview (the last added first) containing point, in this view's points; this
    // view when none does; null outside this view.
    UIView* hitTest(CGPoint point);

    void addSubview(UIView* view);
    // A subview of this view moves to the end of the subviews (the front).
    void bringSubviewToFront(UIView* view);
    void removeFromSuperview();
    const std::vector<UIView*>& subviews() const { return m_Subviews; }
    UIView* superview() const { return m_Superview; }
    // Retained while attached; they see this view's touches first (UIGestureRecognizer.h).
    void addGestureRecognizer(UIGestureRecognizer* recognizer);
    void removeGestureRecognizer(UIGestureRecognizer* recognizer);
    const std::vector<UIGestureRecognizer*>& gestureRecognizers() const { return m_GestureRecognizers; }

    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    bool isAccessibilityElement = false;
    UIAccessibilityTraits accessibilityTraits = 0;

    // --- Host side ---
    // New insets (points) call safeAreaInsetsDidChange, on this view and its subviews.
    void hostSetSafeAreaInsets(UIEdgeInsets insets);

protected:
    ~UIView() override;

private:
    void ResizeSubviews(CGSize old);

    CGRect m_Frame{};
    CGAffineTransform m_Transform = CGAffineTransformIdentity;
    UIViewController* m_ViewController = nullptr;
    CGFloat m_ContentScaleFactor = 1.0;
    UIEdgeInsets m_SafeAreaInsets{};
    CALayer* m_Layer = nullptr;
    UIView* m_Superview = nullptr; // not retained: the superview retains this view
    std::vector<UIView*> m_Subviews;
    std::vector<UIGestureRecognizer*> m_GestureRecognizers;
    bool m_Hidden = false;
    bool m_NeedsLayout = false;
    bool m_LayoutScheduled = false;
};
