/*
 * Configures a display's CAMetalLayer, makes its colour, multisample and depth textures, and wraps
 * them in the surface records the graphics device renders to. A frame begins on one of three proxy
 * textures. The real drawable is taken from the layer only when something asks for it, and then
 * replaces the proxy in the surfaces that wait for it. The system surface must be set up before
 * the rendering surface, which reuses its colour format, and the render buffers come last because
 * they wrap the finished textures. Each frame then runs start, prepare present, present and end,
 * sharing the drawable and system colour texture held in the record. The last part hands these
 * functions to the Metal device as platform hooks.
 */
#include "Classes/Trelm/MetalHelper.h"

#include "Classes/Trelm/PresentedFrameLog.h"

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Trelm/CVTextureCache.h"
#include "Classes/Trelm/DisplaySurface.h"
#include "Classes/Trelm/SurfaceSettings.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/TrelmAppController.h"
#include "Classes/iPhoneGLES.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/Foundation/CFBase.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFramework.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"
#include "PlatformDependent/iPhonePlayer/MetalVertexFormats.h"
#include "Runtime/Rendering/Cameras/ColorGamut.h"
#include "Runtime/Rendering/Cameras/MemorylessDepth.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#define TRELM_LOG_SOURCE "Classes/Trelm/MetalHelper"

namespace
{
    constexpr MTLTextureUsage kUsageReadAndRender = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;

    bool s_MultisampleSupported = false;
    // Off by default; when on, each setup of a system surface prints its size and pixel format to
    // stdout.
    bool s_LogSurfaceFormats = false;
    // Stands for the lock on the layer object around the proxy bookkeeping.
    std::mutex s_LayerLock;

    // Puts a counted reference in a slot. The new object is retained before the old one is
    // released, so storing the object a slot already holds cannot free it. A null object simply
    // empties the slot.
    template<typename T> void Hold(T*& slot, T* object)
    {
        if (object != nullptr)
            object->retain();
        if (slot != nullptr)
            slot->release();
        slot = object;
    }

    // Gives back the slot's reference. The slot is cleared before the release, so nothing reached
    // from the release can find the old pointer there, and a second Drop does nothing.
    template<typename T> void Drop(T*& slot)
    {
        if (T* held = slot)
        {
            slot = nullptr;
            held->release();
        }
    }

    // Size and sample count of what the engine renders to. SystemDesc below uses the system size
    // and one sample instead, since the drawable itself is not multisampled.
    DisplayBufferDesc RenderDesc(const TrelmDisplaySurfaceMTL* surface)
    {
        return { int32_t(surface->targetW), int32_t(surface->targetH), 1, surface->msaaSamples, 1 };
    }

    DisplayBufferDesc SystemDesc(const TrelmDisplaySurfaceMTL* surface)
    {
        return { int32_t(surface->systemW), int32_t(surface->systemH), 1, 1, 1 };
    }

    RenderSurfaceMetal* Metal(RenderSurfaceBase* surface)
    {
        return static_cast<RenderSurfaceMetal*>(surface);
    }

    // Falls back to 4 when the device refuses the requested count: a request for 8 on a device
    // without it gives 4. The colour and depth textures both ask here, so their counts agree, as
    // Metal requires of the attachments of one pass.
    NSUInteger SupportedSampleCount(MTLDevice* device, int samples)
    {
        return device->supportsTextureSampleCount(NSUInteger(samples)) ? NSUInteger(samples) : 4;
    }

    // The caller owns the texture returned and must release it. The result is null without a
    // device or when creation fails.
    MTLTexture* NewTexture(MTLDevice* device, const MTLTextureDescriptor* descriptor, const char* label)
    {
        MTLTexture* texture = device != nullptr ? device->newTextureWithDescriptor(descriptor) : nullptr;
        if (texture != nullptr && label != nullptr)
            texture->setLabel(label);
        return texture;
    }

    // The record's surfaces waiting for its drawable get the drawable's texture, and the
    // surface's texture identifier names it from now on.
    void Serve(RenderSurfaceBase* surface, const TrelmDisplaySurfaceMTL* record, MTLTexture* drawableTexture)
    {
        RenderSurfaceMetal* s = Metal(surface);
        // Only a surface still waiting for this very record is served, so repeated calls within a
        // frame and surfaces of other displays pass through unchanged.
        if (s == nullptr || s->displaySurface != record || drawableTexture == nullptr)
            return;
        // With a resolve texture present the drawable takes that slot and the multisampled texture
        // stays the one drawn to; otherwise the drawable is drawn to directly.
        Hold(s->resolveTexture != nullptr ? s->resolveTexture : s->texture, drawableTexture);
        // Ends the wait. The surface has to be wrapped again with a record to wait for before it
        // can receive another drawable.
        s->displaySurface = nullptr;
        if (GfxDeviceMetal* device = GetGfxDeviceMetal(); device != nullptr && s->textureID != 0)
            device->RegisterNativeTexture(TextureID(s->textureID), drawableTexture, 0);
    }

    // The record a display surface fills (the given one, else a new one of the device's) with its
    // kind, 2-D size and back-buffer mark; null when the device makes none.
    RenderSurfaceMetal* DisplaySurfaceRecordMTL(GfxDeviceMetal& device, RenderSurfaceBase* surface, bool isColor, const DisplayBufferDesc& desc)
    {
        // A surface passed in is filled again in place, so pointers the engine holds to it stay
        // good when the textures behind it change.
        if (surface == nullptr)
            surface = device.AllocRenderSurface(isColor);
        if (surface == nullptr)
            return nullptr;
        RenderSurfaceMetal* s = Metal(surface);
        s->colorSurface = isColor;
        s->dimension = 2;
        s->width = s->scaledWidth = desc.width;
        s->height = s->scaledHeight = desc.height;
        s->backBuffer = desc.backBuffer != 0;
        s->state = 2;
        return s;
    }

    // A surface without native storage (the system depth, or no depth buffer at all).
    RenderSurfaceBase* UpdateStoragelessRenderSurfaceMTL(RenderSurfaceBase* surface, bool isColor, const DisplayBufferDesc& desc)
    {
        GfxDeviceMetal* device = GetGfxDeviceMetal();
        if (device == nullptr)
            return surface;
        RenderSurfaceMetal* s = DisplaySurfaceRecordMTL(*device, surface, isColor, desc);
        if (s == nullptr)
            return nullptr;
        // The identifier is unregistered before it is zeroed; afterwards nothing would know which
        // registration to remove. A later wrap with a texture allocates a new one.
        if (s->textureID != 0)
            device->UnregisterNativeTexture(TextureID(s->textureID));
        s->textureID = 0;
        s->samples = 1;
        s->flags = kSurfaceNoNativeStorage;
        return s;
    }

    void ReleaseDisplayRenderSurfaceMTL(RenderSurfaceBase*& surface)
    {
        // The caller's pointer is cleared first, so the record field cannot be left pointing at a
        // released surface and a second release finds null.
        RenderSurfaceBase* released = surface;
        surface = nullptr;
        if (released == nullptr)
            return;
        // The device's own release keeps back-buffer records, which these are: they go here.
        if (GfxDeviceMetal* device = GetGfxDeviceMetal())
        {
            device->DestroyRenderSurfacePlatform(released);
            device->DeallocRenderSurface(released);
        }
    }

    // The present's copy: the device's final blit, stretched over the drawable as the OpenGL ES
    // copy does. Made on first use; released with the displays' render buffers.
    MetalFinalBlit* s_PresentBlit = nullptr;

    // The target (resolved) drawn into the drawable, acquiring it.
    void BlitToSystemBuffersMTL(TrelmDisplaySurfaceMTL* surface)
    {
        RenderSurfaceMetal* source = Metal(ResolveRenderSurface(surface->renderColorBuffer));
        RenderSurfaceMetal* system = Metal(ResolveRenderSurface(surface->systemColorBuffer));
        GfxDeviceMetal* device = GetGfxDeviceMetal();
        // Reads the single-sample image: the resolve texture of a multisampled target, or the
        // texture itself when there is no multisampling.
        MTLTexture* from = source != nullptr ? (source->resolveTexture != nullptr ? source->resolveTexture : source->texture) : nullptr;
        if (device == nullptr || from == nullptr || system == nullptr)
            return;
        // This is where a frame drawn to a separate target takes its drawable, late on purpose of
        // the order: a drawable held for less time leaves more of the layer's small pool free.
        ServeWaitingDrawable(system);
        // A surface still waiting means the layer gave no drawable. The copy is skipped, because
        // the texture would still be a proxy that is not shown.
        if (system->displaySurface != nullptr || system->texture == nullptr)
            return;
        if (s_PresentBlit == nullptr)
            s_PresentBlit = TRELM_NEW(MetalFinalBlit, kMemGfxDevice)();
        if (s_PresentBlit != nullptr && s_PresentBlit->PrepareFinalBlit(system->texture))
            s_PresentBlit->FinalBlit(*device, from, 0, 0, 0, 0, false);
    }
}

// Until this has run, TrelmMetalMultisampleSupported answers false.
void InitRenderingMTL()
{
    s_MultisampleSupported = true;
}

bool TrelmMetalMultisampleSupported()
{
    return s_MultisampleSupported;
}

const char* DisplayColorFormatName(MTLPixelFormat format)
{
    switch (format)
    {
        case MTLPixelFormatBGRA8Unorm: return "BGRA8Unorm";
        case MTLPixelFormatBGRA8Unorm_sRGB: return "BGRA8Unorm_sRGB";
        case MTLPixelFormatBGR10_XR: return "BGR10_XR";
        case MTLPixelFormatBGR10_XR_sRGB: return "BGR10_XR_sRGB";
        default: return "other";
    }
}

void SetLogMetalSurfaceFormats(bool on)
{
    s_LogSurfaceFormats = on;
}

// Wide colour needs both the record's wish and a display that can show it. With wideColor 1 and
// srgb 1 on an ordinary display the result is BGRA8Unorm_sRGB; on a wide one it is BGR10_XR_sRGB.
MTLPixelFormat DisplayColorFormatMTL(const TrelmDisplaySurfaceMTL* surface)
{
    if (surface->wideColor != 0 && TrelmIsWideColorDisplay())
        return surface->srgb != 0 ? MTLPixelFormatBGR10_XR_sRGB : MTLPixelFormatBGR10_XR;
    return surface->srgb != 0 ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
}

// --- Native surfaces ---

void CreateSystemRenderingSurfaceMTL(TrelmDisplaySurfaceMTL* surface)
{
    CAMetalLayer* layer = surface->layer;
    if (layer == nullptr)
        return;
    // Presents go through command buffers here, so they need not wait for a Core Animation
    // transaction.
    layer->setPresentsWithTransaction(false);
    layer->setDrawsAsynchronously(true);
    // Keeping alpha needs a layer that is not opaque and a background with zero alpha, so that
    // views behind show through. An opaque layer spares the compositor that blending.
    if (TrelmPreserveFramebufferAlpha())
    {
        layer->setOpaque(false);
        layer->setBackgroundColor(1, 1, 1, 0);
    }
    else
        layer->setOpaque(true);
    layer->setDevice(surface->device);
    const MTLPixelFormat format = DisplayColorFormatMTL(surface);
    layer->setPixelFormat(format);
    layer->setFramebufferOnly(surface->framebufferOnly != 0);
    // The platform sizes a layer's drawables from its bounds by itself; the stand-in is told.
    layer->setDrawableSize(CGSize{CGFloat(surface->systemW), CGFloat(surface->systemH)});
    // Remembered for CreateRenderingSurfaceMTL, whose textures take the same format as the
    // drawables.
    surface->colorFormat = format;
    if (s_LogSurfaceFormats)
    {
        std::printf("surface: %u x %u %s (%u)\n", unsigned(surface->systemW), unsigned(surface->systemH), DisplayColorFormatName(format), unsigned(format));
        std::fflush(stdout);
    }

    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, surface->systemW, surface->systemH, false);
    descriptor->setUsage(kUsageReadAndRender);
    {
        // The device thread reads the proxies while a frame renders.
        std::lock_guard<std::mutex> lock(s_LayerLock);
        // The in-flight count and the three states go back to their starting values together with
        // the textures, since anything recorded about the old proxies does not apply to the new
        // ones.
        std::atomic_ref<int32_t>(surface->proxyInFlight).store(0);
        for (int i = 0; i < 3; ++i)
        {
            std::atomic_ref<int32_t>(surface->proxyState[i]).store(-1);
            MTLTexture* fresh = NewTexture(surface->device, descriptor, nullptr);
            // The exchange swaps in the new proxy and returns the old one in a single step, so a
            // reader sees one or the other and a repeated setup, after a resize for instance,
            // releases each old texture once.
            if (MTLTexture* old = std::atomic_ref<MTLTexture*>(surface->drawableProxyRT[i]).exchange(fresh))
                old->release();
        }
    }
    descriptor->release();
}

// Nothing to undo here: the proxies and the layer stay with the record until FreeSurfaceMTL, and a
// new setup replaces the proxies itself.
void DestroySystemRenderingSurfaceMTL(TrelmDisplaySurfaceMTL*)
{
}

void CreateRenderingSurfaceMTL(TrelmDisplaySurfaceMTL* surface)
{
    // Starting from empty slots makes this callable again after a size or sample change, and lets
    // the null tests below tell what this call has made.
    DestroyRenderingSurfaceMTL(surface);
    const MTLPixelFormat format = MTLPixelFormat(surface->colorFormat);
    // A separate target is needed only when the sizes differ or the image must be readable through
    // the texture cache. A 1170 x 2532 system with a 585 x 1266 target gets one, which is
    // stretched over the drawable at present. With equal sizes, no cache and one sample,
    // targetColorRT stays null and rendering goes straight to the drawable.
    if (surface->targetW != surface->systemW || surface->targetH != surface->systemH || surface->useCVTextureCache != 0)
    {
        if (surface->useCVTextureCache != 0)
            surface->cvTextureCache = CreateCVTextureCache();
        if (surface->cvTextureCache != nullptr)
        {
            surface->cvTextureCacheTexture = CreateReadableRTFromCVTextureCache(surface->cvTextureCache, surface->targetW, surface->targetH, &surface->cvPixelBuffer);
            // Hold takes a reference of the record's own, so DestroyRenderingSurfaceMTL can drop
            // targetColorRT the same way whether it came from the cache or from the device.
            if (surface->cvTextureCacheTexture != nullptr)
                Hold(surface->targetColorRT, static_cast<MTLTexture*>(GetMetalTextureFromCVTextureCache(surface->cvTextureCacheTexture)));
        }
        else
        {
            // Also taken when the texture cache was asked for but could not be created, so the
            // target still exists as an ordinary texture.
            MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, surface->targetW, surface->targetH, false);
            descriptor->setUsage(kUsageReadAndRender);
            surface->targetColorRT = NewTexture(surface->device, descriptor, nullptr);
            descriptor->release();
        }
        if (surface->targetColorRT != nullptr)
            surface->targetColorRT->setLabel("targetColorRT");
    }
    if (surface->msaaSamples >= 2 && surface->device != nullptr)
    {
        MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, surface->targetW, surface->targetH, false);
        descriptor->setTextureType(MTLTextureType2DMultisample);
        descriptor->setSampleCount(SupportedSampleCount(surface->device, surface->msaaSamples));
        descriptor->setUsage(kUsageReadAndRender);
        surface->targetAAColorRT = NewTexture(surface->device, descriptor, "targetAAColorRT");
        // Multisampled rendering needs a single-sample texture to resolve into. When the sizes are
        // equal none was made above, so one is made here; this also means that such a frame is
        // copied to the drawable at present.
        if (surface->targetColorRT == nullptr)
        {
            // The copy keeps format, size and usage, so only type and sample count need changing
            // for the two textures to match for the resolve.
            MTLTextureDescriptor* single = static_cast<MTLTextureDescriptor*>(descriptor->copy());
            single->setTextureType(MTLTextureType2D);
            single->setSampleCount(1);
            surface->targetColorRT = NewTexture(surface->device, single, nullptr);
            single->release();
        }
        descriptor->release();
    }
}

void DestroyRenderingSurfaceMTL(TrelmDisplaySurfaceMTL* surface)
{
    Drop(surface->targetColorRT);
    Drop(surface->targetAAColorRT);
    // The texture and pixel buffer go before the cache they came from. CFRelease does not accept
    // null, hence the test on each.
    void** owned[] = { &surface->cvTextureCacheTexture, &surface->cvPixelBuffer, &surface->cvTextureCache };
    for (void** object : owned)
    {
        if (*object != nullptr)
            CFRelease(static_cast<CFTypeRef>(*object));
        *object = nullptr;
    }
}

void CreateSharedDepthbufferMTL(TrelmDisplaySurfaceMTL* surface)
{
    // Done before the early return, so turning depth off also removes the old buffer, and
    // CreateRenderBuffersMTL then wraps a surface without storage.
    DestroySharedDepthbufferMTL(surface);
    if (surface->disableDepthAndStencil != 0 || surface->device == nullptr)
        return;
    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatDepth32Float_Stencil8,
        surface->targetW, surface->targetH, false);
    // Memoryless contents live in tile memory only during a render pass, so this depth cannot be
    // loaded in a later pass or read back.
    if (surface->memorylessDepth != 0)
        descriptor->setStorageMode(MTLStorageModeMemoryless);
    descriptor->setUsage(kUsageReadAndRender);
    if (surface->msaaSamples > 1)
    {
        descriptor->setTextureType(MTLTextureType2DMultisample);
        descriptor->setSampleCount(SupportedSampleCount(surface->device, surface->msaaSamples));
    }
    surface->depthRB = NewTexture(surface->device, descriptor, nullptr);
    // Depth and stencil share one combined texture. Each slot holds its own reference, so
    // DestroySharedDepthbufferMTL can drop both without releasing one too many.
    Hold(surface->stencilRB, surface->depthRB);
    descriptor->release();
}

void DestroySharedDepthbufferMTL(TrelmDisplaySurfaceMTL* surface)
{
    Drop(surface->depthRB);
    Drop(surface->stencilRB);
}

// --- Engine surfaces ---

RenderSurfaceBase* WrapMetalRenderSurface(RenderSurfaceBase* surface, bool isColor, MTLTexture* texture, const DisplayBufferDesc& desc)
{
    GfxMainThreadOwnershipScope owner;
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (device == nullptr)
        return surface;
    RenderSurfaceMetal* s = DisplaySurfaceRecordMTL(*device, surface, isColor, desc);
    if (s == nullptr)
        return nullptr;
    // An identifier is allocated once and kept over later wraps, so whatever refers to the surface
    // by it follows the texture registered below.
    if (s->textureID == 0 && texture != nullptr)
        s->textureID = device->AllocateDeviceTextureID();
    if (s->textureID != 0)
        device->RegisterNativeTexture(TextureID(s->textureID), texture, 0);
    // The flag needs the device's capability as well as the texture's storage mode, so it is clear
    // for ordinary textures and for a null one.
    const bool memoryless = GetGraphicsCaps().hasMemorylessSurfaces && texture != nullptr && texture->storageMode() == MTLStorageModeMemoryless;
    s->flags = memoryless ? kSurfaceMemoryless : 0;
    s->depth = desc.depth;
    s->samples = desc.samples;
    // Comes after samples is set, because it works on the value in the record.
    ClampSurfaceSampleCount(*s);
    Hold(s->texture, texture);
    return s;
}

RenderSurfaceBase* WrapMetalColorSurface(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* resolveTexture, const DisplayBufferDesc& desc,
    TrelmDisplaySurfaceMTL* waitsFor)
{
    RenderSurfaceMetal* s = Metal(WrapMetalRenderSurface(surface, true, texture, desc));
    if (s == nullptr)
        return nullptr;
    // Passing null here matters too: it drops a resolve texture left by an earlier wrap, which
    // Serve would otherwise choose as the slot for the drawable.
    Hold(s->resolveTexture, resolveTexture);
    // The single-sample texture is the one the identifier names for reads.
    if (resolveTexture != nullptr && s->textureID != 0)
        if (GfxDeviceMetal* device = GetGfxDeviceMetal())
            device->RegisterNativeTexture(TextureID(s->textureID), resolveTexture, 0);
    // A record here marks the texture as a placeholder until that record's drawable arrives; null
    // says the texture is final.
    s->displaySurface = waitsFor;
    return s;
}

RenderSurfaceBase* WrapMetalDepthSurface(RenderSurfaceBase* surface, MTLTexture* depthTexture, MTLTexture* stencilTexture, const DisplayBufferDesc& desc)
{
    RenderSurfaceMetal* s = Metal(WrapMetalRenderSurface(surface, false, depthTexture, desc));
    if (s != nullptr)
        Hold(s->stencilTexture, stencilTexture);
    return s;
}

void ServeWaitingDrawable(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* s = Metal(surface);
    // Depth surfaces, and colour surfaces that are already served or wrap a texture of their own,
    // leave without touching the layer.
    if (s == nullptr || !s->colorSurface || s->displaySurface == nullptr)
        return;
    TrelmDisplaySurfaceMTL* record = static_cast<TrelmDisplaySurfaceMTL*>(s->displaySurface);
    // Serves the record's own surfaces; another one waiting for it is served here.
    if (MTLTexture* texture = TrelmMetalCurrentDrawableTexture(record))
        Serve(s, record, texture);
}

void CreateRenderBuffersMTL(TrelmDisplaySurfaceMTL* surface)
{
    // The cast to unsigned keeps the index within 0 to 2 whatever the counter's sign: 7 selects
    // proxy 1, and -1 becomes 4294967295, which selects proxy 0.
    Hold(surface->systemColorRB, surface->drawableProxyRT[uint32_t(surface->proxyFrameIndex) % 3]);
    const DisplayBufferDesc render = RenderDesc(surface);
    const DisplayBufferDesc system = SystemDesc(surface);
    // Three cases: multisampled texture with the target as its resolve, target alone, or no target
    // at all. Only the last passes the record to wait for, since only there does the engine draw
    // into the drawable itself.
    if (surface->targetAAColorRT != nullptr)
        surface->renderColorBuffer = WrapMetalColorSurface(surface->renderColorBuffer, surface->targetAAColorRT, surface->targetColorRT, render, nullptr);
    else if (surface->targetColorRT != nullptr)
        surface->renderColorBuffer = WrapMetalColorSurface(surface->renderColorBuffer, surface->targetColorRT, nullptr, render, nullptr);
    else
        surface->renderColorBuffer = WrapMetalColorSurface(surface->renderColorBuffer, surface->systemColorRB, nullptr, render, surface);
    surface->renderDepthBuffer = surface->depthRB != nullptr
        ? WrapMetalDepthSurface(surface->renderDepthBuffer, surface->depthRB, surface->stencilRB, render)
        : UpdateStoragelessRenderSurfaceMTL(surface->renderDepthBuffer, false, render);
    // The system colour surface waits for the drawable in every case: it is the destination of the
    // present's copy, or the same image the engine renders to.
    surface->systemColorBuffer = WrapMetalColorSurface(surface->systemColorBuffer, surface->systemColorRB, nullptr, system, surface);
    surface->systemDepthBuffer = UpdateStoragelessRenderSurfaceMTL(surface->systemDepthBuffer, false, system);
}

void ReleaseBlitToSystemBuffersMTL()
{
    if (s_PresentBlit != nullptr)
        TRELM_DELETE(s_PresentBlit, kMemGfxDevice);
    s_PresentBlit = nullptr;
}

// Releases only the engine's surface records. The textures in the display record have their own
// references and outlive this call.
void DestroyRenderBuffersMTL(TrelmDisplaySurfaceMTL* surface)
{
    GfxMainThreadOwnershipScope owner;
    ReleaseDisplayRenderSurfaceMTL(surface->renderColorBuffer);
    ReleaseDisplayRenderSurfaceMTL(surface->systemColorBuffer);
    ReleaseDisplayRenderSurfaceMTL(surface->renderDepthBuffer);
    ReleaseDisplayRenderSurfaceMTL(surface->systemDepthBuffer);
}

// Accepts null. Surfaces and textures go before the queues, device and layer they were made with,
// and the record itself is deleted last, so the caller's pointer is dead afterwards.
void FreeSurfaceMTL(TrelmDisplaySurfaceMTL* surface)
{
    if (surface == nullptr)
        return;
    DestroySystemRenderingSurfaceMTL(surface);
    DestroyRenderingSurfaceMTL(surface);
    DestroySharedDepthbufferMTL(surface);
    DestroyRenderBuffersMTL(surface);
    Drop(surface->presentCB);
    Drop(surface->drawable);
    Drop(surface->systemColorRB);
    for (MTLTexture*& proxy : surface->drawableProxyRT)
        Drop(proxy);
    Drop(surface->commandQueue);
    Drop(surface->drawableCommandQueue);
    Drop(surface->device);
    Drop(surface->layer);
    TRELM_DELETE(surface, kMemNewDelete);
}

// --- Frames ---

void StartFrameRenderingMTL(TrelmDisplaySurfaceMTL* surface)
{
    // A drawable left from a frame that did not reach its end is let go, so the new frame cannot
    // draw into an old one.
    Drop(surface->drawable);
    Hold(surface->systemColorRB, surface->drawableProxyRT[uint32_t(surface->proxyFrameIndex) % 3]);
    // Serving the last drawable ended the wait and put its texture in this surface. Wrapping again
    // restores a proxy and the wait for the coming drawable.
    surface->systemColorBuffer = WrapMetalColorSurface(surface->systemColorBuffer, surface->systemColorRB, nullptr, SystemDesc(surface), surface);
    // A multisample texture always comes with a target texture: only the plain form runs here.
    if (surface->targetColorRT == nullptr)
    {
        MTLTexture* multisample = surface->targetAAColorRT;
        surface->renderColorBuffer = WrapMetalColorSurface(surface->renderColorBuffer, multisample != nullptr ? multisample : surface->systemColorRB,
            multisample != nullptr ? surface->systemColorRB : nullptr, RenderDesc(surface), surface);
    }
}

MTLTexture* TrelmMetalCurrentDrawableTexture(TrelmDisplaySurfaceMTL* surface)
{
    if (surface == nullptr)
        return nullptr;
    // One drawable serves the whole frame: the first call takes it from the layer and later calls
    // return the same texture. On failure the record is unchanged, so the next call tries again.
    // nextDrawable may block while all the layer's drawables are in use.
    if (surface->drawable == nullptr)
    {
        surface->drawable = surface->layer != nullptr ? surface->layer->nextDrawable() : nullptr;
        if (surface->drawable == nullptr)
            return nullptr;
    }
    MTLTexture* texture = surface->drawable->texture();
    // The proxy gives way to the drawable's texture in the record first, then in both engine
    // surfaces, so whatever asks during the rest of the frame sees the same image. A render
    // surface with its own target is not waiting and stays as it is.
    Hold(surface->systemColorRB, texture);
    Serve(surface->systemColorBuffer, surface, texture);
    Serve(surface->renderColorBuffer, surface, texture);
    return texture;
}

void PreparePresentMTL(TrelmDisplaySurfaceMTL* surface)
{
    // Without a target the frame was drawn into the drawable directly and needs no copy. The
    // delegate is told in both cases, after the copy has been encoded.
    if (surface->targetColorRT != nullptr)
        BlitToSystemBuffersMTL(surface);
    if (RenderPluginDelegate* delegate = TrelmRenderDelegateFor("onFrameResolved"))
        NSStrong<RenderPluginDelegate>(delegate)->onFrameResolved();
}

void PresentMTL(TrelmDisplaySurfaceMTL* surface)
{
    // No drawable means that nothing asked for one during the frame, or that the layer had none;
    // there is nothing to show and the frame is not counted.
    if (surface->drawable == nullptr)
        return;
    MTLCommandBuffer* commands = TrelmCurrentMTLCommandBuffer();
    if (commands == nullptr)
        return;
    const int rate = TrelmGetTargetFrameRate();
    // The shortest time a frame stays on screen, in seconds: a target rate of 60 gives about
    // 0.0167. Zero or a negative rate counts as 30, about 0.0333, which also avoids dividing by
    // zero.
    const double minimum = 1.0 / double(rate > 0 ? rate : 30);
    // The timed present is missing on older systems, where the plain one shows the frame as soon
    // as it can.
    if (commands->respondsToSelector("presentDrawable:afterMinimumDuration:"))
        commands->presentDrawable(surface->drawable, minimum);
    else
        commands->presentDrawable(surface->drawable);
    // Counted as the frame is handed to its command buffer, as OpenGL ES counts its presents.
    static long presented = 0;
    LogPresentedFrame(++presented);
}

// Prepares a present in a command buffer of its own on the drawable queue, replacing one not yet
// sent. Nothing reaches the screen until EndFrameRenderingMTL commits it.
void PresentDrawableMTL(TrelmDisplaySurfaceMTL* surface)
{
    if (surface->drawable == nullptr || surface->drawableCommandQueue == nullptr)
        return;
    Drop(surface->presentCB);
    surface->presentCB = surface->drawableCommandQueue->commandBuffer();
    if (surface->presentCB != nullptr)
        surface->presentCB->presentDrawable(surface->drawable);
}

void EndFrameRenderingMTL(TrelmDisplaySurfaceMTL* surface)
{
    NSAutoreleasePoolScope pool;
    if (surface->presentCB != nullptr)
    {
        // The frame's own command buffer must be finished with before the separate present is
        // committed, otherwise the drawable could be shown ahead of the drawing meant for it.
        if (TrelmCurrentMTLCommandBuffer() != nullptr)
            NSAssertionHandler::currentHandler().handleFatalFailure(TRELM_LOG_SOURCE, __LINE__, "TrelmCurrentMTLCommandBuffer() == nil");
        surface->presentCB->enqueue();
        surface->presentCB->commit();
        Drop(surface->presentCB);
    }
    // Letting go of both references lets the layer reuse the drawable; holding on to them would
    // soon leave nextDrawable waiting.
    Drop(surface->systemColorRB);
    Drop(surface->drawable);
}

// A borrowed pointer, null when there is no device or no command buffer is open. Callers that keep
// it must retain it.
MTLCommandBuffer* TrelmCurrentMTLCommandBuffer()
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    return device != nullptr ? device->GetCommandState().m_CommandBuffer.get() : nullptr;
}

// --- For the engine ---

namespace
{
    TrelmDisplaySurfaceMTL* MainSurfaceMTL()
    {
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        return main != nullptr ? main->surfaceMTL() : nullptr;
    }

    // Gives the drawable call the untyped signature of the hook. The pointer must be a
    // TrelmDisplaySurfaceMTL, which is what WrapMetalColorSurface stores in displaySurface.
    MTLTexture* CurrentDrawableTextureOf(void* displaySurface)
    {
        return TrelmMetalCurrentDrawableTexture(static_cast<TrelmDisplaySurfaceMTL*>(displaySurface));
    }

    bool FrameTimingStatsEnabled()
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        return settings != nullptr && settings->enableFrameTimingStats;
    }
}

// Null until the main display has a Metal record. The queue belongs to that record and is not
// retained for the caller.
MTLCommandQueue* TrelmGetMetalCommandQueue()
{
    TrelmDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? surface->commandQueue : nullptr;
}

MTLCommandQueue* TrelmGetMetalDrawableCommandQueue()
{
    TrelmDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? surface->drawableCommandQueue : nullptr;
}

void TrelmMetalHeapDescriptorAddCompat()
{
    // The stand-in's class table takes the two empty setters when its profile lacks them.
    const MTLClass* descriptor = TrelmGetMetalBundle() != nullptr ? TrelmGetMetalBundle()->classNamed("MTLHeapDescriptor") : nullptr;
    if (descriptor == nullptr)
        return;
    // respondsToSelector needs an instance, so one is made just for the two questions and released
    // before the answer is used. If none can be made, both count as missing.
    MTLHeapDescriptor* probe = MTLNewOfClass<MTLHeapDescriptor>(descriptor);
    const bool hasStorageMode = probe != nullptr && probe->respondsToSelector("storageMode");
    const bool hasSize = probe != nullptr && probe->respondsToSelector("size");
    if (probe != nullptr)
        probe->release();
    if (!hasStorageMode || !hasSize)
        MTLStandInAddHeapDescriptorCompat();
}

// Connects the device to the display code through plain function pointers, with lambdas without
// captures where a signature or return type has to be adapted.
void TrelmInstallMetalPlatformHooks()
{
    GfxDeviceMetalPlatformHooks hooks;
    hooks.metalDevice = &TrelmGetMetalDevice;
    hooks.metalBundle = &TrelmGetMetalBundle;
    hooks.initMainDisplayRendering = &TrelmInitMainDisplayRendering;
    hooks.mainColorSurface = &TrelmGetMainSurface;
    hooks.mainDepthSurface = &TrelmGetMainDepthSurface;
    hooks.mainCommandQueue = &TrelmGetMetalCommandQueue;
    hooks.alternateCommandQueue = &TrelmGetMetalDrawableCommandQueue;
    hooks.currentDrawableTexture = &CurrentDrawableTextureOf;
    hooks.present = [](const GfxDeviceStats&) { IPhonePresentFrame(); };
    hooks.startFrameRendering = &TrelmStartFrameRendering;
    hooks.endFrameRendering = &TrelmEndFrameRendering;
    hooks.osVersion = &IPhoneGetOSVersionNumber;
    hooks.recommendedMemoryMB = &IPhoneGetRecommendedMemoryMB;
    hooks.displayRefreshRate = [] { return float(UIScreen::mainScreen()->maximumFramesPerSecond()); };
    hooks.displayP3Active = [] { return GetActiveColorGamut() == 3; };
    hooks.frameTimingStatsEnabled = &FrameTimingStatsEnabled;
    hooks.preserveFramebufferAlpha = &TrelmPreserveFramebufferAlpha;
    // The current flag is passed back as the first argument, so the device changes only the second
    // setting.
    hooks.setMainDisplayMemorylessDepth = [](bool memoryless) { SetMemorylessDepthFlag(GetMemorylessDepthFlag(), memoryless ? 1 : 0); };
    hooks.memorylessDepthForced = [] { return IsMemorylessDepthForced(); };
    hooks.addHeapDescriptorCompat = &TrelmMetalHeapDescriptorAddCompat;
    hooks.registerPluginInterfaces = &RegisterMetalPluginInterfaces;
    hooks.vertexFormatForChannel = [](const VertexChannelDesc& channel) { return uint32_t(MetalVertexFormatForChannel(channel)); };
    hooks.vertexFormatForDataType = [](uint32_t type) { return uint32_t(MetalVertexFormatForDataType(type)); };
    hooks.dataTypeSize = [](uint32_t type, uint32_t* format) { return MetalDataTypeSize(type, format); };
    // The hooks are set before the device is installed, so they are in place from its first use.
    SetGfxDeviceMetalPlatformHooks(hooks);
    InstallGfxDeviceMetal();
}
