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
RenderTargetSetup ConvertRenderTargetSetupForRealDevice(const RenderTargetSetup& setup, GfxDevice& real);
// The same for a render pass's attachments; one without a real surface becomes null.
void ConvertRenderPassSetupForRealDevice(RenderPassSetup& setup);
// The back-buffer proxies name the real device's back-buffer records again.
void RepointBackBufferProxies(GfxDevice& real, RenderSurfaceBase* colorProxy, RenderSurfaceBase* depthProxy);
void FreeClientSurface(GfxClientRenderSurface* record);
