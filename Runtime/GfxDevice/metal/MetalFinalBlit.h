#pragma once
// The final blit: a texture drawn into another, usually the display's drawable, through a quad
// sampled linearly; with fit, aspect-fitted into the target with the bars cleared to black. The
// platform layer presents an off-screen colour buffer with it. Each user keeps a record: the
// built-in functions and quad buffers made at first use, and a pipeline for the pixel format of
// the last target. Device thread.

#include "Platform/Metal/MTLRef.h"
#include "Platform/Metal/MTLPixelFormat.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/RectInt.h"

class GfxDeviceMetal;
class MTLBuffer;
class MTLFunction;
class MTLRenderPipelineState;
class MTLTexture;
class MTLVertexDescriptor;

struct MetalFinalBlit
{
    // The quad: (x, y, u, v) per corner and two triangles of 16-bit indices.
    static constexpr size_t kQuadVertexBytes = 64;
    static constexpr size_t kQuadIndexBytes = 12;

    // Makes sure of the functions, buffers and a pipeline for the target's pixel format, and
    // takes target as the last target. A pipeline that fails is printed once and stays nil until
    // a target of another pixel format asks; functions that fail to compile are printed once and
    // stay nil. Whether the vertex function exists.
    bool PrepareFinalBlit(MTLTexture* target);
    // The source's slice and level (2-D, 2-D array and cube sources; others draw nothing) into
    // the last target's, between the device's passes. Nothing without a pipeline.
    void FinalBlit(GfxDeviceMetal& device, MTLTexture* source, int slice, int level, int targetSlice, int targetLevel, bool fit);
    // The registered texture of the id (its resolved texture when it has one); nothing for an id
    // without one.
    void FinalBlitTextureId(GfxDeviceMetal& device, TextureID texture, bool fit);

    MTLRef<MTLFunction> vertexFunction;
    MTLRef<MTLFunction> fragmentFunction;
    MTLRef<MTLBuffer> quadVertices;
    MTLRef<MTLBuffer> quadIndices;
    MTLRef<MTLRenderPipelineState> pipeline;
    MTLRef<MTLVertexDescriptor> vertexDescriptor;
    MTLRef<MTLTexture> lastTarget;
    // The built-in text was compiled (or failed to) for the functions.
    bool functionsMade = false;
    // The pixel format the pipeline was last built (or failed) for.
    MTLPixelFormat pipelineFormat = MTLPixelFormatInvalid;
    bool pipelineBuilt = false;
};

// The source's size fitted into the target's with its aspect kept, centred (integer arithmetic);
// empty for a source without area.
RectInt MetalFinalBlitFitRect(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

// The blit text: "vprog" takes (x, y, u, v) at attribute 0, "fshader" samples texture 0 through
// a linear, clamped sampler.
extern const char kMetalFinalBlitShaderSource[];
