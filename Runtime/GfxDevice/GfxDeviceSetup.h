#pragma once
// Making and destroying the current graphics device, and the platform calls a device makes.
// The platform layer installs its calls before the device is made. Main thread.

class GfxDevice;

// Renderer codes of the devices.
constexpr int kGfxRendererOpenGLES20 = 8;
constexpr int kGfxRendererOpenGLES3x = 11;
constexpr int kGfxRendererMetal = 16;

struct GfxDevicePlatformCalls
{
    // The rendering API chosen at launch: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal, 0 none.
    int (*renderingAPI)() = nullptr;
    // Sets up the main display's rendering for the API code and makes its context current.
    bool (*renderingSetupMain)(int api) = nullptr;
    // The calling thread's current context (opaque), null for none.
    void* (*currentContext)() = nullptr;
    // Graphics are up: the application layer's callback.
    void (*notifyGfxInited)() = nullptr;
    // Presents the main display (the device's PresentFrame).
    void (*presentFrame)() = nullptr;
    // The main context current on the calling thread / no context current (thread ownership).
    bool (*makeMainContextCurrent)() = nullptr;
    void (*clearCurrentContext)() = nullptr;
};

void SetGfxDevicePlatformCalls(const GfxDevicePlatformCalls& calls);
const GfxDevicePlatformCalls& GetGfxDevicePlatformCalls();

// The renderer of a rendering API code (2 -> 8, 3 -> 11, 4 -> 16; else 0).
int GfxRendererForAPI(int api);
// The device for the platform's rendering API, made current, then notifyGfxInited. Null (no
// notification) when the renderer has no device here (Metal) or the set-up fails.
GfxDevice* CreateGfxDevice();
// The same for a given renderer (8 or 11).
GfxDevice* CreateGfxDeviceForRenderer(int renderer);
// Destroys the current device (nothing without one).
void DestroyGfxDevice();
// The real back-end device (no threaded client in this build): the current one.
GfxDevice& GetBackendDevice();
