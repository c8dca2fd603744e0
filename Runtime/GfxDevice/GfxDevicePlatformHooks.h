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
};

void SetGfxDevicePlatformHooks(const GfxDevicePlatformHooks& hooks);
const GfxDevicePlatformHooks& GetGfxDevicePlatformHooks();
