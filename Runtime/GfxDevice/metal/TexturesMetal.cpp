/*
 * Keeps the Metal textures that stand behind texture IDs and writes CPU data into them. An ID's
 * slot in GfxResourceIDMap points at an entry from this class's own pool, and the entry holds one
 * reference to each texture it names. An upload goes through CreateTextureForUpload, which settles
 * the format and makes the texture, then FillTexture, which writes the levels, then
 * RegisterUpload, which enters a texture whose ID had no entry yet. A texture given out by
 * GetNativeTexturePointer stays the one callers see: a later upload of the same shape makes a new
 * texture, and FlushPendingTextureCopies blits it into the one given out.
 */
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDeviceTextureHooks.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalHeapPool.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageRegionDecode.h"
#include "Runtime/Graphics/Image/ImageSize.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>
#include <string>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/TexturesMetal"

namespace
{
    // Slices a texture of this type holds: the array length of 2-D arrays, six faces of a cube.
    NSUInteger SliceCountOf(const MTLTexture& texture)
    {
        if (texture.textureType() == MTLTextureTypeCube)
            return 6;
        if (texture.textureType() == MTLTextureType2DArray || texture.textureType() == MTLTextureType1DArray)
            return texture.arrayLength();
        // A 3-D texture counts as one slice too; its depth goes into the copy size instead.
        return 1;
    }

    void CopyEveryLevel(MTLBlitCommandEncoder& blit, MTLTexture& source, MTLTexture& destination, NSUInteger block)
    {
        for (NSUInteger slice = 0; slice < SliceCountOf(source); ++slice)
        {
            for (NSUInteger level = 0; level < source.mipmapLevelCount(); ++level)
            {
                // The shift can reach 0 on the shorter side: 8x2 at level 2 gives 2x0, which a
                // block of 1 makes 2x1. With a block of 4 the same level is copied as 4x4.
                const MTLSize size{std::max<NSUInteger>(source.width() >> level, block), std::max<NSUInteger>(source.height() >> level, block),
                    std::max<NSUInteger>(source.depth() >> level, 1)};
                blit.copyFromTexture(&source, slice, level, MTLOrigin{}, size, &destination, slice, level, MTLOrigin{});
            }
        }
    }

    // The graphics format a texture of this format is made in when the device cannot sample it.
    uint32_t DecompressedFormatFor(uint32_t format)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        const int textureFormat = GraphicsFormatToTextureFormat(format);
        const bool sRGB = IsSRGBFormat(format);
        // Texture format 4 is the fallback. The two cases below replace it only when the device
        // can sample the format they lead to.
        int replacement = 4;
        if (IsCompressedFormat(format))
        {
            if (textureFormat == 24 && caps.IsFormatSupported(kFormatRGBA16_SFloat, kFormatUsageSample))
                replacement = 17;
            else if (textureFormat >= 66 && textureFormat <= 71 && caps.IsFormatSupported(kFormatRGB9E5_UFloat, kFormatUsageSample))
                replacement = 22;
        }
        // The replacement is looked up as linear and turned to sRGB afterwards, so the colour
        // space of the requested format is kept.
        const GraphicsFormat linear = GetGraphicsFormat(replacement, false);
        return sRGB ? uint32_t(GetSRGBFormat(linear)) : uint32_t(linear);
    }

    uint64_t LevelBytes(int width, int height, uint32_t format)
    {
        // One depth image only; FillTexture multiplies by the depth of the level.
        return ComputeTextureSize(width, height, format);
    }

    // Bytes of one row of blocks of a level (one row of pixels for uncompressed formats).
    NSUInteger RowOfBlocksBytes(int width, uint32_t format)
    {
        const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
        const int blockWidth = std::max<int>(desc.blockWidth, 1);
        // Partial blocks count as whole ones: a width of 10 in blocks 4 wide and 16 bytes large is
        // (10 + 3) / 4 = 3 blocks, 48 bytes.
        return NSUInteger((width + blockWidth - 1) / blockWidth) * desc.blockSize;
    }

    std::string FormatName(uint32_t format)
    {
        // Copied into a std::string, so the text outlives the temporary and callers can use
        // c_str() within a log call.
        return GetFormatString(format).c_str();
    }

    // A texture going away leaves the heap pool's records of its heap.
    void ForgetHeapTexture(const MTLTexture* texture)
    {
        if (MetalHeapPool* pool = GetMetalGlobals().heapPool)
            pool->ForgetTexture(texture);
    }
}

MetalUploadFormat GetMetalUploadFormat(uint32_t graphicsFormat)
{
    const bool sRGB = IsSRGBFormat(graphicsFormat);
    const MetalPixelFormatChoice choice = GetMetalPixelFormat(GraphicsFormatToTextureFormat(graphicsFormat), sRGB);
    const GraphicsFormat linear = GetGraphicsFormat(choice.convertedFormat, false);
    // The content format is what the bytes must be in when they are written. Where it differs from
    // the format asked for, FillTexture converts each image.
    return {choice.pixelFormat, sRGB ? uint32_t(GetSRGBFormat(linear)) : uint32_t(linear)};
}

// Both operators compare raw bytes, padding included, so two keys match only if every byte was set
// alike. The order is fit for sorted lookup but says nothing about the fields' values.
bool MetalSamplerKey::operator==(const MetalSamplerKey& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
bool MetalSamplerKey::operator<(const MetalSamplerKey& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }

void FillTextureDescriptor(MTLTextureDescriptor& descriptor, int dimension, int width, int height, int depth, int mipCount, int samples,
    MTLPixelFormat pixelFormat, MTLTextureUsage usage)
{
    // A count the device refuses becomes 4: a request for 3 passes the clamp as 3 and, if
    // unsupported, ends as 4. Requests of 8 are already cut to 4 here.
    int clamped = std::clamp(samples, 1, 4);
    if (!GetMetalGlobals().device->supportsTextureSampleCount(NSUInteger(clamped)))
        clamped = 4;
    MTLTextureType type = MTLTextureType2D;
    switch (dimension)
    {
        case kMetalTexture2D: type = clamped < 2 ? MTLTextureType2D : MTLTextureType2DMultisample; break;
        case kMetalTexture3D: type = MTLTextureType3D; break;
        case kMetalTextureCube: type = MTLTextureTypeCube; break;
        case kMetalTexture2DArray: type = MTLTextureType2DArray; break;
        default: break;
    }
    // The depth argument is the layer count for 2-D arrays. Metal wants a depth of 1 there, so the
    // value moves to the array length, and the other types get an array length of 1.
    const bool array = dimension == kMetalTexture2DArray;
    descriptor.setTextureType(type);
    descriptor.setWidth(NSUInteger(width));
    descriptor.setHeight(NSUInteger(height));
    descriptor.setDepth(array ? 1 : NSUInteger(std::max(depth, 1)));
    descriptor.setArrayLength(array ? NSUInteger(std::max(depth, 1)) : 1);
    descriptor.setSampleCount(NSUInteger(clamped));
    descriptor.setMipmapLevelCount(NSUInteger(std::max(mipCount, 1)));
    descriptor.setPixelFormat(pixelFormat);
    descriptor.setUsage(usage);
}

// The caller owns the reference returned, and CreateTextureForUpload adopts it without a further
// retain. The heap pool is used only when asked for, present and on a recent enough system;
// otherwise the device makes the texture.
MTLTexture* CreateMetalTexture(const MTLTextureDescriptor& descriptor, bool fromHeap)
{
    MetalHeapPool* pool = GetMetalGlobals().heapPool;
    if (fromHeap && pool != nullptr && GetGraphicsCaps().metal.isOS10OrLater)
        return pool->AllocateTexture(descriptor, false);
    return GetMetalGlobals().device->newTextureWithDescriptor(&descriptor);
}

// Makes an empty texture of the same shape and format whose usage is the source's plus the extra
// flags. The contents are not copied; CopyTextureContents does that with a blit.
MTLTexture* CloneTextureWithUsage(MTLTexture& source, MTLTextureUsage extraUsage, int options)
{
    MTLRef<MTLTextureDescriptor> descriptor = MTLRef<MTLTextureDescriptor>::Adopt(MetalNewObject<MTLTextureDescriptor>(kMetalTextureDescriptor));
    if (!descriptor)
        return nullptr;
    descriptor->setTextureType(source.textureType());
    descriptor->setPixelFormat(source.pixelFormat());
    descriptor->setWidth(source.width());
    descriptor->setHeight(source.height());
    descriptor->setDepth(source.depth());
    descriptor->setMipmapLevelCount(source.mipmapLevelCount());
    descriptor->setSampleCount(source.sampleCount());
    descriptor->setArrayLength(source.arrayLength());
    descriptor->setUsage(source.usage() | extraUsage);
    // -1 takes over the source's memory options. Metal keeps the CPU cache mode in the low four
    // bits and the storage mode above them, so private storage, mode 2, becomes 2 << 4 = 32.
    if (options == -1)
        descriptor->setResourceOptions(MTLResourceOptions(source.cpuCacheMode()) | MTLResourceOptions(source.storageMode()) << 4);
    else
        descriptor->setResourceOptions(MTLResourceOptions(options));
    // A texture from a heap gets its clone from the same heap, which returns null when it has no
    // room left.
    if (MTLHeap* heap = source.heap())
        return heap->newTextureWithDescriptor(descriptor.get());
    return CreateMetalTexture(*descriptor);
}

void CopyTextureContents(MTLBlitCommandEncoder& blit, MTLTexture& source, MTLTexture& destination)
{
    CopyEveryLevel(blit, source, destination, NSUInteger(GetMetalPixelFormatBlockSize(source.pixelFormat())));
}

// ---------------------------------------------------------------- entries

MetalTextures::MetalTextures() : m_Entries(sizeof(MetalTextureEntry), kMemGfxDevice), m_NativeTextures(kMemGfxDevice, nullptr)
{
    m_PendingCopies.reserve(4);
}

MetalTextures::~MetalTextures()
{
    // The queued copies hold references to their textures and are dropped without being carried
    // out.
    m_PendingCopies.clear();
    for (uint32_t chunk = 0; chunk < GfxResourceIDMap::kChunkCount; ++chunk)
    {
        void** slots = GfxResourceIDMap::PeekChunk(chunk);
        if (slots == nullptr)
            continue;
        // The map is shared with other kinds of resource, so only slots that point into this
        // object's pool are freed. The ID is rebuilt from its place: chunk number times chunk size
        // plus slot.
        for (uint32_t slot = 0; slot < GfxResourceIDMap::kChunkSize; ++slot)
            if (slots[slot] != nullptr && OwnsEntry(slots[slot]))
                FreeEntry(chunk * GfxResourceIDMap::kChunkSize + slot, static_cast<MetalTextureEntry*>(slots[slot]));
    }
    // Drops the references still held for textures given out, after FreeEntry has erased those of
    // the entries it freed.
    m_NativeTextures.ClearImmediately(&ReleaseNative);
}

void MetalTextures::ReleaseNative(MTLTexture*& texture)
{
    // Balances the retain in GetNativeTexturePointer, which inserts a texture only after its null
    // check, so no check is made here.
    texture->release();
}

bool MetalTextures::OwnsEntry(const void* slot) const
{
    return m_Entries.Owns(slot);
}

MetalTextureEntry* MetalTextures::Find(TextureID id) const
{
    void* slot = GfxResourceIDMap::GetResource(id);
    // An ID whose slot belongs to another kind of resource gives null, like an empty one, so the
    // cast is made only on entries of this pool.
    return slot != nullptr && OwnsEntry(slot) ? static_cast<MetalTextureEntry*>(slot) : nullptr;
}

void MetalTextures::SetTextureForID(TextureID id, MTLTexture* texture)
{
    if (id >= GfxResourceIDMap::kMaxID)
    {
        GfxResourceIDMap::SetResource(id, nullptr); // logs the range
        return;
    }
    if (MetalTextureEntry* entry = Find(id))
    {
        // Retain comes before release: if the ID already holds this very texture, releasing first
        // could destroy it.
        if (texture != nullptr)
            texture->retain();
        if (entry->texture != nullptr)
            entry->texture->release();
        entry->texture = texture;
        // A new main texture drops the second one, so SetSecondTextureForID has to be called after
        // this method, not before.
        if (entry->secondTexture != nullptr)
            entry->secondTexture->release();
        entry->secondTexture = nullptr;
        return;
    }
    MetalTextureEntry* entry = static_cast<MetalTextureEntry*>(m_Entries.Allocate());
    // The pool hands out raw memory. Zeroing it clears the flags and the second texture, which
    // later calls test before they release anything.
    std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
    entry->texture = texture;
    if (texture != nullptr)
        texture->retain();
    GfxResourceIDMap::SetResource(id, entry);
}

void MetalTextures::SetSecondTextureForID(TextureID id, MTLTexture* texture)
{
    // Unlike SetTextureForID this makes no entry: an ID without one is left alone and the texture
    // is not retained.
    MetalTextureEntry* entry = Find(id);
    if (entry == nullptr)
        return;
    if (texture != nullptr)
        texture->retain();
    if (entry->secondTexture != nullptr)
        entry->secondTexture->release();
    entry->secondTexture = texture;
}

void MetalTextures::ReplaceTextureInEntry(TextureID id, MTLTexture* old, MTLTexture* replacement)
{
    MetalTextureEntry* entry = Find(id);
    // A null old texture is refused because it would match an empty slot, whose null pointer would
    // then be released below.
    if (entry == nullptr || old == nullptr)
        return;
    // The main texture is tried first, then the second. If the entry holds neither, the swap was
    // meant for a texture already replaced and nothing changes.
    MTLTexture** slot = entry->texture == old ? &entry->texture : entry->secondTexture == old ? &entry->secondTexture : nullptr;
    if (slot == nullptr)
        return;
    if (replacement != nullptr)
        replacement->retain();
    (*slot)->release();
    *slot = replacement;
}

void MetalTextures::FreeEntry(TextureID id, MetalTextureEntry* entry)
{
    // A texture given out has a reference of its own in m_NativeTextures, and it may differ from
    // the entry's texture after a later upload, so it is released separately.
    if ((entry->flags & kMetalEntryHandedOut) != 0)
        m_NativeTextures.Erase(id, &ReleaseNative);
    // The pool must be told before the release, as the pointer may no longer be valid afterwards.
    ForgetHeapTexture(entry->texture);
    ForgetHeapTexture(entry->secondTexture);
    if (entry->texture != nullptr)
        entry->texture->release();
    if (entry->secondTexture != nullptr)
        entry->secondTexture->release();
    m_Entries.Deallocate(entry);
    // The slot is emptied as well, since Find would otherwise return the freed entry.
    GfxResourceIDMap::SetResource(id, nullptr);
}

void MetalTextures::DeleteTextureID(TextureID id)
{
    if (MetalTextureEntry* entry = Find(id))
        FreeEntry(id, entry);
}

MTLTexture* MetalTextures::GetNativeTexturePointer(TextureID id)
{
    MetalTextureEntry* entry = Find(id);
    if (entry == nullptr)
        return nullptr;
    // Later calls return the texture first given out, even if an upload has since put another into
    // the entry. With T1 given out and T2 uploaded, the answer stays T1, and the next flush copies
    // T2 into it.
    if ((entry->flags & kMetalEntryHandedOut) != 0)
        return m_NativeTextures.Find(id);
    if (entry->texture == nullptr)
        return nullptr;
    entry->flags |= kMetalEntryHandedOut;
    // This second reference keeps the texture alive for its holder when the entry's own reference
    // is released.
    entry->texture->retain();
    m_NativeTextures.Insert(id, entry->texture);
    return entry->texture;
}

// ---------------------------------------------------------------- uploads

bool MetalTextures::CreateTextureForUpload(TextureUploadMetal& upload)
{
    // The source format keeps describing the data; only this local copy changes when the device
    // cannot sample it. FillTexture sees the difference through convertedFormat.
    uint32_t format = upload.sourceFormat;
    if (format != kFormatNone && !GetGraphicsCaps().IsFormatSupported(format, kFormatUsageSample))
    {
        printf_console("WARNING: %s format is not supported, decompressing texture\n", FormatName(format).c_str());
        format = DecompressedFormatFor(format);
    }
    const MetalUploadFormat choice = GetMetalUploadFormat(format);
    upload.convertedFormat = choice.contentFormat;
    const int contentTextureFormat = GraphicsFormatToTextureFormat(choice.contentFormat);

    const bool cube = upload.dimension == kMetalTextureCube || upload.dimension == kMetalTextureCubeArray;
    const int smallestSide = cube && (contentTextureFormat == 32 || contentTextureFormat == 33) ? 16 : GetTextureFormatMinimumSize(contentTextureFormat);
    const int smallestLevels = std::max(1, CalculateMipMapCount3D(smallestSide, smallestSide, 1));
    const int fullLevels = std::max(1, CalculateMipMapCount3D(upload.width, upload.height, upload.dimension == kMetalTexture3D ? upload.depth : 1));
    // Levels smaller than the format's minimum side are left out. If that side is 4 and counts as
    // three levels, nine requested levels become 9 - 2 = 7; a request of two or fewer becomes 1.
    // The size's full chain is the upper limit.
    const int mipCount = std::min(fullLevels, upload.mipCount > smallestLevels - 1 ? upload.mipCount - (smallestLevels - 1) : 1);

    MTLRef<MTLTextureDescriptor> descriptor = MTLRef<MTLTextureDescriptor>::Adopt(MetalNewObject<MTLTextureDescriptor>(kMetalTextureDescriptor));
    if (descriptor)
    {
        FillTextureDescriptor(*descriptor, upload.dimension, upload.width, upload.height, upload.depth, mipCount, 1, choice.pixelFormat, MTLTextureUsageShaderRead);
        // An invalid pixel format makes no texture and so ends in the error path below.
        if (choice.pixelFormat != MTLPixelFormatInvalid)
            upload.texture = MTLRef<MTLTexture>::Adopt(CreateMetalTexture(*descriptor));
    }
    if (!upload.texture)
    {
        TRELM_ERROR("Metal: texture %u of %dx%d in format %s could not be created", upload.textureID, upload.width, upload.height, FormatName(upload.sourceFormat).c_str());
        // After a failure the ID's earlier texture goes too, so the ID does not go on showing old
        // contents.
        DeleteTextureID(upload.textureID);
        return false;
    }

    MetalTextureEntry* entry = Find(upload.textureID);
    if (entry != nullptr && (entry->flags & kMetalEntryHandedOut) != 0)
    {
        const MTLTexture& old = *entry->texture;
        const MTLTexture& made = *upload.texture;
        if (old.textureType() == made.textureType() && old.mipmapLevelCount() == made.mipmapLevelCount() && old.arrayLength() == made.arrayLength()
            && old.width() == made.width() && old.height() == made.height() && old.depth() == made.depth())
        {
            // Only queued, because the new texture is still empty: the copy must run after
            // FillTexture. The queue keeps its own hold on the texture until then.
            m_PendingCopies.emplace_back(upload.texture, upload.textureID);
        }
        else
        {
            TRELM_WARNING("You are reformatting texture, after you got pointer to it (through GetNativeTexturePtr).\nThe texture will be updated by creating new Native Texture, and texture returned to you before will never be updated.\n");
            m_NativeTextures.Erase(upload.textureID, &ReleaseNative);
            // With the flag cleared, the next GetNativeTexturePointer call gives out the new
            // texture.
            entry->flags &= uint8_t(~kMetalEntryHandedOut);
        }
    }
    if (entry != nullptr)
    {
        // An existing entry switches to the new texture at once, before it is filled. The heap
        // pool hears of the old one while it is still alive, and the extra retain is the entry's
        // share beside the upload's.
        ForgetHeapTexture(entry->texture);
        upload.texture->retain();
        entry->texture->release();
        entry->texture = upload.texture.get();
    }
    else
    {
        // RegisterUpload makes the entry later; until then the ID finds nothing.
        upload.needsNewEntry = true;
    }
    return true;
}

bool MetalTextures::FillTexture(TextureUploadMetal& upload) const
{
    MTLTexture* texture = upload.texture.get();
    // No data is not a failure: the texture simply stays unfilled.
    if (texture == nullptr || upload.data == nullptr)
        return true;
    const int slices = upload.dimension == kMetalTextureCube ? 6 : upload.dimension == kMetalTexture2DArray ? std::max(upload.depth, 1) : 1;
    const int depth = upload.dimension == kMetalTexture3D ? std::max(upload.depth, 1) : 1;
    // Taken from the texture, not the request, as CreateTextureForUpload may have left out the
    // smallest levels. Their data is then skipped by the slice stride.
    const int levels = int(texture->mipmapLevelCount());
    const bool convert = upload.sourceFormat != upload.convertedFormat;
    const bool pvrtc = IsPVRTCTextureFormat(GraphicsFormatToTextureFormat(upload.convertedFormat));

    // Every level read must lie inside the data: the sizes come from the texture's file.
    uint64_t levelsBytes = 0;
    uint64_t largestConverted = 0;
    for (int level = 0; level < levels; ++level)
    {
        const int w = std::max(upload.width >> level, 1), h = std::max(upload.height >> level, 1), d = std::max(depth >> level, 1);
        // Sums the levels of one slice: 4x4 at 4 bytes a pixel with three levels is 64 + 16 + 4 =
        // 84.
        levelsBytes += LevelBytes(w, h, upload.sourceFormat) * uint64_t(d);
        largestConverted = std::max(largestConverted, LevelBytes(w, h, upload.convertedFormat));
    }
    const uint64_t sliceStride = slices > 1 ? uint64_t(upload.sliceSize) : 0;
    // The last slice needs only the levels that are read, not a full stride: six faces 100 bytes
    // apart with 84 bytes of levels need 5 x 100 + 84 = 584.
    const uint64_t needed = sliceStride * uint64_t(slices - 1) + levelsBytes;
    if ((slices > 1 && upload.sliceSize < levelsBytes) || needed > upload.size)
    {
        TRELM_ERROR("Metal: texture %u data of %llu bytes is too small for %d slices of %d levels of %dx%dx%d (%llu bytes); nothing is uploaded",
            upload.textureID, static_cast<unsigned long long>(upload.size), slices, levels, upload.width, upload.height, depth,
            static_cast<unsigned long long>(needed));
        return false;
    }

    // One buffer the size of the largest converted image serves every image, since replaceRegion
    // has copied the bytes by the time it returns.
    uint8_t* scratch = convert ? static_cast<uint8_t*>(TRELM_MALLOC(kMemTempAlloc, size_t(largestConverted))) : nullptr;
    const auto converter = GetGfxDeviceTextureHooks().convertLevel;
    bool filled = true;
    for (int slice = 0; slice < slices && filled; ++slice)
    {
        const uint8_t* source = upload.data + sliceStride * uint64_t(slice);
        for (int level = 0; level < levels && filled; ++level)
        {
            const int w = std::max(upload.width >> level, 1), h = std::max(upload.height >> level, 1), d = std::max(depth >> level, 1);
            const uint64_t sourceImage = LevelBytes(w, h, upload.sourceFormat);
            const uint64_t image = LevelBytes(w, h, upload.convertedFormat);
            // Metal requires 0 for both the row and the image size of PVRTC data, which is not
            // laid out in rows.
            const NSUInteger rowBytes = pvrtc ? 0 : RowOfBlocksBytes(w, upload.convertedFormat);
            for (int z = 0; z < d; ++z)
            {
                const uint8_t* pixels = source;
                if (convert)
                {
                    if (converter == nullptr || !converter(source, upload.sourceFormat, scratch, upload.convertedFormat, w, h, 1))
                    {
                        TRELM_ERROR("Metal: texture %u data cannot be converted from %s to %s; the upload stops", upload.textureID,
                            FormatName(upload.sourceFormat).c_str(), FormatName(upload.convertedFormat).c_str());
                        // The flag ends the two outer loops and the break the inner one, so
                        // control still reaches the free below. Images already written stay in the
                        // texture.
                        filled = false;
                        break;
                    }
                    pixels = scratch;
                }
                // Depth images are written one at a time, with z as the origin; for other types z
                // is just 0 and the slice picks the face or layer.
                texture->replaceRegion(MTLRegionMake3D(0, 0, NSUInteger(z), NSUInteger(w), NSUInteger(h), 1), NSUInteger(level), NSUInteger(slice), pixels,
                    rowBytes, pvrtc ? 0 : NSUInteger(image));
                upload.uploadedBytes += image;
                // The source moves on by its own image size, while uploadedBytes counts the
                // converted bytes.
                source += sourceImage;
            }
        }
    }
    if (scratch != nullptr)
        TRELM_FREE(kMemTempAlloc, scratch);
    return filled;
}

void MetalTextures::RegisterUpload(TextureUploadMetal& upload)
{
    // SetTextureForID takes its own reference, so the upload may let go of its one afterwards.
    // Clearing the flag makes a second call do nothing.
    if (upload.needsNewEntry && upload.texture)
        SetTextureForID(upload.textureID, upload.texture.get());
    upload.needsNewEntry = false;
}

void MetalTextures::FlushPendingTextureCopies(MTLBlitCommandEncoder* (*getBlit)(void*), void (*endBlit)(void*), void* device)
{
    if (m_PendingCopies.empty())
        return;
    // The encoder is asked for only when copies are waiting, so an idle flush does not open a blit
    // pass.
    MTLBlitCommandEncoder* blit = getBlit(device);
    for (auto& [texture, id] : m_PendingCopies)
    {
        const MetalTextureEntry* entry = Find(id);
        // A queued copy is skipped when its ID was deleted or uploaded again since: after two
        // uploads before one flush, only the second still matches the entry and is copied.
        MTLTexture* native = entry != nullptr && entry->texture == texture.get() ? m_NativeTextures.Find(id) : nullptr;
        if (blit != nullptr && native != nullptr)
            CopyEveryLevel(*blit, *texture, *native, 1);
    }
    endBlit(device);
    // Skipped copies are dropped too, and the queue's hold on the textures ends here.
    m_PendingCopies.clear();
}
