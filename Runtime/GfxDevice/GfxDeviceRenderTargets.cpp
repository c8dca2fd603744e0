// The base device's render targets and render surfaces: the set-up checks, surface records, the
// back-buffer records and the active-target queries.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicScaleRegistry.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/GfxDevice"

namespace
{
    void LogRenderTargetError(const char* message)
    {
        TRELM_ERROR("%s", message);
    }

    // Counts the halvings of the largest side down to 1, plus the full-size level. For 300 by 64
    // the sides run 300, 150, 75, 37, 18, 9, 4, 2, 1, which makes 9 levels; a size of 1 or less
    // gives 1.
    int MipCountFor(int width, int height, int depth)
    {
        int largest = std::max(width, std::max(height, depth));
        int count = 1;
        while (largest > 1)
        {
            largest >>= 1;
            ++count;
        }
        return count;
    }
}

// All checks come before the first write to m_Builtin, so a refused set-up leaves the recorded
// slice, mip level and face as they were. Null colour entries are allowed and skip the kind check.
void GfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    // The count comes from callers and the command stream: above 8 it would read past the slots.
    TRELM_ERROR_FAIL_COND(setup.colorCount > static_cast<uint32_t>(kMaxColorRenderTargets), "SetRenderTargets: Cannot set %u color render targets (at most %d)", setup.colorCount, kMaxColorRenderTargets);
    for (uint32_t i = 0; i < setup.colorCount; ++i)
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            LogRenderTargetError("SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        LogRenderTargetError("SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    m_Builtin.cubeFace = setup.cubeFace;
    m_Builtin.mipLevel = setup.mipLevel;
    m_Builtin.slice = setup.slice;
    m_Builtin.deviceStateDirty = true;
    SetRenderTargetsImpl(setup);
}

// The block is sized for the device's own record, which may be larger than RenderSurfaceBase, and
// no constructor runs: members start as zero bytes, so a derived record has to be valid in that
// state. Returns null when memory runs out; the block goes back through DeallocRenderSurface.
RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    const int size = std::max(GetRenderSurfaceRecordSize(color), static_cast<int>(sizeof(RenderSurfaceBase)));
    void* block = TRELM_MALLOC_ALIGNED(m_MemLabel, size, 16);
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, size);
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(block);
    surface->samples = 1;
    surface->colorSurface = color;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    TRELM_FREE(m_MemLabel, surface);
}

// A bytewise copy as long as the source's kind of record, so the destination must be a record of
// the same kind. Native handles and pointers are copied as they stand, not duplicated. Null or
// identical arguments do nothing.
void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    std::memcpy(static_cast<void*>(destination), source, GetRenderSurfaceRecordSize(source->colorSurface));
}

namespace
{
    void FillSurface(RenderSurfaceBase& surface, TextureID texture, int width, int height, int samples, int depth, int dimension, uint32_t flags)
    {
        surface.textureID = texture;
        surface.width = surface.scaledWidth = width;
        surface.height = surface.scaledHeight = height;
        surface.depth = depth;
        surface.samples = samples;
        surface.flags = flags;
        surface.dimension = dimension;
        surface.backBuffer = false;
        // A memoryless surface keeps no contents between passes, so there is nothing to load or
        // store.
        if ((flags & kSurfaceMemoryless) != 0)
        {
            surface.loadAction = kLoadActionDontCare;
            surface.storeAction = kStoreActionDontCare;
        }
        // Depth counts only for dimension 3. A 4 by 4 surface of another dimension with a depth of
        // 100 gets 3 levels, not the 7 that 100 would give. Without the flag mipCount keeps the
        // zero from AllocRenderSurface.
        if ((flags & kSurfaceCreateMipmap) != 0)
            surface.mipCount = MipCountFor(width, height, dimension == 3 ? depth : 1);
    }

    // A scalable surface whose creation did not fail (nor, for depth, one that does not scale).
    bool RendersScaled(const RenderSurfaceBase& surface)
    {
        const uint32_t refused = surface.colorSurface ? kSurfaceNoNativeStorage : kSurfaceNoNativeStorage | kSurfaceNoDepthScaling;
        return (surface.flags & kSurfaceDynamicallyScalable) != 0 && (surface.flags & refused) == 0;
    }
}

// Null comes back only when the record itself cannot be allocated. If the device fails to make the
// native surface, the caller still gets a record, marked kSurfaceNoNativeStorage, and has to
// release it like any other.
RenderSurfaceBase* GfxDevice::CreateRenderSurface(bool color, TextureID texture, int width, int height, int samples, int depth, int dimension, int format, uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(color);
    if (surface == nullptr)
        return nullptr;
    FillSurface(*surface, texture, width, height, samples, depth, dimension, flags);
    const bool created = color ? CreateColorSurface(surface, format, flags) : CreateDepthSurface(surface, format, flags);
    // Set before RendersScaled looks at the flags, which keeps a failed surface out of the
    // dynamic-scale registry.
    if (!created)
        surface->flags |= kSurfaceNoNativeStorage;
    if (RendersScaled(*surface))
        GetDynamicScaleRegistry().RegisterRenderSurface(surface);
    surface->state = 2;
    return surface;
}

RenderSurfaceBase* GfxDevice::CreateRenderSurfaceColor(TextureID texture, int width, int height, int samples, int depth, int dimension, int format, uint32_t flags)
{
    return CreateRenderSurface(true, texture, width, height, samples, depth, dimension, format, flags);
}

RenderSurfaceBase* GfxDevice::CreateRenderSurfaceDepth(TextureID texture, int width, int height, int samples, int depth, int dimension, int format, uint32_t flags)
{
    return CreateRenderSurface(false, texture, width, height, samples, depth, dimension, format, flags);
}

// Starts from a full copy of the source record, then puts the new texture in. The source's
// identifier is kept aside and handed to AttachRenderSurfaceTexture, because the record no longer
// holds it by then. The copy has its own address, so a scalable one is registered separately from
// its source.
RenderSurfaceBase* GfxDevice::CreateRenderSurfaceFromTemplate(TextureID texture, const RenderSurfaceBase& source)
{
    RenderSurfaceBase* surface = AllocRenderSurface(source.colorSurface);
    if (surface == nullptr)
        return nullptr;
    CopyRenderSurfaceDesc(surface, &source);
    const TextureID previous = surface->textureID;
    surface->textureID = texture;
    AttachRenderSurfaceTexture(surface, previous);
    if (RendersScaled(*surface))
        GetDynamicScaleRegistry().RegisterRenderSurface(surface);
    return surface;
}

// Back-buffer records are refused and their handle is left alone; after a real release the
// caller's handle is null, so a second call with it does nothing.
void GfxDevice::ReleaseRenderSurfaceData(RenderSurfaceBase** handle)
{
    if (handle == nullptr || *handle == nullptr || (*handle)->backBuffer)
        return;
    // Render jobs may still be using the surface, so they finish before anything is taken apart.
    WaitForCurrentDeviceRenderJobs();
    // This tests the scalable flag alone, which is wider than RendersScaled: a scalable surface
    // whose creation failed was not registered, yet the registry is asked to drop it.
    if (((*handle)->flags & kSurfaceDynamicallyScalable) != 0)
        GetDynamicScaleRegistry().UnregisterRenderSurface(*handle, false);
    // The platform part goes first because it needs the record, which the next call frees.
    DestroyRenderSurfacePlatform(*handle);
    DeallocRenderSurface(*handle);
    *handle = nullptr;
}

// Either output may be null. The array for colours needs room for kMaxColorRenderTargets entries,
// and the count is returned even when no array is given.
int GfxDevice::GetActiveRenderSurfaces(RenderSurfaceBase** colors, RenderSurfaceBase** depth)
{
    const int count = std::min(GetActiveRenderTargetCount(), kMaxColorRenderTargets);
    for (int i = 0; colors != nullptr && i < count; ++i)
        colors[i] = GetActiveRenderColorSurface(i);
    if (depth != nullptr)
        *depth = GetActiveRenderDepthSurface();
    return count;
}

// Gives the full width, not scaledWidth, of colour target 0, or 0 when there is none.
int GfxDevice::GetActiveRenderTargetWidth()
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int GfxDevice::GetActiveRenderTargetHeight()
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

bool GfxDevice::IsActiveRenderTargetBackBuffer()
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr && surface->backBuffer;
}

RenderSurfaceBase* GfxDevice::GetBackBufferColorSurface() { return m_BackBufferColor; }
RenderSurfaceBase* GfxDevice::GetBackBufferDepthSurface() { return m_BackBufferDepth; }

// Copies into the records the device already has, so pointers handed out by
// GetBackBufferColorSurface stay valid. SetBackBufferSurfacePointers instead swaps the records
// themselves. A null argument leaves that record's description unchanged.
void GfxDevice::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    CopyRenderSurfaceDesc(m_BackBufferColor, color);
    CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
    // The copy has just overwritten this flag with the source's, and ReleaseRenderSurfaceData
    // depends on it to refuse the record.
    if (m_BackBufferColor != nullptr)
        m_BackBufferColor->backBuffer = true;
    if (m_BackBufferDepth != nullptr)
        m_BackBufferDepth->backBuffer = true;
}

// Only the pointers change: the previous records are neither freed nor copied.
void GfxDevice::SetBackBufferSurfacePointers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
}

// Mirrors the rectangle vertically for surfaces stored upside down. On a height of 100, y 10 with
// height 20 gives edges 70 and 90, hence y 70 and height 20. Taking the minimum and maximum also
// handles a negative height: y 30 with height -20 gives the same result. An edge below 0 is cut: y
// 90 with height 20 becomes y 0 with height 10.
RectInt GfxDevice::FlipRectForSurface(const RenderSurfaceBase* surface, const RectInt& rect)
{
    if (surface == nullptr || !(surface->backBuffer || surface->flipped))
        return rect;
    const int h = surface->height;
    const int a = h - rect.y - rect.height;
    const int b = h - rect.y;
    RectInt flipped = rect;
    flipped.y = std::max(0, std::min(a, b));
    flipped.height = std::max(0, std::max(a, b) - flipped.y);
    return flipped;
}
