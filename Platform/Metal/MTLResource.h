#pragma once
// Buffers, textures, heaps and fences in CPU memory. A shared buffer's contents are the memory
// the stand-in GPU reads; a private one has none the CPU can reach. The CPU calls here and the
// stand-in GPU thread touch the same bytes without locks, as on the platform: callers order them
// through command-buffer completion.

#include "Platform/Metal/MTLPixelFormat.h"
#include "Platform/Metal/MTLRef.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class MTLDevice;
class MTLHeap;
class MTLHeapDescriptor;
class MTLTextureDescriptor;
class IOSurface;

class MTLResource : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    MTLCPUCacheMode cpuCacheMode() const { return MTLCacheModeOfOptions(m_Options); }
    MTLStorageMode storageMode() const { return MTLStorageModeOfOptions(m_Options); }
    MTLHazardTrackingMode hazardTrackingMode() const { return (m_Options & MTLResourceHazardTrackingModeUntracked) != 0 ? MTLHazardTrackingModeUntracked : MTLHazardTrackingModeTracked; }
    MTLResourceOptions resourceOptions() const { return m_Options; }
    // The heap it was made from, or null.
    MTLHeap* heap() const { return m_Heap.get(); }
    // Its heap may hand its memory to later resources (charged no more).
    void makeAliasable();
    bool isAliasable() const { return m_Aliasable; }
    MTLPurgeableState setPurgeableState(MTLPurgeableState state);
    // Bytes it takes in its heap (or of memory).
    NSUInteger allocatedSize() const { return m_AllocatedSize; }

protected:
    MTLResource(MTLDevice* device, MTLResourceOptions options, MTLHeap* heap, NSUInteger allocatedSize);
    ~MTLResource() override;

private:
    MTLRef<MTLDevice> m_Device;
    MTLRef<MTLHeap> m_Heap;
    std::string m_Label;
    MTLResourceOptions m_Options;
    NSUInteger m_AllocatedSize;
    MTLPurgeableState m_Purgeable = MTLPurgeableStateNonVolatile;
    bool m_Aliasable = false;
};

class MTLBuffer : public MTLResource
{
public:
    // CPU memory, null for private storage.
    void* contents() const { return storageMode() == MTLStorageModePrivate ? nullptr : m_Bytes.get(); }
    NSUInteger length() const { return m_Length; }
    void didModifyRange(MTLRange) {}

    // --- Stand-in ---
    // The memory whatever the storage mode (the stand-in GPU's view; tests read private buffers).
    uint8_t* standInBytes() const { return m_Bytes.get(); }

private:
    friend class MTLDevice;
    friend class MTLHeap;
    MTLBuffer(MTLDevice* device, NSUInteger length, MTLResourceOptions options, MTLHeap* heap);

    std::unique_ptr<uint8_t[]> m_Bytes;
    NSUInteger m_Length;
};

// A texture: its levels for each slice (array element times faces), each level's texels row
// by row (rows of blocks for compressed formats), samples of a texel side by side. A view
// shares its parent's memory.
class MTLTexture : public MTLResource
{
public:
    MTLTextureType textureType() const { return m_Type; }
    MTLPixelFormat pixelFormat() const { return m_Format; }
    NSUInteger width() const { return m_Width; }
    NSUInteger height() const { return m_Height; }
    NSUInteger depth() const { return m_Depth; }
    NSUInteger mipmapLevelCount() const { return m_Levels; }
    NSUInteger arrayLength() const { return m_ArrayLength; }
    NSUInteger sampleCount() const { return m_Samples; }
    MTLTextureUsage usage() const { return m_Usage; }
    bool isFramebufferOnly() const { return m_FramebufferOnly; }
    MTLTexture* parentTexture() const { return m_Parent.get(); }
    NSUInteger parentRelativeLevel() const { return m_BaseLevel; }
    NSUInteger parentRelativeSlice() const { return m_BaseSlice; }
    IOSurface* iosurface() const;
    NSUInteger iosurfacePlane() const { return 0; }

    // CPU writes and reads of a region of one level and slice; bytesPerImage matters for 3-D
    // regions only. Refused (a stand-in error) for private, memoryless or framebuffer-only
    // textures and for regions outside the level.
    void replaceRegion(MTLRegion region, NSUInteger level, NSUInteger slice, const void* bytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage);
    void replaceRegion(MTLRegion region, NSUInteger level, const void* bytes, NSUInteger bytesPerRow);
    void getBytes(void* bytes, NSUInteger bytesPerRow, NSUInteger bytesPerImage, MTLRegion region, NSUInteger level, NSUInteger slice) const;
    void getBytes(void* bytes, NSUInteger bytesPerRow, MTLRegion region, NSUInteger level) const;

    // A texture over the same memory with another format of the same texel size, type, levels
    // and slices; null (with a stand-in error) when they do not fit. One reference for the caller.
    MTLTexture* newTextureViewWithPixelFormat(MTLPixelFormat format);
    MTLTexture* newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, MTLRange levels, MTLRange slices);

    // --- Stand-in ---
    const MTLPixelFormatInfo& formatInfo() const { return *m_Info; }
    // Slices: the array length times 6 for cube types.
    NSUInteger sliceCount() const;
    NSUInteger levelWidth(NSUInteger level) const;
    NSUInteger levelHeight(NSUInteger level) const;
    NSUInteger levelDepth(NSUInteger level) const;
    // Bytes of one row of blocks and of one depth image of the level (all samples).
    NSUInteger levelRowBytes(NSUInteger level) const;
    NSUInteger levelImageBytes(NSUInteger level) const;
    // The first byte of a level of a slice, whatever the storage mode.
    uint8_t* standInLevelBytes(NSUInteger level, NSUInteger slice) const;
    // Copies a region between a level and linear memory (no storage-mode check: the GPU's
    // path). False (a stand-in error) when the region leaves the level.
    bool standInCopyRegion(MTLRegion region, NSUInteger level, NSUInteger slice, uint8_t* linear, NSUInteger bytesPerRow, NSUInteger bytesPerImage, bool toTexture) const;

private:
    friend class MTLDevice;
    friend class MTLHeap;
    MTLTexture(MTLDevice* device, const MTLTextureDescriptor& descriptor, MTLHeap* heap, IOSurface* surface);
    MTLTexture(MTLTexture* parent, MTLPixelFormat format, MTLTextureType type, MTLRange levels, MTLRange slices);
    bool CPUAccessAllowed(const char* what) const;

    MTLTextureType m_Type;
    MTLPixelFormat m_Format;
    const MTLPixelFormatInfo* m_Info;
    NSUInteger m_Width, m_Height, m_Depth, m_Levels, m_ArrayLength, m_Samples;
    MTLTextureUsage m_Usage;
    bool m_FramebufferOnly = false;
    // The root texture's layout, shared by its views.
    struct Layout
    {
        std::vector<NSUInteger> levelOffsets; // within a slice
        NSUInteger sliceBytes = 0;
        std::shared_ptr<std::vector<uint8_t>> memory;
    };
    std::shared_ptr<const Layout> m_Layout;
    MTLRef<MTLTexture> m_Parent;
    MTLRef<IOSurface> m_Surface;
    NSUInteger m_BaseLevel = 0, m_BaseSlice = 0;

public:
    // Texture memory size of a descriptor (the heap queries).
    static NSUInteger StandInByteSize(const MTLTextureDescriptor& descriptor);
    // Set by the layer's drawables.
    void standInSetFramebufferOnly(bool only) { m_FramebufferOnly = only; }
    // The thread that made the texture and the last one that wrote it through replaceRegion
    // (staged creation fills textures on job threads).
    std::thread::id standInCreationThread() const { return m_CreationThread; }
    std::thread::id standInFillThread() const { return m_FillThread; }

private:
    std::thread::id m_CreationThread = std::this_thread::get_id();
    std::thread::id m_FillThread;
};

class MTLHeap : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }
    MTLStorageMode storageMode() const { return m_StorageMode; }
    MTLCPUCacheMode cpuCacheMode() const { return m_CacheMode; }
    NSUInteger size() const { return m_Size; }
    NSUInteger usedSize() const { return m_Used.load(); }
    NSUInteger currentAllocatedSize() const { return m_Size; }
    NSUInteger maxAvailableSizeWithAlignment(NSUInteger alignment) const;
    MTLPurgeableState setPurgeableState(MTLPurgeableState state);
    // Resources in the heap (its storage mode, the options' cache mode); null when the heap has
    // no room left. One reference for the caller.
    MTLBuffer* newBufferWithLength(NSUInteger length, MTLResourceOptions options);
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor);

private:
    friend class MTLDevice;
    friend class MTLResource;
    MTLHeap(MTLDevice* device, const MTLHeapDescriptor& descriptor);
    ~MTLHeap() override;
    bool Take(NSUInteger bytes);
    void Give(NSUInteger bytes) { m_Used.fetch_sub(bytes); }

    MTLRef<MTLDevice> m_Device;
    std::string m_Label;
    MTLStorageMode m_StorageMode;
    MTLCPUCacheMode m_CacheMode;
    NSUInteger m_Size;
    std::atomic<NSUInteger> m_Used{0};
    MTLPurgeableState m_Purgeable = MTLPurgeableStateNonVolatile;
};

class MTLFence : public NSObject
{
public:
    MTLDevice* device() const { return m_Device.get(); }
    const std::string& label() const { return m_Label; }
    void setLabel(std::string label) { m_Label = std::move(label); }

private:
    friend class MTLDevice;
    explicit MTLFence(MTLDevice* device);
    ~MTLFence() override;
    MTLRef<MTLDevice> m_Device;
    std::string m_Label;
};

// A surface of CPU memory that textures can share (plane 0 only): width x height elements of
// bytesPerElement bytes, rows of bytesPerRow.
class IOSurface : public NSObject
{
public:
    // pixelFormat: the four-character code ('BGRA' and the like). One reference for the caller.
    static IOSurface* create(NSUInteger width, NSUInteger height, uint32_t pixelFormat, NSUInteger bytesPerElement);
    NSUInteger width() const { return m_Width; }
    NSUInteger height() const { return m_Height; }
    uint32_t pixelFormat() const { return m_PixelFormat; }
    NSUInteger bytesPerElement() const { return m_BytesPerElement; }
    NSUInteger bytesPerRow() const { return m_Width * m_BytesPerElement; }
    void* baseAddress() const { return m_Memory->data(); }
    const std::shared_ptr<std::vector<uint8_t>>& standInMemory() const { return m_Memory; }

private:
    IOSurface(NSUInteger width, NSUInteger height, uint32_t pixelFormat, NSUInteger bytesPerElement);
    NSUInteger m_Width, m_Height;
    uint32_t m_PixelFormat;
    NSUInteger m_BytesPerElement;
    std::shared_ptr<std::vector<uint8_t>> m_Memory;
};

// The classes these inline members hold references to.
#include "Platform/Metal/MTLDevice.h"
