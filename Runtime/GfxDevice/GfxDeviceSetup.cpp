/*
 * Creates, publishes and destroys the graphics device, and keeps the process-wide state around it:
 * device pointers, threading mode, owning thread and installed hook tables. Initialisation maps
 * the platform's API to a renderer, picks a threading mode, and builds either the back end alone
 * or a client in front of it. Callers use the current device; the back-end pointer names the one
 * doing the work, and in the direct modes both are the same object. Hooks read during start-up
 * have to be installed before it. Destruction unpublishes the device before deleting it.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/DynamicScaleRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceLifetimeHooks.h"
#include "Runtime/GfxDevice/GfxMetalDeviceHooks.h"
#include "Runtime/GfxDevice/GfxNullDeviceHooks.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingSettings.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/Core/BootConfig/BootConfigParameter.h"
#include "Runtime/Utilities/Argv.h"
#include "Platform/DeviceInfo/DeviceInfo.h"

#include <atomic>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/GfxDeviceSetup"

namespace
{
    // The hook tables are held by value and replaced whole by their setters, so a member left null
    // in a new table drops the hook installed before it.
    GfxDevicePlatformHooks s_PlatformCalls;
    GfxDevice* s_CurrentDevice = nullptr;
    GfxDevice* s_BackendDevice = nullptr;
    // Written by the hand-overs on the main and render threads, read by any thread that makes
    // or deletes a program.
    std::atomic<std::thread::id> s_GfxThreadOwner;
    GfxThreadingMode s_ThreadingMode = kGfxThreadingModeDirect;
    GfxNullDeviceHooks s_NullDeviceHooks;
    GfxMetalDeviceHooks s_MetalDeviceHooks;
    GfxPlayerLoopHooks s_PlayerLoopHooks;
    GfxDeviceLifetimeHooks s_LifetimeHooks;

    // Registered so that they appear among the boot options; nothing reads them.
    // Plug-in rendering happens between the current device's brackets.
    const PluginRenderBrackets kDevicePluginBrackets = {
        [] { GetGfxDevice().BeginPluginRendering(); },
        [] { GetGfxDevice().EndPluginRendering(); },
    };

    [[maybe_unused]] BootConfigParameter<bool> s_EnableGfxJobs("gfx-enable-gfx-jobs", false);
    [[maybe_unused]] BootConfigParameter<bool> s_EnableNativeGfxJobs("gfx-enable-native-gfx-jobs", false);
    [[maybe_unused]] BootConfigParameter<bool> s_ForceGfxJobs("force-gfx-jobs", false);
    BootConfigParameter<bool> s_DisableMTRendering("gfx-disable-mt-rendering", false);
    BootConfigParameter<bool> s_ForceGfxDirect("force-gfx-direct", false);
    BootConfigParameter<bool> s_ForceGfxST("force-gfx-st", false);
    BootConfigParameter<bool> s_ForceGfxMT("force-gfx-mt", false);
    BootConfigParameter<const char*> s_GfxJobsSync("gfx-jobs-sync", "");
    // The OpenGL ES device behind the threaded client: its context then lives on the render
    // thread, and the main thread's GL work goes through ownership hand-overs.
    BootConfigParameter<bool> s_GfxThreadedGLES("gfx-threaded-gles", false);

    // Of the renderers here, the null device and Metal may run behind a client; OpenGL ES runs
    // direct unless "gfx-threaded-gles" is set.
    bool MayRunBehindClient(GfxDeviceRenderer renderer)
    {
        if (IsGfxRendererGLES(renderer))
            return s_GfxThreadedGLES.Get();
        return renderer == GfxDeviceRenderer::kNull || renderer == GfxDeviceRenderer::kMetal;
    }

    // The player loop can call in while no device exists, and GetGfxDevice dereferences its
    // pointer unchecked, hence the test.
    void FinishFrameJobsAt(GfxJobsSyncPoint point)
    {
        if (IsGfxDeviceValid())
            GetGfxDevice().FinishFrameJobs(point);
    }
}

void SetGfxDevicePlatformHooks(const GfxDevicePlatformHooks& calls) { s_PlatformCalls = calls; }
const GfxDevicePlatformHooks& GetGfxDevicePlatformHooks() { return s_PlatformCalls; }

bool GfxDeviceOnStandInContext() { return s_PlatformCalls.onStandInContext != nullptr && s_PlatformCalls.onStandInContext(); }

// An API of kNone, or a value outside the cases, ends up as the null renderer, so start-up without
// a chosen API still asks for a device.
GfxDeviceRenderer GfxRendererForAPI(GfxRenderingAPI api)
{
    switch (api)
    {
        case GfxRenderingAPI::kOpenGLES2: return GfxDeviceRenderer::kOpenGLES20;
        case GfxRenderingAPI::kOpenGLES3: return GfxDeviceRenderer::kOpenGLES3x;
        case GfxRenderingAPI::kMetal: return GfxDeviceRenderer::kMetal;
        case GfxRenderingAPI::kNone: break;
    }
    return GfxDeviceRenderer::kNull;
}

// ---------------------------------------------------------------- globals
GfxDevice& GetGfxDevice() { return *s_CurrentDevice; }
// Unlike GetGfxDevice, this can be called before creation and after destruction, when it returns
// null.
GfxDevice* GetUncheckedGfxDevice() { return s_CurrentDevice; }
bool IsGfxDeviceValid() { return s_CurrentDevice != nullptr; }
// The plug-in brackets dereference the current device, so they are installed and removed together
// with it. The previous device is not deleted here.
void SetGfxDevice(GfxDevice* device)
{
    s_CurrentDevice = device;
    SetPluginRenderBrackets(device != nullptr ? &kDevicePluginBrackets : nullptr);
}
GfxDevice* GetBackendDevice() { return s_BackendDevice; }
GfxDevice* GetBackendDeviceUnchecked() { return s_BackendDevice; }
void SetRealGfxDevice(GfxDevice* device) { s_BackendDevice = device; }
GfxThreadingMode GetGfxThreadingMode() { return s_ThreadingMode; }
void SetGfxThreadingMode(GfxThreadingMode mode) { s_ThreadingMode = mode; }
bool IsGfxThreadOwner() { return s_GfxThreadOwner.load() == std::this_thread::get_id(); }
void SetGfxNullDeviceHooks(const GfxNullDeviceHooks& hooks) { s_NullDeviceHooks = hooks; }
void SetGfxMetalDeviceHooks(const GfxMetalDeviceHooks& hooks) { s_MetalDeviceHooks = hooks; }
const GfxMetalDeviceHooks& GetGfxMetalDeviceHooks() { return s_MetalDeviceHooks; }
GfxPlayerLoopHooks& GetGfxPlayerLoopHooks() { return s_PlayerLoopHooks; }
void SetGfxDeviceLifetimeHooks(const GfxDeviceLifetimeHooks& hooks) { s_LifetimeHooks = hooks; }
const GfxDeviceLifetimeHooks& GetGfxDeviceLifetimeHooks() { return s_LifetimeHooks; }

// Keeps the global owner and the back end's own copy in step. Before a back end is registered only
// the global is written, so the owner has to be set again after SetRealGfxDevice.
void SetGfxThreadOwner(std::thread::id owner)
{
    s_GfxThreadOwner.store(owner);
    if (s_BackendDevice != nullptr)
        s_BackendDevice->SetThreadOwnerID(owner);
}

void WaitForCurrentDeviceRenderJobs()
{
    if (s_CurrentDevice != nullptr)
        s_CurrentDevice->SyncRenderJobs();
}

// With no back end there is nothing left to wait for, so a fence counts as passed and a caller
// polling for it does not spin for ever.
bool HasGPUFencePassedOnRealDevice(uint32_t fence)
{
    return s_BackendDevice == nullptr || s_BackendDevice->HasGPUFencePassed(fence);
}

void ProcessPendingWorkOnRealDevice()
{
    if (s_BackendDevice != nullptr)
        s_BackendDevice->ProcessPendingWork();
}

// ---------------------------------------------------------------- threading mode
GfxThreadingMode GetDesiredGfxThreadingMode(bool interactive, int processorCount)
{
    // The force options beat everything below and are tested in this order: with both
    // "force-gfx-direct" and "force-gfx-mt" set, the result is direct.
    if (s_ForceGfxDirect.Get())
        return kGfxThreadingModeDirect;
    if (s_ForceGfxST.Get())
        return kGfxThreadingModeNonThreaded;
    if (s_ForceGfxMT.Get())
        return kGfxThreadingModeThreaded;
    if (interactive)
    {
        // An interactive run on one processor, or with multithreaded rendering disabled, goes
        // direct; from two processors it gets the threaded client. A run that is not interactive
        // uses a client without a worker thread, whatever the processor count.
        if (s_DisableMTRendering.Get() || processorCount < 2)
            return kGfxThreadingModeDirect;
        return kGfxThreadingModeThreaded;
    }
    return kGfxThreadingModeNonThreaded;
}

GfxThreadingMode GetDesiredGfxThreadingMode()
{
    return GetDesiredGfxThreadingMode(IsInteractiveRun(), IPhoneGetProcessorCount());
}

// The device's default is set first, so an option text that matches none of the names leaves that
// default in force. The comparison is exact, including case.
void ApplyGfxJobsSyncOption(GfxDevice& device)
{
    device.SetGfxJobsSyncPoint(device.GetDefaultGfxJobsSyncPoint());
    const char* text = s_GfxJobsSync.Get();
    if (text == nullptr || text[0] == '\0')
        return;
    // The position in this array is cast to GfxJobsSyncPoint, so the order must follow the enum:
    // "after-script-late-update" is entry 2 and becomes the point with value 2.
    static const char* const kNames[] = { "end-of-frame", "after-script-update", "after-script-late-update", "wait-for-present" };
    for (int point = 0; point < 4; ++point)
        if (std::strcmp(text, kNames[point]) == 0)
        {
            device.SetGfxJobsSyncPoint(static_cast<GfxJobsSyncPoint>(point));
            return;
        }
}

// ---------------------------------------------------------------- creation
namespace
{
    // An installed creator takes precedence over the built-in null device; unlike the Metal row,
    // this one has a fallback when none is installed.
    GfxDevice* CreateNullRowDevice(GfxDeviceRenderer)
    {
        return s_NullDeviceHooks.createDevice != nullptr ? s_NullDeviceHooks.createDevice() : CreateNullGfxDevice();
    }
    GfxDevice* CreateGLESRowDevice(GfxDeviceRenderer renderer) { return GfxDeviceCreateGLES(renderer); }
    // The Metal device library installs its creator; without it renderer 16 has no device.
    GfxDevice* CreateMetalRowDevice(GfxDeviceRenderer)
    {
        return s_MetalDeviceHooks.createDevice != nullptr ? s_MetalDeviceHooks.createDevice() : nullptr;
    }

    // The back ends of this host, one row per renderer; the threaded client gets rows of its own
    // beside these.
    struct RendererRow
    {
        GfxDeviceRenderer renderer;
        GfxDevice* (*create)(GfxDeviceRenderer renderer);
    };
    const RendererRow kRendererRows[] = {
        {GfxDeviceRenderer::kNull, &CreateNullRowDevice},
        {GfxDeviceRenderer::kOpenGLES20, &CreateGLESRowDevice},
        {GfxDeviceRenderer::kOpenGLES3x, &CreateGLESRowDevice},
        {GfxDeviceRenderer::kOpenGLCore, &CreateGLESRowDevice},
        {GfxDeviceRenderer::kMetal, &CreateMetalRowDevice},
    };
}

// The calling thread becomes the owner before the device is built, so code that runs during
// creation and asks IsGfxThreadOwner gets true. Returns null for a renderer without a row.
GfxDevice* CreateBackendDevice(GfxDeviceRenderer renderer)
{
    SetGfxThreadOwner(std::this_thread::get_id());
    for (const RendererRow& row : kRendererRows)
        if (row.renderer == renderer)
            return row.create(renderer);
    return nullptr;
}

// In the two direct modes the back end itself is returned, and it may be null. In the others a
// client is built around it and returned, and the back end is reachable only through
// GetBackendDevice.
GfxDevice* CreateDeviceClient(GfxDeviceRenderer renderer, uint32_t flags)
{
    const GfxThreadingMode mode = s_ThreadingMode;
    if (mode == kGfxThreadingModeDirect || mode == kGfxThreadingModeDirectNativeJobs)
    {
        GfxDevice* device = CreateBackendDevice(renderer);
        SetRealGfxDevice(device);
        // Repeats the call made in CreateBackendDevice, because only now does the back end exist
        // as a global and receive the owner too.
        SetGfxThreadOwner(std::this_thread::get_id());
        return device;
    }
    const bool threaded = mode != kGfxThreadingModeNonThreaded;
    TRELM_LOG("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // The memory label has to match the one given to TRELM_DELETE, both in the failure path below
    // and in DestroyGfxDevice.
    GfxDeviceClient* client = new (AllocateLabelled(sizeof(GfxDeviceClient), 32, kMemGfxDevice, kAllocateOptionNone, "Runtime/GfxDevice/threaded/GfxDeviceClient", __LINE__))
        GfxDeviceClient(kMemGfxDevice, flags, GfxDeviceClient::kDefaultRingSize);
    GfxDevice* real = CreateBackendDevice(renderer);
    if (real == nullptr)
    {
        TRELM_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    // The client gets its real device before the worker starts, so the worker does not begin
    // without one.
    client->AdoptRealDevice(real);
    SetRealGfxDevice(real);
    if (threaded)
        client->StartGfxDeviceWorkerThread();
    // OnDeviceCreated runs on the calling thread, so ownership is taken for the call and handed
    // back afterwards.
    client->AcquireThreadOwnership();
    // The cast is unchecked: each back end that reaches this path must derive from
    // GfxThreadableDevice. CreateGfxDevice narrows the renderers that can get here through
    // MayRunBehindClient.
    static_cast<GfxThreadableDevice*>(real)->OnDeviceCreated(false);
    client->ReleaseThreadOwnership();
    return client;
}

// Takes ownership only when the current device is a threaded client and the calling thread does
// not already own it. A nested scope therefore finds the thread to be owner, leaves m_Client unset
// and releases nothing, so the outermost scope does the hand-back.
GfxMainThreadOwnershipScope::GfxMainThreadOwnershipScope()
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(s_CurrentDevice);
    if (client != nullptr && client->IsThreaded() && !IsGfxThreadOwner())
    {
        client->AcquireThreadOwnership();
        m_Client = client;
    }
}

GfxMainThreadOwnershipScope::~GfxMainThreadOwnershipScope()
{
    if (m_Client != nullptr)
        m_Client->ReleaseThreadOwnership();
}

// Does nothing for a direct device or when there is none, since the cast then yields null.
void StopGfxDeviceWorkerThread()
{
    if (GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(s_CurrentDevice))
        client->StopGfxDeviceWorkerThread();
}

// Lowers the mode to direct for a renderer that may not run behind a client. If OpenGL ES is asked
// for in threaded mode without "gfx-threaded-gles", the mode becomes direct and stays so on
// success. On failure the old mode returns, so an attempt with another renderer starts from the
// mode first wanted.
GfxDevice* CreateGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    const GfxThreadingMode previous = s_ThreadingMode;
    SetGfxThreadingMode(MayRunBehindClient(renderer) ? previous : kGfxThreadingModeDirect);
    GfxDevice* device = CreateDeviceClient(renderer, flags);
    if (device == nullptr)
        SetGfxThreadingMode(previous);
    return device;
}

GfxDevice* InitializeGfxDevice()
{
    const GfxRenderingAPI api = s_PlatformCalls.renderingAPI != nullptr ? s_PlatformCalls.renderingAPI() : GfxRenderingAPI::kNone;
    return InitializeGfxDeviceForRenderer(GfxRendererForAPI(api));
}

GfxDevice* InitializeGfxDeviceForRenderer(GfxDeviceRenderer renderer)
{
    SetGfxThreadingMode(GetDesiredGfxThreadingMode());
    // Listeners run after the threading mode is chosen and before any device exists.
    GlobalCallbacks::Get().BeforeGfxDeviceCreation().Invoke();
    GfxDevice* device = CreateGfxDevice(renderer, 0);
    if (device == nullptr)
        return nullptr;
    // The device is passed by reference because it is not yet the current one; the sync point and
    // instancing settings are in place before others can reach it.
    ApplyGfxJobsSyncOption(*device);
    SetInstancingSettings(ComputeInstancingSettings(GetGraphicsCaps(), device->GetRenderer()));
    SetGfxDevice(device);
    // Tests the mode as CreateGfxDevice left it, which may be lower than the desired one. The
    // values are those CreateDeviceClient set in this mode.
    if (s_ThreadingMode == kGfxThreadingModeDirect)
    {
        SetRealGfxDevice(device);
        SetGfxThreadOwner(std::this_thread::get_id());
    }
    // Runs after SetGfxDevice so that the hook can reach the new device through GetGfxDevice.
    if (s_LifetimeHooks.deviceMade != nullptr)
    {
        s_LifetimeHooks.deviceMade();
        // The hook's work may have destroyed the device.
        if (!IsGfxDeviceValid())
            return nullptr;
    }
    // Its first notification goes to the new device.
    GetDynamicScaleRegistry();
    s_PlayerLoopHooks.afterScriptUpdate = [] { FinishFrameJobsAt(kGfxJobsSyncAfterScriptUpdate); };
    s_PlayerLoopHooks.afterScriptLateUpdate = [] { FinishFrameJobsAt(kGfxJobsSyncAfterScriptLateUpdate); };
    if (s_PlatformCalls.notifyGfxInited != nullptr)
        s_PlatformCalls.notifyGfxInited();
    // The pointer is read again from the global, since the notification may have torn the device
    // down and the local one would then dangle.
    return IsGfxDeviceValid() ? &GetGfxDevice() : nullptr;
}

// ---------------------------------------------------------------- destruction
void DestroyBackendDevice()
{
    // The global is cleared before the deletion, so code running inside the destructor no longer
    // finds the device through it.
    GfxDevice* device = s_BackendDevice;
    s_BackendDevice = nullptr;
    TRELM_DELETE(device, kMemGfxDevice);
}

// A second call returns at once. The current pointer and the player-loop hooks are cleared before
// the deletion, so nothing enters a half-destroyed device through them. Behind a client the
// back-end pointer names another object, and this function leaves it alone.
void DestroyGfxDevice()
{
    if (s_CurrentDevice == nullptr)
        return;
    GfxDevice* device = s_CurrentDevice;
    SetGfxDevice(nullptr);
    // In the direct modes the back-end global names the same object: clear it too, so that
    // nobody reaches the freed device through it.
    if (s_BackendDevice == device)
        s_BackendDevice = nullptr;
    s_PlayerLoopHooks = GfxPlayerLoopHooks();
    TRELM_DELETE(device, kMemGfxDevice);
    // The identifier chunks outlive the device because its destructor may still give identifiers
    // back. The deviceDestroyed hook comes last, when both are gone.
    GfxResourceIDMap::FreeAllChunks();
    if (s_LifetimeHooks.deviceDestroyed != nullptr)
        s_LifetimeHooks.deviceDestroyed();
}
