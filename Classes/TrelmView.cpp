#include "Classes/TrelmView.h"

#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    const CALayerClass* s_RenderingLayerClass = nullptr;
}

const CALayerClass* TrelmRenderingView::layerClass() const
{
    return s_RenderingLayerClass;
}

void TrelmRenderingView::InitializeForAPI(int api)
{
    s_RenderingLayerClass = api == 2 || api == 3 ? CAEAGLLayer::layerClass() : nullptr;
}

void TrelmView::InitImpl(CGRect frame, CGFloat scale)
{
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    setContentScaleFactor(scale);
    isAccessibilityElement = true;
    accessibilityTraits = UIAccessibilityTraitAllowsDirectInteraction;
    onUpdateSurfaceSize(frame.size);
}

TrelmView* TrelmView::initWithFrameScaleFactor(CGRect frame, CGFloat scale)
{
    UIView::initWithFrame(frame);
    InitImpl(frame, scale);
    return this;
}

UIView* TrelmView::initWithFrame(CGRect frame)
{
    return initWithFrameScaleFactor(frame, 1);
}

TrelmView* TrelmView::initFromMainScreen()
{
    UIScreen* screen = UIScreen::mainScreen();
    return initWithFrameScaleFactor(screen->bounds(), screen->scale());
}

void TrelmView::onUpdateSurfaceSize(CGSize size)
{
    m_SurfaceSize = size;
    const CGFloat scale = contentScaleFactor();
    m_CurOrientation = TrelmUpdateScreenSize(static_cast<uint32_t>(size.width * scale), static_cast<uint32_t>(size.height * scale), m_CurOrientation);
    TrelmUpdateSafeArea(this);
    // A Metal layer's drawable size would follow here; this host has no Metal layer.
}

void TrelmView::layoutSubviews()
{
    const CGSize size = bounds().size;
    if (m_SurfaceSize.width != size.width || m_SurfaceSize.height != size.height)
        m_ShouldRecreateView = true;
    onUpdateSurfaceSize(size);
    // A follower may change the subviews: each is held while it runs, and a removed one skipped.
    std::vector<NSStrong<UIView>> followers;
    for (UIView* subview : subviews())
        if (subview->respondsToSelector("onTrelmUpdateViewLayout"))
            followers.emplace_back(subview);
    for (const NSStrong<UIView>& follower : followers)
        if (follower->superview() == this)
            if (TrelmViewLayoutFollower* layout = dynamic_cast<TrelmViewLayoutFollower*>(follower.get()))
                layout->onTrelmUpdateViewLayout();
    UIView::layoutSubviews();
}

void TrelmView::touchesBegan(const UITouchSet& touches, UIEvent* event)
{
    ProcessTouches(touches, event->allTouches());
}

void TrelmView::touchesMoved(const UITouchSet& touches, UIEvent* event)
{
    ProcessTouches(touches, event->allTouches());
}

void TrelmView::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    ProcessTouches(touches, event->allTouches());
}

void TrelmView::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    ProcessTouches(touches, event->allTouches());
}

void TrelmView::safeAreaInsetsDidChange()
{
    TrelmUpdateSafeArea(this);
}

TrelmSafeArea TrelmComputeSafeArea(const UIView* view)
{
    const CGRect bounds = view->bounds();
    // The insets exist from iOS 11, which this system always reports.
    const UIEdgeInsets insets = view->safeAreaInsets();
    const float scale = static_cast<float>(view->contentScaleFactor());
    // Whole pixels, never below 0: a negative value has no unsigned pixel count.
    auto pixels = [scale](CGFloat points) { return std::trunc(std::max(0.0f, static_cast<float>(points) * scale)); };
    return { pixels(insets.left), pixels(insets.bottom), pixels(bounds.size.width - insets.left - insets.right),
             pixels(bounds.size.height - insets.bottom - insets.top) };
}

void TrelmUpdateSafeArea(const UIView* view)
{
    const TrelmSafeArea area = TrelmComputeSafeArea(view);
    TrelmSetSafeArea(area.x, area.y, area.width, area.height);
}
