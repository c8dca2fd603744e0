// Pixels out of the current render target: screenshots of the back buffer, ReadPixels into an
// engine image and grabs into a render texture. Each ends the pass, submits the frame and waits
// for the GPU, then reads the texture on the CPU (the grab blits where the formats match).

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Logging/LogTiers.h"

#include <vector>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/TextureReadbackMetal"

namespace
{
    constexpr const char* kWriteOnlyBackBuffer = "Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only Backbuffer' in PlayerSettings.";
    constexpr int kFormatRGBA32 = 4;

    RenderSurfaceMetal* Metal(RenderSurfaceBase* s) { return static_cast<RenderSurfaceMetal*>(s); }
    MTLTexture* ReadTexture(const RenderSurfaceMetal& s) { return s.resolveTexture != nullptr ? s.resolveTexture : s.texture; }
}

// The next pass keeps what the read-back saw instead of clearing it.
void GfxDeviceMetalBase::KeepTargetContents()
{
    MetalCommandState& c = m_Command;
    RenderTargetSetup& t = c.m_Targets;
    if (t.colorCount > 0 && t.color[0] != nullptr)
        t.color[0]->loadAction = kLoadActionLoad;
    if (t.depth != nullptr)
        t.depth->loadAction = kLoadActionLoad;
    for (uint8_t& load : t.colorLoadAction)
        load = kLoadActionLoad;
    t.depthLoadAction = kLoadActionLoad;
}

bool GfxDeviceMetalBase::ReadSurfacePixels(RenderSurfaceBase* surface, int x, int y, int width, int height, std::vector<uint8_t>& pixels, ImageReference& image)
{
    RenderSurfaceMetal* s = Metal(surface);
    MTLTexture* texture = s != nullptr ? ReadTexture(*s) : nullptr;
    if (texture == nullptr || width <= 0 || height <= 0)
        return false;
    KeepTargetContents();
    FinishCurrentPass(true);
    Commit(kCommitWaitCompleted);
    // Engine images are stored bottom row first, textures top row first: unless the projection
    // is inverted the region is mirrored and its rows read last first.
    const bool mirrored = !GetBuiltinState().invertProjection;
    if (mirrored)
        y = int(texture->height()) - y - height;
    if (x < 0 || y < 0 || NSUInteger(x) + NSUInteger(width) > texture->width() || NSUInteger(y) + NSUInteger(height) > texture->height())
        return false;
    if (texture->isFramebufferOnly())
    {
        TRELM_ERROR("%s", kWriteOnlyBackBuffer);
        return false;
    }
    const int format = GetEngineFormatForMetalPixelFormat(texture->pixelFormat());
    // The engine format must hold the texels as they are: the bytes are read unconverted.
    TRELM_ERROR_FAIL_COND_V(GetBytesPerPixelForTextureFormat(format) != GetMetalPixelFormatBytesPerPixel(texture->pixelFormat()), false,
        "Metal: pixels of pixel format %u cannot be read back", unsigned(texture->pixelFormat()));
    const uint32_t rowBytes = GetRowBytesForTextureFormat(width, format);
    pixels.assign(size_t(rowBytes) * size_t(height), 0);
    const MTLRegion region = MTLRegionMake2D(NSUInteger(x), NSUInteger(y), NSUInteger(width), NSUInteger(height));
    const int face = m_Command.m_Targets.cubeFace;
    if (s->dimension == 4 && face >= 0)
        texture->getBytes(pixels.data(), rowBytes, NSUInteger(rowBytes) * NSUInteger(height), region, 0, NSUInteger(face));
    else
        texture->getBytes(pixels.data(), rowBytes, region, 0);
    image.Init(width, height, mirrored ? -int(rowBytes) : int(rowBytes), format, mirrored ? pixels.data() + size_t(rowBytes) * size_t(height - 1) : pixels.data());
    return image.GetImageData() != nullptr;
}

bool GfxDeviceMetalBase::ReadPixels(ImageReference* image, int x, int y, int width, int height, int destinationX, int destinationY)
{
    RenderSurfaceBase* color = m_Command.m_Targets.colorCount > 0 ? m_Command.m_Targets.color[0] : nullptr;
    if (image == nullptr || color == nullptr)
        return false;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || color->width < x + width || color->height < y + height)
    {
        TRELM_ERROR("Reading pixels out of bounds of the current active render texture");
        return false;
    }
    if ((color->flags & kSurfaceMemoryless) != 0)
        return false;
    std::vector<uint8_t> pixels;
    ImageReference read;
    if (!ReadSurfacePixels(color, x, y, width, height, pixels, read))
        return false;
    BlitImageAt(*image, destinationX, destinationY, read);
    return true;
}

void GfxDeviceMetalBase::CaptureScreenshot(int x, int y, int width, int height, uint8_t* out)
{
    std::vector<uint8_t> pixels;
    ImageReference read;
    if (out == nullptr || !ReadSurfacePixels(&m_BackBufferColorSurface, x, y, width, height, pixels, read))
        return;
    BlitImage(ImageReference(width, height, width * 4, kFormatRGBA32, out), read, kImageBlitCopy);
}

void GfxDeviceMetalBase::GrabIntoRenderTexture(RenderSurfaceBase* destination, int x, int y, int width, int height)
{
    MetalCommandState& c = m_Command;
    RenderSurfaceMetal* source = c.m_Targets.colorCount > 0 ? Metal(c.m_Targets.color[0]) : nullptr;
    RenderSurfaceMetal* target = Metal(destination);
    MTLTexture* from = source != nullptr ? ReadTexture(*source) : nullptr;
    MTLTexture* to = target != nullptr ? target->texture : nullptr;
    if (from == nullptr || to == nullptr || width <= 0 || height <= 0)
        return;
    if (from->isFramebufferOnly())
    {
        TRELM_ERROR("%s", kWriteOnlyBackBuffer);
        return;
    }
    if (c.m_Targets.depth != nullptr && (c.m_Targets.depth->flags & kSurfaceMemoryless) != 0)
    {
        // A grab needs the depth stored: the main display stops making its depth memoryless. Only
        // a setting of "always" is the user's to change; automatic gives way without a word.
        const GfxDeviceMetalPlatformHooks& hooks = GetGfxDeviceMetalPlatformHooks();
        if (hooks.memorylessDepthForced != nullptr && hooks.memorylessDepthForced())
            TRELM_WARNING("Metal: Cannot grab pixels into RenderTexture if current render target is framebuffer with memoryless depth, because this would require depth store (In PlayerSettings change Memoryless Depth to 'Unused' or 'Automatic')");
        if (hooks.setMainDisplayMemorylessDepth != nullptr)
            hooks.setMainDisplayMemorylessDepth(false);
        return;
    }
    KeepTargetContents();
    if (GetGraphicsCaps().metal.hasDeferredStoreActions && source->samples > 1 && c.m_Targets.depthStoreAction == kStoreActionDontCare)
    {
        c.m_Targets.depthStoreAction = kStoreActionStore;
        if (c.m_Targets.depth != nullptr)
            c.m_Targets.depth->storeAction = kStoreActionStore;
    }
    // y counts from the bottom; the screen's texture rows run top down, a render texture drawn
    // through the inverted projection holds them as counted (ReadSurfacePixels reads the same way).
    const NSUInteger fromY = NSUInteger(GetBuiltinState().invertProjection ? y : int(from->height()) - y - height);
    const bool inside = x >= 0 && y >= 0 && NSUInteger(x) + NSUInteger(width) <= from->width() && y + height <= int(from->height()) &&
        NSUInteger(width) <= to->width() && NSUInteger(height) <= to->height();
    if (!inside)
    {
        TRELM_ERROR("Metal: a grab of %dx%d at (%d, %d) lies outside its source or destination", width, height, x, y);
        return;
    }
    if (from->pixelFormat() == to->pixelFormat())
    {
        FinishCurrentPass(true);
        if (MTLBlitCommandEncoder* blit = GetBlitEncoder())
            blit->copyFromTexture(from, 0, 0, MTLOrigin{NSUInteger(x), fromY, 0}, MTLSize{NSUInteger(width), NSUInteger(height), 1}, to, 0, 0, MTLOrigin{});
        EndBlitEncoder();
    }
    else if (x == 0 && y == 0 && CanRenderToMetalPixelFormat(to->pixelFormat()) && NSUInteger(width) == to->width() && NSUInteger(height) == to->height() &&
             source->textureID != 0 && target->textureID != 0)
    {
        // The whole target into a renderable format: drawn by the copy shader.
        CopyTexture(TextureID(source->textureID), TextureID(target->textureID));
    }
    else
    {
        // Converted on the CPU into the destination's own format, top row first as the
        // destination holds it.
        const int format = GetEngineFormatForMetalPixelFormat(to->pixelFormat());
        if (!IsValidImage(width, height, format) || GetBytesPerPixelForTextureFormat(format) != GetMetalPixelFormatBytesPerPixel(to->pixelFormat()))
        {
            TRELM_ERROR("Metal: cannot grab pixels into a render texture of pixel format %u", unsigned(to->pixelFormat()));
            return;
        }
        std::vector<uint8_t> pixels;
        ImageReference read;
        if (!ReadSurfacePixels(source, x, y, width, height, pixels, read))
            return;
        const uint32_t rowBytes = GetRowBytesForTextureFormat(width, format);
        std::vector<uint8_t> converted(size_t(rowBytes) * size_t(height));
        const ImageReference into(width, height, int(rowBytes), format, converted.data());
        GetBuiltinState().invertProjection ? BlitImageAt(into, 0, 0, read) : BlitImageAtFlipped(into, 0, 0, read);
        to->replaceRegion(MTLRegionMake2D(0, 0, NSUInteger(width), NSUInteger(height)), 0, 0, converted.data(), rowBytes, NSUInteger(rowBytes) * NSUInteger(height));
    }
    FinishCurrentPass(true);
    target->loadAction = kLoadActionLoad;
}
