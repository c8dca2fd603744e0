/*
 * Places buffers and textures in MTLHeaps. A request's options become a storage index, its size a
 * size class and its use a kind; the three select a slot in the buffer or texture table, where
 * TakeHeap reuses a heap with room or appends a new one. Serving a request stamps the heap with
 * the current frame, and PurgeHeaps compares that stamp to drop idle empty heaps. A purge also
 * spares a texture heap while m_HeapContents lists a texture in it, so ForgetTexture has to run
 * before such a heap can go.
 */
#include "Runtime/GfxDevice/metal/MetalHeapPool.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

#include <vector>

namespace
{
    constexpr uint64_t kKiB = 1024, kMiB = 1024 * 1024;
    // Inclusive upper bounds, paired by index with the heap sizes below: 40 KiB is over 16 KiB but
    // within 64 KiB, so it is class 1 and gets a 2 MiB heap. Class 7 has no entry in either table.
    constexpr uint64_t kClassThresholds[MetalHeapPool::kSizeClassCount - 1] = {16 * kKiB, 64 * kKiB, 256 * kKiB, 1 * kMiB, 4 * kMiB, 16 * kMiB, 64 * kMiB};
    constexpr uint64_t kClassHeapSizes[MetalHeapPool::kSizeClassCount - 1] = {1 * kMiB, 2 * kMiB, 2 * kMiB, 4 * kMiB, 12 * kMiB, 32 * kMiB, 128 * kMiB};
    constexpr int kLargestClass = MetalHeapPool::kSizeClassCount - 1;
    constexpr int kAliasableKind = 2;

    // The device's buffer option mask; managed storage does not exist on this platform, so a
    // managed request becomes shared before its storage index is taken.
    MTLResourceOptions MaskOptions(MTLResourceOptions options)
    {
        // With mask 0x31 a managed request (0x10) passes the mask, and clearing the storage bits
        // turns it into 0, which is shared. The cache mode bit is kept.
        MTLResourceOptions masked = options & GetMetalGlobals().bufferOptionMask;
        if (MTLStorageModeOfOptions(masked) == MTLStorageModeManaged)
            masked &= ~0xF0u;
        return masked;
    }

    // Cache mode + 2 x storage mode, or -1 for the modes heaps are not made for.
    int StorageIndexOf(MTLResourceOptions options)
    {
        const uint32_t cache = MTLCacheModeOfOptions(options);
        const MTLStorageMode storage = MTLStorageModeOfOptions(options);
        if (cache > 1 || (storage != MTLStorageModeShared && storage != MTLStorageModePrivate))
            return -1;
        // Write-combined shared gives 1 + 2 x 0 = 1 and default-cache private gives 0 + 2 x 2 = 4.
        // Indices 2 and 3 would be managed storage and stay empty.
        return int(cache + 2 * uint32_t(storage));
    }

    bool HeapSupported()
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        return caps.metal.hasHeaps && caps.metal.isOS10OrLater;
    }

    bool Fits(MTLHeap& heap, uint64_t size, uint64_t alignment)
    {
        // Asks for the largest block still available at this alignment, not the total free space,
        // so a fragmented heap can be turned down.
        return heap.maxAvailableSizeWithAlignment(NSUInteger(alignment)) >= size;
    }
}

int MetalHeapPool::SizeClassOf(uint64_t size)
{
    for (int i = 0; i < kLargestClass; ++i)
        if (size <= kClassThresholds[i])
            return i;
    return kLargestClass;
}

uint64_t MetalHeapPool::HeapSizeOf(int sizeClass, uint64_t requestSize)
{
    return sizeClass >= 0 && sizeClass < kLargestClass ? kClassHeapSizes[sizeClass] : requestSize;
}

MetalHeapPool::MetalHeapPool(MTLDevice* device) : m_Device(device) {}

MetalHeapPool::~MetalHeapPool()
{
    ReleaseAllHeaps();
}

MTLHeap* MetalHeapPool::FindHeap(HeapTable& table, int storageIndex, int kind, int sizeClass, uint64_t size, uint64_t alignment)
{
    auto firstFit = [&](HeapList& list) -> HeapEntry* {
        for (HeapEntry& entry : list)
            if (Fits(*entry.heap, size, alignment))
                return &entry;
        return nullptr;
    };
    HeapList* slots = table[storageIndex][sizeClass];
    HeapEntry* found = nullptr;
    // Aliasable requests search their own slot alone and never borrow from the next class.
    if (kind == kAliasableKind)
        found = firstFit(slots[kind]);
    else if (sizeClass < kLargestClass)
    {
        // The next class's heaps have the more room: they are tried first.
        if (sizeClass + 1 < kLargestClass)
            found = firstFit(table[storageIndex][sizeClass + 1][kind]);
        if (found == nullptr)
            found = firstFit(slots[kind]);
    }
    else
    {
        // One large resource: the tightest heap that would stay less than half empty.
        uint64_t leastLeft = UINT64_MAX;
        for (HeapEntry& entry : slots[kind])
        {
            MTLHeap& heap = *entry.heap;
            if (!Fits(heap, size, alignment))
                continue;
            // Cannot wrap below zero, since Fits has already shown that at least size bytes are
            // free. An empty 200 MiB heap asked for 100 MiB would have 100 left, which is not
            // under half, so it is passed over; an empty 150 MiB heap would have 50 left and
            // qualifies.
            const uint64_t left = heap.size() - heap.usedSize() - size;
            if (left < heap.size() / 2 && left < leastLeft)
                leastLeft = left, found = &entry;
        }
    }
    if (found == nullptr)
        return nullptr;
    found->lastUsedFrame = GetMetalCurrentFrame();
    return found->heap.get();
}

MTLHeap* MetalHeapPool::TakeHeap(HeapTable& table, int storageIndex, int kind, int sizeClass, uint64_t size, uint64_t alignment)
{
    if (MTLHeap* heap = FindHeap(table, storageIndex, kind, sizeClass, size, alignment))
        return heap;
    MTLRef<MTLHeapDescriptor> descriptor = MTLRef<MTLHeapDescriptor>::Adopt(MetalNewObject<MTLHeapDescriptor>(kMetalHeapDescriptor));
    if (!descriptor)
        return nullptr;
    descriptor->setSize(NSUInteger(HeapSizeOf(sizeClass, size)));
    // Reverses StorageIndexOf: index 4 gives storage mode 2 (private) and cache mode 0.
    descriptor->setStorageMode(MTLStorageMode(storageIndex / 2));
    descriptor->setCpuCacheMode(MTLCPUCacheMode(storageIndex % 2));
    MTLRef<MTLHeap> heap = MTLRef<MTLHeap>::Adopt(m_Device->newHeapWithDescriptor(descriptor.get()));
    if (!heap)
        return nullptr;
    // The table keeps the heap alive; callers get a borrowed pointer.
    table[storageIndex][sizeClass][kind].push_back(HeapEntry{heap, GetMetalCurrentFrame()});
    return heap.get();
}

MTLBuffer* MetalHeapPool::AllocateBuffer(uint32_t length, MTLResourceOptions options, MetalBufferAllocation* out, bool aliasable)
{
    if (!HeapSupported() || length == 0)
        return nullptr;
    // Held from the search through the placement, so no other pool request can take the room that
    // Fits has just found.
    Mutex::AutoLock lock(m_Lock);
    const MTLResourceOptions masked = MaskOptions(options);
    const int storageIndex = StorageIndexOf(masked);
    if (storageIndex < 0)
        return nullptr;
    const MTLSizeAndAlign sizeAndAlign = m_Device->heapBufferSizeAndAlignWithLength(length, masked);
    const int kind = aliasable ? kAliasableKind : 0;
    // The class comes from the requested length, but the room needed is the device's own figure
    // for size and alignment. A class 7 heap is therefore made large enough for the padded size.
    MTLHeap* heap = TakeHeap(m_BufferHeaps, storageIndex, kind, SizeClassOf(length), sizeAndAlign.size, sizeAndAlign.align);
    if (heap == nullptr)
        return nullptr;
    MTLBuffer* buffer = heap->newBufferWithLength(length, masked);
    if (buffer == nullptr)
        return nullptr;
    if (aliasable)
        m_Aliasable.emplace_back(buffer);
    // Each null return above leaves out untouched.
    if (out != nullptr)
    {
        out->buffer = buffer;
        out->storageMode = buffer->storageMode();
        out->contents = buffer->contents();
        out->offset = 0;
        out->size = length;
        out->frame = GetMetalCurrentFrame();
    }
    return buffer;
}

MTLTexture* MetalHeapPool::AllocateTexture(const MTLTextureDescriptor& descriptor, bool aliasable)
{
    if (HeapSupported())
    {
        Mutex::AutoLock lock(m_Lock);
        // Works on a copy, so the caller's descriptor keeps its options and the fallback at the
        // end uses them unmasked.
        MTLRef<MTLTextureDescriptor> masked = MTLRef<MTLTextureDescriptor>::Adopt(descriptor.copy());
        masked->setResourceOptions(MaskOptions(descriptor.resourceOptions()));
        const int storageIndex = StorageIndexOf(masked->resourceOptions());
        const MTLSizeAndAlign sizeAndAlign = m_Device->heapTextureSizeAndAlignWithDescriptor(masked.get());
        if (storageIndex >= 0 && sizeAndAlign.size > 0)
        {
            // An aliasable request is kind 2 whatever its usage; the usage flags only separate
            // kinds 0 and 1.
            const int kind = aliasable ? kAliasableKind : (masked->usage() & (MTLTextureUsageShaderWrite | MTLTextureUsageRenderTarget)) != 0 ? 1 : 0;
            MTLHeap* heap = TakeHeap(m_TextureHeaps, storageIndex, kind, SizeClassOf(sizeAndAlign.size), sizeAndAlign.size, sizeAndAlign.align);
            if (MTLTexture* texture = heap != nullptr ? heap->newTextureWithDescriptor(masked.get()) : nullptr)
            {
                m_HeapContents[heap].insert(texture);
                if (aliasable)
                    m_Aliasable.emplace_back(texture);
                return texture;
            }
        }
    }
    // Reached without heap support, for a storage mode that heaps do not take, for a size of zero,
    // and when the heap or the texture in it could not be made. The lock is already released here.
    return m_Device->newTextureWithDescriptor(&descriptor);
}

void MetalHeapPool::ForgetTexture(const MTLTexture* texture)
{
    // Reads the texture itself, so this must be called while the texture is still alive.
    const MTLHeap* heap = texture != nullptr ? texture->heap() : nullptr;
    if (heap == nullptr)
        return;
    Mutex::AutoLock lock(m_Lock);
    auto found = m_HeapContents.find(heap);
    if (found == m_HeapContents.end())
        return;
    found->second.erase(texture);
    if (found->second.empty())
        m_HeapContents.erase(found);
}

void MetalHeapPool::MakeFrameResourcesAliasable()
{
    Mutex::AutoLock lock(m_Lock);
    // From here on the heap may place new resources over this memory, so the old contents cannot
    // be relied on even by someone who still holds a reference.
    for (MTLRef<MTLResource>& resource : m_Aliasable)
        resource->makeAliasable();
    m_Aliasable.clear();
}

// Takes no lock itself: PurgeHeaps calls it with m_Lock held.
bool MetalHeapPool::HoldsLiveTextures(const MTLHeap* heap) const
{
    auto found = m_HeapContents.find(heap);
    return found != m_HeapContents.end() && !found->second.empty();
}

void MetalHeapPool::PurgeHeaps(bool force)
{
    Mutex::AutoLock lock(m_Lock);
    const int32_t frame = GetMetalCurrentFrame();
    for (int storage = 0; storage < kStorageIndexCount; ++storage)
        for (int sizeClass = 0; sizeClass < kSizeClassCount; ++sizeClass)
            for (int kind = 0; kind < kUsageKindCount; ++kind)
            {
                auto releasable = [&](const HeapEntry& entry, bool textures) {
                    // The comparison is strict: a heap last used in frame 10 stays in frame 70 and
                    // becomes a candidate in frame 71. Force and class 7 waive only this wait; a
                    // heap with memory in use is kept in either case.
                    const bool candidate = force || sizeClass == kLargestClass || frame - entry.lastUsedFrame > kIdleFrames;
                    return candidate && entry.heap->usedSize() == 0 && !(textures && HoldsLiveTextures(entry.heap.get()));
                };
                HeapList& buffers = m_BufferHeaps[storage][sizeClass][kind];
                std::erase_if(buffers, [&](const HeapEntry& entry) { return releasable(entry, false); });
                HeapList& textures = m_TextureHeaps[storage][sizeClass][kind];
                std::erase_if(textures, [&](const HeapEntry& entry) {
                    if (!releasable(entry, true))
                        return false;
                    // The key is a raw pointer, so it goes before the heap's reference does; a
                    // later heap at the same address must not inherit it.
                    m_HeapContents.erase(entry.heap.get());
                    return true;
                });
            }
}

void MetalHeapPool::ReleaseAllHeaps()
{
    Mutex::AutoLock lock(m_Lock);
    // Unlike a purge, this does not ask whether heaps are in use: the pool drops its hold on all
    // of them.
    m_Aliasable.clear();
    m_HeapContents.clear();
    for (HeapTable* table : {&m_BufferHeaps, &m_TextureHeaps})
        for (auto& byClass : *table)
            for (auto& byKind : byClass)
                for (HeapList& list : byKind)
                    list.clear();
}

size_t MetalHeapPool::GetHeapCount(bool textures) const
{
    Mutex::AutoLock lock(m_Lock);
    size_t count = 0;
    for (const auto& byClass : textures ? m_TextureHeaps : m_BufferHeaps)
        for (const auto& byKind : byClass)
            for (const HeapList& list : byKind)
                count += list.size();
    return count;
}

std::vector<MTLHeap*> MetalHeapPool::GetHeaps(bool textures, int storageIndex, int sizeClass, int kind) const
{
    std::vector<MTLHeap*> heaps;
    if (storageIndex < 0 || storageIndex >= kStorageIndexCount || sizeClass < 0 || sizeClass >= kSizeClassCount || kind < 0 || kind >= kUsageKindCount)
        return heaps;
    Mutex::AutoLock lock(m_Lock);
    // The pointers are borrowed and last only as long as something holds the heaps; a purge may
    // release them.
    for (const HeapEntry& entry : (textures ? m_TextureHeaps : m_BufferHeaps)[storageIndex][sizeClass][kind])
        heaps.push_back(entry.heap.get());
    return heaps;
}
