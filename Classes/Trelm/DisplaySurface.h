#pragma once
// The rendering-surface record of one display: the shared head and its OpenGL ES or Metal part,
// and the parameters a caller asks of a surface. Plain data, zero-filled at creation. Main thread for
// creation; the present runs where the device presents.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class CAEAGLLayer;
class CAMetalDrawable;
class CAMetalLayer;
class EAGLContext;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;
struct RenderSurfaceBase;

struct TrelmDisplaySurfaceBase
{
    RenderSurfaceBase* renderColorBuffer; // what the cameras render into (target size)
    RenderSurfaceBase* renderDepthBuffer;
    RenderSurfaceBase* systemColorBuffer; // the screen's own (system size)
    RenderSurfaceBase* systemDepthBuffer; // no native storage
    void* cvTextureCache;                 // CoreVideo (CVTextureCache.h), each owned (CFRelease)
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    uint32_t targetW;
    uint32_t targetH;
    uint32_t systemW;
    uint32_t systemH;
    int32_t msaaSamples; // 0 or 1: none
    int32_t useCVTextureCache;
    int32_t srgb;
    int32_t wideColor;
    int32_t disableDepthAndStencil;
    int32_t readbackEnabled;
    int32_t memorylessDepth;
    GfxRenderingAPI api;
};

struct TrelmDisplaySurfaceGLES : TrelmDisplaySurfaceBase
{
    CAEAGLLayer* layer;   // retained; its storage backs systemColorRB
    EAGLContext* context; // retained
    uint32_t systemFB;
    uint32_t systemColorRB;
    uint32_t targetFB;       // 0: the engine renders at the system size
    uint32_t targetColorRT;
    uint32_t msaaFB;         // 0: no multisampling
    uint32_t msaaColorRB;
    RenderSurfaceBase* resolvedColorBuffer; // over targetColorRT, with both msaaFB and targetFB
    uint32_t depthRB;        // 0: none
    uint32_t colorFormat;    // GL_RGBA8_OES
    uint32_t depthFormat;    // GL_DEPTH24_STENCIL8_OES or GL_DEPTH_COMPONENT24_OES
};

// Every object pointer holds one reference (MetalHelper.h makes and drops them).
struct TrelmDisplaySurfaceMTL : TrelmDisplaySurfaceBase
{
    CAMetalLayer* layer;
    MTLDevice* device;
    MTLCommandQueue* commandQueue;
    MTLCommandQueue* drawableCommandQueue; // presents the drawable of a non-main display
    MTLCommandBuffer* presentCB;           // that present, committed at frame end
    CAMetalDrawable* drawable;             // this frame's, none until first asked for
    MTLTexture* drawableProxyRT[3];        // stand for the drawable until it is needed
    int32_t proxyFrameIndex;               // the proxy in use is [index mod 3]; stays 0
    int32_t proxyInFlight;
    int32_t proxyState[3];
    MTLTexture* systemColorRB;             // a proxy or the drawable's texture; none outside a frame
    MTLTexture* targetColorRT;             // another target size, or a CoreVideo cache's texture
    MTLTexture* targetAAColorRT;           // multisampled
    MTLTexture* depthRB;
    MTLTexture* stencilRB;                 // the same texture as depthRB
    uint32_t colorFormat;                  // the layer's pixel format
    int32_t framebufferOnly;
};

// An OpenGL ES surface's multisampled colour and depth renderbuffers given storage ahead of
// it (0: none).
struct GlesStorageAhead
{
    uint32_t colorRB;
    uint32_t depthRB;
};

// renderW/renderH <= 0: the system size.
struct RenderingSurfaceParams
{
    int32_t msaaSampleCount;
    int32_t renderW;
    int32_t renderH;
    int32_t srgb;
    int32_t wideColor;
    int32_t metalFramebufferOnly;
    int32_t metalMemorylessDepth;
    int32_t disableDepthAndStencil;
    int32_t useCVTextureCache;
};

static_assert(sizeof(RenderingSurfaceParams) == 36, "nine 32-bit values");
