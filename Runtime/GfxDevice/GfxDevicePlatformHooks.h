#pragma once
// What the graphics device asks of the platform layer above: the rendering API, the main
// display's context and its presentation, GL entry points. The platform glue installs them
// before the device is made; tests install their own. Main thread.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GfxDevicePlatformHooks
{
    // The rendering API chosen at launch (none before the choice).
    GfxRenderingAPI (*renderingAPI)() = nullptr;
    // Sets up the main display's rendering for the API and makes its context current.
    bool (*renderingSetupMain)(GfxRenderingAPI api) = nullptr;
    // The calling thread's current context (opaque), null for none.
    void* (*currentContext)() = nullptr;
    // Graphics are up: the application layer's callback.
    void (*notifyGfxInited)() = nullptr;
    // Presents the main display (the device's PresentFrame).
    void (*presentFrame)() = nullptr;
    // The main context current on the calling thread / no context current (thread ownership).
    bool (*makeMainContextCurrent)() = nullptr;
    void (*clearCurrentContext)() = nullptr;
    // A GL extension function by name from the platform's context layer (it may answer a
    // stub for any name, so callers ask only for listed extensions).
    void* (*glProcAddress)(const char* name) = nullptr;
    // True while the device draws on a stand-in context of the display's share group (the
    // display's own still busy on another thread): objects made on it are the display's too,
    // but per-context state (a draw's compiled variants) is not.
    bool (*onStandInContext)() = nullptr;
};

void SetGfxDevicePlatformHooks(const GfxDevicePlatformHooks& hooks);
const GfxDevicePlatformHooks& GetGfxDevicePlatformHooks();
// The installed onStandInContext's answer; false when none is installed.
bool GfxDeviceOnStandInContext();
