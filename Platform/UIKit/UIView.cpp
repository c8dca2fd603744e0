#include "Platform/UIKit/UIView.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CALayer.h"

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

void UIView::setFrame(CGRect frame)
{
    const bool resized = frame.size.width != m_Frame.size.width || frame.size.height != m_Frame.size.height;
    m_Frame = frame;
    if (m_Layer != nullptr)
        m_Layer->setBounds(bounds());
    if (resized)
        setNeedsLayout();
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
    return CGRectMake(rect.origin.x + from.x - to.x, rect.origin.y + from.y - to.y, rect.size.width, rect.size.height);
}

void UIView::setNeedsLayout()
{
    m_NeedsLayout = true;
    if (m_LayoutScheduled)
        return;
    m_LayoutScheduled = true;
    NSRunLoop::mainRunLoop().dispatchMainAsync([view = NSStrong<UIView>(this)] {
        view->m_LayoutScheduled = false;
        view->layoutIfNeeded();
    });
}

void UIView::layoutIfNeeded()
{
    if (!m_NeedsLayout)
        return;
    m_NeedsLayout = false;
    layoutSubviews();
}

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
    if (point.x < 0 || point.y < 0 || point.x >= m_Frame.size.width || point.y >= m_Frame.size.height)
        return nullptr;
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
    view->retain();
    view->removeFromSuperview();
    view->m_Superview = this;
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
        subview->m_Superview = nullptr;
        subview->release();
    }
    NSReleaseAndClear(m_Layer);
}
