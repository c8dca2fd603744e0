/*
 * Names the codes, flag bits and small structs shared with the Metal interface, with no state and
 * no calls beyond constexpr or inline helpers. Codes picked one at a time are enums on uint32_t,
 * which fixes their size in stored data; flags that get or-ed together, and tables with values
 * left unnamed here, are uint32_t typedefs with constexpr constants, so they combine without
 * casts. The engine stores these numbers, so renumbering one changes what stored data means. The
 * structs are plain aggregates whose defaults matter to callers that fill in just some members.
 */
#pragma once
// The value types and codes of the Metal interface, with the numbers the engine stores and
// compares (pixel formats are in MTLPixelFormat.h). Any thread.

#include <cstddef>
#include <cstdint>

// Unsigned 64 bits: a difference such as length - offset wraps to a huge number when offset is the
// larger, so compare before subtracting.
typedef uint64_t NSUInteger;
typedef int64_t NSInteger;

// --- Resources ---
enum MTLCPUCacheMode : uint32_t { MTLCPUCacheModeDefaultCache = 0, MTLCPUCacheModeWriteCombined = 1 };
enum MTLStorageMode : uint32_t { MTLStorageModeShared = 0, MTLStorageModeManaged = 1, MTLStorageModePrivate = 2, MTLStorageModeMemoryless = 3 };
enum MTLHazardTrackingMode : uint32_t { MTLHazardTrackingModeDefault = 0, MTLHazardTrackingModeUntracked = 1, MTLHazardTrackingModeTracked = 2 };
// Resource options: cache mode | storage mode << 4 | hazard tracking << 8.
typedef uint32_t MTLResourceOptions;
constexpr MTLResourceOptions MTLResourceCPUCacheModeWriteCombined = 1;
constexpr MTLResourceOptions MTLResourceStorageModeShared = 0;
constexpr MTLResourceOptions MTLResourceStorageModePrivate = 2u << 4;
constexpr MTLResourceOptions MTLResourceStorageModeMemoryless = 3u << 4;
constexpr MTLResourceOptions MTLResourceHazardTrackingModeUntracked = 0x100;
// Reads bits 0 to 3 alone. Options 0x121 (untracked, private, write-combined) give cache mode 1
// here and storage mode 2 below.
constexpr MTLCPUCacheMode MTLCacheModeOfOptions(MTLResourceOptions o) { return MTLCPUCacheMode(o & 15u); }
constexpr MTLStorageMode MTLStorageModeOfOptions(MTLResourceOptions o) { return MTLStorageMode((o >> 4) & 15u); }
// Joins what the two readers above take apart, with the hazard bits left 0: options 0x121 taken
// apart and rebuilt become 0x21 and lose the untracked flag.
constexpr MTLResourceOptions MTLResourceOptionsOf(MTLCPUCacheMode cache, MTLStorageMode storage) { return uint32_t(cache) | uint32_t(storage) << 4; }

enum MTLTextureType : uint32_t
{
    MTLTextureType1D = 0, MTLTextureType1DArray = 1, MTLTextureType2D = 2, MTLTextureType2DArray = 3,
    MTLTextureType2DMultisample = 4, MTLTextureTypeCube = 5, MTLTextureTypeCubeArray = 6, MTLTextureType3D = 7,
};
// Bits to be or-ed, except Unknown: it is 0, so it can be found by comparison but not with a mask.
typedef uint32_t MTLTextureUsage;
constexpr MTLTextureUsage MTLTextureUsageUnknown = 0, MTLTextureUsageShaderRead = 1, MTLTextureUsageShaderWrite = 2,
    MTLTextureUsageRenderTarget = 4, MTLTextureUsagePixelFormatView = 0x10;
enum MTLPurgeableState : uint32_t { MTLPurgeableStateKeepCurrent = 1, MTLPurgeableStateNonVolatile = 2, MTLPurgeableStateVolatile = 3, MTLPurgeableStateEmpty = 4 };

// --- Passes ---
enum MTLLoadAction : uint32_t { MTLLoadActionDontCare = 0, MTLLoadActionLoad = 1, MTLLoadActionClear = 2 };
enum MTLStoreAction : uint32_t
{
    // Unknown defers the choice: the encoder must be given a real action before it ends, or the
    // buffer fails when it runs.
    MTLStoreActionDontCare = 0, MTLStoreActionStore = 1, MTLStoreActionMultisampleResolve = 2,
    MTLStoreActionStoreAndMultisampleResolve = 3, MTLStoreActionUnknown = 4, MTLStoreActionCustomSampleDepthStore = 5,
};
enum MTLMultisampleDepthResolveFilter : uint32_t { MTLMultisampleDepthResolveFilterSample0 = 0, MTLMultisampleDepthResolveFilterMin = 1, MTLMultisampleDepthResolveFilterMax = 2 };
enum MTLVisibilityResultMode : uint32_t { MTLVisibilityResultModeDisabled = 0, MTLVisibilityResultModeBoolean = 1, MTLVisibilityResultModeCounting = 2 };

// --- Drawing ---
enum MTLPrimitiveType : uint32_t { MTLPrimitiveTypePoint = 0, MTLPrimitiveTypeLine = 1, MTLPrimitiveTypeLineStrip = 2, MTLPrimitiveTypeTriangle = 3, MTLPrimitiveTypeTriangleStrip = 4 };
// Not numbered like MTLPrimitiveType: Line is 2 here and 1 there, and strips have no class of
// their own. Map by case, as a cast would turn a line list into points.
enum MTLPrimitiveTopologyClass : uint32_t { MTLPrimitiveTopologyClassUnspecified = 0, MTLPrimitiveTopologyClassPoint = 1, MTLPrimitiveTopologyClassLine = 2, MTLPrimitiveTopologyClassTriangle = 3 };
enum MTLIndexType : uint32_t { MTLIndexTypeUInt16 = 0, MTLIndexTypeUInt32 = 1 };
enum MTLCullMode : uint32_t { MTLCullModeNone = 0, MTLCullModeFront = 1, MTLCullModeBack = 2 };
enum MTLWinding : uint32_t { MTLWindingClockwise = 0, MTLWindingCounterClockwise = 1 };
enum MTLTriangleFillMode : uint32_t { MTLTriangleFillModeFill = 0, MTLTriangleFillModeLines = 1 };
enum MTLDepthClipMode : uint32_t { MTLDepthClipModeClip = 0, MTLDepthClipModeClamp = 1 };
enum MTLCompareFunction : uint32_t
{
    // The codes are sums of less 1, equal 2 and greater 4: LessEqual is 1 + 2, NotEqual 1 + 4,
    // Always all three.
    MTLCompareFunctionNever = 0, MTLCompareFunctionLess = 1, MTLCompareFunctionEqual = 2, MTLCompareFunctionLessEqual = 3,
    MTLCompareFunctionGreater = 4, MTLCompareFunctionNotEqual = 5, MTLCompareFunctionGreaterEqual = 6, MTLCompareFunctionAlways = 7,
};
enum MTLStencilOperation : uint32_t
{
    MTLStencilOperationKeep = 0, MTLStencilOperationZero = 1, MTLStencilOperationReplace = 2, MTLStencilOperationIncrementClamp = 3,
    MTLStencilOperationDecrementClamp = 4, MTLStencilOperationInvert = 5, MTLStencilOperationIncrementWrap = 6, MTLStencilOperationDecrementWrap = 7,
};
// Blend factors 0 (zero) to 18 and operations 0 (add) to 4 (max) as the pipeline stores them.
typedef uint32_t MTLBlendFactor;
// The names stop at 10 although stored factors run to 18; the plain integer type holds the higher
// codes without a cast.
constexpr MTLBlendFactor MTLBlendFactorZero = 0, MTLBlendFactorOne = 1, MTLBlendFactorSourceColor = 2, MTLBlendFactorOneMinusSourceColor = 3,
    MTLBlendFactorSourceAlpha = 4, MTLBlendFactorOneMinusSourceAlpha = 5, MTLBlendFactorDestinationColor = 6,
    MTLBlendFactorOneMinusDestinationColor = 7, MTLBlendFactorDestinationAlpha = 8, MTLBlendFactorOneMinusDestinationAlpha = 9,
    MTLBlendFactorSourceAlphaSaturated = 10;
typedef uint32_t MTLBlendOperation;
constexpr MTLBlendOperation MTLBlendOperationAdd = 0, MTLBlendOperationSubtract = 1, MTLBlendOperationReverseSubtract = 2,
    MTLBlendOperationMin = 3, MTLBlendOperationMax = 4;
typedef uint32_t MTLColorWriteMask; // red 8, green 4, blue 2, alpha 1
// The bits run against the channel order: channel i, counting red as 0, is 8 >> i, so blue (2) is
// 2.
constexpr MTLColorWriteMask MTLColorWriteMaskAll = 15;
typedef uint32_t MTLRenderStages;
constexpr MTLRenderStages MTLRenderStageVertex = 1, MTLRenderStageFragment = 2;

// --- Vertex input ---
// Vertex formats 0 (invalid) to 53 (half), in the order of the interface's table.
typedef uint32_t MTLVertexFormat;
enum MTLVertexStepFunction : uint32_t
{
    MTLVertexStepFunctionConstant = 0, MTLVertexStepFunctionPerVertex = 1, MTLVertexStepFunctionPerInstance = 2,
    MTLVertexStepFunctionPerPatch = 3, MTLVertexStepFunctionPerPatchControlPoint = 4,
};
enum MTLStepFunction : uint32_t
{
    // The first five match MTLVertexStepFunction number for number; the thread-position ones exist
    // only here.
    MTLStepFunctionConstant = 0, MTLStepFunctionPerVertex = 1, MTLStepFunctionPerInstance = 2, MTLStepFunctionPerPatch = 3,
    MTLStepFunctionPerPatchControlPoint = 4, MTLStepFunctionThreadPositionInGridX = 5, MTLStepFunctionThreadPositionInGridY = 6,
    MTLStepFunctionThreadPositionInGridXIndexed = 7, MTLStepFunctionThreadPositionInGridYIndexed = 8,
};
// Shader data types: 3 float ... 6 float4, 16 half ... 19 half4, 29 int ... 36 uint4, 37 short ...
// 44 ushort4, 45 char ... 52 uchar4, 53 bool; 0 none.
typedef uint32_t MTLDataType;
enum MTLPatchType : uint32_t { MTLPatchTypeNone = 0, MTLPatchTypeTriangle = 1, MTLPatchTypeQuad = 2 };
enum MTLFunctionType : uint32_t { MTLFunctionTypeVertex = 1, MTLFunctionTypeFragment = 2, MTLFunctionTypeKernel = 3 };

// --- Samplers ---
enum MTLSamplerMinMagFilter : uint32_t { MTLSamplerMinMagFilterNearest = 0, MTLSamplerMinMagFilterLinear = 1 };
// One higher than MTLSamplerMinMagFilter, because 0 means no mip levels: Linear is 2 here and 1
// there.
enum MTLSamplerMipFilter : uint32_t { MTLSamplerMipFilterNotMipmapped = 0, MTLSamplerMipFilterNearest = 1, MTLSamplerMipFilterLinear = 2 };
enum MTLSamplerAddressMode : uint32_t
{
    MTLSamplerAddressModeClampToEdge = 0, MTLSamplerAddressModeMirrorClampToEdge = 1, MTLSamplerAddressModeRepeat = 2,
    MTLSamplerAddressModeMirrorRepeat = 3, MTLSamplerAddressModeClampToZero = 4, MTLSamplerAddressModeClampToBorderColor = 5,
};

// --- Command buffers and devices ---
enum MTLCommandBufferStatus : uint32_t
{
    // The numbers rise as a buffer advances, so status >= Completed means finished. Error lies
    // above Completed, so that test holds for a failed buffer too.
    MTLCommandBufferStatusNotEnqueued = 0, MTLCommandBufferStatusEnqueued = 1, MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusScheduled = 3, MTLCommandBufferStatusCompleted = 4, MTLCommandBufferStatusError = 5,
};
enum MTLFeatureSet : uint32_t
{
    // Not ordered by family: GPUFamily1_v2 (2) is above GPUFamily2_v1 (1), so a greater code does
    // not imply a later family.
    MTLFeatureSet_iOS_GPUFamily1_v1 = 0, MTLFeatureSet_iOS_GPUFamily2_v1 = 1, MTLFeatureSet_iOS_GPUFamily1_v2 = 2,
    MTLFeatureSet_iOS_GPUFamily2_v2 = 3, MTLFeatureSet_iOS_GPUFamily3_v1 = 4, MTLFeatureSet_iOS_GPUFamily1_v3 = 5,
    MTLFeatureSet_iOS_GPUFamily2_v3 = 6, MTLFeatureSet_iOS_GPUFamily3_v2 = 7,
};

struct MTLOrigin { NSUInteger x = 0, y = 0, z = 0; };
struct MTLSize { NSUInteger width = 0, height = 0, depth = 0; };
struct MTLRegion { MTLOrigin origin; MTLSize size; };
// Depth is 1, not the default 0 of MTLSize, which would make the region empty.
inline MTLRegion MTLRegionMake2D(NSUInteger x, NSUInteger y, NSUInteger w, NSUInteger h) { return {{x, y, 0}, {w, h, 1}}; }
inline MTLRegion MTLRegionMake3D(NSUInteger x, NSUInteger y, NSUInteger z, NSUInteger w, NSUInteger h, NSUInteger d) { return {{x, y, z}, {w, h, d}}; }
// A start and a length, not a start and an end: {8, 16} covers 8 to 23.
struct MTLRange { NSUInteger location = 0, length = 0; };
struct MTLClearColor { double red = 0, green = 0, blue = 0, alpha = 1; };
inline MTLClearColor MTLClearColorMake(double r, double g, double b, double a) { return {r, g, b, a}; }
struct MTLViewport { double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1; };
struct MTLScissorRect { NSUInteger x = 0, y = 0, width = 0, height = 0; };
struct MTLSizeAndAlign { NSUInteger size = 0, align = 0; };
// The arguments of an indirect dispatch as the buffer holds them.
struct MTLDispatchThreadgroupsIndirectArguments { uint32_t threadgroupsPerGrid[3]; };
