#pragma once
// What the Metal device asks of the platform layer: the Metal device and framework bundle it
// selected, the main display's surfaces, command queues, drawable and present, frame brackets,
// system facts, and the compatibility and plug-in hooks. The platform layer's Metal surfaces
// install them; tests install stand-in answers. A null member answers "none" (null, false, 0)
// or does nothing. Installed before the device is made; read on the device thread.

class MTLCommandQueue;
class MTLDevice;
class MTLFrameworkBundle;
class MTLTexture;
struct GfxDeviceStats;
struct RenderSurfaceBase;
struct VertexChannelDesc;

struct GfxDeviceMetalPlatformHooks
{
    // The device MTLCreateSystemDefaultDevice gave at the rendering-API selection (not retained
    // for the caller), or null: then no Metal device is made.
    MTLDevice* (*metalDevice)() = nullptr;
    // The framework bundle the descriptor classes are looked up in.
    MTLFrameworkBundle* (*metalBundle)() = nullptr;
    // Asks the main display to set up its rendering; the first thing device creation does.
    void (*initMainDisplayRendering)() = nullptr;
    // The main display surface's colour and depth records (copied into the back buffer).
    RenderSurfaceBase* (*mainColorSurface)() = nullptr;
    RenderSurfaceBase* (*mainDepthSurface)() = nullptr;
    // The main display surface's command queue, and its second queue for the VR device.
    MTLCommandQueue* (*mainCommandQueue)() = nullptr;
    MTLCommandQueue* (*alternateCommandQueue)() = nullptr;
    // The VR device asks for the second queue (no VR device: false).
    bool (*vrWantsAlternateQueue)() = nullptr;
    // The drawable texture of this frame of a display surface (a surface record's
    // displaySurface), taken from its layer once per frame; null when it has none.
    MTLTexture* (*currentDrawableTexture)(void* displaySurface) = nullptr;
    // The present callback with the frame's statistics; it presents the drawable on the
    // device's command buffer.
    void (*present)(const GfxDeviceStats& stats) = nullptr;
    // Frame rendering starts (once per frame number) and ends (after the present).
    void (*startFrameRendering)() = nullptr;
    void (*endFrameRendering)() = nullptr;
    // major * 10000 + minor * 100 + patch.
    int (*osVersion)() = nullptr;
    // The next power of two of the physical memory in MB, divided by 4.
    int (*recommendedMemoryMB)() = nullptr;
    // The main display's refresh rate in Hz; 0 without a display record.
    float (*displayRefreshRate)() = nullptr;
    // The active colour gamut is Display P3.
    bool (*displayP3Active)() = nullptr;
    // The player setting "enableFrameTimingStats".
    bool (*frameTimingStatsEnabled)() = nullptr;
    // The player setting "preserveFramebufferAlpha" (the final blit then blends).
    bool (*preserveFramebufferAlpha)() = nullptr;
    // Whether the main display's depth surface is made memoryless.
    void (*setMainDisplayMemorylessDepth)(bool memoryless) = nullptr;
    // The player setting for memoryless depth asks for it always (not automatic or unused).
    bool (*memorylessDepthForced)() = nullptr;
    // Adds storageMode/size to heap descriptors where the system lacks them.
    void (*addHeapDescriptorCompat)() = nullptr;
    // Registers the Metal plug-in interfaces with the plug-in registry.
    void (*registerPluginInterfaces)() = nullptr;
    // The vertex-format tables: the Metal vertex format of a vertex channel and of a Metal data
    // type, and a data type's size rounded up to a power of two (its format through the out
    // pointer when given).
    uint32_t (*vertexFormatForChannel)(const VertexChannelDesc& channel) = nullptr;
    uint32_t (*vertexFormatForDataType)(uint32_t dataType) = nullptr;
    uint32_t (*dataTypeSize)(uint32_t dataType, uint32_t* vertexFormat) = nullptr;
};

void SetGfxDeviceMetalPlatformHooks(const GfxDeviceMetalPlatformHooks& hooks);
const GfxDeviceMetalPlatformHooks& GetGfxDeviceMetalPlatformHooks();
