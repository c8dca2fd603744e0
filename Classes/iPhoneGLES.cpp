#include "Classes/iPhoneGLES.h"

#include "Classes/Trelm/DisplayManager.h"
#include "Classes/TrelmAppController.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLEarlyContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GLExtensions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <GLES3/gl3.h>


namespace
{
    EAGLContext* s_MainContext = nullptr;    // retained
    EAGLContext* s_SurfaceContext = nullptr; // retained
    // The device started on the main context while the surface context was still its early
    // thread's (IPhoneAdoptSurfaceContext ends it).
    bool s_SurfaceContextDeferred = false;
    TextureBlitterGLES s_PresentBlit;
    bool s_PresentBlitLinearToSRGB = false;
    TrelmFrameStats s_FrameTiming = {};

    void Hold(EAGLContext*& slot, EAGLContext* context)
    {
        if (context != nullptr)
            context->retain();
        NSReleaseAndClear(slot);
        slot = context;
    }

    EAGLContext* QuerySurfaceContext()
    {
        if (s_SurfaceContext == nullptr)
            Hold(s_SurfaceContext, TrelmGetMainGLESContext());
        return s_SurfaceContext;
    }

    // The context the engine draws with on the device's thread.
    EAGLContext* EngineContext()
    {
        return s_SurfaceContextDeferred ? s_MainContext : QuerySurfaceContext();
    }
}

bool TrelmGLESHasExtension(const char* name)
{
    // The display layer asks before the device (and so any ApiGLES) exists: the GL layer's
    // reader over the program's own GL functions.
    EAGLContext* context = EAGLContext::currentContext();
    GLExtensionList list;
    ReadGLExtensionList(&::glGetString, &::glGetIntegerv, &::glGetStringi, context != nullptr && context->API() >= kEAGLRenderingAPIOpenGLES3, list);
    return GLExtensionListHasName(list, name);
}

void TrelmGLESBindFramebuffer(uint32_t target, uint32_t name)
{
    GfxMainThreadOwnershipScope owner;
    if (GfxDeviceGLES* device = GetGfxDeviceGLES())
        device->BindFramebuffer(target, name);
    else
        glBindFramebuffer(target, name);
}

void TrelmGLESSetCurrentContext(EAGLContext* context)
{
    GfxMainThreadOwnershipScope owner;
    if (GfxDeviceGLES* device = GetGfxDeviceGLES())
        device->SetCurrentContext(context);
}

void TrelmGLESUnbindTexture(uint32_t name)
{
    GfxMainThreadOwnershipScope owner;
    if (GfxDeviceGLES* device = GetGfxDeviceGLES())
        device->UnbindTexture(name);
}

void TrelmGLESMakeFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t name)
{
    GfxMainThreadOwnershipScope owner;
    if (GfxDeviceGLES* device = GetGfxDeviceGLES())
        device->MakeFramebuffer(color, depth, name);
}

bool IPhoneRenderingSetupMain(GfxRenderingAPI)
{
    Hold(s_MainContext, TrelmMainEAGLContext());
    Hold(s_SurfaceContext, nullptr);
    TrelmInitMainDisplayRendering();
    // A surface context still compiling on its early thread: the device starts on the main
    // context, of the same share group, and the first scene loads there meanwhile.
    s_SurfaceContextDeferred = s_MainContext != nullptr && EAGLEarlyContext::Lent(QuerySurfaceContext());
    EAGLContext::setCurrentContext(EngineContext());
    // No cameras exist in this build yet to recompute their screen state.
    s_FrameTiming = TrelmFrameStats();
    return s_MainContext != nullptr;
}

bool IPhoneIsRenderingSupported()
{
    return true;
}

GfxRenderingAPI IPhoneGetRenderingAPI()
{
    return TrelmSelectedRenderingAPI();
}

EAGLContext* IPhoneGetMainContext()
{
    return s_MainContext;
}

void IPhoneSetMainContextForTesting(EAGLContext* context)
{
    Hold(s_MainContext, context);
    Hold(s_SurfaceContext, nullptr);
    s_SurfaceContextDeferred = false;
}

bool IPhoneMakeMainContextCurrent()
{
    EAGLContext::setCurrentContext(EngineContext());
    return true;
}

bool IPhoneSurfaceContextDeferred()
{
    return s_SurfaceContextDeferred;
}

void IPhoneAdoptSurfaceContext()
{
    if (!s_SurfaceContextDeferred)
        return;
    s_SurfaceContextDeferred = false;
    // Waits for the early thread; the device then draws on the surface context from here on.
    EAGLContext* context = QuerySurfaceContext();
    EAGLContext::setCurrentContext(context);
    TrelmGLESSetCurrentContext(context);
}

void IPhoneClearCurrentContext()
{
    EAGLContext::setCurrentContext(nullptr);
}

EAGLContext* IPhoneGetCurrentContext()
{
    return EAGLContext::currentContext();
}

TextureBlitterGLES& IPhoneGetPresentBlit(GfxDeviceGLES& device)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without an sRGB-write capability report (none in this build) the copy converts; a program
    // built for the other colour space would present wrong colours from now on.
    const bool linearToSRGB = settings != nullptr && settings->GetColorSpace() == ColorSpace::Linear;
    if (s_PresentBlit.GetProgram() != 0 && s_PresentBlitLinearToSRGB != linearToSRGB)
        s_PresentBlit.Release(device);
    s_PresentBlitLinearToSRGB = linearToSRGB;
    s_PresentBlit.Create(device, TextureBlitterGLES::kVariantKeepAlpha, linearToSRGB);
    return s_PresentBlit;
}

void IPhoneReleasePresentBlit()
{
    // Without the device its GL objects go with the context.
    GfxMainThreadOwnershipScope owner;
    if (GfxDeviceGLES* device = GetGfxDeviceGLES())
        s_PresentBlit.Release(*device);
    s_PresentBlit = TextureBlitterGLES();
    s_FrameTiming = TrelmFrameStats();
}

bool IPhoneGetGpuVendorStub(int* out)
{
    if (out != nullptr)
        *out = 0;
    return true;
}

void IPhonePresentFrame()
{
    TrelmFrameStats stats = {};
    TrelmNotifyPresent(stats);
}

void TrelmInstallGfxDevicePlatformHooks()
{
    GfxDevicePlatformHooks calls;
    calls.renderingAPI = &IPhoneGetRenderingAPI;
    calls.renderingSetupMain = &IPhoneRenderingSetupMain;
    calls.currentContext = [] { return static_cast<void*>(IPhoneGetCurrentContext()); };
    calls.notifyGfxInited = &TrelmNotifyGfxInited;
    calls.presentFrame = &IPhonePresentFrame;
    calls.makeMainContextCurrent = &IPhoneMakeMainContextCurrent;
    calls.clearCurrentContext = &IPhoneClearCurrentContext;
    calls.glProcAddress = &EAGLContext::getProcAddress;
    calls.onStandInContext = &IPhoneSurfaceContextDeferred;
    SetGfxDevicePlatformHooks(calls);
}

// --- Main display for the engine ---

void TrelmInitMainDisplayRendering()
{
    if (DisplayConnection* main = DisplayManager::Instance()->mainDisplay())
        main->initRendering();
}

RenderSurfaceBase* TrelmGetMainSurface()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    return main != nullptr && main->surface() != nullptr ? main->surface()->renderColorBuffer : nullptr;
}

RenderSurfaceBase* TrelmGetMainDepthSurface()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    return main != nullptr && main->surface() != nullptr ? main->surface()->renderDepthBuffer : nullptr;
}

void TrelmBindMainDisplayRenderTarget()
{
    DisplayBindRenderTarget(TrelmGetMainSurface(), TrelmGetMainDepthSurface());
}

void TrelmEndFrameRendering()
{
    DisplayManager::Instance()->endFrameRendering();
}
