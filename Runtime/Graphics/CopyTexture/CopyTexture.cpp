/*
 * Validates a copy between two textures, mirrors it in CPU memory where both sides hold pixels,
 * then queues it on the graphics device. The four overloads share the helpers in
 * CopyTextureDetail: validation first, then a lookup of the CPU bytes, then the device call. The
 * CPU step comes before the device step because it can still refuse the copy when data sizes or
 * formats disagree. The overload that copies all levels of one element is a loop over the
 * single-level overload, so the per-level rules live in one place. Nothing is kept between calls,
 * apart from render textures that validation creates on demand.
 */
#include "Runtime/Graphics/CopyTexture/CopyTexture.h"

#include "Runtime/Graphics/CopyTexture/CopyTextureChecks.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/CopyTexture"

namespace CopyTextureDetail
{
    // Asks the engine's own type records, not C++ RTTI. The static_casts further down are valid
    // only because one of these checks has passed first.
    bool Is(const Texture& texture, const TypeRecord* type) { return texture.IsDerivedFrom(type); }
    // Cube maps take this path too, which is why the store code below handles an image count and
    // not a single image.
    bool Is2DFamily(const Texture& texture) { return Is(texture, Texture2D::GetTypeStatic()); }

    // A render texture must have its device surfaces before it is copied.
    bool Created(Texture& texture)
    {
        // Textures of other types pass untouched, so callers can run this on both sides without
        // knowing their type.
        if (!Is(texture, RenderTexture::GetTypeStatic()))
            return true;
        RenderTexture& target = static_cast<RenderTexture&>(texture);
        // Create() runs only when IsCreated() is false. A copy can therefore create a render
        // texture as a side effect, even if a later check refuses the copy.
        return target.IsCreated() || target.Create();
    }

    // One level of one element of a texture's CPU copy.
    struct ElementLevel
    {
        // Points into the texture's own storage and owns nothing, so it must not be kept beyond
        // the copy. The struct's fields are complete only when GetElementLevel returned true; on
        // false some may already be set.
        uint8_t* pixels = nullptr;
        int textureFormat = 0;
        bool compressed = false;
        int width = 0;
        int height = 0;
        // Bytes of this one level of this one element, not of the whole mip chain.
        uint64_t size = 0;
    };

    // Halves per level, rounding down, and never drops below 1: 6 gives 3 at mip 1 and 1 at mip 2,
    // and still 1 at mip 3 where the shift alone gives 0. The mip must be non-negative, which
    // ValidateElements ensures for the callers here.
    int LevelSize(int size, int mip) { return std::max(1, size >> mip); }

    // False without a CPU copy (render textures, cube-map arrays, dropped pixels) or for an
    // element the level does not hold.
    bool GetElementLevel(Texture& texture, int element, int mip, ElementLevel& out)
    {
        // These are the sizes of the CPU data, while the overloads compare GPU sizes. The two are
        // read separately, so the region copy checks its rectangle against this level again before
        // it blits.
        const int width = texture.GetDataWidth();
        const int height = texture.GetDataHeight();
        out.width = LevelSize(width, mip);
        out.height = LevelSize(height, mip);
        if (Is2DFamily(texture))
        {
            Texture2D& flat = static_cast<Texture2D&>(texture);
            // The store is fetched after this call, not before, so that the pointer is the one the
            // texture holds once unsharing is done. The pixels may be written through it.
            flat.UnshareTextureData();
            SharedTextureData* store = flat.GetSharedTextureData();
            if (store == nullptr || !store->HasData() || element >= store->GetImageCount() || mip >= store->GetMipCount())
                return false;
            out.textureFormat = store->GetFormat();
            out.compressed = SharedTextureData::IsBlockCompressed(out.textureFormat);
            // Images lie one after another, each with its full mip chain, so the address is
            // element times the image size plus the offset of the level inside one image. In a 2x2
            // RGBA32 cube map with one level, face 3 starts at 3 * 16 = byte 48.
            out.pixels = store->GetData() + uint64_t(element) * store->GetImageSize() + SharedTextureData::GetMipOffset(width, height, out.textureFormat, mip);
            out.size = SharedTextureData::GetImageSize(out.width, out.height, out.textureFormat, 1);
            return true;
        }
        const bool array = Is(texture, Texture2DArray::GetTypeStatic());
        const bool volume = Is(texture, Texture3D::GetTypeStatic());
        if (!array && !volume)
            return false;
        // Arrays and volumes both keep their pixels in a PixelBufferTexture, so this cast relies
        // on the type test just above.
        PixelBufferTexture& buffer = static_cast<PixelBufferTexture&>(texture);
        if (buffer.GetImageData() == nullptr)
            return false;
        const uint32_t format = buffer.GetGraphicsFormat();
        out.textureFormat = GraphicsFormatToTextureFormat(format);
        out.compressed = IsCompressedFormat(format);
        // A chain of one level that starts at this level's size, which is the size of the level
        // alone. For a volume it is one depth slice.
        out.size = ComputeMipChainSizeBlocks(out.width, out.height, format, 1);
        if (array)
        {
            // Asking for a chain of mip levels gives the bytes that come before level mip. Each
            // slice holds its own chain: a 4x4 RGBA8 slice with three levels takes 64 + 16 + 4 =
            // 84 bytes, so slice 2, level 1 starts at 168 + 64 = 232.
            out.pixels = buffer.GetImageData() + uint64_t(element) * buffer.GetSliceDataSize() + ComputeMipChainSizeBlocks(width, height, format, mip);
            return true;
        }
        // A depth slice of the level: the volume's levels are 3-D.
        const int depth = static_cast<Texture3D&>(texture).GetDepth();
        // Depth shrinks with the level as width and height do: a volume 4 deep has slices 0 to 3
        // at level 0 but only 0 and 1 at level 1.
        if (element >= LevelSize(depth, mip))
            return false;
        // Here the order is the reverse of an array: whole levels follow one another, and the
        // slices of a level lie together inside it. Slice 2 of a 2x2x4 RGBA8 volume at level 0
        // starts at 2 * 16 = byte 32.
        out.pixels = buffer.GetImageData() + ComputeMipChainSizeBlocks3D(width, height, depth, format, mip) + uint64_t(element) * out.size;
        return true;
    }

    ImageReference ImageOf(const ElementLevel& level)
    {
        // A view over the level's pixels, so a blit into it writes straight to the texture's CPU
        // data. Rows are taken as packed at the level's own width.
        return ImageReference(level.width, level.height, int(GetRowBytesForTextureFormat(level.width, level.textureFormat)), level.textureFormat, level.pixels);
    }

    bool DataSizesMatch(const Texture& src, uint64_t srcSize, uint64_t dstSize)
    {
        if (srcSize == dstSize)
            return true;
        // The comparison is made on 64-bit sizes; they are narrowed to int only for the %i in the
        // message.
        TRELM_ERROR_OBJECT(src.GetInstanceID(), "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? (srcsize=%i dstsize=%i)",
                           int(srcSize), int(dstSize));
        return false;
    }

    // The CPU side of a whole-texture copy; false when the stores' sizes disagree.
    bool CopyWholeCPU(Texture& src, Texture& dst)
    {
        // True means that the device copy may go ahead, not that bytes were moved: pairs of
        // different kinds and textures without CPU pixels also answer true.
        if (Is2DFamily(src) && Is2DFamily(dst))
        {
            Texture2D& from = static_cast<Texture2D&>(src);
            Texture2D& to = static_cast<Texture2D&>(dst);
            from.UnshareTextureData();
            to.UnshareTextureData();
            SharedTextureData* source = from.GetSharedTextureData();
            SharedTextureData* destination = to.GetSharedTextureData();
            if (source == nullptr || destination == nullptr || !source->HasData() || !destination->HasData())
                return true;
            // Compares the size of one image, all its levels included. Equal sizes are enough, as
            // the formats themselves are not compared and the bytes move unconverted.
            if (!DataSizesMatch(src, source->GetImageSize(), destination->GetImageSize()))
                return false;
            // Every image: a cube map's six faces, as the device copies them.
            const int images = std::min(source->GetImageCount(), destination->GetImageCount());
            // Taking the smaller image count keeps the copy inside both stores.
            std::memcpy(destination->GetData(), source->GetData(), size_t(source->GetImageSize() * uint64_t(images)));
            return true;
        }
        // Both sides must be of the same kind, because arrays and volumes order their levels and
        // slices differently and a raw byte copy would scramble one into the other.
        const bool arrays = Is(src, Texture2DArray::GetTypeStatic()) && Is(dst, Texture2DArray::GetTypeStatic());
        const bool volumes = Is(src, Texture3D::GetTypeStatic()) && Is(dst, Texture3D::GetTypeStatic());
        if (!arrays && !volumes)
            return true;
        PixelBufferTexture& from = static_cast<PixelBufferTexture&>(src);
        PixelBufferTexture& to = static_cast<PixelBufferTexture&>(dst);
        if (from.GetImageData() == nullptr || to.GetImageData() == nullptr)
            return true;
        if (!DataSizesMatch(src, from.GetImageDataSize(), to.GetImageDataSize()))
            return false;
        std::memcpy(to.GetImageData(), from.GetImageData(), size_t(from.GetImageDataSize()));
        return true;
    }

    void CompressedWarning(const Texture& texture, bool source, int format)
    {
        // Only logs. The caller decides what follows: the single-level copy refuses, while the
        // region copy goes on with the device.
        TRELM_WARNING_OBJECT(texture.GetInstanceID(), "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (%s texture format %i)",
                             source ? "source" : "destination", format);
    }

    // The element argument of a device copy: 3-D textures address slices as Z.
    int DeviceElement(const Texture& texture, int element) { return texture.GetDimension() == 3 ? 0 : element; }
    int DeviceZ(const Texture& texture, int element) { return texture.GetDimension() == 3 ? element : 0; }

    void DeviceCopyElement(Texture& src, int srcElement, int srcMip, Texture& dst, int dstElement, int dstMip)
    {
        // The device reads these by position: texture, element, mip and mip count of the source,
        // then the same four of the destination.
        const int32_t arguments[8] = {int32_t(src.GetTextureID()), srcElement, srcMip, src.GetMipmapCount(),
                                      int32_t(dst.GetTextureID()), dstElement, dstMip, dst.GetMipmapCount()};
        GetGfxDevice().CopyTextureElement(arguments);
    }

    bool ValidateObjects(Texture* src, Texture* dst)
    {
        // Null checks come before Created, which dereferences its argument, and they log without
        // an instance ID as there is no object to take it from.
        if (src == nullptr)
        {
            TRELM_ERROR("Graphics.CopyTexture called with null source texture");
            return false;
        }
        if (dst == nullptr)
        {
            TRELM_ERROR("Graphics.CopyTexture called with null destination texture");
            return false;
        }
        if (!Created(*src))
        {
            TRELM_ERROR("Graphics.CopyTexture source render texture could not be created.");
            return false;
        }
        if (!Created(*dst))
        {
            TRELM_ERROR("Graphics.CopyTexture destination render texture could not be created.");
            return false;
        }
        return true;
    }

    bool ValidateElements(Texture* src, int srcElement, int srcMip, Texture* dst, int dstElement, int dstMip)
    {
        // Everything below dereferences both pointers, so this must come first.
        if (!ValidateObjects(src, dst))
            return false;
        if (srcMip < 0 || srcMip >= src->GetMipmapCount())
        {
            TRELM_ERROR_OBJECT(src->GetInstanceID(), "Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)", srcMip, src->GetMipmapCount());
            return false;
        }
        if (dstMip < 0 || dstMip >= dst->GetMipmapCount())
        {
            TRELM_ERROR_OBJECT(dst->GetInstanceID(), "Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)", dstMip, dst->GetMipmapCount());
            return false;
        }
        if (srcElement < 0 || srcElement >= src->GetSliceCount())
        {
            TRELM_ERROR_OBJECT(src->GetInstanceID(), "Graphics.CopyTexture called with invalid source element index (got %i, have %i elements/layers)", srcElement,
                               src->GetSliceCount());
            return false;
        }
        if (dstElement < 0 || dstElement >= dst->GetSliceCount())
        {
            TRELM_ERROR_OBJECT(dst->GetInstanceID(), "Graphics.CopyTexture called with invalid destination element index (got %i, have %i elements/layers)", dstElement,
                               dst->GetSliceCount());
            return false;
        }
        // Source and destination may be the same texture as long as the element or the level
        // differs: face 1 to face 2 of one cube map passes, face 2 to face 2 at the same level
        // does not.
        if (srcMip == dstMip && srcElement == dstElement && src->GetTextureID() == dst->GetTextureID())
        {
            TRELM_ERROR_OBJECT(src->GetInstanceID(),
                               "Graphics.CopyTexture called with identical source and destination element (srcElement %i, srcMip %i, dstElement %i, dstMip %i).", srcElement,
                               srcMip, dstElement, dstMip);
            return false;
        }
        return true;
    }

    bool MipCountsMatch(const Texture& src, const Texture& dst)
    {
        if (src.GetMipmapCount() == dst.GetMipmapCount())
            return true;
        TRELM_ERROR_OBJECT(src.GetInstanceID(), "Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)", src.GetMipmapCount(), dst.GetMipmapCount());
        return false;
    }
}

bool CopyTexture(Texture* src, Texture* dst)
{
    using namespace CopyTextureDetail;
    if (!ValidateObjects(src, dst))
        return false;
    if (src->GetDimension() != dst->GetDimension())
    {
        TRELM_ERROR_OBJECT(src->GetInstanceID(), "Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)", src->GetDimension(), dst->GetDimension());
        return false;
    }
    if (src->GetGPUWidth() != dst->GetGPUWidth() || src->GetGPUHeight() != dst->GetGPUHeight() || src->GetSliceCount() != dst->GetSliceCount())
    {
        TRELM_ERROR_OBJECT(src->GetInstanceID(), "Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)", src->GetGPUWidth(),
                           src->GetGPUHeight(), src->GetSliceCount(), dst->GetGPUWidth(), dst->GetGPUHeight(), dst->GetSliceCount());
        return false;
    }
    if (!MipCountsMatch(*src, *dst))
        return false;
    // A texture always matches its own type, size and mip count, so copying it onto itself gets
    // through the checks above and is caught here, before memcpy is given overlapping buffers.
    if (src->GetTextureID() == dst->GetTextureID())
    {
        TRELM_ERROR_OBJECT(src->GetInstanceID(), "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.");
        return false;
    }
    // A refusal here comes before any byte is written and before the device call, so CPU and GPU
    // contents stay as they were.
    if (!CopyWholeCPU(*src, *dst))
        return false;
    GetGfxDevice().CopyTexture(src->GetTextureID(), dst->GetTextureID());
    return true;
}

bool CopyTexture(Texture* src, int srcElement, Texture* dst, int dstElement)
{
    using namespace CopyTextureDetail;
    // Level 0 stands in for all levels, so a bad element is reported once. The order matters:
    // MipCountsMatch takes references and needs the null checks done first.
    if (!ValidateElements(src, srcElement, 0, dst, dstElement, 0) || !MipCountsMatch(*src, *dst))
        return false;
    // Each pass validates again and issues its own device copy, so a 4x4 slice with three levels
    // makes three. The loop stops at the first level that is refused.
    for (int mip = 0; mip < src->GetMipmapCount(); ++mip)
        if (!CopyTexture(src, srcElement, mip, dst, dstElement, mip))
            return false;
    return true;
}

bool CopyTexture(Texture* src, int srcElement, int srcMip, Texture* dst, int dstElement, int dstMip)
{
    using namespace CopyTextureDetail;
    if (!ValidateElements(src, srcElement, srcMip, dst, dstElement, dstMip))
        return false;
    // Sizes are compared at the chosen levels, not at the base. Level 1 of a 256x256 texture can
    // go into level 0 of a 128x128 one.
    const int srcWidth = LevelSize(src->GetGPUWidth(), srcMip), srcHeight = LevelSize(src->GetGPUHeight(), srcMip);
    const int dstWidth = LevelSize(dst->GetGPUWidth(), dstMip), dstHeight = LevelSize(dst->GetGPUHeight(), dstMip);
    if (srcWidth != dstWidth || srcHeight != dstHeight)
    {
        TRELM_ERROR_OBJECT(src->GetInstanceID(), "Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)", srcWidth, srcHeight, dstWidth, dstHeight);
        return false;
    }
    ElementLevel from, to;
    // If either side has no CPU pixels the mirror step is skipped and only the device copies; a
    // destination's CPU data then keeps its old content.
    if (GetElementLevel(*src, srcElement, srcMip, from) && GetElementLevel(*dst, dstElement, dstMip, to))
    {
        // Levels of equal byte size are copied raw, compressed ones included. With different sizes
        // the blit converts between uncompressed formats; a compressed side cannot be converted,
        // so the copy is refused before it reaches the device.
        if (from.size == to.size)
            std::memcpy(to.pixels, from.pixels, size_t(from.size));
        else if (from.compressed || to.compressed)
        {
            CompressedWarning(from.compressed ? *src : *dst, from.compressed, from.compressed ? from.textureFormat : to.textureFormat);
            return false;
        }
        else
            BlitImage(ImageOf(to), ImageOf(from), kImageBlitCopy);
    }
    DeviceCopyElement(*src, DeviceElement(*src, srcElement), srcMip, *dst, DeviceElement(*dst, dstElement), dstMip);
    return true;
}

bool CopyTexture(Texture* src, int srcElement, int srcMip, int srcX, int srcY, int srcWidth, int srcHeight, Texture* dst, int dstElement, int dstMip, int dstX,
                 int dstY)
{
    using namespace CopyTextureDetail;
    if (!ValidateElements(src, srcElement, srcMip, dst, dstElement, dstMip))
        return false;
    // Rules out negative values first, so the fit tests below need to look only at the far edges.
    // A width or height of zero is accepted.
    if (srcX < 0 || srcY < 0 || srcWidth < 0 || srcHeight < 0 || dstX < 0 || dstY < 0)
    {
        TRELM_ERROR_OBJECT(src->GetInstanceID(),
                           "Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, srcWidth %i, srcHeight %i, dstX %i, dstY %i)", srcX, srcY,
                           srcWidth, srcHeight, dstX, dstY);
        return false;
    }
    const int srcLevelWidth = LevelSize(src->GetGPUWidth(), srcMip), srcLevelHeight = LevelSize(src->GetGPUHeight(), srcMip);
    // The sums are made in 64 bits because srcX + srcWidth can exceed the int range for large
    // arguments and would then slip past the comparison.
    if (int64_t(srcX) + srcWidth > srcLevelWidth || int64_t(srcY) + srcHeight > srcLevelHeight || srcX > srcLevelWidth || srcY > srcLevelHeight)
    {
        TRELM_ERROR_OBJECT(src->GetInstanceID(), "Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY %i, srcWidth %i, srcHeight %i, srcMip %i)",
                           srcX, srcY, srcWidth, srcHeight, srcMip);
        return false;
    }
    const int dstLevelWidth = LevelSize(dst->GetGPUWidth(), dstMip), dstLevelHeight = LevelSize(dst->GetGPUHeight(), dstMip);
    // The destination rectangle has the source's width and height, as a region copy does not
    // scale.
    if (int64_t(dstX) + srcWidth > dstLevelWidth || int64_t(dstY) + srcHeight > dstLevelHeight || dstX > dstLevelWidth || dstY > dstLevelHeight)
    {
        TRELM_ERROR_OBJECT(src->GetInstanceID(),
                           "Graphics.CopyTexture called with region not fitting in destination element (dstX %i, dstY %i, srcWidth %i, srcHeight %i, dstMip %i)", dstX, dstY,
                           srcWidth, srcHeight, dstMip);
        return false;
    }
    ElementLevel from, to;
    if (GetElementLevel(*src, srcElement, srcMip, from) && GetElementLevel(*dst, dstElement, dstMip, to))
    {
        // Compressed data only costs the CPU mirror: the warning is logged and the device copy
        // still runs. Otherwise the rectangle must also fit both CPU levels, or the blit is
        // skipped without a message. Both clipped views have the same size, so the blit converts
        // format but does not resize.
        if (from.compressed || to.compressed)
            CompressedWarning(from.compressed ? *src : *dst, from.compressed, from.compressed ? from.textureFormat : to.textureFormat);
        else if (int64_t(srcX) + srcWidth <= from.width && int64_t(srcY) + srcHeight <= from.height && int64_t(dstX) + srcWidth <= to.width
                 && int64_t(dstY) + srcHeight <= to.height)
            BlitImage(ClipImage(ImageOf(to), dstX, dstY, srcWidth, srcHeight), ClipImage(ImageOf(from), srcX, srcY, srcWidth, srcHeight), kImageBlitCopy);
    }
    if (Is(*src, RenderTexture::GetTypeStatic()) && static_cast<RenderTexture&>(*src).HasDepthColorFormat())
    {
        // srcX and srcY need no test: a rectangle as wide and high as the level has already been
        // shown to fit, so it must start at 0. Render textures have no CPU copy, so nothing has
        // been written when this refuses.
        if (srcWidth != srcLevelWidth || srcHeight != srcLevelHeight || dstX != 0 || dstY != 0)
        {
            TRELM_ERROR_OBJECT(src->GetInstanceID(), "Graphics.CopyTexture called with depth resource with region not fitting whole subresource");
            return false;
        }
        DeviceCopyElement(*src, srcElement, srcMip, *dst, dstElement, dstMip);
        return true;
    }
    // Ten values for the source (texture, element, mip, mip count, X, Y, Z, width, height, depth)
    // and seven for the destination, which takes its extent from the source. The depth of 1 makes
    // each call copy a single slice.
    const int32_t arguments[17] = {int32_t(src->GetTextureID()), DeviceElement(*src, srcElement), srcMip, src->GetMipmapCount(), srcX, srcY, DeviceZ(*src, srcElement),
                                   srcWidth, srcHeight, 1, int32_t(dst->GetTextureID()), DeviceElement(*dst, dstElement), dstMip, dst->GetMipmapCount(), dstX, dstY,
                                   DeviceZ(*dst, dstElement)};
    GetGfxDevice().CopyTextureRegion(arguments);
    return true;
}
