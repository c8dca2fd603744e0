#pragma once
// Making and destroying the graphics device, the current and back-end device globals, the
// threading mode; the platform layer installs its hooks (GfxDevicePlatformHooks.h) before the
// device is made. Main thread (the owner id is also written by ownership hand-over).

#include "Runtime/GfxDevice/GfxDevicePlatformHooks.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <thread>

// The renderer of a rendering API: OpenGL ES 2 -> 8, OpenGL ES 3 -> 11, Metal -> 16, none -> 4.
GfxDeviceRenderer GfxRendererForAPI(GfxRenderingAPI api);

// The whole start-up: threading mode, the device-creation callbacks (BeforeGfxDeviceCreation of
// GlobalCallbacks), the device for the platform's API, its jobs sync point, the current device,
// the lifetime hooks' deviceMade, the player-loop hooks, then notifyGfxInited. Null (no notification) when no device could be made.
GfxDevice* InitializeGfxDevice();
// The same for a renderer the caller chose (the player's start-up stage).
GfxDevice* InitializeGfxDeviceForRenderer(GfxDeviceRenderer renderer);
// From the boot options, whether the run is interactive and the processor count.
GfxThreadingMode GetDesiredGfxThreadingMode();
GfxThreadingMode GetDesiredGfxThreadingMode(bool interactive, int processorCount);
// Direct mode for renderers that cannot run behind a client, then CreateDeviceClient; on
// failure the previous mode is restored and null returned.
GfxDevice* CreateGfxDevice(GfxDeviceRenderer renderer, uint32_t flags);
// The back-end device, and in the client modes the client in front of it (mode 1 without a
// render thread; modes 2 to 4 with one, which then owns the back end).
GfxDevice* CreateDeviceClient(GfxDeviceRenderer renderer, uint32_t flags);
// When the current device is a client: its render thread ends and the main thread takes the back
// end (shutdown, before DestroyGfxDevice).
void StopGfxDeviceWorkerThread();

// The platform layer's own calls into a context-bound back end from the main thread: while a
// client's render thread drives the device, the main thread holds it for the scope (nested
// scopes hand it over once); nothing otherwise, and nothing on the thread that drives it.
class GfxMainThreadOwnershipScope
{
public:
    GfxMainThreadOwnershipScope();
    ~GfxMainThreadOwnershipScope();
    GfxMainThreadOwnershipScope(const GfxMainThreadOwnershipScope&) = delete;
    GfxMainThreadOwnershipScope& operator=(const GfxMainThreadOwnershipScope&) = delete;

private:
    GfxDevice* m_Client = nullptr;
};
// Records the calling thread as owner, then the back end of the renderer's row of the device
// table (null when it has none here).
GfxDevice* CreateBackendDevice(GfxDeviceRenderer renderer);
// The device's default sync point, or the one "gfx-jobs-sync" names exactly.
void ApplyGfxJobsSyncOption(GfxDevice& device);
// Destroys the current device (nothing without one), clears both device globals, frees the
// resource-ID map's chunks, then runs the lifetime hooks' deviceDestroyed.
void DestroyGfxDevice();
// Destroys and clears the back-end device (a null one is only cleared).
void DestroyBackendDevice();

GfxThreadingMode GetGfxThreadingMode();
void SetGfxThreadingMode(GfxThreadingMode mode);
void SetGfxThreadOwner(std::thread::id owner);
bool IsGfxThreadOwner();

// Called by the player loop after the scripts' update and late update: the device's
// frame-end work at sync points 1 and 2. Installed by InitializeGfxDevice, cleared on destroy.
struct GfxPlayerLoopHooks
{
    void (*afterScriptUpdate)() = nullptr;
    void (*afterScriptLateUpdate)() = nullptr;
};
GfxPlayerLoopHooks& GetGfxPlayerLoopHooks();
