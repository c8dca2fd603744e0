// Render-surface textures: the colour and depth textures of a surface with their resolve and
// stencil companions, heaps for dynamically scaled surfaces, release, and re-creation at a new
// scale.

#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"

#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageSize.h"

#include <algorithm>
#include <cmath>

namespace
{
    // By render-texture format 0-28: the linear and the sRGB pixel format (0: no colour texture).
    constexpr uint16_t kColorFormats[29][2] = {
        {80, 81}, {0, 0}, {115, 115}, {0, 0}, {40, 40}, {42, 42}, {41, 41}, {70, 71}, {90, 90}, {92, 92},
        {110, 110}, {125, 125}, {105, 105}, {65, 65}, {55, 55}, {25, 25}, {10, 11}, {123, 123}, {103, 103}, {53, 53},
        {80, 81}, {0, 0}, {92, 92}, {60, 60}, {113, 113}, {30, 31}, {552, 553}, {554, 555}, {20, 20},
    };

    bool Has(const RenderSurfaceMetal& s, uint32_t flag) { return (s.flags & flag) != 0; }

    // Gives back the field's one reference and nulls it, so releasing an empty or already released
    // field does nothing.
    void Release(MTLTexture*& texture)
    {
        if (texture != nullptr)
            texture->release();
        texture = nullptr;
    }

    void Release(MTLHeap*& heap)
    {
        if (heap != nullptr)
            heap->release();
        heap = nullptr;
    }

    // Heaps are used for dynamically scaled surfaces on systems that have them.
    bool UsesHeaps(const RenderSurfaceMetal& s)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        return Has(s, kSurfaceDynamicallyScalable) && caps.metal.hasHeaps && caps.metal.isOS10OrLater;
    }

    // A new heap for the descriptor's texture (private or shared storage only), or null.
    MTLHeap* NewHeapFor(const MTLTextureDescriptor& descriptor)
    {
        MTLDevice* device = GetMetalGlobals().device.get();
        const MTLStorageMode storage = descriptor.storageMode();
        if (device == nullptr || (storage != MTLStorageModePrivate && storage != MTLStorageModeShared))
            return nullptr;
        MTLRef<MTLHeapDescriptor> heap = MTLRef<MTLHeapDescriptor>::Adopt(MetalNewObject<MTLHeapDescriptor>(kMetalHeapDescriptor));
        if (!heap)
            return nullptr;
        heap->setStorageMode(storage);
        // Room for one such texture, as the device measures it. A larger texture asked for later
        // doesn't fit, and the callers then make it outside the heap.
        heap->setSize(device->heapTextureSizeAndAlignWithDescriptor(&descriptor).size);
        return device->newHeapWithDescriptor(heap.get());
    }

    // From the surface's heap (made when missing), aliasable at once; null when that fails.
    MTLTexture* NewHeapTexture(MTLHeap*& heap, const MTLTextureDescriptor& descriptor)
    {
        // ReleaseSurfaceTextures leaves the heap in the record, so a surface re-created at another
        // scale reuses it. After a failure it stays null and is tried again on the next call.
        if (heap == nullptr)
            heap = NewHeapFor(descriptor);
        MTLTexture* texture = heap != nullptr ? heap->newTextureWithDescriptor(&descriptor) : nullptr;
        // Metal may then place the next texture over this one's memory, which lets a heap sized
        // for a single texture serve one re-creation after another.
        if (texture != nullptr)
            texture->makeAliasable();
        return texture;
    }

    // Describes the main texture. A width or height of 0 stands for the surface's own; other
    // values are a scaled size. The result is null when no descriptor could be made, so callers
    // must check it.
    MTLRef<MTLTextureDescriptor> SurfaceDescriptor(const RenderSurfaceMetal& s, MTLPixelFormat format, int width, int height)
    {
        MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MetalNewObject<MTLTextureDescriptor>(kMetalTextureDescriptor));
        if (!d)
            return d;
        width = width != 0 ? width : s.width;
        height = height != 0 ? height : s.height;
        // With the discard flag, a surface of 4 samples is described with 1, while s.samples stays
        // 4.
        const int samples = (s.discardFlags & kMetalDiscardSamples) != 0 ? 1 : s.samples;
        const int mips = Has(s, kSurfaceCreateMipmap) ? std::max(1, CalculateMipMapCount3D(width, height, s.dimension == kMetalTexture3D ? s.depth : 1)) : 1;
        const MTLTextureUsage usage = Has(s, kMetalSurfaceRandomWrite) ? MTLTextureUsageShaderRead | MTLTextureUsageShaderWrite | MTLTextureUsageRenderTarget
                                                                      : MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;
        FillTextureDescriptor(*d, s.dimension, width, height, s.depth, mips, samples, format, usage);
        // Comes after the fill so that memoryless storage is what the descriptor ends up with.
        // Such a texture has no system memory behind it, and its contents last only for the pass.
        if (GetGraphicsCaps().hasMemorylessSurfaces && Has(s, kSurfaceMemoryless))
            d->setResourceOptions(MTLResourceOptionsOf(MTLCPUCacheModeDefaultCache, MTLStorageModeMemoryless));
        return d;
    }

    // The main texture, made only when the surface has none or takes its textures from heaps.
    void CreateMainTexture(MetalTextures& textures, RenderSurfaceMetal& s, const MTLTextureDescriptor& d)
    {
        if (s.texture != nullptr && !Has(s, kSurfaceDynamicallyScalable))
            return;
        Release(s.texture);
        if (UsesHeaps(s))
            s.texture = NewHeapTexture(s.textureHeap, d);
        // Reached when heaps aren't used, when the storage is one NewHeapFor refuses, such as
        // memoryless, or when the heap has no room.
        if (s.texture == nullptr)
            s.texture = CreateMetalTexture(d);
        // The ID must follow the new texture, or lookups by ID would still lead to the old one.
        if (s.textureID != 0 && s.texture != nullptr)
            textures.SetTextureForID(TextureID(s.textureID), s.texture);
    }

    // The single-sample 2-D companion: private where the main texture is memoryless.
    MTLTexture* NewResolveTexture(MetalTextures& textures, RenderSurfaceMetal& s, const MTLTextureDescriptor& main)
    {
        // A copy, so the caller's descriptor keeps its sample count. Count and type change
        // together, because a multisampled type doesn't go with a single sample.
        MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(main.copy());
        d->setSampleCount(1);
        d->setTextureType(MTLTextureType2D);
        // A resolve result has to outlast the pass, which memoryless storage can't offer.
        if (d->storageMode() == MTLStorageModeMemoryless)
            d->setResourceOptions(MTLResourceOptionsOf(MTLCPUCacheModeDefaultCache, MTLStorageModePrivate));
        MTLTexture* resolve = nullptr;
        // The heap comes first and the shared memory second, so a surface using heaps doesn't look
        // at sharedSurface. If the way chosen gives nothing, a plain texture is made below.
        if (UsesHeaps(s))
            resolve = NewHeapTexture(s.resolveHeap, *d);
        else if (s.sharedSurface != nullptr && GetMetalGlobals().device)
            resolve = GetMetalGlobals().device->newTextureWithDescriptor(d.get(), s.sharedSurface, 0);
        if (resolve == nullptr)
            resolve = CreateMetalTexture(*d);
        // A main texture labelled "Shadow" gives "Shadow resolved"; without a label there, none is
        // set here.
        if (resolve != nullptr && s.texture != nullptr && !s.texture->label().empty())
            resolve->setLabel(s.texture->label() + " resolved");
        if (resolve != nullptr && s.textureID != 0)
            textures.SetSecondTextureForID(TextureID(s.textureID), resolve);
        return resolve;
    }
}

MTLPixelFormat GetMetalColorSurfaceFormat(uint32_t graphicsFormat, bool sRGB)
{
    const int rt = GraphicsFormatToRenderTextureFormat(graphicsFormat);
    // A row whose entry is 0 returns MTLPixelFormatInvalid at once and doesn't go on to the
    // texture-format path; only formats outside the table do.
    if (rt >= 0 && rt < 29)
        return MTLPixelFormat(kColorFormats[rt][sRGB ? 1 : 0]);
    // A format without a render-texture format renders as the texture format it uploads as.
    const int textureFormat = GraphicsFormatToTextureFormat(graphicsFormat);
    return textureFormat != 0 ? GetMetalPixelFormat(textureFormat, sRGB).pixelFormat : MTLPixelFormatInvalid;
}

MTLPixelFormat GetMetalDepthSurfaceFormat(int depthFormat)
{
    // 0 means no depth, 2 adds stencil, and every other value gives plain 32-bit depth.
    return depthFormat == 0 ? MTLPixelFormatInvalid : depthFormat == 2 ? MTLPixelFormatDepth32Float_Stencil8 : MTLPixelFormatDepth32Float;
}

void ClampSurfaceSampleCount(RenderSurfaceMetal& s)
{
    // Held to 1 to 4, so 0 becomes 1 and 8 becomes 4. A count the device doesn't support becomes 4
    // as well, for example 3. Without a device the clamped value stands.
    int samples = std::clamp(s.samples, 1, 4);
    const MTLDevice* device = GetMetalGlobals().device.get();
    if (device != nullptr && !device->supportsTextureSampleCount(NSUInteger(samples)))
        samples = 4;
    s.samples = samples;
}

bool CreateColorTextures(MetalTextures& textures, RenderSurfaceMetal& s, uint32_t format, int width, int height)
{
    // Stored before any return, because RecreateScaledSurface passes it back in.
    s.format = format;
    if (Has(s, kSurfaceNoNativeStorage))
        return true;
    const MTLPixelFormat pixelFormat = GetMetalColorSurfaceFormat(format, Has(s, kMetalSurfaceSRGB));
    // The old textures go before the format check, so a call that fails there leaves none behind,
    // and before a heap is asked for their successors.
    Release(s.texture);
    Release(s.resolveTexture);
    if (pixelFormat == MTLPixelFormatInvalid)
        return false;
    MTLRef<MTLTextureDescriptor> d = SurfaceDescriptor(s, pixelFormat, width, height);
    if (!d)
        return false;
    CreateMainTexture(textures, s, *d);
    if (s.samples > 1 && s.texture != nullptr)
        s.resolveTexture = NewResolveTexture(textures, s, *d);
    // A multisampled surface counts as made only with its resolve texture. On failure, whatever
    // was made stays in the record for a later release.
    return s.texture != nullptr && (s.samples <= 1 || s.resolveTexture != nullptr);
}

bool CreateDepthTextures(MetalTextures& textures, RenderSurfaceMetal& s, int depthFormat, int width, int height)
{
    s.format = uint32_t(depthFormat);
    // Changes the record itself, so the surface stays 2-D from here on.
    if (s.dimension == kMetalTexture3D)
        s.dimension = kMetalTexture2D;
    if (Has(s, kSurfaceNoNativeStorage))
        return true;
    Release(s.texture);
    Release(s.resolveTexture);
    Release(s.stencilTexture);
    Release(s.stencilResolveTexture);
    const MTLPixelFormat pixelFormat = GetMetalDepthSurfaceFormat(depthFormat);
    if (pixelFormat == MTLPixelFormatInvalid)
        return true; // a surface without depth
    MTLRef<MTLTextureDescriptor> d = SurfaceDescriptor(s, pixelFormat, width, height);
    if (!d)
        return false;
    CreateMainTexture(textures, s, *d);
    if (s.texture == nullptr)
        return false;
    const bool neverResolve = Has(s, kMetalSurfaceNoOwnResolve);
    const bool canResolve = GetGraphicsCaps().metal.hasMultisampleDepthResolve;
    // A resolve texture that can't be made leaves the field null and doesn't fail the call: once
    // the main texture exists, the result is true.
    if (s.samples > 1 && !neverResolve && canResolve)
        s.resolveTexture = NewResolveTexture(textures, s, *d);
    const bool stencil = MetalPixelFormatCarriesStencil(pixelFormat);
    // The packed format's stencil is the depth texture itself.
    if (stencil)
    {
        // Two fields now hold the same texture and each is released separately, so the second
        // needs a reference of its own; without it the last release would reach a destroyed
        // texture.
        s.stencilTexture = s.texture;
        s.stencilTexture->retain();
        if (s.resolveTexture != nullptr)
            s.stencilResolveTexture = s.resolveTexture, s.stencilResolveTexture->retain();
    }
    // Without depth resolves, a surface that discards its samples renders into a separate
    // single-sample texture instead.
    if (!neverResolve && !canResolve && (s.discardFlags & kMetalDiscardSamples) != 0)
    {
        Release(s.resolveTexture);
        MTLRef<MTLTextureDescriptor> single = MTLRef<MTLTextureDescriptor>::Adopt(d->copy());
        single->setSampleCount(1);
        single->setTextureType(MTLTextureType2D);
        // Made directly and not by NewResolveTexture, so it uses no heap or shared memory and
        // isn't set as the ID's second texture.
        s.resolveTexture = CreateMetalTexture(*single);
        if (s.resolveTexture != nullptr)
            s.resolveTexture->setLabel(s.texture->label());
        if (stencil && s.resolveTexture != nullptr)
        {
            Release(s.stencilResolveTexture);
            s.stencilResolveTexture = s.resolveTexture;
            s.stencilResolveTexture->retain();
        }
    }
    return true;
}

void ReleaseSurfaceTextures(RenderSurfaceMetal& s)
{
    Release(s.texture);
    Release(s.resolveTexture);
    Release(s.stencilTexture);
    Release(s.stencilResolveTexture);
    if (s.sharedSurface != nullptr)
        s.sharedSurface->release(), s.sharedSurface = nullptr;
}

void DestroySurfacePlatform(MetalTextures& textures, RenderSurfaceMetal& s)
{
    // The ID goes first, so that lookups no longer lead to textures whose references are given
    // back below.
    if (s.textureID != 0)
        textures.DeleteTextureID(TextureID(s.textureID));
    ReleaseSurfaceHeaps(s);
    ReleaseSurfaceTextures(s);
}

void ReleaseSurfaceHeaps(RenderSurfaceMetal& s)
{
    Release(s.textureHeap);
    Release(s.resolveHeap);
}

bool ScaledSurfaceSize(const RenderSurfaceMetal& s, float x, float y, int& width, int& height)
{
    // Rounding up keeps a positive size and scale from giving 0, which SurfaceDescriptor would
    // take as full size. A width of 101 at 0.5 is 50.5 and becomes 51.
    width = int(std::ceil(double(s.width) * double(x)));
    height = int(std::ceil(double(s.height) * double(y)));
    // The record isn't changed: the new size has to be in scaledWidth and scaledHeight before
    // RecreateScaledSurface, which reads them there.
    return width != s.scaledWidth || height != s.scaledHeight;
}

void RecreateScaledSurface(MetalTextures& textures, RenderSurfaceMetal& s)
{
    // Read before the release, which nulls the pointers and may destroy the textures along with
    // their labels.
    const bool had = s.texture != nullptr;
    const std::string label = had ? s.texture->label() : std::string();
    const std::string resolveLabel = s.resolveTexture != nullptr ? s.resolveTexture->label() : std::string();
    ReleaseSurfaceTextures(s);
    // s.format holds a graphics format for colour and a depth format for depth, so this branch
    // decides how it is read.
    if (s.colorSurface)
        CreateColorTextures(textures, s, s.format, s.scaledWidth, s.scaledHeight);
    else
        CreateDepthTextures(textures, s, int(s.format), s.scaledWidth, s.scaledHeight);
    if (s.texture != nullptr && !label.empty())
        s.texture->setLabel(label);
    // NewResolveTexture ran before the main label was back, so the resolve label can't be left to
    // it.
    if (s.resolveTexture != nullptr && !resolveLabel.empty())
        s.resolveTexture->setLabel(resolveLabel);
    // The new textures start with undefined contents, so what the old ones held can't be loaded
    // and the next pass has to clear.
    s.needsFirstClear = had;
    s.loadAction = kLoadActionClear;
}
