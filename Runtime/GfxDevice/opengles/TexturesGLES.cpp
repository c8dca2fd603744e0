/*
 * Turns a caller's texture data into GL uploads in a format the device can sample.
 * CreateAndUploadTexture checks the data size, replaces the GL texture when its layout changes,
 * records the new layout in the entry and hands the levels to UploadTextureLevels, which walks
 * them face by face. UploadTextureRegion2D picks a format and converts in the same way for one
 * rectangle, but leaves the entry as it is. Both depend on the device caps, so these have to be
 * filled in before the first upload.
 */
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTextureHooks.h"
#include "Runtime/GfxDevice/opengles/FormatCapsGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/opengles/TexturesGLES"

namespace
{
    bool IsSampleable(uint32_t format)
    {
        return GetGraphicsCaps().IsFormatSupported(format, kFormatUsageSample);
    }

    uint64_t LevelSize(int width, int height, int depth, uint32_t format)
    {
        // A depth of 0 counts as one slice, and the product is formed in 64 bits.
        return ComputeTextureSize(width, height, format) * uint64_t(std::max(depth, 1));
    }

    // The bytes of one face's levels, as the upload walks them.
    uint64_t LevelsSize(int width, int height, int depth, int mipCount, uint32_t format)
    {
        // Each side halves per level and stops at 1. Three levels of 8x8 ASTC 4x4 take 64 + 16 +
        // 16 = 96 bytes, because a 2x2 level still fills a whole block.
        uint64_t size = 0;
        for (int mip = 0; mip < mipCount; ++mip)
            size += LevelSize(std::max(width >> mip, 1), std::max(height >> mip, 1), std::max(depth >> mip, 1), format);
        return size;
    }

    bool Convert(const void* source, uint32_t sourceFormat, void* destination, uint32_t destinationFormat, int width, int height, int depth)
    {
        // A missing hook and a hook that returns false end in the same logged error; the
        // destination must not be uploaded after either.
        const auto converter = GetGfxDeviceTextureHooks().convertLevel;
        if (converter != nullptr && converter(source, sourceFormat, destination, destinationFormat, width, height, depth))
            return true;
        TRELM_ERROR("Cannot convert texture data from format %s (%u) to %s (%u); the level is not uploaded",
            GetFormatString(sourceFormat).c_str(), sourceFormat, GetFormatString(destinationFormat).c_str(), destinationFormat);
        return false;
    }
}

uint32_t GetUploadFormatGLES(uint32_t format)
{
    // The chain comes from a constant table; the step limit only guards against a loop in it.
    for (int step = 0; format != 0 && step < kGraphicsFormatCount; ++step)
    {
        // Tested before stepping along the chain, so a sampleable format comes back unchanged.
        if (IsSampleable(format))
            return format;
        format = GetGraphicsFormatDesc(format).fallbackFormat;
    }
    return 0;
}

int64_t CreateAndUploadTexture(GfxDeviceGLES& device, TextureGLES& entry, uint32_t format, const void* data, size_t dataSize, size_t sliceSize,
    int width, int height, int depthOrSlices, int mipCount)
{
    ApiGLES& api = device.GetApi();
    uint32_t dimension = DimensionFromTarget(entry.target);
    const bool array = dimension == 5 || dimension == 6;
    int faces = 1;
    int depth = depthOrSlices;
    if (dimension == 4)
    {
        // A cube has six faces whatever depthOrSlices says.
        faces = 6;
        depth = 1;
    }
    else if (array)
    {
        // Array slices are walked as faces, each with its own mip chain sliceSize after the
        // previous one. Depth stays 1 so that the slice count is not halved per level, as the
        // depth of a 3-D texture is.
        faces = depthOrSlices;
        depth = 1;
    }
    // Every level of every face is read from the data: data short of them is refused whole.
    const uint64_t needed = uint64_t(std::max(faces - 1, 0)) * sliceSize + LevelsSize(width, height, depth, std::max(mipCount, 1), format);
    // The last face needs its levels but no padding up to sliceSize. A 2x2 RGBA8 cube with two
    // levels and faces 20 bytes apart needs 5 * 20 + (16 + 4) = 120 bytes. The check comes before
    // any bind or delete, so a refusal leaves the entry untouched.
    TRELM_ERROR_FAIL_COND_V(needed > dataSize, -1, "Texture data of %llu bytes is too small for %d faces of %d levels of %dx%dx%d in format %s (%llu bytes); nothing is uploaded",
        static_cast<unsigned long long>(dataSize), faces, std::max(mipCount, 1), width, height, depth, GetFormatString(format).c_str(),
        static_cast<unsigned long long>(needed));
    const uint32_t upload = GetUploadFormatGLES(format);
    // Storage once allocated may be immutable: another layout replaces the GL texture, the same
    // one is written in place.
    const int entryDepth = dimension == 4 ? 6 : depthOrSlices;
    // An internalFormat of 0 marks an entry without storage, whose name can be used as it is. When
    // no upload format exists, the old texture is kept.
    if (upload != 0 && entry.internalFormat != 0
        && (entry.format != upload || entry.width != width || entry.height != height || entry.depth != entryDepth || entry.mipCount != std::max(mipCount, 1)))
    {
        // GL may hand out a deleted name again, so the device lets go of the old one before the
        // delete.
        device.UnbindTexture(entry.name);
        api.DeleteTexture(entry.name);
        if (entry.imageView != 0)
        {
            device.UnbindTexture(entry.imageView);
            api.DeleteTexture(entry.imageView);
        }
        // The right side reads entry.target before the assignment overwrites it; the remaining
        // fields return to their defaults and are filled in below.
        entry = TextureGLES{api.GenTexture(), entry.target};
    }
    device.BindTextureOnUnit0(entry.name, entry.target);
    if (upload == 0)
    {
        printf_console("No supported upload format found for format %s (%d)\n", GetFormatString(format).c_str(), int(format));
        return -1;
    }
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // The swizzle belongs to the channel layout of the requested format, so it is set just when
    // the data goes up unconverted.
    if (upload == format && GetGraphicsCaps().gles.hasTextureSwizzle && !IsPacked16BitColorFormat(format))
        api.SetTextureSwizzle(entry.target, int(desc.swizzle[0]), int(desc.swizzle[1]), int(desc.swizzle[2]), int(desc.swizzle[3]));

    // The entry keeps the upload format, not the requested one. A second ASTC upload that falls
    // back to RGBA8 therefore compares RGBA8 with RGBA8 and reuses the texture.
    entry.format = upload;
    entry.width = width;
    entry.height = height;
    entry.depth = depthOrSlices;
    entry.mipCount = std::max(mipCount, 1);
    entry.internalFormat = api.GetTranslation().GetFormatRow(upload).internalFormat;
    if (IsCompressedFormat(format) && !IsSampleable(format))
        printf_console("WARNING: %s format is not supported, decompressing texture\n", GetFormatString(format).c_str());

    // Arrays take this path whatever their format's flag says. The returned level count replaces
    // the requested one and bounds the upload loop below.
    if (array || (api.GetTranslation().GetFormatRow(upload).flags & kFormatUseStorage) != 0)
        entry.mipCount = api.CreateTexture(entry.name, entry.target, upload, mipCount, 1, width, height, depthOrSlices);
    // Set after CreateTexture, which receives the caller's depthOrSlices; 6 is the value
    // entryDepth is compared with on the next upload.
    if (dimension == 4)
        entry.depth = 6;

    if (upload == format)
        return UploadTextureLevels(device, entry.name, entry.target, faces, format, data, sliceSize, upload, width, height, depth, entry.mipCount, nullptr);

    // One top level in the upload format: it is at least as large as every level converted into it.
    const uint64_t scratchSize = std::max(LevelSize(width, height, depth, upload), LevelSize(width, height, depth, format));
    // For 8x8 ASTC 4x4 converted to RGBA8 this is max(256, 64) = 256 bytes, reused by each level
    // in turn.
    void* scratch = TRELM_MALLOC(kMemTempAlloc, size_t(scratchSize));
    const int64_t bytes = UploadTextureLevels(device, entry.name, entry.target, faces, format, data, sliceSize, upload, width, height, depth, entry.mipCount, scratch);
    // A failed conversion shows up as a smaller byte count, not as an early return, so the scratch
    // memory is freed on that path too.
    TRELM_FREE(kMemTempAlloc, scratch);
    return bytes;
}

int64_t UploadTextureLevels(GfxDeviceGLES& device, uint32_t glName, uint32_t target, int faceCount, uint32_t sourceFormat, const void* data,
    size_t sliceSize, uint32_t uploadFormat, int width, int height, int depth, int mipCount, void* scratch)
{
    ApiGLES& api = device.GetApi();
    const bool convert = sourceFormat != uploadFormat;
    int64_t bytes = 0;
    for (int face = 0; face < faceCount; ++face)
    {
        // Faces are found by sliceSize, not by where the previous face's levels ended, so padding
        // between them is skipped.
        const uint8_t* source = static_cast<const uint8_t*>(data) + size_t(face) * sliceSize;
        for (int mip = 0; mip < mipCount; ++mip)
        {
            const int w = std::max(width >> mip, 1);
            const int h = std::max(height >> mip, 1);
            const int d = std::max(depth >> mip, 1);
            const void* pixels = source;
            if (convert)
            {
                // Stops at the first level that cannot be converted. Levels already given to GL
                // stay there, and the result counts just those: 0 if the very first one fails.
                if (scratch == nullptr || !Convert(source, sourceFormat, scratch, uploadFormat, w, h, d))
                    return bytes;
                pixels = scratch;
            }
            const uint64_t size = LevelSize(w, h, d, uploadFormat);
            api.UploadTextureLevel(glName, target, face, uploadFormat, mip, w, h, d, GLsizei(size), pixels);
            bytes += int64_t(size);
            // The source advances by the size in its own format, while bytes counts the upload
            // format. A 4x4 ASTC block moves it by 16 although 64 bytes of RGBA8 went to GL.
            source += LevelSize(w, h, d, sourceFormat);
        }
    }
    return bytes;
}

void UploadTextureRegion2D(GfxDeviceGLES& device, const TextureGLES& entry, uint32_t format, const void* data, size_t dataSize, int mip, int x, int y,
    int width, int height)
{
    ApiGLES& api = device.GetApi();
    const uint64_t needed = ComputeTextureSize(width, height, format);
    TRELM_ERROR_FAIL_COND(needed > dataSize, "Texture data of %llu bytes is too small for a region of %dx%d in format %s (%llu bytes); nothing is uploaded",
        static_cast<unsigned long long>(dataSize), width, height, GetFormatString(format).c_str(), static_cast<unsigned long long>(needed));
    device.BindTextureOnUnit0(entry.name, entry.target);
    const uint32_t upload = GetUploadFormatGLES(format);
    if (upload == 0)
    {
        printf_console("No supported upload format found for format %s (%d)\n", GetFormatString(format).c_str(), int(format));
        return;
    }
    if (upload == format)
    {
        api.UploadTextureRegion(entry.name, entry.target, format, mip, x, y, 0, width, height, 1, GLsizei(ComputeTextureSize(width, height, format)), data);
        return;
    }
    // From here on the region is converted. The offset and extent are in pixels, so they hold for
    // both formats and just the byte size is computed anew.
    const uint64_t size = ComputeTextureSize(width, height, upload);
    void* converted = TRELM_MALLOC(kMemTempAlloc, size_t(size));
    if (Convert(data, format, converted, upload, width, height, 1))
        api.UploadTextureRegion(entry.name, entry.target, upload, mip, x, y, 0, width, height, 1, GLsizei(size), converted);
    // Reached whether or not the conversion worked; a failed one skips the upload and leaves the
    // texture's old pixels.
    TRELM_FREE(kMemTempAlloc, converted);
}
