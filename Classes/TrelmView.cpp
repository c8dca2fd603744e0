#include "Classes/TrelmView.h"

#include "Classes/EngineStart.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/Trelm/EarlyFramesGLES.h"
#include "Classes/Trelm/GlesHelper.h"
#include "Classes/Trelm/MetalHelper.h"
#include "Classes/Trelm/SurfaceSettings.h"
#include "Classes/TrelmAppController.h"
#include "Classes/TrelmPause.h"
#include "Classes/iPhoneGLES.h"
#include "Platform/EAGL/EAGLEarlyContext.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    const CALayerClass* s_RenderingLayerClass = nullptr;

    // The device for the calling thread for the scope, when another thread owns it.
    class BorrowedDeviceOwnership
    {
    public:
        BorrowedDeviceOwnership() : m_Device(IsGfxDeviceValid() && !GetGfxDevice().IsOwnerThread() ? &GetGfxDevice() : nullptr)
        {
            if (m_Device != nullptr)
                m_Device->AcquireThreadOwnership();
        }
        ~BorrowedDeviceOwnership()
        {
            if (m_Device != nullptr)
                m_Device->ReleaseThreadOwnership();
        }
        BorrowedDeviceOwnership(const BorrowedDeviceOwnership&) = delete;
        BorrowedDeviceOwnership& operator=(const BorrowedDeviceOwnership&) = delete;

    private:
        GfxDevice* m_Device;
    };
}

const CALayerClass* TrelmRenderingView::layerClass() const
{
    return s_RenderingLayerClass;
}

void TrelmRenderingView::InitializeForAPI(GfxRenderingAPI api)
{
    const bool gles = api == GfxRenderingAPI::kOpenGLES2 || api == GfxRenderingAPI::kOpenGLES3;
    s_RenderingLayerClass = gles ? CAEAGLLayer::layerClass() : api == GfxRenderingAPI::kMetal ? CAMetalLayer::layerClass() : nullptr;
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

void TrelmView::willRotateToOrientation(int toOrientation, int fromOrientation)
{
    if (fromOrientation != 0 && fromOrientation != toOrientation)
        m_TurnedSinceSurface = true;
    m_CurOrientation = toOrientation;
    const CGSize size = bounds().size;
    const CGFloat scale = contentScaleFactor();
    TrelmUpdateScreenSize(static_cast<uint32_t>(size.width * scale), static_cast<uint32_t>(size.height * scale), toOrientation);
}

void TrelmView::didRotate()
{
    // The surface size is left to layoutSubviews, which recreates the surface on a new shape.
    const CGSize size = bounds().size;
    const CGFloat scale = contentScaleFactor();
    m_CurOrientation = TrelmUpdateScreenSize(static_cast<uint32_t>(size.width * scale), static_cast<uint32_t>(size.height * scale), m_CurOrientation);
    IPhoneResetInput();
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

namespace
{
    bool MultisampleSupported(const TrelmDisplaySurfaceBase* surface)
    {
        return surface->api == GfxRenderingAPI::kMetal ? TrelmMetalMultisampleSupported() : TrelmGLESMultisampleSupported();
    }
}

void TrelmView::recreateRenderingSurfaceIfNeeded(bool frameFollows)
{
    int width = 0, height = 0;
    TrelmGetRequestedRenderingSize(&width, &height);
    const RenderingSurfaceParams params = TrelmCurrentSurfaceParams(width, height);
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    const TrelmDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    // The framebuffer-only setting alone asks for no new surface.
    const bool matches = EarlyFramesGLESMatch(params) || (surface != nullptr && surface->targetW == uint32_t(width) && surface->targetH == uint32_t(height)
        && surface->disableDepthAndStencil == params.disableDepthAndStencil
        && (!MultisampleSupported(surface) || surface->msaaSamples == params.msaaSampleCount)
        && surface->srgb == params.srgb && surface->wideColor == params.wideColor
        && surface->memorylessDepth == params.metalMemorylessDepth);
    if (m_ShouldRecreateView || !matches)
        recreateRenderingSurface(!(frameFollows && m_TurnedSinceSurface));
}

void TrelmView::recreateRenderingSurface(bool fill)
{
    if (!TrelmGfxInited())
    {
        m_ShouldRecreateView = false;
        return;
    }
    NSStrong<TrelmView> self(this); // the frame below runs scripts
    int width = 0, height = 0;
    TrelmGetRequestedRenderingSize(&width, &height);
    const RenderingSurfaceParams params = TrelmCurrentSurfaceParams(width, height);
    // The main display's framebuffers belong to its own context: the device takes it over now if
    // it started on the main one, after the surface's storage and the preloaded shaders'
    // programs (both shared) are made there, while the display's context may still be busy.
    // While it is, the first frames draw into that storage on the main context and the surface
    // is made at the first present (or the next recreation); a render plug-in is told of every
    // surface it draws over, so with one attached the device takes the context at once.
    if (EarlyFramesGLESActive())
        EndEarlyFramesGLES();
    else if (IPhoneSurfaceContextDeferred())
    {
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        const GlesStorageAhead storage = main != nullptr ? main->makeSurfaceStorageAhead(params) : GlesStorageAhead();
        if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
            settings->WarmUpPreloadedShaders();
        const TrelmAppController* controller = GetAppController();
        const bool pluginAttached = controller != nullptr && controller->renderDelegate() != nullptr;
        if (!pluginAttached && EAGLEarlyContext::Lent(TrelmGetMainGLESContext()) && BeginEarlyFramesGLES(storage, params))
        {
            fillSurface(fill);
            return;
        }
    }
    IPhoneAdoptSurfaceContext();
    WaitForEarlyFramesGLES();
    if (RenderPluginDelegate* delegate = TrelmRenderDelegateFor("onBeforeMainDisplaySurfaceRecreate:"))
        NSStrong<RenderPluginDelegate>(delegate)->onBeforeMainDisplaySurfaceRecreate(&params);
    // Looked up again after the call: the plug-in may have ended the displays.
    if (DisplayConnection* main = DisplayManager::Instance()->mainDisplay())
    {
        main->recreateSurface(params);
        if (const TrelmDisplaySurfaceBase* surface = main->surface())
            TrelmSetEngineBackbuffer(surface->renderColorBuffer, surface->renderDepthBuffer);
    }
    if (RenderPluginDelegate* delegate = TrelmRenderDelegateFor("onAfterMainDisplaySurfaceRecreate"))
        NSStrong<RenderPluginDelegate>(delegate)->onAfterMainDisplaySurfaceRecreate();
    fillSurface(fill);
}

void TrelmView::fillSurface(bool fill)
{
    if (fill && TrelmEngineReady() && !TrelmEngineCleanedUp())
    {
        // Fills the new surface without presenting. A second frame while rotating waits for
        // the rotation callbacks.
        SetTrelmSurfaceRecreating(true);
        if (!TrelmIsPaused())
            TrelmRenderFrame();
        SetTrelmSurfaceRecreating(false);
    }
    m_ShouldRecreateView = false;
    m_TurnedSinceSurface = false;
}

void TrelmSetEngineBackbuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    BorrowedDeviceOwnership ownership;
    if (IsGfxDeviceValid())
        GetGfxDevice().SetBackBufferSurfaces(color, depth);
    if (color != nullptr)
        TrelmSetScreenSize(color->width, color->height);
    DisplayBindRenderTarget(color, depth);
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
