#pragma once
// The Metal device's resource heaps (iOS 10 or later, on devices with heap support): buffers
// and textures asked of the pool are placed in MTLHeaps kept by storage index (CPU cache mode +
// 2 x storage mode; heaps only for shared and private storage), size class and usage kind,
// filled first fit. Aliasable requests are made aliasable at the end of their frame; heaps
// that stay empty are released by the per-frame purge. Without heap support buffer requests
// answer null and textures come from the device. Every operation holds the pool's lock, so
// resource creation on other threads may allocate too.

#include "Platform/Metal/MTLRef.h"
#include "Platform/Metal/MTLTypes.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

class MTLBuffer;
class MTLDevice;
class MTLHeap;
class MTLResource;
class MTLTexture;
class MTLTextureDescriptor;
struct MetalBufferAllocation;

class MetalHeapPool
{
public:
    static constexpr int kStorageIndexCount = 6;
    static constexpr int kSizeClassCount = 8;
    // 0 plain, 1 shader-write or render-target textures, 2 aliasable requests.
    static constexpr int kUsageKindCount = 3;
    // A heap unused for more frames than this is released once empty.
    static constexpr int32_t kIdleFrames = 60;

    explicit MetalHeapPool(MTLDevice* device);
    ~MetalHeapPool();
    MetalHeapPool(const MetalHeapPool&) = delete;
    MetalHeapPool& operator=(const MetalHeapPool&) = delete;

    // A buffer of length bytes in a heap (one reference), out filled when given; null without
    // heap support, for a storage mode heaps do not take, or when no heap could be made.
    MTLBuffer* AllocateBuffer(uint32_t length, MTLResourceOptions options, MetalBufferAllocation* out, bool aliasable);
    // A texture in a heap, else one of the device's own (one reference); null only when the
    // device cannot make it either.
    MTLTexture* AllocateTexture(const MTLTextureDescriptor& descriptor, bool aliasable);
    // A texture going away leaves its heap's contents (nothing for one outside a heap).
    void ForgetTexture(const MTLTexture* texture);
    // End of frame: the aliasable requests of the frame give their memory back to their heaps.
    void MakeFrameResourcesAliasable();
    // Releases the empty heaps that are idle (or of class 7, or all with force).
    void PurgeHeaps(bool force);
    void ReleaseAllHeaps();

    // The size class of a request's size: the first threshold it does not exceed, else 7.
    static int SizeClassOf(uint64_t size);
    // The size of a new heap of a class; class 7 takes exactly the request's size.
    static uint64_t HeapSizeOf(int sizeClass, uint64_t requestSize);
    // Heaps the pool holds (buffer or texture ones).
    size_t GetHeapCount(bool textures) const;
    // The heaps of one slot, oldest first.
    std::vector<MTLHeap*> GetHeaps(bool textures, int storageIndex, int sizeClass, int kind) const;

private:
    struct HeapEntry
    {
        MTLRef<MTLHeap> heap;
        int32_t lastUsedFrame;
    };
    typedef std::vector<HeapEntry> HeapList;
    typedef HeapList HeapTable[kStorageIndexCount][kSizeClassCount][kUsageKindCount];

    // The heap of the slot that takes size bytes at the alignment (stamped as used this frame),
    // or a new one appended; null when none could be made.
    MTLHeap* TakeHeap(HeapTable& table, int storageIndex, int kind, int sizeClass, uint64_t size, uint64_t alignment);
    MTLHeap* FindHeap(HeapTable& table, int storageIndex, int kind, int sizeClass, uint64_t size, uint64_t alignment);
    bool HoldsLiveTextures(const MTLHeap* heap) const;

    MTLRef<MTLDevice> m_Device;
    mutable Mutex m_Lock;
    HeapTable m_BufferHeaps;
    HeapTable m_TextureHeaps;
    // The live textures of each texture heap (not retained: they leave through ForgetTexture).
    std::map<const MTLHeap*, std::set<const MTLTexture*>> m_HeapContents;
    std::deque<MTLRef<MTLResource>> m_Aliasable;
};
