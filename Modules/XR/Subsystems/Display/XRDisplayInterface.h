#pragma once
// The C interfaces of the XR display kind and the records a display plug-in exchanges with the
// engine: what it is asked each frame (XRFrameHints), what it answers (XRNextFrame: up to 4
// render passes of up to 2 parameter sets, 4 culling passes, the layers' textures) and the
// textures it asks for (XRTextureDesc). Binary interface: layouts and orders stay as they are.
// The graphics provider's functions run on the graphics thread, the rest on the main thread;
// CreateTexture and DestroyTexture may be called from any thread.

#include "Modules/XR/XRLifecycle.h"
#include "Modules/XR/XRPose.h"
#include "Modules/XR/XRProjection.h"

#include <cstddef>
#include <cstdint>

struct XRRenderParams
{
    XRPose pose; // relative to the centre eye unless the plug-in's poses are in tracking space
    XRProjection projection;
    int32_t textureArraySlice;
    float viewport[4]; // x, y, width, height, normalized to the texture
};
static_assert(offsetof(XRRenderParams, projection) == 28 && offsetof(XRRenderParams, textureArraySlice) == 96 &&
                  offsetof(XRRenderParams, viewport) == 100 && sizeof(XRRenderParams) == 116,
              "the render parameters are 116 bytes");

constexpr int kXRMaxRenderParams = 2;
constexpr int kXRMaxRenderPasses = 4;
constexpr int kXRMaxCullingPasses = 4;
constexpr int kXRMaxLayers = 16;

struct XRRenderPass
{
    uint32_t textureId; // 0: none
    int32_t cullingPassIndex;
    XRRenderParams renderParams[kXRMaxRenderParams];
    int32_t renderParamsCount; // as the plug-in wrote it: read through the engine's clamp
};
static_assert(offsetof(XRRenderPass, renderParams) == 8 && offsetof(XRRenderPass, renderParamsCount) == 240 && sizeof(XRRenderPass) == 244,
              "a render pass is 244 bytes");

struct XRCullingPass
{
    XRPose pose;
    XRProjection projection;
    float separation;
};
static_assert(offsetof(XRCullingPass, separation) == 96 && sizeof(XRCullingPass) == 100, "a culling pass is 100 bytes");

struct XRNextFrame
{
    XRRenderPass renderPasses[kXRMaxRenderPasses];
    XRCullingPass cullingPasses[kXRMaxCullingPasses];
    int32_t renderPassCount;
    uint32_t layerTextureIds[kXRMaxLayers];
};
static_assert(offsetof(XRNextFrame, cullingPasses) == 976 && offsetof(XRNextFrame, renderPassCount) == 1376 &&
                  offsetof(XRNextFrame, layerTextureIds) == 1380 && sizeof(XRNextFrame) == 1444,
              "the next frame is 1,444 bytes");

struct XRRenderingCaps
{
    uint8_t noSinglePass;      // non-zero: single-pass rendering is never hinted
    uint8_t wrapGraphicsCalls; // non-zero: submit and populate run inside the device's plug-in rendering brackets
    uint8_t unused[2];
    float frameTimeout; // seconds
    uint32_t flags2;    // bit 0: the plug-in presents
};
static_assert(offsetof(XRRenderingCaps, frameTimeout) == 4 && offsetof(XRRenderingCaps, flags2) == 8 && sizeof(XRRenderingCaps) == 12,
              "the rendering caps are 12 bytes");

struct XRLayerState
{
    float position[3];
    float scale[3];
    float rotation[4];
    int32_t layerValue; // 0 or 1
    uint8_t layerFlag;
    uint8_t padding[3];
};
static_assert(offsetof(XRLayerState, layerValue) == 40 && sizeof(XRLayerState) == 48, "a layer state is 48 bytes");

struct XRLayerDesc
{
    int32_t kind;
    uint8_t zero[28];
    int32_t width;
    int32_t height;
    uint8_t zeroTail[8];
};
static_assert(offsetof(XRLayerDesc, width) == 32 && sizeof(XRLayerDesc) == 48, "a layer description is 48 bytes");

// Bits of XRFrameHints::changed.
constexpr uint64_t kXRHintSinglePassChanged = 0x1;
constexpr uint64_t kXRHintViewportChanged = 0x2;
constexpr uint64_t kXRHintRenderScaleChanged = 0x4;
constexpr uint64_t kXRHintLayersRegistered = 0x8;

struct XRFrameHints
{
    uint8_t singlePassAllowed;
    uint8_t padding0[3];
    float renderViewport[4];
    float nearClip;
    float farClip;
    uint8_t linearColorSpace;
    uint8_t no32BitDisplayBuffer;
    uint8_t padding1[2];
    float renderScale;
    XRLayerState layers[kXRMaxLayers];
    int32_t layerCount;
    XRLayerDesc layerDescs[kXRMaxLayers];
    int32_t layerDescCount;
    uint8_t padding2[4];
    uint64_t changed;
};
static_assert(offsetof(XRFrameHints, renderViewport) == 4 && offsetof(XRFrameHints, nearClip) == 20 && offsetof(XRFrameHints, linearColorSpace) == 28 &&
                  offsetof(XRFrameHints, renderScale) == 32 && offsetof(XRFrameHints, layers) == 36 && offsetof(XRFrameHints, layerCount) == 804 &&
                  offsetof(XRFrameHints, layerDescs) == 808 && offsetof(XRFrameHints, layerDescCount) == 1576 && offsetof(XRFrameHints, changed) == 1584 &&
                  sizeof(XRFrameHints) == 1592,
              "the frame hints are 1,592 bytes");

// The hints of legacy-interface plug-ins: no render scale, the layer states 4 bytes earlier, one
// byte for the layers-registered bit.
struct XRFrameHintsLegacy
{
    uint8_t head[30]; // bytes 0-29 of XRFrameHints
    uint8_t padding0[2];
    XRLayerState layers[kXRMaxLayers];
    int32_t layerCount;
    uint8_t padding1[4];
    XRLayerDesc layerDescs[kXRMaxLayers];
    int32_t layerDescCount;
    uint8_t layersRegistered;
    uint8_t padding2[3];
};
static_assert(offsetof(XRFrameHintsLegacy, layers) == 32 && offsetof(XRFrameHintsLegacy, layerCount) == 800 &&
                  offsetof(XRFrameHintsLegacy, layerDescs) == 808 && offsetof(XRFrameHintsLegacy, layerDescCount) == 1576 &&
                  offsetof(XRFrameHintsLegacy, layersRegistered) == 1580 && sizeof(XRFrameHintsLegacy) == 1584,
              "the legacy hints are 1,584 bytes");

// XRTextureDesc::colorFormat and depthFormat values beside the plain formats.
constexpr uint32_t kXRColorFormatReference = 3;
constexpr uint32_t kXRColorFormatNone = 4;
constexpr uint32_t kXRDepthFormat24 = 0;
constexpr uint32_t kXRDepthFormat16 = 1;
constexpr uint32_t kXRDepthFormatReference = 2;
constexpr uint32_t kXRDepthFormatNone = 3;
// XRTextureDesc::flags.
constexpr uint32_t kXRTextureFlagAntiAliased = 0x2;
constexpr uint32_t kXRTextureFlagSRGB = 0x10;

struct XRTextureDesc
{
    uint32_t colorFormat; // 0-2, or kXRColorFormatReference / kXRColorFormatNone
    uint8_t padding0[4];
    uint64_t nativeColor; // the plug-in's texture, 0 for the engine's; a referenced id for Reference
    uint32_t depthFormat;
    uint8_t padding1[4];
    uint64_t nativeDepth;
    uint32_t width;
    uint32_t height;
    uint32_t textureArrayLength; // 0: 2-D
    uint32_t flags;
};
static_assert(offsetof(XRTextureDesc, nativeColor) == 8 && offsetof(XRTextureDesc, depthFormat) == 16 && offsetof(XRTextureDesc, nativeDepth) == 24 &&
                  offsetof(XRTextureDesc, width) == 32 && offsetof(XRTextureDesc, flags) == 44 && sizeof(XRTextureDesc) == 48,
              "a texture description is 48 bytes");

struct XRDisplayProvider
{
    void* userData;
    int32_t (*UpdateDisplayState)(XRSubsystemHandle handle, void* userData, uint8_t* focusLost);
    int32_t (*FrameTimeout)(XRSubsystemHandle handle, void* userData, XRNextFrame* frame);
};
static_assert(sizeof(XRDisplayProvider) == 24, "the display provider is 24 bytes");

struct XRDisplayGraphicsProvider
{
    void* userData;
    int32_t (*Start)(XRSubsystemHandle handle, void* userData, XRRenderingCaps* caps);
    int32_t (*SubmitFrame)(XRSubsystemHandle handle, void* userData);
    int32_t (*PopulateNextFrame)(XRSubsystemHandle handle, void* userData, const XRFrameHints* hints, XRNextFrame* frame);
    int32_t (*Stop)(XRSubsystemHandle handle, void* userData);
};
static_assert(sizeof(XRDisplayGraphicsProvider) == 40, "the graphics provider is 40 bytes");

// The legacy interfaces' records.
struct XRDisplayProviderOldest
{
    void* userData;
    int32_t (*UpdateDisplayState)(XRSubsystemHandle handle, void* userData, uint8_t* focusLost);
};
static_assert(sizeof(XRDisplayProviderOldest) == 16, "the oldest display provider is 16 bytes");

struct XRDisplayGraphicsProviderLegacy
{
    void* userData;
    int32_t (*Start)(XRSubsystemHandle handle, void* userData, XRRenderingCaps* caps);
    int32_t (*PopulateNextFrame)(XRSubsystemHandle handle, void* userData, const XRFrameHintsLegacy* hints, XRNextFrame* frame);
    int32_t (*Stop)(XRSubsystemHandle handle, void* userData);
};
static_assert(sizeof(XRDisplayGraphicsProviderLegacy) == 32, "the legacy graphics provider is 32 bytes");

#define TRELM_XR_DISPLAY_TEXTURE_ENTRIES                                                                                     \
    int32_t (*CreateTexture)(XRSubsystemHandle handle, const XRTextureDesc* desc, uint32_t* outId);                          \
    int32_t (*QueryTextureDesc)(XRSubsystemHandle handle, uint32_t id, XRTextureDesc* out);                                  \
    int32_t (*DestroyTexture)(XRSubsystemHandle handle, uint32_t id);                                                        \
    int32_t (*GetLegacyDeviceTable)(XRSubsystemHandle handle, void** out);

struct XRDisplaySubsystemInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterDisplayProvider)(XRSubsystemHandle handle, const XRDisplayProvider* provider);
    int32_t (*RegisterGraphicsProvider)(XRSubsystemHandle handle, const XRDisplayGraphicsProvider* provider);
    TRELM_XR_DISPLAY_TEXTURE_ENTRIES
};
static_assert(sizeof(XRDisplaySubsystemInterface) == 7 * sizeof(void*), "7 entries");

struct XRDisplayOldestInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterDisplayProvider)(XRSubsystemHandle handle, const XRDisplayProviderOldest* provider);
    int32_t (*RegisterGraphicsProvider)(XRSubsystemHandle handle, const XRDisplayGraphicsProviderLegacy* provider);
    TRELM_XR_DISPLAY_TEXTURE_ENTRIES
    int32_t (*Log)(XRSubsystemHandle handle, const char* text);
};
static_assert(sizeof(XRDisplayOldestInterface) == 64, "8 entries");

struct XRDisplayMiddleInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    int32_t (*RegisterDisplayProvider)(XRSubsystemHandle handle, const XRDisplayProvider* provider);
    int32_t (*RegisterGraphicsProvider)(XRSubsystemHandle handle, const XRDisplayGraphicsProviderLegacy* provider);
    TRELM_XR_DISPLAY_TEXTURE_ENTRIES
    int32_t (*Log)(XRSubsystemHandle handle, const char* text);
};
static_assert(sizeof(XRDisplayMiddleInterface) == 64, "8 entries");
#undef TRELM_XR_DISPLAY_TEXTURE_ENTRIES
