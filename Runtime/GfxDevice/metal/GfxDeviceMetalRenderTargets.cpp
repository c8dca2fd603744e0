// Render passes and targets: installing a target set, building the pass descriptor with its
// load and store actions (resolves, discarded samples, deferred stores), pending clears, the
// render-target format index, first clears of never-rendered surfaces and the back buffer at
// frame start.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Math/Color.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Bit flags that combine in the flags of a pending clear; BuildPassDescriptor tests them one
    // by one, so a clear of 3 touches colour and depth but leaves stencil to its requested load
    // action.
    constexpr uint32_t kClearColor = 1, kClearDepth = 2, kClearStencil = 4;

    bool Memoryless() { return GetGraphicsCaps().hasMemorylessSurfaces; }
    bool DeferredStores() { return GetGraphicsCaps().metal.hasDeferredStoreActions; }
    // Where memoryless surfaces exist the discard flag is ignored, and the surface renders into
    // its own texture as usual.
    bool DiscardsSamples(const RenderSurfaceMetal& s) { return (s.discardFlags & kMetalDiscardSamples) != 0 && !Memoryless(); }
    const RenderSurfaceMetal* Metal(const RenderSurfaceBase* s) { return static_cast<const RenderSurfaceMetal*>(s); }
    RenderSurfaceMetal* Metal(RenderSurfaceBase* s) { return static_cast<RenderSurfaceMetal*>(s); }

    // Turns a requested load action into a Metal one. needsFirstClear is taken by reference and
    // used up here, so this must run once per attachment for each descriptor built; a second call
    // would no longer see the flag.
    MTLLoadAction LoadActionFor(uint8_t request, bool clearPending, bool& needsFirstClear)
    {
        // A pending clear beats the request, and a request that is neither clear nor don't-care
        // becomes a load.
        MTLLoadAction action = clearPending || request == kLoadActionClear ? MTLLoadActionClear
            : request == kLoadActionDontCare ? MTLLoadActionDontCare : MTLLoadActionLoad;
        if (needsFirstClear)
        {
            // Leaving a never-rendered texture undefined would expose whatever its memory held, so
            // don't-care is raised to a clear. For example, a don't-care request with the flag set
            // returns Clear the first time and DontCare the next.
            needsFirstClear = false;
            if (action == MTLLoadActionDontCare)
                action = MTLLoadActionClear;
        }
        return action;
    }

    // Gives 0, Metal's invalid pixel format, for a null surface or one without a texture, so an
    // empty slot and a textureless one look alike in the format key.
    uint16_t PixelFormatOf(const RenderSurfaceBase* surface)
    {
        const RenderSurfaceMetal* s = Metal(surface);
        return s != nullptr && s->texture != nullptr ? uint16_t(s->texture->pixelFormat()) : 0;
    }
}

// Maps an engine store request to a Metal action. hasResolve says that the attachment carries a
// resolve texture, resolveWanted that a store should go there. Without a resolve texture the two
// resolving requests fall back to a plain store, as Metal has nowhere to resolve to.
MTLStoreAction GfxDeviceMetalBase::ChooseStoreAction(int request, uint32_t discardFlags, MTLStorageMode storage, bool hasResolve, bool resolveWanted)
{
    // With samples discarded the pass may draw straight into the resolve texture, so that texture
    // has to be stored even when the request was don't-care.
    if ((discardFlags & kMetalDiscardSamples) != 0 && !Memoryless())
        request = kStoreActionStore;
    if (hasResolve)
    {
        // Memoryless samples cannot be stored, so resolving is their one way out. A don't-care
        // request gives up the samples but still delivers the resolved image.
        if (storage == MTLStorageModeMemoryless || request == kStoreActionDontCare)
            return MTLStoreActionMultisampleResolve;
        // With resolveWanted set, a plain store request becomes a resolve, or a store and resolve
        // on devices with memoryless surfaces. With it unset, Store stays Store although a resolve
        // texture is attached.
        if (resolveWanted && (request == kStoreActionStore || request == kStoreActionStoreAndResolve))
            request = Memoryless() ? kStoreActionStoreAndResolve : kStoreActionResolve;
    }
    else if (request == kStoreActionResolve || request == kStoreActionStoreAndResolve)
        request = kStoreActionStore;
    switch (request)
    {
        case kStoreActionStore: return MTLStoreActionStore;
        case kStoreActionResolve: return MTLStoreActionMultisampleResolve;
        case kStoreActionStoreAndResolve: return MTLStoreActionStoreAndMultisampleResolve;
        default: return MTLStoreActionDontCare;
    }
}

// Points an attachment at one level and layer of its texture. The level is clamped to what the
// texture has: mip 5 of a texture with 4 levels selects level 3.
void GfxDeviceMetalBase::SetAttachmentSlice(MTLRenderPassAttachmentDescriptor& attachment, const RenderSurfaceBase& surface, int mip, int face, int slice, const MTLTexture* texture)
{
    const int levels = texture != nullptr ? int(texture->mipmapLevelCount()) : 1;
    attachment.setLevel(texture != nullptr ? NSUInteger(std::clamp(mip, 0, levels - 1)) : 0);
    // Both are reset first because at most one branch below sets one of them; other dimensions
    // stay at slice 0 and plane 0. A face of -1, as the back buffer uses, clamps to slice 0.
    attachment.setSlice(0);
    attachment.setDepthPlane(0);
    if (surface.dimension == 5 || surface.dimension == 6)
        attachment.setSlice(NSUInteger(std::max(slice, 0)));
    else if (surface.dimension == 3)
        attachment.setDepthPlane(NSUInteger(std::max(slice, 0)));
    else if (surface.dimension == 4)
        attachment.setSlice(NSUInteger(std::clamp(face, 0, 5)));
}

// ---------------------------------------------------------------- target sets
void GfxDeviceMetalBase::InstallRenderTargets(const RenderTargetSetup& setup, const float (*clearColors)[4], const MetalDepthStencilClear* depthStencil)
{
    MetalCommandState& c = m_Command;
    // Runs while m_Targets still describes the outgoing set. Multisampled surfaces that leave
    // their slot lose their discard flags here, before the pass is finished and before the new set
    // replaces the record.
    if (GetGraphicsCaps().metal.needsLoadActionWorkaround)
    {
        for (uint32_t i = 0; i < c.m_Targets.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        {
            RenderSurfaceMetal* old = Metal(c.m_Targets.color[i]);
            if (old != nullptr && old->samples > 1 && (i >= setup.colorCount || setup.color[i] != old))
                old->discardFlags = 0;
        }
        if (RenderSurfaceMetal* oldDepth = Metal(c.m_Targets.depth); oldDepth != nullptr && oldDepth->samples > 1 && setup.depth != oldDepth)
            oldDepth->discardFlags = 0;
    }
    // The old pass must finish before SetRenderTargetState overwrites m_Targets:
    // ResolveDeferredStoreActions looks up store actions and surfaces there by slot, and would
    // otherwise pair the old descriptor with the new targets.
    FinishCurrentPass(true);
    SetRenderTargetState(setup);
    const RenderSurfaceBase* first = setup.colorCount > 0 ? setup.color[0] : nullptr;
    int32_t width = 0, height = 0;
    if (first != nullptr)
    {
        // The scaled size counts when both of its sides are set; otherwise the full size is used.
        const bool scaled = first->scaledWidth != 0 && first->scaledHeight != 0;
        // A shift below 0 or above 31 is undefined for a 32-bit integer, hence the clamp. A width
        // of 1920 at mip 2 gives 1920 >> 2 = 480.
        const int shift = std::clamp(setup.mipLevel, 0, 31);
        width = (scaled ? first->scaledWidth : first->width) >> shift;
        height = (scaled ? first->scaledHeight : first->height) >> shift;
    }
    const int32_t full[4] = {0, 0, width, height};
    std::copy(full, full + 4, c.m_Viewport);
    std::copy(full, full + 4, c.m_Scissor);
    // Slots past the colour count keep zero. BuildPassDescriptor uses these values when an
    // attachment loads with a clear and no pending colour clear overrides them.
    std::memset(m_ClearColors, 0, sizeof(m_ClearColors));
    if (clearColors != nullptr)
        std::memcpy(m_ClearColors, clearColors, sizeof(float) * 4 * std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets));
    m_DepthStencilClear = depthStencil != nullptr ? *depthStencil : MetalDepthStencilClear{};
}

// Records the set and derives its format index without ending a pass. SetRenderTargetsImpl relies
// on that to change load and store actions while an encoder stays open.
void GfxDeviceMetalBase::SetRenderTargetState(const RenderTargetSetup& setup)
{
    MetalCommandState& c = m_Command;
    c.m_Targets = setup;
    // Zero-initialised so that unused slots are identical in every key; stray values there would
    // give equal target sets different indices.
    MetalTargetFormatKey key{};
    for (uint32_t i = 0; i < setup.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        key.colorFormats[i] = PixelFormatOf(setup.color[i]);
    key.depthFormat = PixelFormatOf(setup.depth);
    const RenderSurfaceMetal* first = setup.colorCount > 0 ? Metal(setup.color[0]) : nullptr;
    // A surface that discards its samples counts as single-sampled, since its pass draws into the
    // resolve texture. The clamp keeps the count within the uint8_t field.
    key.sampleCount = uint8_t(first == nullptr ? 1 : DiscardsSamples(*first) ? 1 : std::clamp(first->samples, 1, 255));
    key.colorCount = uint8_t(std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets));
    c.m_TargetFormatIndex = m_TargetFormats.IndexOf(key);
    // The flag is sticky: once a heap-backed target was seen the scan is skipped, and nothing here
    // sets it back to false.
    if (GetGraphicsCaps().metal.isOS10OrLater && !c.m_UsesHeapTargets)
    {
        auto inHeap = [](const RenderSurfaceBase* s) { return Metal(s) != nullptr && Metal(s)->texture != nullptr && Metal(s)->texture->heap() != nullptr; };
        for (uint32_t i = 0; i < key.colorCount; ++i)
            c.m_UsesHeapTargets = c.m_UsesHeapTargets || inHeap(setup.color[i]);
        c.m_UsesHeapTargets = c.m_UsesHeapTargets || inHeap(setup.depth);
    }
}

// Hands out small stable numbers in order of first use: the first distinct key gets 0, the second
// 1, and a repeated key gets its earlier number back. Keys are never removed here, so an index
// stays valid.
int16_t MetalTargetFormatRegistry::IndexOf(const MetalTargetFormatKey& key)
{
    auto found = m_Indices.find(key);
    if (found != m_Indices.end())
        return found->second;
    // Read before the push, so the index is the position the key is about to take in m_Keys.
    const int16_t index = int16_t(m_Keys.size());
    m_Keys.push_back(key);
    m_Indices.emplace(key, index);
    return index;
}

void GfxDeviceMetalBase::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    MetalCommandState& c = m_Command;
    // The surfaces, the colour count, mip level, face and slice decide whether the set changed.
    const bool changed = std::memcmp(&c.m_Targets, &setup, offsetof(RenderTargetSetup, flags)) != 0;
    if (changed)
    {
        ++GetFrameStatsForUpdate().renderTargetChanges;
        InstallRenderTargets(setup, nullptr, nullptr);
        SubmitCommandBuffer();
        return;
    }
    // ClearMetal leaves its clear waiting for a pass to carry it. The encoder is opened now so
    // that the clear runs with the load and store actions in force when it was asked for, before
    // the next line replaces them.
    if (c.m_PendingClear.pending)
        EnsureRenderEncoder();
    // An open encoder carries on. With deferred stores, the new store actions still apply to it
    // when ResolveDeferredStoreActions runs.
    SetRenderTargetState(setup);
}

// ---------------------------------------------------------------- pass descriptors
MTLRenderPassDescriptor* GfxDeviceMetalBase::BuildPassDescriptor()
{
    MetalCommandState& c = m_Command;
    const RenderTargetSetup& t = c.m_Targets;
    const MetalCommandState::PendingClear& clear = c.m_PendingClear;
    MTLRenderPassDescriptor* pass = MetalNewObject<MTLRenderPassDescriptor>(kMetalRenderPassDescriptor);
    if (pass == nullptr)
        return nullptr;
    // Slots skipped by the loop below never write their entry, so a request left from the previous
    // pass would otherwise survive.
    std::fill(std::begin(c.m_ResolveRequested), std::end(c.m_ResolveRequested), false);
    const GfxDeviceMetalPlatformHooks& platform = GetGfxDeviceMetalPlatformHooks();
    for (uint32_t i = 0; i < t.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
    {
        RenderSurfaceMetal* s = Metal(t.color[i]);
        if (s == nullptr)
            continue;
        // The drawable is fetched as late as the first pass that draws to the surface. It replaces
        // the resolve texture of a surface that has one, otherwise the texture itself.
        if (s->displaySurface != nullptr && platform.currentDrawableTexture != nullptr)
            if (MTLTexture* drawable = platform.currentDrawableTexture(s->displaySurface))
            {
                (s->resolveTexture != nullptr ? s->resolveTexture : s->texture) = drawable;
                // Cleared so that later passes keep this drawable. If none was available the
                // pointer stays, and the next descriptor asks again.
                s->displaySurface = nullptr;
            }
        if (s->texture == nullptr)
            continue;
        MTLTexture* resolve = nullptr;
        if (s->samples > 1)
        {
            // An explicitly attached resolve surface wins over the surface's own resolve texture,
            // which the no-own-resolve flag can rule out. Single-sampled surfaces get no resolve.
            const RenderSurfaceMetal* target = Metal(s->resolveSurface);
            resolve = target != nullptr ? target->texture : (s->flags & kMetalSurfaceNoOwnResolve) == 0 ? s->resolveTexture : nullptr;
        }
        // When samples are discarded the pass draws directly into the resolve target, which leaves
        // nothing to resolve at the end.
        MTLTexture* renderInto = s->texture;
        if (DiscardsSamples(*s) && resolve != nullptr)
            renderInto = resolve, resolve = nullptr;
        MTLRef<MTLRenderPassColorAttachmentDescriptor> a = MTLRef<MTLRenderPassColorAttachmentDescriptor>::Adopt(
            MetalNewObject<MTLRenderPassColorAttachmentDescriptor>(kMetalRenderPassColorAttachmentDescriptor));
        if (!a)
            continue;
        a->setTexture(renderInto);
        SetAttachmentSlice(*a, *s, t.mipLevel, t.cubeFace, t.slice, renderInto);
        // A pending clear has one colour for all slots; the colours from InstallRenderTargets are
        // per slot.
        const float* color = (clear.pending && (clear.flags & kClearColor) != 0) ? clear.color : m_ClearColors[i];
        a->setClearColor(MTLClearColorMake(color[0], color[1], color[2], color[3]));
        a->setLoadAction(LoadActionFor(t.colorLoadAction[i], clear.pending && (clear.flags & kClearColor) != 0, s->needsFirstClear));
        // Unknown postpones the choice to ResolveDeferredStoreActions, so a discard made while the
        // pass is open still counts.
        a->setStoreAction(DeferredStores() ? MTLStoreActionUnknown
            : ChooseStoreAction(t.colorStoreAction[i], s->discardFlags, renderInto->storageMode(), resolve != nullptr, false));
        if (resolve != nullptr)
            a->setResolveTexture(resolve);
        else
        {
            const RenderSurfaceMetal* target = Metal(s->resolveSurface);
            a->setResolveTexture(target != nullptr ? target->texture : s->resolveTexture);
        }
        // The descriptor may carry a resolve texture in either branch above, so its presence alone
        // does not tell whether this pass should resolve. This entry does, and is later passed as
        // resolveWanted.
        c.m_ResolveRequested[i] = resolve != nullptr;
        pass->colorAttachments().setObject(a.get(), i);
    }
    if (RenderSurfaceMetal* d = Metal(t.depth))
    {
        const bool discards = DiscardsSamples(*d);
        // The replacement is kept in the surface, so later passes reuse it. If it cannot be
        // created, the pass falls back to the surface's own texture.
        if (d->samples > 1 && discards && d->resolveTexture == nullptr && d->texture != nullptr)
            d->resolveTexture = NewReplacementDepthTexture(*d);
        if (d->texture != nullptr)
        {
            MTLRenderPassDepthAttachmentDescriptor* a = pass->depthAttachment();
            MTLTexture* texture = discards && d->resolveTexture != nullptr ? d->resolveTexture : d->texture;
            a->setTexture(texture);
            SetAttachmentSlice(*a, *d, t.mipLevel, t.cubeFace, t.slice, texture);
            const bool depthClear = clear.pending && (clear.flags & kClearDepth) != 0;
            // Depth is stored reversed: a clear to 1.0 writes 0.0, and a clear to 0.0 writes 1.0.
            a->setClearDepth(1.0 - double(depthClear ? clear.depth : m_DepthStencilClear.depth));
            a->setLoadAction(LoadActionFor(t.depthLoadAction, depthClear, d->needsFirstClear));
            MTLStoreAction store = t.depthStoreAction == kStoreActionDontCare ? MTLStoreActionDontCare : MTLStoreActionStore;
            // Resolving replaces the chosen store action, even a don't-care. The resolve texture
            // is set in this case alone, which is how ResolveDeferredStoreActions recognises it.
            if (d->resolveTexture != nullptr && !discards && GetGraphicsCaps().metal.hasMultisampleDepthResolve && !Memoryless())
            {
                store = MTLStoreActionMultisampleResolve;
                a->setResolveTexture(d->resolveTexture);
            }
            a->setStoreAction(DeferredStores() ? MTLStoreActionUnknown : store);
        }
        if (d->stencilTexture != nullptr)
        {
            MTLRenderPassStencilAttachmentDescriptor* a = pass->stencilAttachment();
            MTLTexture* texture = discards && d->stencilResolveTexture != nullptr ? d->stencilResolveTexture : d->stencilTexture;
            a->setTexture(texture);
            SetAttachmentSlice(*a, *d, t.mipLevel, t.cubeFace, t.slice, texture);
            const bool stencilClear = clear.pending && (clear.flags & kClearStencil) != 0;
            a->setClearStencil(uint32_t(stencilClear ? clear.stencil : m_DepthStencilClear.stencil));
            // Stencil follows the depth attachment's requested actions but has its own first-clear
            // flag, because LoadActionFor has already used up the depth one.
            MTLLoadAction load = LoadActionFor(t.depthLoadAction, stencilClear, d->stencilNeedsFirstClear);
            // A pass drawing into the stencil resolve texture starts from a clear here, even when
            // a load was requested.
            if (d->stencilResolveTexture != nullptr && discards && GetGraphicsCaps().metal.hasMultisampleDepthResolve)
                load = MTLLoadActionClear;
            a->setLoadAction(load);
            a->setStoreAction(DeferredStores() ? MTLStoreActionUnknown
                : t.depthStoreAction == kStoreActionDontCare ? MTLStoreActionDontCare : MTLStoreActionStore);
        }
    }
    // The clear is now part of this descriptor; left pending, it would wipe the targets again in
    // the next pass. An early return for a missing descriptor keeps it pending.
    c.m_PendingClear.pending = false;
    return pass;
}

// Creates a multisampled depth texture of the same format and size as the surface's own, which
// must exist. The caller owns the result; it is null without a device or descriptor.
MTLTexture* GfxDeviceMetalBase::NewReplacementDepthTexture(const RenderSurfaceMetal& depth)
{
    MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MetalNewObject<MTLTextureDescriptor>(kMetalTextureDescriptor));
    MTLDevice* device = GetMetalGlobals().device.get();
    if (!d || device == nullptr)
        return nullptr;
    d->setTextureType(MTLTextureType2DMultisample);
    d->setPixelFormat(depth.texture->pixelFormat());
    d->setWidth(depth.texture->width());
    d->setHeight(depth.texture->height());
    // The surface's own fallback count wins; 0 means the device-wide count.
    d->setSampleCount(NSUInteger(depth.fallbackSampleCount != 0 ? depth.fallbackSampleCount : m_ReplacementDepthSamples));
    d->setUsage(MTLTextureUsageRenderTarget);
    d->setStorageMode(MTLStorageModePrivate);
    return device->newTextureWithDescriptor(d.get());
}

// Does nothing while an encoder is open, so callers may use it freely before encoding. Building
// the descriptor is also what consumes a pending clear.
void GfxDeviceMetalBase::EnsureRenderEncoder()
{
    if (m_Command.m_RenderEncoder || m_Command.m_ParallelRenderEncoder)
        return;
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(BuildPassDescriptor());
    StartRenderEncoder(pass.get());
}

// Has to run before the encoder ends, because Metal requires each Unknown store action to be
// settled by then. It reads the current m_Targets, not the values from when the pass began.
void GfxDeviceMetalBase::ResolveDeferredStoreActions()
{
    MetalCommandState& c = m_Command;
    MTLRenderPassDescriptor* pass = c.m_PassDescriptor.get();
    if (pass == nullptr)
        return;
    const RenderTargetSetup& t = c.m_Targets;
    auto setColor = [&](MTLStoreAction action, NSUInteger i) {
        c.m_IsParallel ? c.m_ParallelRenderEncoder->setColorStoreAction(action, i) : c.m_RenderEncoder->setColorStoreAction(action, i);
    };
    if (!c.m_RenderEncoder && !c.m_ParallelRenderEncoder)
        return;
    for (uint32_t i = 0; i < t.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
    {
        const MTLRenderPassColorAttachmentDescriptor* a = pass->colorAttachments().peek(i);
        const RenderSurfaceMetal* s = Metal(t.color[i]);
        // Attachments built with a definite store action are left alone; Metal accepts a late
        // choice only for those declared Unknown.
        if (a == nullptr || a->texture() == nullptr || s == nullptr || a->storeAction() != MTLStoreActionUnknown)
            continue;
        setColor(ChooseStoreAction(t.colorStoreAction[i], s->discardFlags, a->texture()->storageMode(), a->resolveTexture() != nullptr, c.m_ResolveRequested[i]), i);
    }
    const MTLRenderPassDepthAttachmentDescriptor* depth = pass->depthAttachment();
    if (depth != nullptr && depth->texture() != nullptr && depth->storeAction() == MTLStoreActionUnknown)
    {
        const MTLStoreAction action = depth->resolveTexture() != nullptr ? MTLStoreActionMultisampleResolve
            : t.depthStoreAction == kStoreActionDontCare ? MTLStoreActionDontCare : MTLStoreActionStore;
        c.m_IsParallel ? c.m_ParallelRenderEncoder->setDepthStoreAction(action) : c.m_RenderEncoder->setDepthStoreAction(action);
    }
    const MTLRenderPassStencilAttachmentDescriptor* stencil = pass->stencilAttachment();
    if (stencil != nullptr && stencil->texture() != nullptr && stencil->storeAction() == MTLStoreActionUnknown)
    {
        const MTLStoreAction action = t.depthStoreAction == kStoreActionDontCare ? MTLStoreActionDontCare : MTLStoreActionStore;
        c.m_IsParallel ? c.m_ParallelRenderEncoder->setStencilStoreAction(action) : c.m_RenderEncoder->setStencilStoreAction(action);
    }
}

// ---------------------------------------------------------------- clears and discards
void GfxDeviceMetalBase::Clear(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    ClearMetal(flags, color, depth, stencil);
}

// With an encoder open the clear is tried as a draw, which keeps the pass going. Otherwise it is
// recorded and becomes the load action of the next pass, so it costs no draw.
void GfxDeviceMetalBase::ClearMetal(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    if (m_Command.m_RenderEncoder || m_Command.m_ParallelRenderEncoder)
    {
        if (ClearWithDraw(flags, color))
            return;
        // Without the clear programs the pass ends; what it drew stays for the next one.
        KeepTargetContents();
    }
    // Comes before the record is filled, so that the new values belong to the next descriptor and
    // not to the pass being finished.
    FinishCurrentPass(true);
    MetalCommandState::PendingClear& pending = m_Command.m_PendingClear;
    pending.flags = flags;
    pending.color[0] = color.r, pending.color[1] = color.g, pending.color[2] = color.b, pending.color[3] = color.a;
    pending.depth = depth;
    pending.stencil = stencil;
    pending.pending = true;
}

// Changes the recorded store actions, not a built descriptor: an open pass notices with deferred
// stores, otherwise the next one does. ChooseStoreAction can still store or resolve a colour
// target despite the don't-care.
void GfxDeviceMetalBase::DiscardActiveAttachment(const RenderSurfaceBase* surface)
{
    RenderTargetSetup& t = m_Command.m_Targets;
    for (uint32_t i = 0; i < t.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
        if (t.color[i] == surface)
            t.colorStoreAction[i] = kStoreActionDontCare;
    if (t.depth == surface)
        t.depthStoreAction = kStoreActionDontCare;
}

// The surface's contents are not wanted again: nothing loads it, and a pass that still draws
// into it does not store it. Its textures go with the render-surface code.
void GfxDeviceMetalBase::DestroyRenderSurface(RenderSurfaceBase** surface)
{
    if (surface == nullptr || *surface == nullptr)
        return;
    (*surface)->loadAction = kLoadActionDontCare;
    DiscardActiveAttachment(*surface);
}

// Clears a surface through a pass without draws: the load action fills it and the store action
// keeps the result. The flag makes later calls return at once.
void GfxDeviceMetalBase::ClearUnrenderedSurface(RenderSurfaceMetal& surface)
{
    if (!surface.needsFirstClear)
        return;
    surface.needsFirstClear = false;
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MetalNewObject<MTLRenderPassDescriptor>(kMetalRenderPassDescriptor));
    if (!pass || surface.texture == nullptr)
        return;
    auto fill = [](MTLRenderPassAttachmentDescriptor& a, MTLTexture* texture, MTLTexture* resolve) {
        a.setTexture(texture);
        a.setResolveTexture(resolve);
        a.setLoadAction(MTLLoadActionClear);
        // With a resolve texture only the resolved image is kept; the samples themselves are
        // dropped.
        a.setStoreAction(resolve != nullptr ? MTLStoreActionMultisampleResolve : MTLStoreActionStore);
    };
    if (surface.colorSurface)
    {
        MTLRef<MTLRenderPassColorAttachmentDescriptor> a = MTLRef<MTLRenderPassColorAttachmentDescriptor>::Adopt(
            MetalNewObject<MTLRenderPassColorAttachmentDescriptor>(kMetalRenderPassColorAttachmentDescriptor));
        if (!a)
            return;
        fill(*a, surface.texture, surface.resolveTexture);
        a->setClearColor(MTLClearColorMake(0, 0, 0, 1));
        pass->colorAttachments().setObject(a.get(), 0);
    }
    else
    {
        fill(*pass->depthAttachment(), surface.texture, surface.resolveTexture);
        // The value is given in Metal's reversed range, so 0.0 here equals a clear to 1.0 through
        // BuildPassDescriptor.
        pass->depthAttachment()->setClearDepth(0.0);
        if (surface.stencilTexture != nullptr && surface.stencilNeedsFirstClear)
        {
            surface.stencilNeedsFirstClear = false;
            fill(*pass->stencilAttachment(), surface.stencilTexture, surface.stencilResolveTexture);
            pass->stencilAttachment()->setClearStencil(0);
        }
    }
    // A command buffer can have one open encoder at a time, so the current pass ends first.
    FinishCurrentPass(true);
    StartRenderEncoder(pass.get());
    EndRenderEncoder();
}

// ---------------------------------------------------------------- back buffer
void GfxDeviceMetalBase::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The whole Metal records: textures and the display surface come with the description.
    if (color != nullptr)
        static_cast<RenderSurfaceMetal&>(m_BackBufferColorSurface) = *Metal(color);
    // A null argument leaves the previous record in place.
    if (depth != nullptr)
        static_cast<RenderSurfaceMetal&>(m_BackBufferDepthSurface) = *Metal(depth);
    // Set after the copies, which overwrite the whole Metal record.
    m_BackBufferColorSurface.backBuffer = m_BackBufferDepthSurface.backBuffer = true;
    FinishCurrentPass(false);
}

void GfxDeviceMetalBase::SetBackBufferTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetBackBufferSurfaces(color, depth);
    // Must follow SetBackBufferSurfaces, whose copies would undo it, and precede the set-up below,
    // which reads these load actions.
    m_BackBufferColorSurface.loadAction = m_BackBufferDepthSurface.loadAction = kLoadActionClear;
    // With the flags at 0 the back buffer renders into its multisampled textures and resolves at
    // the end of the pass, rather than drawing into the resolve textures.
    if (GetGraphicsCaps().metal.hasMultisampleDepthResolve)
        m_BackBufferColorSurface.discardFlags = m_BackBufferDepthSurface.discardFlags = 0;
    RenderTargetSetup setup;
    setup.color[0] = &m_BackBufferColorSurface;
    setup.depth = &m_BackBufferDepthSurface;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubeFace = -1;
    setup.slice = 0;
    setup.flags = 0;
    setup.colorLoadAction[0] = m_BackBufferColorSurface.loadAction;
    setup.colorStoreAction[0] = m_BackBufferColorSurface.storeAction;
    setup.depthLoadAction = m_BackBufferDepthSurface.loadAction;
    setup.depthStoreAction = m_BackBufferDepthSurface.storeAction;
    RenderTargetSetup::Init(setup);
    SetRenderTargets(setup);
}
