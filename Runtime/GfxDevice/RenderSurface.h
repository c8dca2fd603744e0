#pragma once
// Engine render surfaces: the records the cameras render into and the back ends wrap their
// native colour and depth buffers in, and the render-target setup that binds them.

#include <cstdint>

// Flags of a render surface.
constexpr uint32_t kSurfaceNoNativeStorage = 0x40;
constexpr uint32_t kSurfaceMemoryless = 0x2000;

// Load and store actions: 0 load / store, 1 clear, 2 don't care (load), 3 resolve/don't care (store).
constexpr int kLoadActionLoad = 0;
constexpr int kLoadActionDontCare = 2;
constexpr int kStoreActionStore = 0;
constexpr int kStoreActionDontCare = 3;

// The common head; a back end derives its record from it. Sizes in pixels.
struct RenderSurfaceBase
{
    virtual ~RenderSurfaceBase() = default;

    uint32_t textureID = 0; // 0: none
    int32_t width = 0;
    int32_t height = 0;
    int32_t scaledWidth = 0;
    int32_t scaledHeight = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    uint32_t flags = 0;
    int32_t loadAction = kLoadActionLoad;
    int32_t storeAction = kStoreActionStore;
    bool colorSurface = true;
    bool backBuffer = false;
};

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

struct RenderTargetSetup
{
    RenderSurfaceBase* color[kMaxColorRenderTargets] = {};
    int colorCount = 0;
    RenderSurfaceBase* depth = nullptr;
    int mipLevel = 0;
    int cubeFace = -1;
    int colorLoadAction[kMaxColorRenderTargets] = {};
    int colorStoreAction[kMaxColorRenderTargets] = {};
    int depthLoadAction = kLoadActionLoad;
    int depthStoreAction = kStoreActionStore;

    // Memoryless surfaces cannot load or store: a load becomes don't-care (2), a store
    // don't-care (3), each with a warning.
    static void Init(RenderTargetSetup& setup);
};
