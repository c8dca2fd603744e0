#pragma once
// The shape of a render texture: eleven 32-bit fields in the order the script form and the
// temporary pool's key use (the pool hashes all 44 bytes).

#include <cstdint>

// Bits of RenderTextureDesc::flags.
enum RenderTextureFlags : uint32_t
{
    kRTFlagMipMap = 0x1,
    kRTFlagAutoGenerateMips = 0x2,
    kRTFlagSRGB = 0x4,
    kRTFlagEyeTexture = 0x8,
    kRTFlagRandomWrite = 0x10,
    kRTFlagCreatedFromScript = 0x20,
    kRTFlagDepthCreateFlag = 0x40,
    kRTFlagAllowVerticalFlip = 0x80,
    kRTFlagNoResolvedColorSurface = 0x100,
    kRTFlagDepthKeepsTextureID = 0x200,
    kRTFlagDynamicallyScalable = 0x400,
    kRTFlagBindMS = 0x800,
    kRTFlagSampleableDepth = 0x1000,
    kRTFlagNoCompatibleFormat = 0x2000,
};

// Bits of RenderTextureDesc::memoryless.
constexpr int32_t kRTMemorylessColor = 0x1;
constexpr int32_t kRTMemorylessDepth = 0x2;
constexpr int32_t kRTMemorylessMSAA = 0x4;

// Texture dimensions a render texture can have.
constexpr int32_t kRTDimension2D = 2;
constexpr int32_t kRTDimension3D = 3;
constexpr int32_t kRTDimensionCube = 4;
constexpr int32_t kRTDimension2DArray = 5;
constexpr int32_t kRTDimensionCubeArray = 6;

// Depth buffer kinds: none, 16-bit, 24-bit with stencil.
constexpr int32_t kRTDepthNone = 0;
constexpr int32_t kRTDepth16 = 1;
constexpr int32_t kRTDepth24Stencil = 2;

struct RenderTextureDesc
{
    int32_t width = 256;
    int32_t height = 256;
    int32_t antiAliasing = 1;
    int32_t volumeDepth = 1;
    int32_t colorFormat = 8;
    int32_t depthFormat = kRTDepth24Stencil;
    int32_t dimension = kRTDimension2D;
    int32_t shadowSamplingMode = 2;
    int32_t vrUsage = 0;
    uint32_t flags = kRTFlagAutoGenerateMips | kRTFlagAllowVerticalFlip;
    int32_t memoryless = 0;

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    void Set(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    bool operator==(const RenderTextureDesc& other) const = default;
};

static_assert(sizeof(RenderTextureDesc) == 44, "the descriptor is eleven 32-bit fields");
