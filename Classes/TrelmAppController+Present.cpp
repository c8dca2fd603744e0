#include "Classes/TrelmAppController.h"

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/Trelm/EarlyFramesGLES.h"
#include "Classes/Trelm/GlesHelper.h"
#include "Classes/Trelm/MetalHelper.h"
#include "Classes/TrelmView.h"
#include "Classes/iPhoneGLES.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
    bool s_GfxInited = false;
    bool s_SurfaceRecreating = false;
}

bool TrelmGfxInited()
{
    return s_GfxInited;
}

bool TrelmSurfaceRecreating()
{
    return s_SurfaceRecreating;
}

void SetTrelmSurfaceRecreating(bool recreating)
{
    s_SurfaceRecreating = recreating;
}

void TrelmAppController::callbackGfxInited()
{
    if (TrelmSelectedRenderingAPI() == GfxRenderingAPI::kMetal)
        InitRenderingMTL();
    else
        InitRenderingGLES();
    s_GfxInited = true;
    NSStrong<TrelmAppController> self(this); // the plug-in's calls may release the controller's last holder
    shouldAttachRenderDelegate();
    if (m_RenderDelegate != nullptr)
    {
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        NSStrong<RenderPluginDelegate> delegate(m_RenderDelegate);
        delegate->mainDisplayInited(main != nullptr ? main->surface() : nullptr);
    }
    // With the display's context still compiling on its early thread, its surface is made at the
    // first frame's (showGameUI's) recreation instead, after the first scene's load.
    if (m_TrelmView != nullptr && !IPhoneSurfaceContextDeferred())
        m_TrelmView->recreateRenderingSurface();
    if (DisplayConnection* main = DisplayManager::Instance()->mainDisplay())
        if (TrelmDisplaySurfaceBase* surface = main->surface())
            surface->readbackEnabled = 1;
}

void TrelmAppController::callbackPresent()
{
    if (s_SurfaceRecreating || TrelmAppInactive())
        return;
    // The render delegate's onFrameResolved may end the displays: what is presented stays until done.
    NSStrong<DisplayManager> manager(DisplayManager::Instance());
    if (TrelmSelectedRenderingAPI() != GfxRenderingAPI::kMetal)
    {
        // The first frames drew on the main context: the display's surface is made on its own
        // context now, over the renderbuffers they drew into.
        if (EarlyFramesGLESActive() && m_TrelmView != nullptr)
            NSStrong<TrelmView>(m_TrelmView)->recreateRenderingSurface(false);
        manager->present();
        return;
    }
    if (DisplayConnection* main = manager->mainDisplay())
        NSStrong<DisplayConnection>(main)->present();
    manager->enumerateNonMainDisplaysWithBlock([](DisplayConnection* display) { PresentDrawableMTL(display->surfaceMTL()); });
}

void TrelmNotifyGfxInited()
{
    if (TrelmAppController* controller = GetAppController())
        controller->callbackGfxInited();
}

void TrelmNotifyPresent(const TrelmFrameStats&)
{
    if (TrelmAppController* controller = GetAppController())
        controller->callbackPresent();
}
