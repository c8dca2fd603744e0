#pragma once
// Engine render surfaces: the records the cameras render into and the back ends wrap their
// native colour and depth buffers in, and the render-target set-up that binds them.

#include <cstddef>
#include <cstdint>

// Flags of a render surface.
constexpr uint32_t kSurfaceCreateMipmap = 0x2;
// With kSurfaceCreateMipmap: the mipmaps are generated after rendering into the surface.
constexpr uint32_t kSurfaceAutoGenerateMips = 0x80;
constexpr uint32_t kSurfaceNoNativeStorage = 0x40; // also: the native creation failed
constexpr uint32_t kSurfaceDynamicallyScalable = 0x100;
constexpr uint32_t kSurfaceNoDepthScaling = 0x1000;
constexpr uint32_t kSurfaceMemoryless = 0x2000;

// Load requests: 0 load, 1 clear, 2 don't care. Store requests: 0 store, 1 resolve,
// 2 store and resolve, 3 don't care.
constexpr uint8_t kLoadActionLoad = 0;
constexpr uint8_t kLoadActionClear = 1;
constexpr uint8_t kLoadActionDontCare = 2;
constexpr uint8_t kStoreActionStore = 0;
constexpr uint8_t kStoreActionResolve = 1;
constexpr uint8_t kStoreActionStoreAndResolve = 2;
constexpr uint8_t kStoreActionDontCare = 3;

// The common head; a back end derives its record from it (plain data: the device allocates
// records zeroed, as GetRenderSurfaceRecordSize bytes, and frees them under its label).
// Sizes in pixels.
struct RenderSurfaceBase
{
    uint32_t textureID = 0; // 0: none
    int32_t width = 0;
    int32_t height = 0;
    int32_t scaledWidth = 0;
    int32_t scaledHeight = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    uint32_t flags = 0;
    int32_t dimension = 2;
    int32_t mipCount = 1;
    uint8_t loadAction = kLoadActionLoad;
    uint8_t storeAction = kStoreActionStore;
    bool colorSurface = true;
    bool backBuffer = false;
    bool flipped = false;
    uint8_t state = 0; // 2 once created by the device
    // Set in the threaded client's own records, which stand for a real device's record
    // (GfxClientRenderSurface); never in a back end's.
    bool clientRecord = false;
    // What a render pass resolves this surface into (null: none).
    RenderSurfaceBase* resolveSurface = nullptr;
};
static_assert(sizeof(RenderSurfaceBase) == 56, "the surface description is 56 bytes");

// The real surface behind a handle. No handle forwards to another one in this build.
inline RenderSurfaceBase* ResolveRenderSurface(RenderSurfaceBase* surface) { return surface; }

// What a back end is told when it wraps display buffers: size in pixels, depth (always 1),
// samples and the back-buffer flag (always 1).
struct DisplayBufferDesc
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    uint8_t backBuffer;
};

constexpr int kMaxColorRenderTargets = 8;
// The targets are bound (and their load actions applied) at once rather than at the first draw:
// for callers that go on with GL calls of their own.
constexpr uint32_t kRenderTargetFlagApplyNow = 0x10;
// Set by the render-pass emulation: 0x20, and 0x40 for a subpass whose flag byte is set.
constexpr uint32_t kRenderTargetFlagRenderPass = 0x20;
constexpr uint32_t kRenderTargetFlagSubPass = 0x40;

// The record SetRenderTargets takes and the command stream carries whole.
struct RenderTargetSetup
{
    RenderSurfaceBase* color[kMaxColorRenderTargets] = {}; // entries at and beyond the count null
    RenderSurfaceBase* depth = nullptr;
    uint32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;
    int32_t slice = 0;
    uint32_t flags = 0;
    uint8_t colorLoadAction[kMaxColorRenderTargets] = {};
    uint8_t colorStoreAction[kMaxColorRenderTargets] = {};
    uint8_t depthLoadAction = kLoadActionLoad;
    uint8_t depthStoreAction = kStoreActionStore;
    uint8_t unused[2] = {};

    // Memoryless surfaces cannot load or store: a load becomes don't-care (2), a store
    // don't-care (3), each with a warning.
    static void Init(RenderTargetSetup& setup);
};

static_assert(sizeof(RenderTargetSetup) == 112, "the render-target set-up is 112 bytes");
static_assert(offsetof(RenderTargetSetup, depth) == 64, "depth surface at 64");
static_assert(offsetof(RenderTargetSetup, colorCount) == 72, "colour count at 72");
static_assert(offsetof(RenderTargetSetup, mipLevel) == 76, "mip level at 76");
static_assert(offsetof(RenderTargetSetup, cubeFace) == 80, "cube face at 80");
static_assert(offsetof(RenderTargetSetup, slice) == 84, "slice at 84");
static_assert(offsetof(RenderTargetSetup, flags) == 88, "flags at 88");
static_assert(offsetof(RenderTargetSetup, colorLoadAction) == 92, "colour loads at 92");
static_assert(offsetof(RenderTargetSetup, colorStoreAction) == 100, "colour stores at 100");
static_assert(offsetof(RenderTargetSetup, depthLoadAction) == 108, "depth load at 108");
static_assert(offsetof(RenderTargetSetup, depthStoreAction) == 109, "depth store at 109");
