// The Metal device's texture operations over MetalTextures (TexturesMetal.h): whole uploads of
// every dimension, region updates, the staged path job threads drive, native textures and the
// sampler settings of an entry.

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDeviceTextureHooks.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/GfxDeviceMetalTextures"

namespace
{
    constexpr int kMaxArraySlices = 2048;

    // The sizes a texture's file gives, bounded before anything is allocated for them.
    bool SizeIsAllowed(TextureID texture, int dimension, int width, int height, int depth)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // Only volumes and 2D arrays may have depth; for every other dimension, cubes included,
        // the depth has to be exactly 1.
        const int maxDepth = dimension == kMetalTexture3D ? caps.metal.max3DTextureSize : dimension == kMetalTexture2DArray ? kMaxArraySlices : 1;
        const bool allowed = width > 0 && height > 0 && width <= caps.maxTextureSize && height <= caps.maxTextureSize && depth > 0 && depth <= maxDepth;
        TRELM_ERROR_FAIL_COND_V(!allowed, false, "Metal: texture %u of %dx%dx%d exceeds what the device can hold; nothing is uploaded", texture, width, height, depth);
        return true;
    }

    bool IsPVRTCOrASTC(uint32_t format)
    {
        // The ranges below are in the numbering of texture formats, not graphics formats, so the
        // format is translated first. FinishUpload uses the answer to leave these formats out of
        // its blit.
        const int textureFormat = GraphicsFormatToTextureFormat(format);
        return (textureFormat >= 30 && textureFormat <= 33) || (textureFormat >= 48 && textureFormat <= 53) || (textureFormat >= 66 && textureFormat <= 71);
    }

    // The handle the staged path hands out between creation and the end of the upload.
    struct MetalUploadHandle
    {
        MTLTexture* texture = nullptr;
        uint32_t value = 0;
    };

    // The texture store knows the device only as an untyped pointer; these two turn it back into
    // the device, so the store can open and close the blit encoder when it has copies to make.
    MTLBlitCommandEncoder* GetBlit(void* device) { return static_cast<GfxDeviceMetal*>(device)->GetBlitEncoder(); }
    void EndBlit(void* device) { static_cast<GfxDeviceMetal*>(device)->EndBlitEncoder(); }
}

// The pointer must be a GfxDeviceMetal: it is cast unchecked here, and again in the two callbacks
// it is passed on to.
void GfxDeviceMetal::FlushPendingTextureCopies(void* device)
{
    GfxDeviceMetal& metal = *static_cast<GfxDeviceMetal*>(device);
    metal.m_Textures.FlushPendingTextureCopies(&GetBlit, &EndBlit, device);
}

// Has the GPU rearrange a filled texture for its own access. It tests the converted format, the
// one the texture really holds, not the format the data came in.
void GfxDeviceMetal::FinishUpload(const TextureUploadMetal& upload)
{
    if (!upload.texture || IsPVRTCOrASTC(upload.convertedFormat) || !GetGraphicsCaps().metal.hasOptimizeContentsForGPUAccess)
        return;
    // A Metal command buffer can have only one encoder open at a time, so the current pass is
    // finished before the blit encoder is asked for.
    FinishCurrentPass(true);
    if (MTLBlitCommandEncoder* blit = GetBlitEncoder())
        blit->optimizeContentsForGPUAccess(upload.texture.get());
    EndBlitEncoder();
}

// The shared path of the whole uploads, done in one call: check, create, fill, finish, register.
// The staged path runs the same steps through separate methods.
bool GfxDeviceMetal::UploadTexture(TextureUploadMetal& upload)
{
    if (!SizeIsAllowed(upload.textureID, upload.dimension, upload.width, upload.height, upload.depth))
        return false;
    if (!m_Textures.CreateTextureForUpload(upload))
        return false;
    // A failed fill doesn't undo the texture: it is still finished and registered under its ID,
    // and only the return value tells of the failure.
    const bool filled = m_Textures.FillTexture(upload);
    FinishUpload(upload);
    m_Textures.RegisterUpload(upload);
    return filled;
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int dimension, const void* data, size_t size, int width, int height, int format, int mipCount,
    uint32_t flags, int)
{
    // An empty texture is skipped quietly, while a negative size goes on to SizeIsAllowed, which
    // logs an error.
    if (width == 0 || height == 0)
        return;
    TextureUploadMetal upload;
    upload.textureID = texture, upload.data = static_cast<const uint8_t*>(data), upload.size = size;
    upload.width = width, upload.height = height, upload.depth = 1, upload.mipCount = mipCount;
    upload.dimension = dimension, upload.sourceFormat = uint32_t(format), upload.flags = flags;
    UploadTexture(upload);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const void* data, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount,
    uint32_t flags)
{
    TextureUploadMetal upload;
    // size covers all the data and sliceSize one face. The depth stays 1, since the six faces come
    // from the dimension and SizeIsAllowed refuses a deeper cube.
    upload.textureID = texture, upload.data = static_cast<const uint8_t*>(data), upload.size = size, upload.sliceSize = faceDataSize;
    upload.width = upload.height = faceSize, upload.depth = 1, upload.mipCount = mipCount;
    upload.dimension = kMetalTextureCube, upload.sourceFormat = uint32_t(format), upload.flags = flags;
    UploadTexture(upload);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount,
    uint32_t flags)
{
    TextureUploadMetal upload;
    upload.textureID = texture, upload.data = static_cast<const uint8_t*>(data), upload.size = size;
    upload.width = width, upload.height = height, upload.depth = depth, upload.mipCount = mipCount;
    // Volume textures are never sRGB.
    upload.dimension = kMetalTexture3D, upload.sourceFormat = GetLinearFormat(uint32_t(format)), upload.flags = flags;
    UploadTexture(upload);
}

// size: the bytes of one slice, as the texture classes pass it.
void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount,
    uint32_t flags)
{
    // The product is taken in 64 bits: 6 slices of 4096 bytes make 24576. A depth below 1 counts
    // as one slice here, but SizeIsAllowed still refuses it later.
    const uint64_t total = uint64_t(size) * uint64_t(std::max(depth, 1));
    // Can only be true where size_t is narrower than 64 bits; there the cast below would cut the
    // total short.
    if (total > SIZE_MAX)
        return;
    TextureUploadMetal upload;
    upload.textureID = texture, upload.data = static_cast<const uint8_t*>(data), upload.size = size_t(total), upload.sliceSize = size;
    upload.width = width, upload.height = height, upload.depth = depth, upload.mipCount = mipCount;
    upload.dimension = kMetalTexture2DArray, upload.sourceFormat = uint32_t(format), upload.flags = flags;
    UploadTexture(upload);
}

// Cube-map arrays are not claimed by this device (no support flag): nothing is made, as the
// texture classes expect of a dimension the device lacks.
void GfxDeviceMetal::UploadTextureCubeArray(TextureID, const void*, size_t, int, int, int, int, uint32_t) {}

// Writes one rectangle of one level of an existing texture. Everything is checked before any pixel
// is written, so a refused region leaves the texture as it was.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int mip, int x, int y, int width, int height, int format,
    uint32_t flags)
{
    MetalTextureEntry* entry = m_Textures.Find(texture);
    if (entry == nullptr || entry->texture == nullptr || data == nullptr)
        return;
    MTLTexture& target = *entry->texture;
    // A region that covers the whole of a single-level texture goes through the full upload, so it
    // isn't held to the pixel format the texture has now.
    if (x == 0 && y == 0 && mip == 0 && target.mipmapLevelCount() == 1 && NSUInteger(width) == target.width() && NSUInteger(height) == target.height())
    {
        UploadTexture2D(texture, kMetalTexture2D, data, size, width, height, format, 1, flags, 0);
        return;
    }
    const uint32_t source = uint32_t(format);
    const MetalUploadFormat choice = GetMetalUploadFormat(source);
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(source);
    const bool levelExists = mip >= 0 && NSUInteger(mip) < target.mipmapLevelCount();
    // A missing level counts as 0x0, so the texture is never asked about a level it lacks and the
    // error message still has sizes to print.
    const NSUInteger levelWidth = levelExists ? target.levelWidth(NSUInteger(mip)) : 0, levelHeight = levelExists ? target.levelHeight(NSUInteger(mip)) : 0;
    // Compressed formats are written in whole blocks, so the corner must lie on a block edge: with
    // 4x4 blocks, x = 8 passes and x = 6 doesn't. The size tests come first to keep the remainders
    // from dividing by zero.
    const bool aligned = desc.blockWidth > 0 && desc.blockHeight > 0 && x % desc.blockWidth == 0 && y % desc.blockHeight == 0;
    // The ends are added in 64 bits so that large values can't overflow an int. On a level 128
    // wide, x = 100 with width 28 just fits, and width 32 is refused.
    const bool inside = levelExists && x >= 0 && y >= 0 && width > 0 && height > 0 && uint64_t(x) + uint64_t(width) <= levelWidth
        && uint64_t(y) + uint64_t(height) <= levelHeight && aligned;
    TRELM_ERROR_FAIL_COND(!inside, "Metal: texture %u region (%d, %d) %dx%d is outside level %d (%llux%llu); nothing is uploaded", texture, x, y, width, height,
        mip, static_cast<unsigned long long>(levelWidth), static_cast<unsigned long long>(levelHeight));
    // replaceRegion copies bytes without converting them, so the format the data will be uploaded
    // in must be the one the texture has.
    TRELM_ERROR_FAIL_COND(choice.pixelFormat != target.pixelFormat(), "Metal: texture %u holds another format than the region's %s; nothing is uploaded",
        texture, GetFormatString(source).c_str());
    // Measured in the source format, because the caller's data hasn't been converted yet.
    const uint64_t needed = ComputeTextureSize(width, height, source);
    TRELM_ERROR_FAIL_COND(needed > size, "Metal: texture %u region data of %llu bytes is too small for %dx%d (%llu bytes); nothing is uploaded", texture,
        static_cast<unsigned long long>(size), width, height, static_cast<unsigned long long>(needed));

    const uint32_t converted = choice.contentFormat;
    const void* pixels = data;
    void* scratch = nullptr;
    // Where Metal takes the content in another format, the region is converted into temporary
    // memory sized for that format. The converter is a hook that may be unset, which is handled
    // like a failed conversion.
    if (converted != source)
    {
        scratch = TRELM_MALLOC(kMemTempAlloc, size_t(ComputeTextureSize(width, height, converted)));
        const auto converter = GetGfxDeviceTextureHooks().convertLevel;
        if (converter == nullptr || !converter(data, source, scratch, converted, width, height, 1))
        {
            TRELM_FREE(kMemTempAlloc, scratch);
            TRELM_ERROR("Metal: texture %u region cannot be converted from %s; nothing is uploaded", texture, GetFormatString(source).c_str());
            return;
        }
        pixels = scratch;
    }
    const GraphicsFormatDesc& convertedDesc = GetGraphicsFormatDesc(converted);
    // A row is counted in blocks, rounded up: 10 pixels in 4-wide blocks of 16 bytes are 3 blocks,
    // or 48 bytes. With 1x1 blocks of 4 bytes the same row is 40.
    const NSUInteger rowBytes = NSUInteger((width + convertedDesc.blockWidth - 1) / convertedDesc.blockWidth) * convertedDesc.blockSize;
    // The CPU copies the pixels during this call, so the scratch memory can be freed right after
    // it.
    target.replaceRegion(MTLRegionMake2D(NSUInteger(x), NSUInteger(y), NSUInteger(width), NSUInteger(height)), NSUInteger(mip), pixels, rowBytes);
    if (scratch != nullptr)
        TRELM_FREE(kMemTempAlloc, scratch);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    m_Textures.DeleteTextureID(texture);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, void* native, int)
{
    m_Textures.SetTextureForID(texture, static_cast<MTLTexture*>(native));
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    // A native texture's ID is dropped the same way as that of a texture made here.
    m_Textures.DeleteTextureID(texture);
}

void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    return m_Textures.GetNativeTexturePointer(texture);
}

// The settings must point to a TextureSamplerParams. They are kept in the texture's entry, so
// settings for an ID that has no entry yet are lost.
void GfxDeviceMetal::SetTextureParams(TextureID texture, const void* settings)
{
    MetalTextureEntry* entry = m_Textures.Find(texture);
    if (entry == nullptr || settings == nullptr)
        return;
    const TextureSamplerParams& params = *static_cast<const TextureSamplerParams*>(settings);
    // Each value is clamped before it is narrowed to 8 bits; without that an anisotropy of 256
    // would wrap to 0 instead of staying at 255.
    entry->sampler.filter = uint8_t(std::clamp(params.filterMode, 0, 2));
    entry->sampler.wrapU = uint8_t(std::clamp(params.wrapU, 0, 3));
    entry->sampler.wrapV = uint8_t(std::clamp(params.wrapV, 0, 3));
    entry->sampler.wrapW = uint8_t(std::clamp(params.wrapW, 0, 3));
    entry->sampler.anisotropy = uint8_t(std::clamp(params.anisoLevel, 0, 255));
    // Only depth textures compare (as a colour texture's comparison mode does nothing on
    // OpenGL ES); sampling mode 2 leaves the comparison as it was.
    const MTLPixelFormat format = entry->texture != nullptr ? entry->texture->pixelFormat() : MTLPixelFormatInvalid;
    // An entry without a texture has the invalid format, so it counts as no depth texture and gets
    // no comparison.
    const bool depth = format == MTLPixelFormatDepth16Unorm || format == MTLPixelFormatDepth32Float || format == MTLPixelFormatDepth24Unorm_Stencil8 ||
                       format == MTLPixelFormatDepth32Float_Stencil8;
    // Mode 0 turns comparison on, mode 2 keeps what the entry had and other modes turn it off. It
    // reads the old flags, so it has to run before the next line replaces them.
    const bool compare = depth && (params.samplingMode == 0 || (params.samplingMode == 2 && (entry->sampler.flags & kMetalSamplerCompare) != 0));
    entry->sampler.flags = uint8_t((params.hasMipMap ? 1 : 0) | (compare ? kMetalSamplerCompare : 0));
}

// ---------------------------------------------------------------- staged creation

bool GfxDeviceMetal::CanCreateTextureAsync(TextureID texture, int dimension, bool* flag)
{
    // Only 2D textures under an ID with no entry may take the staged path; replacing an existing
    // texture is left to the whole uploads.
    const bool can = dimension == kMetalTexture2D && m_Textures.Find(texture) == nullptr;
    // The flag is written only for a yes; on a no it keeps the value the caller gave it.
    if (can && flag != nullptr)
        *flag = true;
    return can;
}

// The caller vouches that data holds every level of width x height in the format.
void* GfxDeviceMetal::CreateTextureUploadRecord(TextureID texture, int dimension, const void* data, int width, int height, int format, int mipCount, int)
{
    if (!SizeIsAllowed(texture, dimension, width, height, 1))
        return nullptr;
    // First step of the staged path. The record keeps the caller's pointer, not a copy, so the
    // pixels must live until FillTextureUpload is done. FinishTextureUpload deletes the record.
    TextureUploadMetal* upload = TRELM_NEW(TextureUploadMetal, kMemDefault)();
    upload->textureID = texture, upload->data = static_cast<const uint8_t*>(data);
    // The size is worked out, not passed in: 4x4 at 4 bytes a pixel with 3 levels is 64 + 16 + 4 =
    // 84 bytes. A mip count below 1 is sized as one level.
    upload->size = size_t(ComputeMipChainSize(width, height, uint32_t(format), std::max(mipCount, 1)));
    upload->width = width, upload->height = height, upload->depth = 1, upload->mipCount = mipCount;
    upload->dimension = dimension, upload->sourceFormat = uint32_t(format);
    return upload;
}

// Second step: makes the Metal texture, which is kept in the record, hence the cast that drops
// const. On failure the record stays alive and out isn't written.
bool GfxDeviceMetal::CreateTextureForUploadRecord(const void* record, void** out)
{
    if (record == nullptr)
        return false;
    MetalUploadHandle* handle = TRELM_NEW(MetalUploadHandle, kMemDefault)();
    TextureUploadMetal& upload = *static_cast<TextureUploadMetal*>(const_cast<void*>(record));
    if (!m_Textures.CreateTextureForUpload(upload))
    {
        TRELM_DELETE(handle, kMemDefault);
        return false;
    }
    // The handle is only a token for the caller, to be given back through FreeTextureUploadHandle.
    // With nowhere to put it, it is deleted at once and the texture in the record is unaffected.
    if (out != nullptr)
        *out = handle;
    else
        TRELM_DELETE(handle, kMemDefault);
    return true;
}

// Third step: copies the levels into the texture. It asks for no encoder itself; the blit and the
// registration wait for FinishTextureUpload.
void GfxDeviceMetal::FillTextureUpload(void* record)
{
    if (record != nullptr)
        m_Textures.FillTexture(*static_cast<TextureUploadMetal*>(record));
}

// Frees just the token, not the record or its texture. The caller's pointer is cleared, so a
// second call does nothing.
void GfxDeviceMetal::FreeTextureUploadHandle(void** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    TRELM_DELETE(static_cast<MetalUploadHandle*>(*handle), kMemDefault);
    *handle = nullptr;
}

// Last step, after the fill. It ends the life of the record, so the caller must not use the
// pointer again.
void GfxDeviceMetal::FinishTextureUpload(void* record)
{
    if (record == nullptr)
        return;
    TextureUploadMetal* upload = static_cast<TextureUploadMetal*>(record);
    FinishUpload(*upload);
    // The texture is handed to the store before the record lets go of its own reference below; the
    // other way round there would be nothing left to register.
    m_Textures.RegisterUpload(*upload);
    upload->texture.reset();
    TRELM_DELETE(upload, kMemDefault);
}

void GfxDeviceMetal::SetTextures(ShaderType stage, int count, const void* bindings)
{
    // Program stages 0 vertex and 1 fragment; the binding tables count compute as stage 0.
    const int metalStage = stage == 0 ? MetalTextureBindings::kStageVertex : stage == 1 ? MetalTextureBindings::kStageFragment : MetalTextureBindings::kStageCount;
    const GpuTextureBinding* records = static_cast<const GpuTextureBinding*>(bindings);
    // Testing records in the loop condition makes a null array bind nothing, whatever the count.
    for (int i = 0; i < count && records != nullptr; ++i)
        m_TextureBindings.SetTexture(metalStage, records[i].unit, records[i].samplerIndex, -1, TextureID(records[i].textureID));
}
