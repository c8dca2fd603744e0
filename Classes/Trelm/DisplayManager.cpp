/*
 * Keeps one connection per screen, each with its window, view and rendering surface, and drives
 * them through the frame. The manager is created on first use, registers the screens present and
 * follows connect and disconnect notifications; the engine reaches it through the source functions
 * installed then. A surface starts as an empty record from initRendering, and recreateSurface
 * fills in or rebuilds the parts that differ from the wanted parameters. Each frame runs start,
 * end and present over the displays that have a surface, and a requested size change waits until
 * after present. The record's api field decides which casts and which Metal or OpenGL ES functions
 * apply.
 */
#include "Classes/Trelm/DisplayManager.h"

#include "Classes/Trelm/EarlyFramesGLES.h"
#include "Classes/Trelm/GlesHelper.h"
#include "Classes/Trelm/MetalHelper.h"
#include "Classes/Trelm/SurfaceSettings.h"
#include "Classes/TrelmAppController.h"
#include "Classes/TrelmView.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "Classes/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/HostDisplays.h"
#include "Classes/iPhoneGLES.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <GLES3/gl3.h>

#include <cmath>

namespace
{
    const char* const kDisplayManagerFile = "Classes/Trelm/DisplayManager";

    DisplayManager* s_Instance = nullptr;

    uint64_t InstanceDisplayCount()
    {
        // Reads the pointer instead of calling Instance(), so that asking for the count does not
        // create the manager.
        return s_Instance != nullptr ? s_Instance->displayCount() : 0;
    }

    void SystemResolutionOf(void* display, int32_t* width, int32_t* height)
    {
        TrelmGetDisplaySystemResolution(static_cast<UIScreen*>(display), width, height);
    }

    void RenderingResolutionOf(void* display, int32_t* width, int32_t* height)
    {
        TrelmGetDisplayRenderingResolution(static_cast<UIScreen*>(display), width, height);
    }

    bool DisplayListRenderingSize(int displayIndex, int* width, int* height)
    {
        const DisplayDevice* display = IPhoneGetDisplayByIndex(displayIndex);
        // For an unknown index the outputs stay as they were, and false tells the caller not to
        // read them.
        if (display == nullptr)
            return false;
        *width = display->renderingWidth;
        *height = display->renderingHeight;
        return true;
    }

    void FreeSurfaceGLES(TrelmDisplaySurfaceGLES* surface)
    {
        // The GL objects are destroyed while the record still holds its context and layer; those
        // are released next and the record itself goes last.
        DestroySystemRenderingSurfaceGLES(surface);
        DestroyRenderingSurfaceGLES(surface);
        DestroySharedDepthbufferGLES(surface);
        DestroyRenderBuffersGLES(surface);
        NSReleaseAndClear(surface->context);
        NSReleaseAndClear(surface->layer);
        TRELM_DELETE(surface, kMemNewDelete);
    }

    // The view's layer's size in pixels at the view's scale, as its surface is made.
    CGSize DisplayViewPixelSize(UIView* view)
    {
        const CGRect bounds = view->layer()->bounds();
        const double scale = float(view->contentScaleFactor());
        return CGSize{bounds.size.width * scale, bounds.size.height * scale};
    }

    bool IsMetalRecord(const TrelmDisplaySurfaceBase* surface)
    {
        return surface != nullptr && surface->api == GfxRenderingAPI::kMetal;
    }

    // An external display's surface on first need, with the engine's settings.
    void EnsureDisplaySurface(DisplayConnection* display)
    {
        if (display->view() == nullptr)
            display->createView(true);
        // A record alone is not enough: initRendering leaves one without buffers. The Metal test
        // is for a layer, the OpenGL ES test for a system framebuffer.
        const bool missing = display->surface() == nullptr
            || (IsMetalRecord(display->surface()) ? display->surfaceMTL()->layer == nullptr : display->surfaceGLES()->systemFB == 0);
        // Sizes of -1 mean no size of its own, so the target follows the display's system size.
        if (missing)
            display->recreateSurface(TrelmCurrentSurfaceParams(-1, -1));
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        if (main == nullptr || main->surface() == nullptr)
            return;
        // The work above was for another display, so the main display is made current again. This
        // also runs when nothing was missing.
        if (IsMetalRecord(main->surface()))
        {
            GfxMainThreadOwnershipScope owner; // a render thread starts frames too
            StartFrameRenderingMTL(main->surfaceMTL());
        }
        else
        {
            // Both the platform's current context and the GL helper layer are told, so that the
            // two agree.
            EAGLContext::setCurrentContext(main->surfaceGLES()->context);
            TrelmGLESSetCurrentContext(main->surfaceGLES()->context);
        }
    }

    // The screen's surface record for a resolution query: an external display's is made on first need.
    TrelmDisplaySurfaceBase* QueriedDisplaySurface(UIScreen* screen)
    {
        if (screen == nullptr)
            return nullptr;
        DisplayConnection* display = DisplayManager::Instance()->display(screen);
        if (display == nullptr)
            return nullptr;
        // The main display is left out because its view is supplied by the application, and
        // createView is fatal for the main screen. Its surface may therefore still be null in the
        // result.
        if (display != DisplayManager::Instance()->mainDisplay())
            EnsureDisplaySurface(display);
        return display->surface();
    }
}

// --- DisplayConnection ---

DisplayConnection* DisplayConnection::init(UIScreen* screen)
{
    m_Screen = screen;
    if (m_Screen != nullptr)
    {
        m_Screen->retain();
        const CGRect bounds = m_Screen->bounds();
        // Points times scale: a 375 x 667 screen at scale 2 gives 750 x 1334. Once there is a
        // view, its layer's size replaces this.
        m_ScreenSize = CGSize{bounds.size.width * m_Screen->scale(), bounds.size.height * m_Screen->scale()};
    }
    m_NeedRecreateSurface = false;
    // recreateSurface takes any size of zero or less as the system size, so -1 stands for no
    // request.
    m_RequestedRenderingSize = CGSize{-1, -1};
    return this;
}

DisplayConnection::~DisplayConnection()
{
    // The surface goes before the view and window it was made for. m_Surface has to match its api
    // field here, as the casts rest on it.
    if (IsMetal())
        FreeSurfaceMTL(static_cast<TrelmDisplaySurfaceMTL*>(m_Surface));
    else if (m_Surface != nullptr)
        FreeSurfaceGLES(static_cast<TrelmDisplaySurfaceGLES*>(m_Surface));
    m_Surface = nullptr;
    NSReleaseAndClear(m_View);
    NSReleaseAndClear(m_Window);
    NSReleaseAndClear(m_Screen);
}

void DisplayConnection::createWithWindow(UIWindow* window, UIView* view)
{
    // The new objects are retained before the old ones are released, so passing the window or view
    // already held does not free it in between.
    if (window != nullptr)
        window->retain();
    if (view != nullptr)
        view->retain();
    NSReleaseAndClear(m_Window);
    NSReleaseAndClear(m_View);
    m_Window = window;
    m_View = view;
    if (m_View == nullptr)
        return;
    const CGRect bounds = m_View->layer()->bounds();
    const CGFloat scale = m_View->contentScaleFactor();
    // Each side is rounded to whole points before scaling: 374.6 points at scale 2 give 750
    // pixels, not 749.2.
    m_ScreenSize = CGSize{scale * std::round(float(bounds.size.width)), scale * std::round(float(bounds.size.height))};
    // The host's window shows the main screen only.
    CALayer* layer = m_View->layer();
    if (m_Screen == UIScreen::mainScreen() && layer != nullptr && layer->classOf() == CAEAGLLayer::layerClass())
        static_cast<CAEAGLLayer*>(layer)->hostSetShownInWindow(true);
}

void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    if (m_Screen == UIScreen::mainScreen())
        NSAssertionHandler::currentHandler().handleFatalFailure(kDisplayManagerFile, __LINE__,
            "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    // The first view stays: a later call with a different useForRendering does not replace it.
    if (m_View != nullptr)
        return;
    const CGRect bounds = m_Screen->bounds();
    UIWindow* window = new UIWindow();
    window->initWithFrame(bounds);
    window->setScreen(m_Screen);
    // A plain UIView has an ordinary layer, which initRendering does not take into the record, so
    // recreateSurface would stop early for it. A display meant for drawing needs the rendering
    // view.
    UIView* view = useForRendering ? new TrelmRenderingView() : new UIView();
    view->initWithFrame(bounds);
    // Set before createWithWindow, which multiplies the layer's size by this scale to get
    // m_ScreenSize.
    view->setContentScaleFactor(TrelmScreenScaleFactor(m_Screen));
    createWithWindow(window, view);
    if (showRightAway)
    {
        window->addSubview(view);
        window->setHidden(false);
    }
    // createWithWindow took references of its own, so the ones from creation are given back.
    view->release();
    window->release();
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    m_Window->setHidden(!show);
    // A hidden window is also taken off its screen, and showing it puts it back on the screen this
    // connection holds.
    m_Window->setScreen(show ? m_Screen : nullptr);
}

TrelmDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    // Stops a Metal record from being cast to the OpenGL ES type. A null surface passes and comes
    // back as null, so callers still test for it.
    if (m_Surface != nullptr && m_Surface->api == GfxRenderingAPI::kMetal)
        NSAssertionHandler::currentHandler().handleFatalFailure(kDisplayManagerFile, __LINE__, "_surface->api != apiMetal");
    return static_cast<TrelmDisplaySurfaceGLES*>(m_Surface);
}

TrelmDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (m_Surface != nullptr && m_Surface->api != GfxRenderingAPI::kMetal)
        NSAssertionHandler::currentHandler().handleFatalFailure(kDisplayManagerFile, __LINE__, "_surface->api == apiMetal");
    return static_cast<TrelmDisplaySurfaceMTL*>(m_Surface);
}

void DisplayConnection::initRendering()
{
    // One record per connection: later calls keep the existing one, which lets recreateSurface
    // call this each time. Without a view there is no layer to draw to, so nothing is made.
    if (m_Surface != nullptr || m_View == nullptr)
        return;
    if (TrelmSelectedRenderingAPI() == GfxRenderingAPI::kMetal)
    {
        TrelmDisplaySurfaceMTL* surface = TRELM_NEW(TrelmDisplaySurfaceMTL, kMemNewDelete)();
        if (surface == nullptr)
            return;
        CALayer* layer = m_View->layer();
        // The class is compared before the cast. A layer of another kind leaves surface->layer
        // null, and recreateSurface then builds nothing.
        if (layer != nullptr && layer->classOf() == CAMetalLayer::layerClass())
        {
            surface->layer = static_cast<CAMetalLayer*>(layer);
            surface->layer->retain();
        }
        // Without a device the record is still made, with its device and both queues left unset.
        if (MTLDevice* device = TrelmGetMetalDevice())
        {
            surface->device = static_cast<MTLDevice*>(device->retain());
            surface->commandQueue = device->newCommandQueue();
            surface->drawableCommandQueue = device->newCommandQueue();
        }
        surface->proxyFrameIndex = 0;
        // The api field has to be set before the record is stored in m_Surface, because the
        // destructor and the typed getters choose their cast by it.
        surface->api = GfxRenderingAPI::kMetal;
        m_Surface = surface;
        return;
    }
    TrelmDisplaySurfaceGLES* surface = TRELM_NEW(TrelmDisplaySurfaceGLES, kMemNewDelete)();
    if (surface == nullptr)
        return;
    CALayer* layer = m_View->layer();
    if (layer != nullptr && layer->classOf() == CAEAGLLayer::layerClass())
    {
        surface->layer = static_cast<CAEAGLLayer*>(layer);
        surface->layer->retain();
    }
    // The main screen's context takes the quality setting's anti-aliasing into account; any other
    // screen gets one that shares with the main context.
    surface->context = m_Screen == UIScreen::mainScreen() ? TrelmCreateMainDisplayEAGLContext(IPhoneGetMainContext(), TrelmQualityAntiAliasing(1))
                                                          : TrelmCreateSharedEAGLContext(IPhoneGetMainContext());
    surface->api = TrelmSelectedRenderingAPI();
    m_Surface = surface;
}

// Brings the surface to the given parameters and rebuilds no more than it must. The differences
// are worked out against the old record, the record is updated, and then the parts are made in
// order: system surface, rendering surface, depth, render buffers. m_LastRecreation tells
// afterwards which of them were rebuilt.
void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    // Cleared first, so that after an early return the result reports nothing rebuilt instead of
    // the previous call's parts.
    m_LastRecreation = SurfaceRecreation();
    initRendering();
    // The display's GL objects are made on this thread, with the context: a render thread
    // hands the device over for the scope.
    GfxMainThreadOwnershipScope owner;
    if (m_Surface == nullptr)
        return;
    const bool metal = IsMetal();
    TrelmDisplaySurfaceGLES* gles = metal ? nullptr : surfaceGLES();
    TrelmDisplaySurfaceMTL* mtl = metal ? surfaceMTL() : nullptr;
    // A record without a layer, or an OpenGL ES one without a context, cannot be built on; its
    // stored values stay unchanged.
    if (metal ? mtl->layer == nullptr : gles->layer == nullptr || gles->context == nullptr)
        return;
    TrelmDisplaySurfaceBase* surface = m_Surface;

    m_ScreenSize = DisplayViewPixelSize(m_View);
    const double W = m_ScreenSize.width, H = m_ScreenSize.height;

    const bool multisample = metal ? TrelmMetalMultisampleSupported() : TrelmGLESMultisampleSupported();
    const bool systemChanged = W != double(surface->systemW) || H != double(surface->systemH);
    // Without multisample support the request is ignored and the record holds 0 samples. Comparing
    // anyway would report a change on each call, for instance 4 against 0.
    const bool msaaChanged = multisample && surface->msaaSamples != params.msaaSampleCount;
    // A positive size is compared with the current target, any other with the old system size.
    // With a system width of 1000 and a target of 500, a request of 500 changes nothing, while -1
    // does because the target has to return to 1000.
    const bool targetChanged = (params.renderW > 0 && surface->targetW != uint32_t(params.renderW))
        || (params.renderH > 0 && surface->targetH != uint32_t(params.renderH))
        || (params.renderW <= 0 && surface->targetW != surface->systemW)
        || (params.renderH <= 0 && surface->targetH != surface->systemH);
    const bool cvChanged = surface->useCVTextureCache != params.useCVTextureCache;
    const bool depthChanged = surface->disableDepthAndStencil != params.disableDepthAndStencil
        || surface->memorylessDepth != params.metalMemorylessDepth;

    // The record is overwritten after every comparison above has read its old values. The create
    // functions below get the record itself, so the new values have to be in place before they
    // run.
    surface->disableDepthAndStencil = params.disableDepthAndStencil;
    surface->systemW = uint32_t(W);
    surface->systemH = uint32_t(H);
    surface->targetW = params.renderW > 0 ? uint32_t(params.renderW) : surface->systemW;
    surface->targetH = params.renderH > 0 ? uint32_t(params.renderH) : surface->systemH;
    surface->msaaSamples = multisample ? params.msaaSampleCount : 0;
    surface->srgb = params.srgb;
    surface->wideColor = params.wideColor;
    surface->useCVTextureCache = params.useCVTextureCache;
    surface->memorylessDepth = params.metalMemorylessDepth;

    if (metal)
    {
        mtl->framebufferOnly = params.metalFramebufferOnly;
        // The system colour texture is held only inside a frame: outside one this always runs.
        if (systemChanged || mtl->systemColorRB == nullptr)
        {
            CreateSystemRenderingSurfaceMTL(mtl);
            m_LastRecreation.system = true;
        }
    }
    else if (systemChanged || gles->systemFB == 0)
    {
        CreateSystemRenderingSurfaceGLES(gles);
        m_LastRecreation.system = true;
    }
    // A change of the depth settings alone is not in this list: the colour surface stays and just
    // the depth buffer below is remade.
    if (msaaChanged || cvChanged || systemChanged || targetChanged)
    {
        metal ? CreateRenderingSurfaceMTL(mtl) : CreateRenderingSurfaceGLES(gles);
        m_LastRecreation.rendering = true;
    }
    // A rebuilt OpenGL ES rendering surface has new framebuffers: its depth buffer is attached
    // again.
    const bool depthNeeded = msaaChanged || systemChanged || targetChanged || depthChanged || (!metal && cvChanged);
    if (depthNeeded)
    {
        metal ? CreateSharedDepthbufferMTL(mtl) : CreateSharedDepthbufferGLES(gles);
        m_LastRecreation.depth = true;
    }
    // The render buffers describe the three parts above, so a change in any one of them means
    // making them anew.
    if (m_LastRecreation.system || m_LastRecreation.rendering || m_LastRecreation.depth)
    {
        metal ? CreateRenderBuffersMTL(mtl) : CreateRenderBuffersGLES(gles);
        m_LastRecreation.renderBuffers = true;
    }
    if (!metal)
    {
        // What the storage made ahead did not fit goes now.
        EAGLContextSetCurrentAutoRestore scope(gles);
        DropStorageMadeAheadGLES();
    }
    // Sizes may have changed, so a resolution remembered for this screen must be asked for again.
    TrelmInvalidateDisplayResolution(m_Screen);
}

GlesStorageAhead DisplayConnection::makeSurfaceStorageAhead(const RenderingSurfaceParams& params)
{
    // Makes the record, if there is none, before the checks, since IsMetal depends on it. The
    // empty result means nothing was made ahead: no view, Metal, or no multisample support.
    initRendering();
    if (m_Surface == nullptr || m_View == nullptr || IsMetal() || !TrelmGLESMultisampleSupported())
        return {};
    // The target size recreateSurface gives the surface.
    const CGSize system = DisplayViewPixelSize(m_View);
    // This has to follow the same rule as recreateSurface: storage of another size would not fit
    // and would be dropped there. A request of 0 x 0 on a 750 x 1334 view makes storage of 750 x
    // 1334.
    const uint32_t width = params.renderW > 0 ? uint32_t(params.renderW) : uint32_t(system.width);
    const uint32_t height = params.renderH > 0 ? uint32_t(params.renderH) : uint32_t(system.height);
    return MakeMultisampleStorageAheadGLES(width, height, params.msaaSampleCount, params.disableDepthAndStencil == 0);
}

void DisplayConnection::present()
{
    if (m_Surface == nullptr)
        return;
    if (IsMetal())
    {
        PreparePresentMTL(surfaceMTL());
        PresentMTL(surfaceMTL());
    }
    else
    {
        PreparePresentGLES(surfaceGLES());
        PresentGLES(surfaceGLES());
    }
    // A requested size waits until here, so the frame just drawn is shown from the surface it was
    // drawn into and the next one starts on the new surface.
    if (m_NeedRecreateSurface)
    {
        TrelmDisplaySurfaceBase* surface = m_Surface;
        RenderingSurfaceParams params = {};
        // Everything but the size is copied from the record, so that recreateSurface sees the size
        // as the difference.
        params.msaaSampleCount = surface->msaaSamples;
        params.renderW = int32_t(m_RequestedRenderingSize.width);
        params.renderH = int32_t(m_RequestedRenderingSize.height);
        params.srgb = surface->srgb;
        params.wideColor = surface->wideColor;
        // The record's own framebuffer-only and memoryless values (an OpenGL ES record has no
        // framebuffer-only one): zeroes would drop what the display was made with for the rest
        // of the run.
        params.metalFramebufferOnly = IsMetal() ? surfaceMTL()->framebufferOnly : 0;
        params.metalMemorylessDepth = surface->memorylessDepth;
        params.disableDepthAndStencil = surface->disableDepthAndStencil;
        // Taken from whether a texture cache exists, not from the record's flag.
        params.useCVTextureCache = surface->cvTextureCache != nullptr ? 1 : 0;
        recreateSurface(params);
        m_NeedRecreateSurface = false;
        // The request is replaced by the size in effect, so a -1 becomes the real number of
        // pixels. surface is still valid, because recreateSurface changes the record in place.
        m_RequestedRenderingSize = CGSize{CGFloat(surface->targetW), CGFloat(surface->targetH)};
    }
}

void DisplayConnection::requestRenderingResolution(CGSize size)
{
    // Just noted here and carried out at the end of the next present(). Of several requests before
    // that, the last one counts.
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

// --- DisplayManager ---

void DisplayManager::Initialize()
{
    // Meant to be the first use: when the instance already exists, the failure is reported and
    // that instance stays.
    if (s_Instance != nullptr)
    {
        NSAssertionHandler::currentHandler().handleFailureInMethod("Initialize", kDisplayManagerFile, __LINE__,
            "[DisplayManager Initialize] called after creating handler");
        return;
    }
    Instance();
}

DisplayManager* DisplayManager::Instance()
{
    if (s_Instance == nullptr)
    {
        // Stored before init() runs, so that a call to Instance() from within it would find this
        // object instead of creating another.
        s_Instance = new DisplayManager();
        s_Instance->init();
        SetTrelmDisplayCountSource(&InstanceDisplayCount);
        SetTrelmDisplaySizeSource(&DisplayListRenderingSize);
        SetTrelmDisplayResolutionSources(&SystemResolutionOf, &RenderingResolutionOf);
    }
    return s_Instance;
}

void DisplayManager::DestroyInstance()
{
    DisplayManager* instance = s_Instance;
    // The pointer and the engine's sources are cleared before the release, so a display count
    // asked for during destruction is 0 and does not reach a half-destroyed object.
    s_Instance = nullptr;
    SetTrelmDisplayCountSource(nullptr);
    SetTrelmDisplaySizeSource(nullptr);
    SetTrelmDisplayResolutionSources(nullptr, nullptr);
    if (instance != nullptr)
        instance->release();
}

DisplayManager* DisplayManager::init()
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    // The callbacks hold a plain this pointer, so the destructor removes both observers before it
    // touches the displays.
    m_ConnectObserver = center.addObserverForName(UIScreenDidConnectNotification, nullptr,
        [this](const NSNotification& notification) { screenDidConnect(notification); });
    m_DisconnectObserver = center.addObserverForName(UIScreenDidDisconnectNotification, nullptr,
        [this](const NSNotification& notification) { screenDidDisconnect(notification); });
    for (UIScreen* screen : UIScreen::screens())
        registerScreen(screen);
    // The manager holds no extra reference for this pointer; the entry in m_Displays keeps the
    // connection alive, and screenDidDisconnect clears the pointer when that entry goes.
    m_MainDisplay = display(UIScreen::mainScreen());
    return this;
}

DisplayManager::~DisplayManager()
{
    NSNotificationCenter::defaultCenter().removeObserver(m_ConnectObserver);
    NSNotificationCenter::defaultCenter().removeObserver(m_DisconnectObserver);
    // Connections go in reverse order: the main display's context outlives the others.
    for (auto it = m_Displays.rbegin(); it != m_Displays.rend(); ++it)
    {
        it->second->release();
        it->first->release();
    }
}

void DisplayManager::registerScreen(UIScreen* screen)
{
    // A screen connected again keeps its connection: replacing it would free the main display,
    // and the surfaces the engine renders into, under their users.
    if (screen == nullptr || display(screen) != nullptr)
        return;
    // This reference belongs to the list entry. The connection takes another in init, so removing
    // an entry releases both the connection and the screen.
    screen->retain();
    m_Displays.emplace_back(screen, (new DisplayConnection())->init(screen));
}

bool DisplayManager::displayAvailable(UIScreen* screen) const
{
    return display(screen) != nullptr;
}

DisplayConnection* DisplayManager::display(UIScreen* screen) const
{
    // Compared by pointer, so the same UIScreen object has to be passed that was registered.
    for (const auto& entry : m_Displays)
        if (entry.first == screen)
            return entry.second;
    return nullptr;
}

void DisplayManager::updateDisplayListCacheInTrelm()
{
    void* handles[kMaxEngineDisplays];
    int count = 0;
    UIScreen* main = UIScreen::mainScreen();
    // The main screen goes first, whatever its place in m_Displays, so it gets index 0, the one
    // TrelmGetMainDisplayIndex returns. Screens beyond kMaxEngineDisplays are left out of the
    // engine's list but keep their connections.
    if (displayAvailable(main))
        handles[count++] = main;
    for (const auto& entry : m_Displays)
        if (entry.first != main && count < kMaxEngineDisplays)
            handles[count++] = entry.first;
    TrelmUpdateDisplayList(handles, count);
}

void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const
{
    // A copy: the block may connect or disconnect screens.
    std::vector<DisplayConnection*> displays;
    // Displays without a surface are skipped, so a block can read the record's api at once. The
    // extra reference keeps a connection alive if its screen is disconnected during an earlier
    // block; it is still visited.
    for (const auto& entry : m_Displays)
        if (entry.second->surface() != nullptr)
        {
            entry.second->retain();
            displays.push_back(entry.second);
        }
    for (DisplayConnection* display : displays)
    {
        block(display);
        display->release();
    }
}

void DisplayManager::enumerateNonMainDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const
{
    // The main display is noted before the walk, so a disconnect during it does not change which
    // connection is skipped.
    DisplayConnection* main = m_MainDisplay;
    enumerateDisplaysWithBlock([main, &block](DisplayConnection* display) {
        if (display != main)
            block(display);
    });
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection* display) {
        // Chosen per display from its own record, so the typed getter that follows cannot hit its
        // fatal check.
        if (IsMetalRecord(display->surface()))
            StartFrameRenderingMTL(display->surfaceMTL());
        else
            StartFrameRenderingGLES(display->surfaceGLES());
    });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection* display) {
        if (IsMetalRecord(display->surface()))
            EndFrameRenderingMTL(display->surfaceMTL());
        else
            EndFrameRenderingGLES(display->surfaceGLES());
    });
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection* display) { display->present(); });
}

void DisplayManager::screenDidConnect(const NSNotification& notification)
{
    registerScreen(static_cast<UIScreen*>(notification.object));
    // The list is sent even when the screen was already registered, in which case its contents are
    // the same.
    updateDisplayListCacheInTrelm();
}

void DisplayManager::screenDidDisconnect(const NSNotification& notification)
{
    UIScreen* screen = static_cast<UIScreen*>(notification.object);
    for (auto it = m_Displays.begin(); it != m_Displays.end(); ++it)
    {
        if (it->first != screen)
            continue;
        DisplayConnection* connection = it->second;
        // Runs while the surface still exists: outstanding GL work has to finish before the
        // release below can free the buffers it uses.
        if (TrelmDisplaySurfaceBase* surface = connection->surface())
            DisplayDisconnectCleanup(surface->renderColorBuffer, surface->renderDepthBuffer);
        if (connection == m_MainDisplay)
            m_MainDisplay = nullptr;
        // The entry is removed before the releases, so a lookup made during destruction no longer
        // finds the connection. The loop has to end after this, since erasing invalidates the
        // iterator.
        m_Displays.erase(it);
        connection->release();
        screen->release();
        break;
    }
    updateDisplayListCacheInTrelm();
}

// --- For the engine ---

void TrelmGetDisplaySystemResolution(UIScreen* screen, int32_t* w, int32_t* h)
{
    // Without a surface the outputs are not written, so the caller sets them beforehand. For an
    // external display the query itself may create the view and surface.
    if (TrelmDisplaySurfaceBase* surface = QueriedDisplaySurface(screen))
    {
        *w = int32_t(surface->systemW);
        *h = int32_t(surface->systemH);
    }
}

void TrelmGetDisplayRenderingResolution(UIScreen* screen, int32_t* w, int32_t* h)
{
    // The target size is what the engine draws at. It can be smaller than the system size, for
    // example 585 x 1266 on a 1170 x 2532 display.
    if (TrelmDisplaySurfaceBase* surface = QueriedDisplaySurface(screen))
    {
        *w = int32_t(surface->targetW);
        *h = int32_t(surface->targetH);
    }
}

int32_t TrelmGetMainDisplayIndex()
{
    return 0;
}

EAGLContext* TrelmGetMainGLESContext()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    // The api is checked before surfaceGLES(), which is fatal for a Metal record. Null therefore
    // covers no main display, no surface and Metal alike.
    return main != nullptr && main->surface() != nullptr && !IsMetalRecord(main->surface()) ? main->surfaceGLES()->context : nullptr;
}

EAGLContext* TrelmGetMainGLESContextForEngine()
{
    return TrelmGetMainGLESContext();
}

void TrelmStartFrameRendering()
{
    DisplayManager::Instance()->startFrameRendering();
}

void TrelmReleaseDisplayRenderBuffers()
{
    // Ended before the first present: the first frames' objects and storage are the main
    // context's to free.
    if (EarlyFramesGLESActive())
    {
        EndEarlyFramesGLES();
        // The clean-up below needs the main context current; the scope puts the previous one back
        // at the end of the block.
        EAGLContextSetCurrentAutoRestore scope(IPhoneGetMainContext());
        WaitForEarlyFramesGLES();
        DropStorageMadeAheadGLES();
    }
    // The surface records stay, and so do their system and rendering parts; just the render
    // buffers go.
    DisplayManager::Instance()->enumerateDisplaysWithBlock([](DisplayConnection* display) {
        if (IsMetalRecord(display->surface()))
            DestroyRenderBuffersMTL(display->surfaceMTL());
        else
            DestroyRenderBuffersGLES(display->surfaceGLES());
    });
    // The selected API, not the records: without a display the present blit still goes.
    if (TrelmSelectedRenderingAPI() == GfxRenderingAPI::kMetal)
        ReleaseBlitToSystemBuffersMTL();
    else
        ReleaseBlitToSystemBuffers();
}

namespace
{
    // The player settings' resolution-scaling mode that draws at a fixed density.
    constexpr int32_t kResolutionScalingFixedDPI = 1;
}

// Gives the content scale that lowers a dense screen to the wanted density, or -1 when no such
// scaling applies. With a factor of 1, a target of 300, a screen DPI of 450 and a native scale of
// 3, the result is 3 * (300 / 450) = 2. It never scales up: a screen at or below the target gives
// -1.
float TrelmTargetDPIScale(UIScreen* screen)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    ScreenManager* manager = GetScreenManagerPtr();
    if (settings == nullptr || manager == nullptr || settings->resolutionScalingMode != kResolutionScalingFixedDPI || settings->targetPixelDensity <= 0)
        return -1.f;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float factor = quality != nullptr ? quality->GetCurrent().resolutionScalingFixedDPIFactor : 1.f;
    const float dpi = manager->GetDPI();
    const float target = factor * float(settings->targetPixelDensity);
    // NaN or a screen without a DPI compares false: no scaling.
    if (!(dpi > target) || !(target > 0.f))
        return -1.f;
    return float(screen->nativeScale()) * (target / dpi);
}

float TrelmScreenScaleFactor(UIScreen* screen)
{
    const float target = TrelmTargetDPIScale(screen);
    if (target > 0.f)
        return target;
    const float scale = float(screen->nativeScale());
    // Sizes are multiplied by this factor, so a zero or NaN from the screen becomes 1 to keep them
    // usable.
    return std::isnan(scale) || scale == 0.f ? 1.f : scale;
}

void DisplayBindRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!IsGfxDeviceValid())
        return;
    RenderTargetSetup setup;
    setup.color[0] = color;
    // A null colour surface gives a count of 0, which binds the depth surface without any colour
    // target.
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    setup.flags = kRenderTargetFlagApplyNow; // the display layer goes on with GL of its own
    RenderTargetSetup::Init(setup);
    GetGfxDevice().SetRenderTargets(setup);
}

void DisplayDisconnectCleanup(RenderSurfaceBase*, RenderSurfaceBase*)
{
    // glFinish blocks until the GL commands already issued are complete, so the buffers can be
    // freed afterwards. The two arguments are not used, and under Metal nothing is done.
    if (TrelmSelectedRenderingAPI() != GfxRenderingAPI::kMetal)
        glFinish();
}
