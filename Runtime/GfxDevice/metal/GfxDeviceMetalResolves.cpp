// Surface resolves into other surfaces' textures, and textures filled by native plug-ins.

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
    RenderSurfaceMetal* Metal(RenderSurfaceBase* s) { return static_cast<RenderSurfaceMetal*>(s); }

    // Byte offsets in the texture-update record of the first and the second version (the version
    // byte at 0, the plug-in's part from byte 8, its data pointer first).
    struct UpdateLayout
    {
        size_t texture, format, width, height, bytesPerPixel;
        int beginEvent, endEvent;
    };
    constexpr UpdateLayout kFirstVersion = {20, 24, 28, 32, 36, 7, 8};
    constexpr UpdateLayout kSecondVersion = {16, 28, 32, 36, 40, 9, 10};
    constexpr size_t kDataOffset = 8;

    template<class T> T Read(const uint8_t* record, size_t offset)
    {
        T value;
        std::memcpy(&value, record + offset, sizeof(value));
        return value;
    }
    template<class T> void Write(uint8_t* record, size_t offset, T value) { std::memcpy(record + offset, &value, sizeof(value)); }

    // A blit of slice 0, level 0 of from at width x height into slice 0, level 0 of to.
    void BlitLevel0(MTLBlitCommandEncoder* blit, MTLTexture* from, MTLTexture* to, int width, int height)
    {
        if (blit == nullptr || from == nullptr || to == nullptr || width <= 0 || height <= 0)
            return;
        const NSUInteger w = std::min<NSUInteger>({NSUInteger(width), from->width(), to->width()});
        const NSUInteger h = std::min<NSUInteger>({NSUInteger(height), from->height(), to->height()});
        blit->copyFromTexture(from, 0, 0, MTLOrigin{}, MTLSize{w, h, 1}, to, 0, 0, MTLOrigin{});
    }

    int ScaledOr(int scaled, int size) { return scaled != 0 ? scaled : size; }
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* sourceBase, RenderSurfaceBase* destinationBase)
{
    RenderSurfaceMetal* source = Metal(sourceBase);
    RenderSurfaceMetal* destination = Metal(destinationBase);
    if (source == nullptr || destination == nullptr)
        return;
    MTLTexture* from = source->resolveTexture != nullptr ? source->resolveTexture : source->texture;
    auto take = [&](MTLTexture* texture) {
        if (texture == nullptr || texture == destination->texture)
            return;
        texture->retain();
        if (destination->texture != nullptr)
            destination->texture->release();
        destination->texture = texture;
        if (destination->textureID != 0)
            m_Textures.SetTextureForID(TextureID(destination->textureID), texture);
    };
    // A memoryless surface keeps nothing past its pass: the destination takes its texture.
    if ((source->flags & kSurfaceMemoryless) != 0)
        return take(from);
    if (source->resolveSurface != nullptr)
    {
        // Resolved by the open pass itself: the attachment's resolve texture is the result.
        const MTLRenderPassDescriptor* pass = GetCommandState().m_PassDescriptor.get();
        const RenderTargetSetup& t = GetCommandState().m_Targets;
        for (uint32_t i = 0; pass != nullptr && i < t.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
            if (t.color[i] == sourceBase)
                if (const MTLRenderPassColorAttachmentDescriptor* a = pass->colorAttachments().peek(i))
                    return take(a->resolveTexture());
        return;
    }
    FinishCurrentPass(true);
    ClearUnrenderedSurface(*destination);
    BlitLevel0(GetBlitEncoder(), from, destination->texture, ScaledOr(source->scaledWidth, source->width), ScaledOr(source->scaledHeight, source->height));
    EndBlitEncoder();
}

void GfxDeviceMetal::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase* destinationBase)
{
    RenderSurfaceMetal* destination = Metal(destinationBase);
    RenderSurfaceMetal* depth = Metal(GetCommandState().m_Targets.depth);
    if (destination == nullptr || depth == nullptr)
        return;
    FinishCurrentPass(true);
    ClearUnrenderedSurface(*destination);
    BlitLevel0(GetBlitEncoder(), depth->texture, destination->texture, ScaledOr(depth->scaledWidth, depth->width), ScaledOr(depth->scaledHeight, depth->height));
    EndBlitEncoder();
}

void GfxDeviceMetal::IssuePluginCustomTextureUpdate(GfxPluginCallback callback, const void* parameters)
{
    if (callback == nullptr || parameters == nullptr)
        return;
    // The plug-in writes the record it is given.
    uint8_t* record = static_cast<uint8_t*>(const_cast<void*>(parameters));
    const UpdateLayout& layout = record[0] == 0 ? kFirstVersion : kSecondVersion;
    const TextureID id = TextureID(Read<uint32_t>(record, layout.texture));
    const MetalTextureEntry* entry = m_Textures.Find(id);
    if (entry == nullptr || entry->texture == nullptr)
        return;
    const MTLTexture& texture = *entry->texture;
    const int format = GetEngineFormatForMetalPixelFormat(texture.pixelFormat());
    Write<uint32_t>(record, layout.format, uint32_t(format));
    Write<uint32_t>(record, layout.width, uint32_t(texture.width()));
    Write<uint32_t>(record, layout.height, uint32_t(texture.height()));
    Write<uint32_t>(record, layout.bytesPerPixel, GetRowBytesForTextureFormat(1, format));
    Write<void*>(record, kDataOffset, nullptr);
    callback(layout.beginEvent, record + kDataOffset);
    // The plug-in may have deleted or remade the texture: it is looked up again, and its data is
    // taken as the texture now is.
    const void* data = Read<void*>(record, kDataOffset);
    const MetalTextureEntry* after = m_Textures.Find(id);
    if (data != nullptr && after != nullptr && after->texture != nullptr)
    {
        const int width = int(after->texture->width()), height = int(after->texture->height());
        const int current = GetEngineFormatForMetalPixelFormat(after->texture->pixelFormat());
        const size_t size = size_t(GetRowBytesForTextureFormat(width, current)) * size_t(height);
        // sRGB data unless the player renders in linear colour space.
        const uint32_t graphics = uint32_t(GetGraphicsFormat(current, !GetActiveColorSpaceLinear()));
        UploadTextureSubData2D(id, data, size, 0, 0, 0, width, height, int(graphics), 0);
    }
    callback(layout.endEvent, record + kDataOffset);
}
