/*
 * Checks which heap a request lands in, when heaps are released and what happens when none can be
 * made. Requests go to the pool directly or through CreateMetalTexture, and results are read from
 * the resource's own heap and from GetHeaps and GetHeapCount. Idling is tested by moving the frame
 * counter alone, while PresentFrame is used where the device's own end-of-frame work has to purge
 * or alias. A test that takes a heap texture straight from the pool also hands it to
 * ForgetTexture, because nothing else there would clear it from the heap's contents.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalHeapPool.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <thread>
#include <vector>

namespace
{
    constexpr uint64_t kPoolKiB = 1024, kPoolMiB = 1024 * 1024;
    constexpr MTLResourceOptions kPoolShared = MTLResourceOptionsOf(MTLCPUCacheModeDefaultCache, MTLStorageModeShared);
    constexpr MTLResourceOptions kPoolManaged = MTLResourceOptionsOf(MTLCPUCacheModeDefaultCache, MTLStorageModeManaged);
    constexpr MTLResourceOptions kPoolPrivate = MTLResourceOptionsOf(MTLCPUCacheModeDefaultCache, MTLStorageModePrivate);
    constexpr MTLResourceOptions kPoolMemoryless = MTLResourceOptionsOf(MTLCPUCacheModeDefaultCache, MTLStorageModeMemoryless);
    // Storage indices: cache mode + 2 x storage mode.
    constexpr int kPoolSharedIndex = 0, kPoolPrivateIndex = 4;

    class MetalHeapPoolTest : public MetalDeviceTestFixture
    {
    protected:
        // Makes the device on first use and dereferences its pool, so it suits only devices that
        // have one. The test for old systems asks the device for the pointer instead.
        MetalHeapPool& Pool()
        {
            if (device == nullptr)
                MakeDevice();
            return *device->GetHeapPool();
        }
        // Adopts the single reference the pool returns, so resetting the result frees the buffer's
        // room in its heap. A refused request gives an empty reference.
        MTLRef<MTLBuffer> Buffer(uint32_t length, MTLResourceOptions options, bool aliasable = false, MetalBufferAllocation* out = nullptr)
        {
            return MTLRef<MTLBuffer>::Adopt(Pool().AllocateBuffer(length, options, out, aliasable));
        }
        // RGBA8 without mipmaps takes 4 bytes a pixel, so the dimensions set the size class: 64 x
        // 64 is 16 KiB, the top of class 0.
        static MTLRef<MTLTextureDescriptor> Descriptor(NSUInteger width, NSUInteger height, MTLResourceOptions options, MTLTextureUsage usage)
        {
            MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(
                MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, width, height, false));
            d->setResourceOptions(options);
            d->setUsage(usage);
            return d;
        }
        // Moves only the counter. No purge and no aliasing run, so a test decides itself when
        // those happen.
        static void AdvanceFrames(int count)
        {
            for (int i = 0; i < count; ++i)
                AdvanceMetalCurrentFrame();
        }
    };
}

TEST(MetalHeapPoolSizes, ClassesFollowTheThresholds)
{
    struct Case { uint64_t size; int sizeClass; uint64_t heapSize; };
    // The cases sit on and just past the thresholds: 16 KiB is still class 0 and one byte more is
    // class 1. Past 64 MiB the expected heap size is the request itself.
    const Case cases[] = {
        {1, 0, 1 * kPoolMiB}, {16 * kPoolKiB, 0, 1 * kPoolMiB}, {16 * kPoolKiB + 1, 1, 2 * kPoolMiB}, {64 * kPoolKiB, 1, 2 * kPoolMiB}, {256 * kPoolKiB, 2, 2 * kPoolMiB},
        {256 * kPoolKiB + 1, 3, 4 * kPoolMiB}, {4 * kPoolMiB, 4, 12 * kPoolMiB}, {16 * kPoolMiB, 5, 32 * kPoolMiB}, {64 * kPoolMiB, 6, 128 * kPoolMiB},
        {64 * kPoolMiB + 1, 7, 64 * kPoolMiB + 1}, {100 * kPoolMiB, 7, 100 * kPoolMiB},
    };
    for (const Case& c : cases)
    {
        const int sizeClass = MetalHeapPool::SizeClassOf(c.size);
        EXPECT_EQ(c.sizeClass, sizeClass) << c.size;
        EXPECT_EQ(c.heapSize, MetalHeapPool::HeapSizeOf(sizeClass, c.size)) << c.size;
    }
}

TEST_F(MetalHeapPoolTest, SmallBuffersShareOneHeapOfTheirClass)
{
    MetalBufferAllocation allocation;
    // 10 KiB is class 0. The heaps of class 1 are tried first, but there are none yet, so a new 1
    // MiB heap is made.
    MTLRef<MTLBuffer> first = Buffer(10 * kPoolKiB, kPoolPrivate, false, &allocation);
    ASSERT_TRUE(first);
    ASSERT_NE(nullptr, first->heap());
    EXPECT_EQ(1 * kPoolMiB, first->heap()->size());
    EXPECT_EQ(MTLStorageModePrivate, first->storageMode());
    EXPECT_EQ(first.get(), allocation.buffer.get());
    EXPECT_EQ(uint64_t(MTLStorageModePrivate), allocation.storageMode);
    // Private storage has no CPU address, so the contents pointer is null.
    EXPECT_EQ(nullptr, allocation.contents);
    EXPECT_EQ(10 * kPoolKiB, allocation.size);
    EXPECT_EQ(GetMetalCurrentFrame(), allocation.frame);

    MTLRef<MTLBuffer> second = Buffer(10 * kPoolKiB, kPoolPrivate);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->heap(), second->heap());
    EXPECT_EQ(1u, Pool().GetHeapCount(false));

    // A shared request gets its own heap, and a CPU address.
    MetalBufferAllocation shared;
    MTLRef<MTLBuffer> third = Buffer(10 * kPoolKiB, kPoolShared, false, &shared);
    ASSERT_TRUE(third);
    EXPECT_NE(first->heap(), third->heap());
    EXPECT_NE(nullptr, shared.contents);
    EXPECT_EQ(2u, Pool().GetHeapCount(false));
}

TEST_F(MetalHeapPoolTest, ARequestPrefersTheHeapsOfTheNextClass)
{
    MTLRef<MTLBuffer> larger = Buffer(32 * kPoolKiB, kPoolPrivate); // class 1: a 2 MiB heap
    ASSERT_TRUE(larger);
    MTLRef<MTLBuffer> smaller = Buffer(4 * kPoolKiB, kPoolPrivate); // class 0 finds room there
    ASSERT_TRUE(smaller);
    EXPECT_EQ(larger->heap(), smaller->heap());
    // The class 0 slot stays empty because the small buffer was placed in the class 1 heap.
    EXPECT_TRUE(Pool().GetHeaps(false, kPoolPrivateIndex, 0, 0).empty());

    // A full heap sends the next request to a new one: 31 more of 64 KiB leave 28 KiB.
    std::vector<MTLRef<MTLBuffer>> fill;
    for (int i = 0; i < 31; ++i)
        fill.push_back(Buffer(uint32_t(64 * kPoolKiB), kPoolPrivate));
    EXPECT_EQ(larger->heap(), fill.back()->heap());
    // 32 + 4 + 31 x 64 = 2020 KiB are taken of 2048, which leaves 28.
    EXPECT_EQ(28 * kPoolKiB, larger->heap()->maxAvailableSizeWithAlignment(256));
    // 32 KiB no longer fits in the 28 left, and class 2 has no heaps to borrow from, so class 1
    // gets its second heap.
    MTLRef<MTLBuffer> next = Buffer(32 * kPoolKiB, kPoolPrivate);
    ASSERT_TRUE(next);
    EXPECT_NE(larger->heap(), next->heap());
    EXPECT_EQ(2u, Pool().GetHeaps(false, kPoolPrivateIndex, 1, 0).size());
}

TEST_F(MetalHeapPoolTest, ALargeTextureGetsAHeapOfItsSizeReleasedOnceItIsGone)
{
    // 5120 x 5120 x 4 bytes is 100 MiB, over the last threshold, so this is class 7 with a heap of
    // exactly that size.
    MTLRef<MTLTextureDescriptor> d = Descriptor(5120, 5120, kPoolPrivate, MTLTextureUsageShaderRead); // 100 MiB
    MakeDevice();
    const TextureID id = TextureID(AllocateTextureIDValue());
    MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(CreateMetalTexture(*d, true));
    ASSERT_TRUE(texture);
    ASSERT_NE(nullptr, texture->heap());
    EXPECT_EQ(100 * kPoolMiB, texture->heap()->size());
    EXPECT_EQ(1u, Pool().GetHeaps(true, kPoolPrivateIndex, 7, 0).size());
    device->GetTextures().SetTextureForID(id, texture.get());
    // Drops the test's own reference; from here the registration under the ID keeps the texture
    // alive.
    texture.reset();

    // While registered it stays, whatever the purges.
    Pool().PurgeHeaps(false);
    device->PresentFrame();
    EXPECT_EQ(1u, Pool().GetHeapCount(true));

    // Class 7 heaps do not wait out the idle frames, so a single present after the deletion is
    // enough for the heap to go.
    device->DeleteTexture(id);
    device->PresentFrame();
    EXPECT_EQ(0u, Pool().GetHeapCount(true));
}

TEST_F(MetalHeapPoolTest, EmptyHeapsGoAfterSixtyIdleFrames)
{
    MTLRef<MTLBuffer> buffer = Buffer(10 * kPoolKiB, kPoolShared);
    MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(Pool().AllocateTexture(*Descriptor(64, 64, kPoolShared, MTLTextureUsageRenderTarget), false));
    ASSERT_TRUE(buffer);
    ASSERT_TRUE(texture);
    EXPECT_EQ(1u, Pool().GetHeaps(true, kPoolSharedIndex, 0, 1).size()); // render targets are kind 1
    // Has to come before the reset, since ForgetTexture asks the texture for its heap. Without it
    // the texture heap would count as occupied and outlive the purges below.
    Pool().ForgetTexture(texture.get());
    buffer.reset();
    texture.reset();

    // Exactly 60 frames is not yet more than kIdleFrames, so both heaps survive this purge; the
    // one extra frame below tips them over.
    AdvanceFrames(60);
    Pool().PurgeHeaps(false);
    EXPECT_EQ(1u, Pool().GetHeapCount(false));
    EXPECT_EQ(1u, Pool().GetHeapCount(true));
    AdvanceFrames(1);
    Pool().PurgeHeaps(false);
    EXPECT_EQ(0u, Pool().GetHeapCount(false));
    EXPECT_EQ(0u, Pool().GetHeapCount(true));

    // A heap in use is kept however long it idles; force takes every empty one at once.
    MTLRef<MTLBuffer> kept = Buffer(10 * kPoolKiB, kPoolShared);
    // Made and freed at once, which leaves an empty class 1 heap beside the occupied class 0 one.
    Buffer(40 * kPoolKiB, kPoolPrivate).reset();
    AdvanceFrames(100);
    Pool().PurgeHeaps(false);
    ASSERT_EQ(1u, Pool().GetHeapCount(false));
    // The new heap was used in this very frame, so only force can release it. The heap that holds
    // the kept buffer must survive even that.
    Buffer(40 * kPoolKiB, kPoolPrivate).reset();
    EXPECT_EQ(2u, Pool().GetHeapCount(false));
    Pool().PurgeHeaps(true);
    ASSERT_EQ(1u, Pool().GetHeapCount(false));
    EXPECT_EQ(kept->heap(), Pool().GetHeaps(false, kPoolSharedIndex, 0, 0).front());
}

TEST_F(MetalHeapPoolTest, StorageModesPickTheirHeaps)
{
    // Managed requests lose the managed bit and land in shared heaps.
    MTLRef<MTLBuffer> managed = Buffer(1 * kPoolKiB, kPoolManaged);
    ASSERT_TRUE(managed);
    EXPECT_EQ(MTLStorageModeShared, managed->storageMode());
    EXPECT_EQ(1u, Pool().GetHeaps(false, kPoolSharedIndex, 0, 0).size());
    // Textures go through the same masking as buffers, so a managed one also ends up in a shared
    // heap.
    MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(Pool().AllocateTexture(*Descriptor(16, 16, kPoolManaged, MTLTextureUsageShaderRead), false));
    ASSERT_TRUE(texture);
    ASSERT_NE(nullptr, texture->heap());
    EXPECT_EQ(MTLStorageModeShared, texture->heap()->storageMode());
    Pool().ForgetTexture(texture.get());

    // The write-combined cache mode has heaps of its own (index 1).
    MTLRef<MTLBuffer> combined = Buffer(1 * kPoolKiB, MTLResourceOptionsOf(MTLCPUCacheModeWriteCombined, MTLStorageModeShared));
    ASSERT_TRUE(combined);
    EXPECT_EQ(MTLCPUCacheModeWriteCombined, combined->heap()->cpuCacheMode());
    EXPECT_EQ(1u, Pool().GetHeaps(false, 1, 0, 0).size());

    // No heaps for memoryless storage: buffers are refused, textures come from the device.
    EXPECT_FALSE(Buffer(1 * kPoolKiB, kPoolMemoryless));
    MTLRef<MTLTexture> memoryless = MTLRef<MTLTexture>::Adopt(Pool().AllocateTexture(*Descriptor(16, 16, kPoolMemoryless, MTLTextureUsageRenderTarget), false));
    ASSERT_TRUE(memoryless);
    EXPECT_EQ(nullptr, memoryless->heap());
    EXPECT_EQ(MTLStorageModeMemoryless, memoryless->storageMode());
    // The one heap is that of the managed texture above: ForgetTexture only updates the
    // bookkeeping and releases no heap, and the memoryless texture added none.
    EXPECT_EQ(1u, Pool().GetHeapCount(true));
}

TEST_F(MetalHeapPoolTest, AliasableResourcesGiveTheirMemoryBackAtTheFrameEnd)
{
    // Four 1 MiB transients fill one 4 MiB heap of class 3.
    std::vector<MTLRef<MTLBuffer>> frame;
    for (int i = 0; i < 4; ++i)
        frame.push_back(Buffer(uint32_t(1 * kPoolMiB), kPoolPrivate, true));
    ASSERT_TRUE(frame.back());
    // 1 MiB is the top of class 3, whose heaps are 4 MiB, so the four buffers leave no room.
    MTLHeap* heap = frame[0]->heap();
    EXPECT_EQ(4 * kPoolMiB, heap->size());
    EXPECT_EQ(4 * kPoolMiB, heap->usedSize());
    EXPECT_EQ(std::vector<MTLHeap*>{heap}, Pool().GetHeaps(false, kPoolPrivateIndex, 3, 2));
    // The test still holds all four buffers. The heap reads as unused afterwards because they
    // became aliasable, not because they were freed.
    device->PresentFrame();
    EXPECT_TRUE(frame[3]->isAliasable());
    EXPECT_EQ(0u, heap->usedSize());

    // The next frame's transients take the same memory again.
    MTLRef<MTLBuffer> next = Buffer(uint32_t(1 * kPoolMiB), kPoolPrivate, true);
    ASSERT_TRUE(next);
    EXPECT_EQ(heap, next->heap());
    // A new transient owns its memory until its own frame ends.
    EXPECT_FALSE(next->isAliasable());
    EXPECT_EQ(1u, Pool().GetHeapCount(false));
}

TEST_F(MetalHeapPoolTest, FailingHeapsFallBackToOrdinaryResources)
{
    MakeDevice();
    MTLStandInFaults faults;
    // One failure for the buffer request and one for the texture request. The buffer has no
    // fallback and comes back empty, while the texture is then made by the device.
    faults.nilHeaps = 2;
    MTLStandInSetFaults(faults);
    EXPECT_FALSE(Buffer(10 * kPoolKiB, kPoolPrivate));
    MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(CreateMetalTexture(*Descriptor(32, 32, kPoolPrivate, MTLTextureUsageShaderRead), true));
    // Cleared before the assertion below, which would leave the test on failure with the faults
    // still set.
    MTLStandInSetFaults(MTLStandInFaults());
    ASSERT_TRUE(texture);
    EXPECT_EQ(nullptr, texture->heap());
    EXPECT_EQ(32u, texture->width());
    // A heap that could not be made leaves no entry behind in either table.
    EXPECT_EQ(0u, Pool().GetHeapCount(false) + Pool().GetHeapCount(true));
}

TEST_F(MetalHeapPoolTest, WithoutHeapSupportNothingComesFromHeaps)
{
    struct Case { const char* what; int osVersion; std::vector<uint32_t> featureSets; bool pool; };
    // Two ways to be without heaps: on the older system the device has no pool at all, while in
    // the second case the pool exists but must refuse buffers and pass textures on to the device.
    const Case cases[] = {
        {"before iOS 10", 90300, {0, 1, 2, 3, 4, 5, 6, 7}, false},
        {"a family 1 v2 GPU", 110000, {0, 1}, true},
    };
    for (const Case& c : cases)
    {
        MTLStandInProfile profile;
        profile.featureSets = c.featureSets;
        // The profile and the system version are put in place before MakeDevice, so that the new
        // device is created under them.
        UseProfile(profile);
        s_OSVersion = c.osVersion;
        ASSERT_NE(nullptr, MakeDevice()) << c.what;
        EXPECT_FALSE(GetGraphicsCaps().metal.hasHeaps) << c.what;
        EXPECT_EQ(c.pool, device->GetHeapPool() != nullptr) << c.what;
        if (MetalHeapPool* pool = device->GetHeapPool())
        {
            EXPECT_EQ(nullptr, pool->AllocateBuffer(1024, kPoolPrivate, nullptr, false)) << c.what;
            MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(pool->AllocateTexture(*Descriptor(8, 8, kPoolPrivate, MTLTextureUsageShaderRead), false));
            ASSERT_TRUE(texture) << c.what;
            EXPECT_EQ(nullptr, texture->heap()) << c.what;
        }
        // Goes through the ordinary creation path, which has to work whether or not the device has
        // a pool.
        MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(CreateMetalTexture(*Descriptor(8, 8, kPoolPrivate, MTLTextureUsageShaderRead), true));
        ASSERT_TRUE(texture) << c.what;
        EXPECT_EQ(nullptr, texture->heap()) << c.what;
        // Let go before the device that made it is destroyed.
        texture.reset();
        DestroyDevice();
    }
}

// Resource creation on other threads allocates beside the render thread: one lock, so every
// request lands and the heaps fill one after another.
TEST_F(MetalHeapPoolTest, TwoThreadsAllocatingShareTheHeaps)
{
    // Fetched before the second thread starts, because Pool() may create the device and must not
    // do so on two threads at once. The threads then call the pool directly.
    MetalHeapPool& pool = Pool();
    constexpr int kPerThread = 200;
    std::vector<MTLRef<MTLBuffer>> buffers[2];
    std::vector<MTLRef<MTLTexture>> textures[2];
    auto allocate = [&](int thread) {
        MTLRef<MTLTextureDescriptor> descriptor = Descriptor(64, 64, kPoolPrivate, MTLTextureUsageShaderRead); // 16 KiB
        for (int i = 0; i < kPerThread; ++i)
        {
            // Each thread appends only to its own vectors, so the pool is the only thing they
            // share that needs a lock.
            buffers[thread].push_back(MTLRef<MTLBuffer>::Adopt(pool.AllocateBuffer(uint32_t(10 * kPoolKiB), kPoolShared, nullptr, false)));
            textures[thread].push_back(MTLRef<MTLTexture>::Adopt(pool.AllocateTexture(*descriptor, false)));
        }
    };
    std::thread other(allocate, 1);
    allocate(0);
    // The vectors of the other thread may be read only after this.
    other.join();
    for (int thread = 0; thread < 2; ++thread)
        for (int i = 0; i < kPerThread; ++i)
        {
            ASSERT_TRUE(buffers[thread][i] && buffers[thread][i]->heap());
            ASSERT_TRUE(textures[thread][i] && textures[thread][i]->heap());
        }
    // 102 buffers of 10 KiB fill a 1 MiB heap, 64 textures of 16 KiB another.
    EXPECT_EQ(4u, pool.GetHeapCount(false));
    // Each thread makes 200 of both, 400 in all. Three heaps take 306 buffers and a fourth the
    // last 94; six heaps take 384 textures and a seventh the last 16.
    EXPECT_EQ(7u, pool.GetHeapCount(true));
    for (MTLHeap* heap : pool.GetHeaps(false, kPoolSharedIndex, 0, 0))
        EXPECT_LE(heap->usedSize(), heap->size());
    // Done while the references are still held, since they are released when the test ends.
    for (auto& list : textures)
        for (MTLRef<MTLTexture>& texture : list)
            pool.ForgetTexture(texture.get());
}
