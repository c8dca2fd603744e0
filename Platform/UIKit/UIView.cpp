/*
 * Implements the view tree: geometry, deferred layout, touch forwarding, hit testing and ownership
 * of subviews, gesture recognizers and the backing layer. A parent holds one reference to each
 * subview, and the child's superview pointer is a plain back link that is cleared when they part.
 * A size change marks the view for layout and resizes its flexible subviews, which repeat this for
 * their own. Callbacks can change the tree, so several loops work on retained copies of the lists.
 */
#include "Platform/UIKit/UIView.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIGestureRecognizer.h"
#include "Platform/UIKit/UIViewController.h"

#include <algorithm>

UIView* UIView::initWithFrame(CGRect frame)
{
    m_Frame = frame;
    return this;
}

const CALayerClass* UIView::layerClass() const
{
    return CALayer::layerClass();
}

// Made on first use, with CALayer standing in when layerClass() gives null. Size and scale are
// copied here once; setFrame and setContentScaleFactor keep an existing layer up to date.
CALayer* UIView::layer()
{
    if (m_Layer == nullptr)
    {
        const CALayerClass* ofClass = layerClass();
        m_Layer = ofClass != nullptr ? ofClass->make() : CALayer::layerClass()->make();
        m_Layer->setBounds(bounds());
        m_Layer->setContentsScale(m_ContentScaleFactor);
    }
    return m_Layer;
}

namespace
{
    bool s_AnimationsEnabled = true;
}

bool UIView::areAnimationsEnabled()
{
    return s_AnimationsEnabled;
}

void UIView::setAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

void UIView::setFrame(CGRect frame)
{
    const CGSize old = m_Frame.size;
    const bool resized = frame.size.width != old.width || frame.size.height != old.height;
    // Stored before ResizeSubviews, which works out the change as the new m_Frame size minus the
    // old size. A pure move skips layout and resizing.
    m_Frame = frame;
    if (m_Layer != nullptr)
        m_Layer->setBounds(bounds());
    if (resized)
    {
        setNeedsLayout();
        ResizeSubviews(old);
    }
}

void UIView::setBounds(CGRect bounds)
{
    const CGPoint middle = center();
    // Resizes about the centre: a 20 by 20 frame at (10, 10) given 40 by 40 bounds becomes a frame
    // at (0, 0). The origin of the bounds passed in is not used.
    setFrame(CGRectMake(middle.x - bounds.size.width / 2, middle.y - bounds.size.height / 2, bounds.size.width, bounds.size.height));
}

void UIView::setCenter(CGPoint center)
{
    m_Frame.origin = CGPoint{ center.x - m_Frame.size.width / 2, center.y - m_Frame.size.height / 2 };
}

void UIView::ResizeSubviews(CGSize old)
{
    if (!autoresizesSubviews)
        return;
    // Flexible sides take the parent's whole change: a parent going from 100 to 150 wide turns a
    // flexible 80 into 130. Shrinking stops at zero.
    const CGFloat dw = m_Frame.size.width - old.width, dh = m_Frame.size.height - old.height;
    // Strong copies keep the loop valid if a resize changes the subview list.
    std::vector<NSStrong<UIView>> subviews(m_Subviews.begin(), m_Subviews.end());
    for (const NSStrong<UIView>& subview : subviews)
    {
        CGRect frame = subview->frame();
        if (subview->autoresizingMask & UIViewAutoresizingFlexibleWidth)
            frame.size.width = std::max<CGFloat>(0, frame.size.width + dw);
        if (subview->autoresizingMask & UIViewAutoresizingFlexibleHeight)
            frame.size.height = std::max<CGFloat>(0, frame.size.height + dh);
        subview->setFrame(frame);
    }
}

void UIView::setContentScaleFactor(CGFloat scale)
{
    m_ContentScaleFactor = scale;
    if (m_Layer != nullptr)
        m_Layer->setContentsScale(scale);
}

namespace
{
    // The view's origin in its window's points.
    CGPoint OriginInWindow(const UIView* view)
    {
        CGPoint origin{ 0, 0 };
        for (; view != nullptr && view->superview() != nullptr; view = view->superview())
        {
            origin.x += view->frame().origin.x;
            origin.y += view->frame().origin.y;
        }
        return origin;
    }
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const
{
    const CGPoint from = OriginInWindow(view);
    const CGPoint to = OriginInWindow(this);
    // Goes through window points: a rect at (1, 1) in a view at (30, 40) lands at (21, 31) in a
    // view at (10, 10). Both views need the same root for the result to mean anything.
    return CGRectMake(rect.origin.x + from.x - to.x, rect.origin.y + from.y - to.y, rect.size.width, rect.size.height);
}

// Requests made before the queued block runs share that one block, which holds the view until
// then.
void UIView::setNeedsLayout()
{
    m_NeedsLayout = true;
    if (m_LayoutScheduled)
        return;
    m_LayoutScheduled = true;
    NSRunLoop::mainRunLoop().dispatchMainAsync([view = NSStrong<UIView>(this)] {
        // Cleared before the layout, so a request made during it can queue another pass.
        view->m_LayoutScheduled = false;
        view->layoutIfNeeded();
    });
}

void UIView::layoutIfNeeded()
{
    if (!m_NeedsLayout)
        return;
    // Cleared first, so a setNeedsLayout from the callbacks below is kept. After a direct call,
    // the queued block finds the flag false and does nothing.
    m_NeedsLayout = false;
    // The controller's callbacks may let the view or the controller go: both are held.
    NSStrong<UIView> self(this);
    NSStrong<UIViewController> controller(m_ViewController);
    if (controller.get() != nullptr)
        controller->viewWillLayoutSubviews();
    layoutSubviews();
    // Checked again because the earlier callbacks may have unloaded the controller's view or given
    // it another one.
    if (controller.get() != nullptr && controller->isViewLoaded() && controller->view() == this)
        controller->viewDidLayoutSubviews();
}

// Like the three methods below, hands the touches unchanged to the superview; they end unhandled
// at a view without one.
void UIView::touchesBegan(const UITouchSet& touches, UIEvent* event)
{
    if (m_Superview != nullptr)
        m_Superview->touchesBegan(touches, event);
}

void UIView::touchesMoved(const UITouchSet& touches, UIEvent* event)
{
    if (m_Superview != nullptr)
        m_Superview->touchesMoved(touches, event);
}

void UIView::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    if (m_Superview != nullptr)
        m_Superview->touchesEnded(touches, event);
}

void UIView::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    if (m_Superview != nullptr)
        m_Superview->touchesCancelled(touches, event);
}

UIView* UIView::hitTest(CGPoint point)
{
    // The right and bottom edges are outside: in a view 100 wide, x = 99.5 hits and x = 100
    // misses. Subviews are not asked about points outside this view, even where they extend past
    // it.
    if (point.x < 0 || point.y < 0 || point.x >= m_Frame.size.width || point.y >= m_Frame.size.height)
        return nullptr;
    // The last subview is frontmost, so the search runs backwards and the first hit wins.
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
    {
        const CGRect frame = (*it)->frame();
        if (UIView* hit = (*it)->hitTest(CGPoint{ point.x - frame.origin.x, point.y - frame.origin.y }))
            return hit;
    }
    return this;
}

void UIView::addSubview(UIView* view)
{
    if (view == nullptr || view == this)
        return;
    // Taken before the removal, which may drop the last other reference. This retain becomes the
    // new parent's own. Adding a view that is already a child moves it to the front.
    view->retain();
    view->removeFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void UIView::bringSubviewToFront(UIView* view)
{
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (found == m_Subviews.end())
        return;
    // The parent's reference moves with the pointer, so no retain or release is needed.
    m_Subviews.erase(found);
    m_Subviews.push_back(view);
}

void UIView::removeFromSuperview()
{
    UIView* superview = m_Superview;
    if (superview == nullptr)
        return;
    m_Superview = nullptr;
    auto found = std::find(superview->m_Subviews.begin(), superview->m_Subviews.end(), this);
    if (found != superview->m_Subviews.end())
    {
        superview->m_Subviews.erase(found);
        // Gives up the parent's reference and may free this view, so nothing may touch a member
        // afterwards.
        release();
    }
}

void UIView::hostSetSafeAreaInsets(UIEdgeInsets insets)
{
    retain(); // a callback may remove this view from its superview
    if (!(insets == m_SafeAreaInsets))
    {
        m_SafeAreaInsets = insets;
        safeAreaInsetsDidChange();
    }
    // Subviews are visited even when this view's insets did not change, so a recently added one
    // still gets them. The retained copy survives callbacks that edit the tree.
    std::vector<UIView*> subviews = m_Subviews;
    for (UIView* subview : subviews)
        subview->retain();
    for (UIView* subview : subviews)
    {
        subview->hostSetSafeAreaInsets(insets);
        subview->release();
    }
    release();
}

UIView::~UIView()
{
    std::vector<UIView*> subviews;
    subviews.swap(m_Subviews);
    for (UIView* subview : subviews)
    {
        // A subview held elsewhere outlives this view and must not keep a pointer to it.
        subview->m_Superview = nullptr;
        subview->release();
    }
    for (UIGestureRecognizer* recognizer : m_GestureRecognizers)
    {
        recognizer->setView(nullptr);
        recognizer->release();
    }
    NSReleaseAndClear(m_Layer);
}

void UIView::addGestureRecognizer(UIGestureRecognizer* recognizer)
{
    if (recognizer == nullptr || recognizer->view() == this)
        return;
    // Retained first, because leaving the previous view releases that view's reference.
    recognizer->retain();
    if (UIView* previous = recognizer->view())
        previous->removeGestureRecognizer(recognizer);
    recognizer->setView(this);
    m_GestureRecognizers.push_back(recognizer);
}

void UIView::removeGestureRecognizer(UIGestureRecognizer* recognizer)
{
    auto found = std::find(m_GestureRecognizers.begin(), m_GestureRecognizers.end(), recognizer);
    if (found == m_GestureRecognizers.end())
        return;
    m_GestureRecognizers.erase(found);
    // The back link is cleared before the release, which may free the recognizer.
    recognizer->setView(nullptr);
    recognizer->release();
}
