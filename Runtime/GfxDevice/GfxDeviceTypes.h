#pragma once
// Small value types and codes shared by the graphics device, its back ends and its callers.

// RectInt: the pixel rectangle of viewports and scissor rectangles.
#include "Runtime/Math/RectInt.h"

#include <cstdint>

class GfxDevice;

// A global constant buffer: its shader-visible name and its size in bytes. The back ends map
// the name to their shader property.
struct ConstantBufferDesc
{
    const char* name;
    int32_t size;
};

// The renderer of a device: its row of the device table. The codes are fixed: build settings
// store them (the graphics APIs), plug-ins hear them, the shader blob's platform table is
// indexed by them. An outside code becomes one only through GfxDeviceRendererFromCode.
enum class GfxDeviceRenderer : int32_t
{
    kNull = 4, // no back end: the null device
    kOpenGLES20 = 8,
    kOpenGLES3x = 11,
    kMetal = 16,
    kOpenGLCore = 17,
};

// The rendering API the platform chose at launch. The codes are fixed: the platform layer's
// calls answer them and the OpenGL ES device reads its context level from them.
enum class GfxRenderingAPI : int32_t
{
    kNone = 0,
    kOpenGLES2 = 2,
    kOpenGLES3 = 3,
    kMetal = 4,
};

// The renderers the OpenGL ES device serves.
constexpr bool IsGfxRendererGLES(GfxDeviceRenderer renderer)
{
    return renderer == GfxDeviceRenderer::kOpenGLES20 || renderer == GfxDeviceRenderer::kOpenGLES3x || renderer == GfxDeviceRenderer::kOpenGLCore;
}

// A stored or outside renderer code as a renderer; false (renderer untouched) for a code of no
// renderer of this engine.
bool GfxDeviceRendererFromCode(int32_t code, GfxDeviceRenderer& renderer);
// The same for rendering API codes.
bool GfxRenderingAPIFromCode(int32_t code, GfxRenderingAPI& api);

enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeNonThreaded = 1,
    kGfxThreadingModeThreaded = 2,
    kGfxThreadingModeJobs = 3,
    kGfxThreadingModeNativeJobs = 4,
    kGfxThreadingModeDirectNativeJobs = 5,
};

// Where in the frame pending geometry jobs are synchronised; 4 asks for the frame-end work
// whatever the device's point.
enum GfxJobsSyncPoint : int32_t
{
    kGfxJobsSyncEndOfFrame = 0,
    kGfxJobsSyncAfterScriptUpdate = 1,
    kGfxJobsSyncAfterScriptLateUpdate = 2,
    kGfxJobsSyncWaitForPresent = 3,
    kGfxJobsSyncAlways = 4,
};

// Primitive topology; the primitive count of n vertices or indices is n/3, n-2, n/4, n/2, n-1, n.
enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitives drawn from n vertices (or indices) in the topology.
uint64_t GfxPrimitiveCount(int topology, uint64_t n);

// One sub-draw of DrawBuffers (32 bytes). Index offsets are in bytes; an instance count of 0
// draws one.
struct DrawBuffersRange
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    int32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    // The first instance's index; devices without a base-instance draw read it from the
    // instancing shaders' "trelm_BaseInstanceID" instead.
    uint32_t baseInstance = 0;
};

class GfxBuffer;

// A vertex stream of a draw: its buffer, the byte offset of its first vertex and its stride.
struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

typedef uint32_t TextureID;
typedef uint32_t ConstantBufferID;
typedef int32_t ShaderType; // 0 vertex ... 5: the six program stages

// A compute program of the back end; null object: none.
struct ComputeProgramHandle
{
    void* object = nullptr;
};

// What the device's set-texture-parameters operation receives, in this order (filter 0 point,
// 1 bilinear, 2 trilinear; wraps 0 repeat, 1 clamp, 2 mirror, 3 mirror once; sampling mode 0
// compares against the reference, 1 does not, 2 leaves the texture's comparison alone).
struct TextureSamplerParams
{
    int32_t dimension;
    int32_t filterMode;
    int32_t wrapU;
    int32_t wrapV;
    int32_t wrapW;
    int32_t anisoLevel;
    float mipBias;
    bool hasMipMap;
    int32_t colorSpace;
    int32_t samplingMode;
};

struct TextureSupportPair
{
    int32_t first;
    int32_t second;
};

// One region of UpdateBufferRanges: copied to the mapped range plus offset.
struct GfxBufferRegion
{
    uint32_t offset;
    uint32_t size;
    const void* source;
};

static_assert(sizeof(GfxBufferRegion) == 16, "a region is 16 bytes");

// Frame callbacks run with (device, 0) and then (device, 1).
typedef void (*GfxFrameCallback)(GfxDevice* device, int phase);
// RunWithDevice calls it with the device and 1.
typedef void (*GfxDeviceCallback)(GfxDevice* device, int value);
// A plug-in's marker or blit callback: (event, data).
typedef void (*GfxPluginCallback)(int event, void* data);
// ExecuteRenderJobs: (item, user data).
typedef void (*GfxRenderJobCallback)(void* item, void* userData);
