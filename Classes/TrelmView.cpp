#include "Classes/TrelmView.h"

#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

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
    SetHostScreenSize(static_cast<int>(size.width * contentScaleFactor()), static_cast<int>(size.height * contentScaleFactor()));
}

void TrelmView::layoutSubviews()
{
    const CGSize size = bounds().size;
    if (m_SurfaceSize.width != size.width || m_SurfaceSize.height != size.height)
        m_ShouldRecreateView = true;
    onUpdateSurfaceSize(size);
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
