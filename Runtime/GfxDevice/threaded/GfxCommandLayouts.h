#pragma once
// The blocks of the commands that carry more than separate values: written by the client in
// place, read by the worker in place. Each lies at its natural alignment (GfxCommandStream.h).

#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

struct GfxClearCommand
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
static_assert(sizeof(GfxClearCommand) == 28 && alignof(GfxClearCommand) == 4, "Clear carries a 28-byte block");

struct GfxBuiltinTextureCommand
{
    int32_t index;
    int32_t textureID;
    int32_t dimension;
};
static_assert(sizeof(GfxBuiltinTextureCommand) == 12 && alignof(GfxBuiltinTextureCommand) == 4, "SetBuiltinTexture carries a 12-byte block");

// PresentFrameAndNext: the signal flag, the argument (-1: PresentFrame) and the present count.
struct GfxPresentCommand
{
    uint8_t signal;
    uint8_t padding[3];
    int32_t value;
    uint32_t presentCount;
};
static_assert(sizeof(GfxPresentCommand) == 12 && alignof(GfxPresentCommand) == 4, "PresentFrameAndNext carries a 12-byte block");

struct GfxStereoEyeVectorsCommand
{
    Vector4f values[2];
    int32_t kind;
};

struct GfxStereoTargetCommand
{
    int32_t a;
    int32_t b;
    int32_t c;
    int64_t d;
};
static_assert(sizeof(GfxStereoTargetCommand) == 24 && alignof(GfxStereoTargetCommand) == 8, "SetStereoTarget carries an 8-aligned 24-byte block");

class GpuProgram;

// SetShadersMainThread: the six stages' programs and parameter descriptions; each stage with a
// program is followed by its value stream's 32-bit size and the values.
struct GfxShadersCommand
{
    GpuProgram* programs[6];
    const void* parameters[6];
};
static_assert(sizeof(GfxShadersCommand) == 96, "SetShadersMainThread carries a 96-byte block");

// UpdateConstantBuffer: the id, and the size of the data block that follows (0: none).
struct GfxConstantBufferCommand
{
    uint64_t id;
    uint64_t size;
};

// UpdateNamedConstantBuffer (ours): the data's size, the buffer's own size, whether there is data
// and the name's length with its terminator; then the name and the data (when there is data).
struct GfxNamedConstantBufferCommand
{
    uint64_t size;
    int32_t bufferSize;
    uint32_t hasData;
    uint32_t nameLength;
};
static_assert(sizeof(GfxNamedConstantBufferCommand) == 24, "UpdateNamedConstantBuffer carries an 8-aligned 24-byte block");

// SubmitConstantBufferData: the fence the worker waits for, then count data pointers, keys and
// sizes (three 8-aligned arrays).
struct GfxSubmitConstantBuffersCommand
{
    JobFence fence;
    uint64_t count;
};
static_assert(sizeof(GfxSubmitConstantBuffersCommand) == 24, "SubmitConstantBufferData carries an 8-aligned 24-byte block");

// The uploads' 32-bit values, in the device operations' order without the data pointer; the
// data follows (inline, streamed, or by pointer when flags bit 0 is set).
struct GfxUploadTexture2DCommand
{
    uint32_t texture;
    int32_t dimension;
    uint32_t size;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t mipCount;
    uint32_t flags;
    int32_t colorSpace;
};
static_assert(sizeof(GfxUploadTexture2DCommand) == 36, "UploadTexture2D carries a 36-byte block");

struct GfxUploadTextureSubData2DCommand
{
    uint32_t texture;
    uint32_t size;
    int32_t mip;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t format;
    uint32_t flags;
};
static_assert(sizeof(GfxUploadTextureSubData2DCommand) == 36, "UploadTextureSubData2D carries a 36-byte block");

struct GfxUploadTextureCubeCommand
{
    uint32_t texture;
    uint32_t size;
    uint32_t faceDataSize;
    int32_t faceSize;
    int32_t format;
    int32_t mipCount;
    uint32_t flags;
};
static_assert(sizeof(GfxUploadTextureCubeCommand) == 28, "UploadTextureCube carries a 28-byte block");

struct GfxUploadTexture3DCommand
{
    uint32_t texture;
    uint32_t size;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t format;
    int32_t mipCount;
    uint32_t flags;
};
static_assert(sizeof(GfxUploadTexture3DCommand) == 32, "UploadTexture3D carries a 32-byte block");

struct GfxRegisterNativeTextureCommand
{
    uint32_t texture;
    void* native;
    int32_t value;
};
static_assert(sizeof(GfxRegisterNativeTextureCommand) == 24 && alignof(GfxRegisterNativeTextureCommand) == 8, "RegisterNativeTexture carries an 8-aligned 24-byte block");

class GfxBuffer;

// EndBufferWrite: the buffer, the staged write's offset and the bytes that follow.
struct GfxEndBufferWriteCommand
{
    GfxBuffer* buffer;
    uint64_t offset;
    uint64_t size;
};
static_assert(sizeof(GfxEndBufferWriteCommand) == 24, "EndBufferWrite carries an 8-aligned 24-byte block");

struct GfxUpdateBufferContentsCommand
{
    GfxBuffer* buffer;
    uint32_t flags;
    uint32_t hasData;
};
static_assert(sizeof(GfxUpdateBufferContentsCommand) == 16, "UpdateBufferContents carries an 8-aligned 16-byte block");

// UpdateBufferRanges: then the regions by pointer (flags bit 0), or their packed length and the
// packed pairs and bytes.
struct GfxUpdateBufferRangesCommand
{
    GfxBuffer* buffer;
    uint32_t flags;
    uint32_t count;
    uint64_t begin;
    uint64_t end;
};
static_assert(sizeof(GfxUpdateBufferRangesCommand) == 32, "UpdateBufferRanges carries an 8-aligned 32-byte block");

class VertexDeclaration;

// DrawBuffers: then s 16-byte streams (8-aligned) and r 32-byte ranges. The index size stands
// where a topology would: the device's own draw takes it.
struct GfxDrawBuffersCommand
{
    GfxBuffer* indices;
    int32_t indexSize;
    int32_t streamCount;
    int32_t rangeCount;
    VertexDeclaration* declaration;
};
static_assert(sizeof(GfxDrawBuffersCommand) == 32, "DrawBuffers carries an 8-aligned 32-byte block");

// DrawBuffersIndirect: then count 16-byte streams (8-aligned).
struct GfxDrawBuffersIndirectCommand
{
    GfxBuffer* indices;
    int32_t streamCount;
    VertexDeclaration* declaration;
    int32_t topology;
    int32_t argumentBuffer;
    uint32_t argumentOffset;
};
static_assert(sizeof(GfxDrawBuffersIndirectCommand) == 40, "DrawBuffersIndirect carries an 8-aligned 40-byte block");

struct GfxClientRenderSurface;

// CreateColorSurface and CreateDepthSurface: the format at 0, the flags at 4, the record at 8,
// then the description the record had when the command was written: the real record is made
// from it, not from the client record, which the main thread may have changed since.
struct GfxCreateSurfaceCommand
{
    int32_t format;
    uint32_t flags;
    GfxClientRenderSurface* record;
    RenderSurfaceBase description;
};
static_assert(offsetof(GfxCreateSurfaceCommand, record) == 8 && sizeof(GfxCreateSurfaceCommand) == 72, "surface creation carries an 8-aligned 72-byte block");

// AttachRenderSurfaceTexture: the record, the previous texture and the description as above.
struct GfxAttachSurfaceTextureCommand
{
    GfxClientRenderSurface* record;
    uint32_t previous;
    RenderSurfaceBase description;
};
static_assert(sizeof(GfxAttachSurfaceTextureCommand) == 72, "AttachRenderSurfaceTexture carries an 8-aligned 72-byte block");

// Two records (ResolveDepthIntoTexture; DiscardContents: the record and the flags).
struct GfxSurfacePairCommand
{
    RenderSurfaceBase* first;
    RenderSurfaceBase* second;
};
struct GfxDiscardContentsCommand
{
    RenderSurfaceBase* record;
    uint32_t flags;
};
static_assert(sizeof(GfxDiscardContentsCommand) == 16, "DiscardContents carries an 8-aligned 16-byte block");

// DynamicVBOReleaseChunk: the chunk's strides, the counts written and the topology; then the
// vertex bytes streamed, and the index bytes streamed when there are indices.
struct GfxDynamicVBOChunkCommand
{
    uint32_t vertexStride;
    uint32_t indexSize;
    uint32_t vertices;
    uint32_t indices;
    int32_t topology;
};
static_assert(sizeof(GfxDynamicVBOChunkCommand) == 20, "DynamicVBOReleaseChunk carries a 20-byte block");

struct DrawBatchRecord;
struct GeometryJobInstruction;

// ScheduleGeometryJobs: the job function and the count, then the count 48-byte job records
// (8-aligned).
struct GfxScheduleGeometryJobsCommand
{
    JobFunc* function;
    int32_t count;
};
static_assert(sizeof(GfxScheduleGeometryJobsCommand) == 16, "ScheduleGeometryJobs carries an 8-aligned 16-byte block");

struct GfxBeginDynamicBatchCommand
{
    uint32_t a;
    uint32_t b;
    int32_t stride;
    const void* draw;
    int64_t vertexCapacity;
    int64_t indexCapacity;
    int32_t topology;
};
static_assert(sizeof(GfxBeginDynamicBatchCommand) == 48, "BeginDynamicBatch carries an 8-aligned 48-byte block");

// DynamicBatchMesh: the transform flags lie unaligned at 92; bytes 108 to 111 are not written.
struct GfxDynamicBatchMeshCommand
{
    float matrix[16];
    const void* vertices;
    int32_t firstVertex;
    int32_t vertexCount;
    const void* indices;
    int32_t indexCount;
    uint8_t transformFlags[8];
    uint32_t sourceStride;
    uint32_t extraBytes;
    uint32_t unwritten;
};
static_assert(sizeof(GfxDynamicBatchMeshCommand) == 112 && offsetof(GfxDynamicBatchMeshCommand, transformFlags) == 92 && offsetof(GfxDynamicBatchMeshCommand, extraBytes) == 104,
              "DynamicBatchMesh carries an 8-aligned 112-byte block");

// ReservedHookJ: then count 16-byte elements (8-aligned).
constexpr size_t kReservedHookJElementSize = 16;
struct GfxReservedHookJCommand
{
    int32_t count;
    int64_t a;
    int64_t b;
    int32_t c;
    int32_t d;
    int64_t e;
    int32_t f;
};
static_assert(sizeof(GfxReservedHookJCommand) == 48, "ReservedHookJ carries an 8-aligned 48-byte block");

// GetDynamicBufferForTopology: the kind, the count and the element size.
struct GfxDynamicBufferReserveCommand
{
    uint32_t kind;
    uint64_t count;
    uint64_t elementSize;
};
static_assert(sizeof(GfxDynamicBufferReserveCommand) == 24, "GetDynamicBufferForTopology carries an 8-aligned 24-byte block");

// ScheduleDynamicGeometryJob: the slot, the three functions, the user data and the record count,
// then copies of the two chunk references (zero for a null one).
struct GfxScheduleDynamicGeometryJobCommand
{
    int32_t geometryJob;
    JobForEachFunc* function;
    JobFunc* combine;
    GeometryJobFenceCallback* fenceCallback;
    void* userData;
    int32_t count;
    DynamicBufferChunk vertices;
    DynamicBufferChunk indices;
};
static_assert(sizeof(GfxScheduleDynamicGeometryJobCommand) == 112 && offsetof(GfxScheduleDynamicGeometryJobCommand, vertices) == 48,
              "ScheduleDynamicGeometryJob carries an 8-aligned 112-byte block");

// DrawBuffersAfterGeometryJob: then rangeCount 32-byte ranges. A chunk left out is zero and
// flagged absent.
struct GfxDrawAfterGeometryJobCommand
{
    int32_t geometryJob;
    uint32_t vertexStride;
    DynamicBufferChunk vertices;
    DynamicBufferChunk indices;
    int32_t indexSize;
    int32_t rangeCount;
    VertexDeclaration* declaration;
    uint8_t hasVertices;
    uint8_t hasIndices;
};
static_assert(sizeof(GfxDrawAfterGeometryJobCommand) == 96, "DrawBuffersAfterGeometryJob carries an 8-aligned 96-byte block");

// Immediate-mode values: three or four floats.
struct GfxFloats3
{
    float values[3];
};
struct GfxFloats4
{
    float values[4];
};

// UploadTexture2DArray and UploadTextureCubeArray: the texture, the bytes of one slice (of one
// face), then width, height, depth, format, mips, flags (a cube array: face size, count, format,
// mips, flags and one unused value). Both sides size the data from the block alike.
struct GfxUploadTextureArrayCommand
{
    uint32_t texture;
    uint32_t padding;
    uint64_t size;
    int32_t values[6];

    static uint64_t DataSize2DArray(size_t slice, int depth) { return uint64_t(slice) * uint64_t(depth > 1 ? depth : 1); }
    static uint64_t DataSizeCubeArray(size_t face, int count) { return uint64_t(face) * uint64_t(count > 1 ? count : 1) * 6u; }
};
static_assert(sizeof(GfxUploadTextureArrayCommand) == 40 && alignof(GfxUploadTextureArrayCommand) == 8, "texture-array uploads carry an 8-aligned 40-byte block");

// QueryTextureSupport: the texture and four values, then where the worker stores the answer.
struct GfxQueryTextureSupportCommand
{
    int32_t values[5];
    int32_t padding;
    TextureSupportPair* result;
};
static_assert(sizeof(GfxQueryTextureSupportCommand) == 32 && alignof(GfxQueryTextureSupportCommand) == 8, "QueryTextureSupport carries an 8-aligned 32-byte block");

// UpdateTextureExternal: the values, then size bytes of data when size is not 0.
struct GfxUpdateTextureExternalCommand
{
    uint32_t texture;
    int32_t a;
    int32_t b;
    int32_t c;
    uint32_t size;
    int32_t e;
};
static_assert(sizeof(GfxUpdateTextureExternalCommand) == 24, "UpdateTextureExternal carries a 24-byte block");

// StreamTextureCommand and UploadTextureStreamingData: the values and a copy of the 8 bytes the
// caller's data pointer named.
struct GfxStreamTextureCommand
{
    int32_t command;
    uint8_t data[8];
};
static_assert(sizeof(GfxStreamTextureCommand) == 12 && alignof(GfxStreamTextureCommand) == 4, "StreamTextureCommand carries a 12-byte block");
struct GfxUploadTextureStreamingDataCommand
{
    int64_t a;
    int64_t b;
    uint8_t data[8];
};
static_assert(sizeof(GfxUploadTextureStreamingDataCommand) == 24 && alignof(GfxUploadTextureStreamingDataCommand) == 8, "UploadTextureStreamingData carries an 8-aligned 24-byte block");

// A plug-in's parameter record, copied whole (32 bytes for a marker, 48 for a texture update).
template<size_t N> struct GfxPluginRecord
{
    uint8_t bytes[N];
};

class ImageReference;

// CaptureScreenshot: the rectangle and where the pixels go.
struct GfxCaptureScreenshotCommand
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint8_t* out;
};
static_assert(sizeof(GfxCaptureScreenshotCommand) == 24 && alignof(GfxCaptureScreenshotCommand) == 8, "CaptureScreenshot carries an 8-aligned 24-byte block");

// ReadPixels: the image, the six values, and the byte the worker stores the answer in.
struct GfxReadPixelsCommand
{
    ImageReference* image;
    int32_t values[6];
    uint8_t* result;
};
static_assert(sizeof(GfxReadPixelsCommand) == 40 && alignof(GfxReadPixelsCommand) == 8, "ReadPixels carries an 8-aligned 40-byte block");

// GrabIntoRenderTexture: the surface record and the rectangle.
struct GfxGrabCommand
{
    RenderSurfaceBase* surface;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
static_assert(sizeof(GfxGrabCommand) == 24 && alignof(GfxGrabCommand) == 8, "GrabIntoRenderTexture carries an 8-aligned 24-byte block");
