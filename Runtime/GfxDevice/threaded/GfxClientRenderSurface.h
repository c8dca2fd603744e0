#pragma once
// The threaded client's surface record: what the engine holds in the client modes. It exists at
// once on the main thread; the real device's record behind it is made when the worker replays
// the allocation, and every command naming the record reaches the real one through it.

#include "Runtime/GfxDevice/RenderSurface.h"

#include <atomic>
#include <cstdint>

// Statistics usage word: set while frame statistics are timed.
constexpr uint32_t kSurfaceUsageCleared = 1;
constexpr uint32_t kSurfaceUsagePrepared = 2;
constexpr uint32_t kSurfaceUsageSwitchedAway = 3;

struct GfxClientRenderSurface : RenderSurfaceBase
{
    // Written by the worker (or the main thread while it holds the device), read by both.
    std::atomic<RenderSurfaceBase*> realSurface{nullptr};
    int32_t value = 0;
    uint32_t statsUsage = 0;
};

// The record a command reaches the real device with: a client record's real surface (null
// before the worker made it), any other record itself (the display layer's own records).
inline RenderSurfaceBase* RealSurfaceOf(RenderSurfaceBase* surface)
{
    if (surface == nullptr || !surface->clientRecord)
        return surface;
    return static_cast<GfxClientRenderSurface*>(surface)->realSurface.load(std::memory_order_acquire);
}

inline GfxClientRenderSurface* AsClientSurface(RenderSurfaceBase* surface)
{
    return surface != nullptr && surface->clientRecord ? static_cast<GfxClientRenderSurface*>(surface) : nullptr;
}

// Every member of the description but the kind of record: the worker reads a record's kind while
// the main thread rewrites its description.
inline void CopySurfaceDescription(RenderSurfaceBase& to, const RenderSurfaceBase& from)
{
    static_assert(sizeof(RenderSurfaceBase) == 56, "every member of the description is copied below");
    to.textureID = from.textureID;
    to.width = from.width;
    to.height = from.height;
    to.scaledWidth = from.scaledWidth;
    to.scaledHeight = from.scaledHeight;
    to.depth = from.depth;
    to.samples = from.samples;
    to.flags = from.flags;
    to.dimension = from.dimension;
    to.mipCount = from.mipCount;
    to.loadAction = from.loadAction;
    to.storeAction = from.storeAction;
    to.colorSurface = from.colorSurface;
    to.backBuffer = from.backBuffer;
    to.flipped = from.flipped;
    to.state = from.state;
    to.resolveSurface = from.resolveSurface;
}

// A real record takes the description a command carried; it is no client record itself, and
// resolves into the real record of its resolve surface.
inline void MatchRealSurface(RenderSurfaceBase& real, const RenderSurfaceBase& description)
{
    real = description;
    real.clientRecord = false;
    real.resolveSurface = RealSurfaceOf(description.resolveSurface);
}

class GfxDevice;
struct RenderPassSetup;

// The worker's conversion of a set-up (and the client's, not serialising): each record becomes
// its real surface; a missing one (null, or not made yet) becomes the real back buffer's.
// resolves: each colour record's resolve record, then the depth record's, as the main thread
// read them when it wrote the set-up (null: none).
RenderTargetSetup ConvertRenderTargetSetupForRealDevice(const RenderTargetSetup& setup, RenderSurfaceBase* const (&resolves)[kMaxColorRenderTargets + 1], GfxDevice& real);
// The resolve records of a set-up's targets, in that order.
void CollectResolveSurfaces(const RenderTargetSetup& setup, RenderSurfaceBase* (&resolves)[kMaxColorRenderTargets + 1]);
// The same for a render pass's attachments; one without a real surface becomes null.
// resolves: one resolve record per attachment, read when the pass was written.
void ConvertRenderPassSetupForRealDevice(RenderPassSetup& setup, RenderSurfaceBase* const* resolves);
// The back-buffer proxies name the real device's back-buffer records again.
void RepointBackBufferProxies(GfxDevice& real, RenderSurfaceBase* colorProxy, RenderSurfaceBase* depthProxy);
void FreeClientSurface(GfxClientRenderSurface* record);
