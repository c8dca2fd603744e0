#pragma once
// The Metal device's textures: one entry per live TextureID (its MTLTexture, a render surface's
// resolved texture, the sampler settings), kept in the process-wide resource-ID map; the
// native textures handed out through GetNativeTexturePointer; and the upload steps every
// dimension shares (create, fill, register), which the staged path runs on job threads.
// Device thread, except where a function says otherwise.

#include "Platform/Metal/MTLRef.h"
#include "Platform/Metal/MTLResource.h"
#include "Runtime/Allocator/FixedSizeAllocator.h"
#include "Runtime/Core/Containers/GfxDoubleCache.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class MTLBlitCommandEncoder;
class MTLTextureDescriptor;

// The sampler settings of an entry, which also key the device's samplers.
struct MetalSamplerKey
{
    uint8_t filter = 0; // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrapU = 0, wrapV = 0, wrapW = 0; // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    uint8_t anisotropy = 0; // 0 off
    uint8_t flags = 0; // bit 0 from the texture settings, part of the key only; kMetalSamplerCompare
    bool operator==(const MetalSamplerKey& other) const;
    bool operator<(const MetalSamplerKey& other) const;
};
static_assert(sizeof(MetalSamplerKey) == 6, "a sampler key is six bytes");
// The sampler compares against the reference (a shadow map's sampling): greater or equal passes,
// as depth is reversed.
constexpr uint8_t kMetalSamplerCompare = 2;

struct MetalTextureEntry
{
    MTLTexture* texture;       // one reference
    MTLTexture* secondTexture; // one reference, or null: a render surface's resolved texture
    MetalSamplerKey sampler;
    uint8_t flags;             // kMetalEntryHandedOut
    uint8_t pad;
};
static_assert(sizeof(MetalTextureEntry) == 24, "texture entries are 24 bytes");
constexpr uint8_t kMetalEntryHandedOut = 1;

// Texture dimensions as the device operations name them.
enum MetalTextureDimension
{
    kMetalTexture2D = 2, kMetalTexture3D = 3, kMetalTextureCube = 4, kMetalTexture2DArray = 5, kMetalTextureCubeArray = 6
};

// One upload: what the caller gives, what creation decides, and the texture made.
struct TextureUploadMetal
{
    TextureID textureID = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;       // bytes at data
    size_t sliceSize = 0;  // bytes between slices (cube faces, array slices); 0 when one slice
    int width = 0, height = 0, depth = 1;
    int mipCount = 1;      // levels in the data
    int dimension = kMetalTexture2D;
    uint32_t sourceFormat = 0;    // graphics format of the data
    uint32_t convertedFormat = 0; // graphics format of the texture's contents
    uint32_t flags = 0;
    MTLRef<MTLTexture> texture;
    uint64_t uploadedBytes = 0;
    bool needsNewEntry = false;
};

// The pixel format a graphics format's data is uploaded as, and the graphics format the data
// must be in for it (the same, or one it converts to).
struct MetalUploadFormat
{
    MTLPixelFormat pixelFormat;
    uint32_t contentFormat;
};
MetalUploadFormat GetMetalUploadFormat(uint32_t graphicsFormat);

// The texture type, depth and array length of a dimension, with the sample count the device
// takes (1 to 4).
void FillTextureDescriptor(MTLTextureDescriptor& descriptor, int dimension, int width, int height, int depth, int mipCount, int samples,
    MTLPixelFormat pixelFormat, MTLTextureUsage usage);
// A new texture (one reference), or null. fromHeap: on iOS 10 or later the heap pool places it,
// falling back to the device's own textures.
MTLTexture* CreateMetalTexture(const MTLTextureDescriptor& descriptor, bool fromHeap = false);
// A texture like source with usage | extraUsage; options -1 copies the source's cache and
// storage modes, other values set them. One reference, or null.
MTLTexture* CloneTextureWithUsage(MTLTexture& source, MTLTextureUsage extraUsage, int options);
// Every slice and level of source into destination (the same shape) on a blit encoder.
void CopyTextureContents(MTLBlitCommandEncoder& blit, MTLTexture& source, MTLTexture& destination);

class MetalTextures
{
public:
    MetalTextures();
    // Deletes every entry still registered.
    ~MetalTextures();
    MetalTextures(const MetalTextures&) = delete;
    MetalTextures& operator=(const MetalTextures&) = delete;

    // The entry of an ID, or null (an ID out of range is logged).
    MetalTextureEntry* Find(TextureID id) const;
    // An existing entry takes the texture and drops its second one; else a new entry.
    void SetTextureForID(TextureID id, MTLTexture* texture);
    void SetSecondTextureForID(TextureID id, MTLTexture* texture);
    // Whichever of the entry's two textures is old becomes replacement.
    void ReplaceTextureInEntry(TextureID id, MTLTexture* old, MTLTexture* replacement);
    void DeleteTextureID(TextureID id);
    // The entry's texture, which stays the ID's native texture from then on (null without one).
    MTLTexture* GetNativeTexturePointer(TextureID id);

    // Upload steps. Create and Fill may run on a job thread for an ID that has no entry yet
    // (the staged path); Register runs on the device thread.
    bool CreateTextureForUpload(TextureUploadMetal& upload);
    bool FillTexture(TextureUploadMetal& upload) const;
    void RegisterUpload(TextureUploadMetal& upload);

    // Copies of new textures into handed-out ones of the same shape, made when a pass ends.
    void FlushPendingTextureCopies(MTLBlitCommandEncoder* (*getBlit)(void*), void (*endBlit)(void*), void* device);
    size_t GetPendingCopyCount() const { return m_PendingCopies.size(); }
    size_t GetNativeTextureCount() const { return m_NativeTextures.GetCount(); }

private:
    static void ReleaseNative(MTLTexture*& texture);
    bool OwnsEntry(const void* slot) const;
    void FreeEntry(TextureID id, MetalTextureEntry* entry);

    FixedSizeAllocator m_Entries;
    GfxDoubleCache<uint32_t, MTLTexture*> m_NativeTextures;
    std::vector<std::pair<MTLRef<MTLTexture>, TextureID>> m_PendingCopies;
};
