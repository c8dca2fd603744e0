// The Metal device's render-surface operations: surfaces made, copied, scaled, discarded, named,
// given mipmaps and destroyed over their textures (RenderSurfacesMetal.h).

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/GfxDeviceMetalSurfaces"

namespace
{
    // An unchecked downcast: the surface must be a RenderSurfaceMetal. Null stays null, so callers
    // may cast first and test afterwards.
    RenderSurfaceMetal* Metal(RenderSurfaceBase* s) { return static_cast<RenderSurfaceMetal*>(s); }

    // Takes one reference for each non-null field, not for each distinct object: a packed depth
    // surface, whose texture and stencilTexture are the same object, is retained twice.
    // CopyRenderSurfaceDesc duplicates these raw pointers, so a new owning field in the record has
    // to be listed here too.
    void RetainTextures(const RenderSurfaceMetal& s)
    {
        for (NSObject* o : {static_cast<NSObject*>(s.texture), static_cast<NSObject*>(s.resolveTexture), static_cast<NSObject*>(s.stencilTexture),
                 static_cast<NSObject*>(s.stencilResolveTexture), static_cast<NSObject*>(s.textureHeap), static_cast<NSObject*>(s.resolveHeap),
                 static_cast<NSObject*>(s.sharedSurface)})
            if (o != nullptr)
                o->retain();
    }

    // A texture labelled with the name, " MSAA" added for a multisampled one, and its resolve
    // texture with that label and " resolved".
    void LabelPair(MTLTexture* texture, MTLTexture* resolve, const char* name, bool multisampled)
    {
        // The name is tested before it reaches std::string, which must not be built from null. A
        // null name leaves the present labels alone.
        if (texture == nullptr || name == nullptr)
            return;
        texture->setLabel(std::string(name) + (multisampled ? " MSAA" : ""));
        if (resolve != nullptr)
            resolve->setLabel(texture->label() + " resolved");
    }
}

bool GfxDeviceMetal::CreateColorSurface(RenderSurfaceBase* surface, int format, uint32_t)
{
    if (surface == nullptr)
        return false;
    RenderSurfaceMetal& s = *Metal(surface);
    // Writes the count the device will really use back into s.samples before the textures are
    // made, so the record, the textures and the error message below agree. A request for 3 samples
    // can come out as 4, for example.
    ClampSurfaceSampleCount(s);
    TRELM_ERROR_FAIL_COND_V(!CreateColorTextures(m_Textures, s, uint32_t(format), 0, 0), false,
        "Metal: the textures of a %dx%d colour surface of format %d (%d samples) could not be made", s.width, s.height, format, s.samples);
    return true;
}

bool GfxDeviceMetal::CreateDepthSurface(RenderSurfaceBase* surface, int depthFormat, uint32_t)
{
    if (surface == nullptr)
        return false;
    RenderSurfaceMetal& s = *Metal(surface);
    ClampSurfaceSampleCount(s);
    TRELM_ERROR_FAIL_COND_V(!CreateDepthTextures(m_Textures, s, depthFormat, 0, 0), false,
        "Metal: the textures of a %dx%d depth surface of depth format %d (%d samples) could not be made", s.width, s.height, depthFormat, s.samples);
    return true;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // Goes through m_Textures because the surface's textures may also be registered there under
    // its texture ID, and that entry has to go with them.
    if (surface != nullptr)
        DestroySurfacePlatform(m_Textures, *Metal(surface));
}

void GfxDeviceMetal::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // The record's own references; its texture ID is DestroyRenderSurfacePlatform's.
    RenderSurfaceMetal& s = *Metal(surface);
    ReleaseSurfaceTextures(s);
    ReleaseSurfaceHeaps(s);
    // Last, because s refers to the very record that is handed to the base class here.
    GfxDevice::DeallocRenderSurface(surface);
}

void GfxDeviceMetal::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    RenderSurfaceMetal& d = *Metal(destination);
    const RenderSurfaceMetal& s = *static_cast<const RenderSurfaceMetal*>(source);
    // The same texture at the same size keeps the destination's own requests and format.
    const bool same = d.textureID == s.textureID && d.width == s.width && d.height == s.height;
    // Saved now because the memcpy replaces every field. If d clears on load and s loads, a copy
    // between records of the same texture leaves d clearing.
    const uint8_t load = d.loadAction, store = d.storeAction;
    const uint32_t discard = d.discardFlags, format = d.format;
    // Retained before d lets go of its own references, so an object that both records name cannot
    // reach a count of zero in between.
    RetainTextures(s);
    ReleaseSurfaceTextures(d);
    ReleaseSurfaceHeaps(d);
    // The raw pointers are copied along with the rest; the retains taken above are what make d an
    // owner of them.
    std::memcpy(static_cast<void*>(&d), &s, sizeof(RenderSurfaceMetal));
    if (same)
        d.loadAction = load, d.storeAction = store, d.discardFlags = discard, d.format = format;
}

void GfxDeviceMetal::AttachRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID)
{
    RenderSurfaceMetal* s = Metal(surface);
    // Registers the texture under the surface's own ID; the ID passed in is not used. A surface
    // with ID 0 or without a texture is left unregistered.
    if (s != nullptr && s->textureID != 0 && s->texture != nullptr)
        m_Textures.SetTextureForID(TextureID(s->textureID), s->texture);
}

void GfxDeviceMetal::SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    if (surface == nullptr || !GetGraphicsCaps().hasDynamicResolution)
        return;
    RenderSurfaceMetal& s = *Metal(surface);
    int width = 0, height = 0;
    // A false result means there is nothing to remake, and the wait below is skipped as well.
    if (!ScaledSurfaceSize(s, widthScale, heightScale, width, height))
        return;
    s.scaledWidth = width, s.scaledHeight = height;
    // The GPU may still render into the old textures: a new scale waits for it once.
    if (m_SurfaceScale[0] != widthScale || m_SurfaceScale[1] != heightScale)
    {
        // The scale is remembered for the device, not for the surface. When three surfaces go to
        // 0.75 in turn, the first commits and waits, and the other two find the scale already
        // stored and go straight to new textures.
        m_SurfaceScale[0] = widthScale, m_SurfaceScale[1] = heightScale;
        Commit(kCommitWaitCompleted);
    }
    RecreateScaledSurface(m_Textures, s);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceBase* surface, uint32_t flags)
{
    RenderSurfaceMetal* s = Metal(surface);
    if (s == nullptr)
        return;
    // Without GPU family 3 v2, samples may not be discarded for a surface that is among the
    // current targets, depth included. Only that bit is dropped: kMetalDiscardSamples | 1 is
    // stored as 1. A surface that is not bound keeps the full request.
    if ((flags & kMetalDiscardSamples) != 0 && !GetGraphicsCaps().metal.isFamily3v2)
    {
        const RenderTargetSetup& t = GetCommandState().m_Targets;
        bool active = t.depth == surface;
        for (uint32_t i = 0; i < t.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
            active = active || t.color[i] == surface;
        if (active)
            flags &= ~kMetalDiscardSamples;
    }
    // Replaces the earlier flags rather than adding to them, so passing 0 withdraws a discard.
    s->discardFlags = flags;
}

void GfxDeviceMetal::GenerateMips(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* s = Metal(surface);
    if (s == nullptr || (s->flags & kSurfaceCreateMipmap) == 0 || s->texture == nullptr)
        return;
    // Metal allows one open encoder at a time on a command buffer, so the render pass has to end
    // before the blit encoder is made.
    FinishCurrentPass(true);
    if (MTLBlitCommandEncoder* blit = GetBlitEncoder())
        blit->generateMipmapsForTexture(s->resolveTexture != nullptr ? s->resolveTexture : s->texture);
    EndBlitEncoder();
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    // Only the ID is known here, so whether to add " MSAA" is read from the texture itself instead
    // of a surface record.
    if (MetalTextureEntry* entry = m_Textures.Find(texture))
        if (entry->texture != nullptr)
            LabelPair(entry->texture, entry->secondTexture, name, entry->texture->sampleCount() > 1);
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    RenderSurfaceMetal* s = Metal(surface);
    if (s == nullptr || (s->flags & kSurfaceNoNativeStorage) != 0)
        return;
    LabelPair(s->texture, s->resolveTexture, name, s->samples > 1);
    // Packed depth-stencil has one object in both fields, already labelled above; only a separate
    // stencil texture needs its own label.
    if (!s->colorSurface && s->stencilTexture != nullptr && s->stencilTexture != s->texture)
        LabelPair(s->stencilTexture, s->stencilResolveTexture, name, s->samples > 1);
}
