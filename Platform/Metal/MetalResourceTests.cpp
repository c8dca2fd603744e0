#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLStandIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace
{
    class MetalResourceTest : public ::testing::Test
    {
    protected:
        void SetUp() override { errorsBefore = MTLStandInErrorCount(); }
        void TearDown() override { EXPECT_EQ(errorsBefore, MTLStandInErrorCount()) << MTLStandInLastError(); }

        // The meaning of slices depends on the type: depth for a 3-D texture, array length for the
        // others. A cube keeps slices at 1 and still gets six faces. The result is empty when the
        // device refuses the descriptor, which the refusal tests rely on.
        MTLRef<MTLTexture> Texture(MTLTextureType type, MTLPixelFormat format, NSUInteger w, NSUInteger h, NSUInteger levels = 1, NSUInteger slices = 1,
            MTLStorageMode storage = MTLStorageModeShared)
        {
            MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(new MTLTextureDescriptor());
            d->setTextureType(type);
            d->setPixelFormat(format);
            d->setWidth(w);
            d->setHeight(h);
            d->setMipmapLevelCount(levels);
            if (type == MTLTextureType3D)
                d->setDepth(slices);
            else
                d->setArrayLength(slices);
            d->setStorageMode(storage);
            return MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(d.get()));
        }
        // Encoding must end before the commit, and the wait must come before any check, because
        // the callers read the results from CPU memory straight afterwards.
        void Run(const std::function<void(MTLBlitCommandEncoder&)>& encode)
        {
            MTLRef<MTLCommandBuffer> buffer = MTLRef<MTLCommandBuffer>::Adopt(queue->commandBuffer());
            MTLRef<MTLBlitCommandEncoder> blit = MTLRef<MTLBlitCommandEncoder>::Adopt(buffer->blitCommandEncoder());
            encode(*blit);
            blit->endEncoding();
            buffer->commit();
            buffer->waitUntilCompleted();
            EXPECT_EQ(MTLCommandBufferStatusCompleted, buffer->status());
        }

        // Must stay declared before queue: members are initialised in declaration order, and the
        // queue is created from this device.
        MTLRef<MTLDevice> device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
        MTLRef<MTLCommandQueue> queue = MTLRef<MTLCommandQueue>::Adopt(device->newCommandQueue());
        // The count TearDown expects. A test that causes errors on purpose sets it again as its
        // last step.
        int errorsBefore = 0;
    };
}

TEST_F(MetalResourceTest, BufferStorageModesAndOptions)
{
    // No storage mode bits are given, which means shared storage, so contents must be readable by
    // the CPU.
    MTLRef<MTLBuffer> shared = MTLRef<MTLBuffer>::Adopt(device->newBufferWithLength(100, MTLResourceCPUCacheModeWriteCombined | MTLResourceHazardTrackingModeUntracked));
    ASSERT_TRUE(shared);
    EXPECT_NE(nullptr, shared->contents());
    EXPECT_EQ(100u, shared->length());
    EXPECT_EQ(MTLCPUCacheModeWriteCombined, shared->cpuCacheMode());
    EXPECT_EQ(MTLHazardTrackingModeUntracked, shared->hazardTrackingMode());
    MTLRef<MTLBuffer> gpuOnly = MTLRef<MTLBuffer>::Adopt(device->newBufferWithLength(100, MTLResourceStorageModePrivate));
    EXPECT_EQ(MTLStorageModePrivate, gpuOnly->storageMode());
    EXPECT_EQ(nullptr, gpuOnly->contents());
    EXPECT_NE(nullptr, gpuOnly->standInBytes());
    // This refusal and the next answer null without raising the error count: the baseline is not
    // moved here, so TearDown would catch an added error.
    EXPECT_EQ(nullptr, device->newBufferWithLength(0, 0));
    EXPECT_EQ(nullptr, device->newBufferWithLength(NSUInteger(1) << 40, 0)); // beyond the device
}

TEST_F(MetalResourceTest, RegionsRoundTripAndStayInsideTheirLevel)
{
    MTLRef<MTLTexture> t = Texture(MTLTextureType2DArray, MTLPixelFormatRGBA8Unorm, 8, 4, 2, 3);
    ASSERT_TRUE(t);
    EXPECT_EQ(3u, t->sliceCount());
    uint32_t in[2 * 2];
    // Four different values, 0x01020304 to 0x01020307, so a texel written to the wrong place is
    // noticed.
    std::iota(in, in + 4, 0x01020304u);
    t->replaceRegion(MTLRegionMake2D(1, 0, 2, 2), 1, 2, in, 8, 0); // level 1 is 4 x 2
    uint32_t out[4] = {};
    t->getBytes(out, 8, 0, MTLRegionMake2D(1, 0, 2, 2), 1, 2);
    EXPECT_EQ(0, std::memcmp(in, out, sizeof(in)));
    uint32_t texel;
    // Level 1 is 4 texels wide, so a row takes 16 bytes and the offset is 4 + 16 = 20. The region
    // began at (1, 0), which makes (1, 1) the first texel of its second row, in[2].
    std::memcpy(&texel, t->standInLevelBytes(1, 2) + 4 * 1 + 16 * 1, 4); // (1, 1) of level 1, slice 2
    EXPECT_EQ(in[2], texel);

    struct Refused { const char* what; MTLRegion region; NSUInteger level, slice; };
    // Each entry breaks one limit. On the 4 x 2 level, 3 + 2 = 5 passes the width and 1 + 2 = 3
    // the height; level 2 and slice 3 are one past the last. In the final entry origin plus width
    // wraps to 1, so a plain sum compared with the width would accept it.
    const Refused refused[] = {
        {"past the level's width", MTLRegionMake2D(3, 0, 2, 1), 1, 0},
        {"past the level's height", MTLRegionMake2D(0, 1, 1, 2), 1, 0},
        {"no such level", MTLRegionMake2D(0, 0, 1, 1), 2, 0},
        {"no such slice", MTLRegionMake2D(0, 0, 1, 1), 0, 3},
        {"origin wrapping around", MTLRegionMake2D(~NSUInteger(0), 0, 2, 1), 0, 0},
    };
    for (const Refused& r : refused)
    {
        const int before = MTLStandInErrorCount();
        t->replaceRegion(r.region, r.level, r.slice, in, 16, 0);
        EXPECT_EQ(before + 1, MTLStandInErrorCount()) << r.what;
    }
    MTLRef<MTLTexture> gpuOnly = Texture(MTLTextureType2D, MTLPixelFormatRGBA8Unorm, 4, 4, 1, 1, MTLStorageModePrivate);
    gpuOnly->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 0, in, 4);
    // Every byte of in[0] is non-zero, so a zero here shows that the CPU write did not reach the
    // private texture.
    EXPECT_EQ(0u, gpuOnly->standInLevelBytes(0, 0)[0]);
    errorsBefore = MTLStandInErrorCount();
}

TEST_F(MetalResourceTest, TextureSizesByFormatAndType)
{
    struct Case { MTLTextureType type; MTLPixelFormat format; NSUInteger w, h, levels, slices, bytes; };
    // The expected bytes cover all levels and slices. A 3-D texture halves its depth as well, 4 x
    // 4 x 4 then 2 x 2 x 2, while an array keeps its slice count. ETC2 rounds 6 x 6 texels up to 2
    // x 2 blocks of 8 bytes, and the depth-stencil format counts 8 bytes a texel.
    const Case cases[] = {
        {MTLTextureType2D, MTLPixelFormatRGBA8Unorm, 4, 4, 3, 1, (16 + 4 + 1) * 4},
        {MTLTextureTypeCube, MTLPixelFormatR8Unorm, 2, 2, 1, 1, 6 * 4},
        {MTLTextureType3D, MTLPixelFormatRG16Float, 4, 4, 2, 4, (4 * 4 * 4 + 2 * 2 * 2) * 4},
        {MTLTextureType2D, MTLPixelFormatPVRTC_RGBA_4BPP, 32, 32, 6, 1, (64 + 16 + 4 + 4 + 4 + 4) * 8}, // 2 x 2 blocks at least
        {MTLTextureType2D, MTLPixelFormatETC2_RGB8, 6, 6, 1, 1, 4 * 8},
        {MTLTextureType2DArray, MTLPixelFormatDepth32Float_Stencil8, 2, 2, 1, 3, 3 * 4 * 8},
    };
    for (const Case& c : cases)
    {
        MTLRef<MTLTexture> t = Texture(c.type, c.format, c.w, c.h, c.levels, c.slices);
        ASSERT_TRUE(t) << c.format;
        EXPECT_EQ(c.bytes, t->allocatedSize()) << c.format;
    }
    // Refused: no size, too many levels, a cube that is not square, samples on a 2-D type.
    const int before = MTLStandInErrorCount();
    EXPECT_FALSE(Texture(MTLTextureType2D, MTLPixelFormatRGBA8Unorm, 0, 4));
    // A 4 x 4 texture has at most three levels, 4, 2 and 1, so a fourth is refused.
    EXPECT_FALSE(Texture(MTLTextureType2D, MTLPixelFormatRGBA8Unorm, 4, 4, 4));
    EXPECT_FALSE(Texture(MTLTextureTypeCube, MTLPixelFormatRGBA8Unorm, 4, 2));
    EXPECT_FALSE(Texture(MTLTextureType2D, MTLPixelFormat(9999), 4, 4));
    EXPECT_EQ(before + 4, MTLStandInErrorCount());
    MTLStandInFaults faults;
    // Makes just one creation fail: the first call below comes back empty and the identical second
    // one succeeds.
    faults.nilTextures = 1;
    MTLStandInSetFaults(faults);
    EXPECT_FALSE(Texture(MTLTextureType2D, MTLPixelFormatRGBA8Unorm, 4, 4));
    EXPECT_TRUE(Texture(MTLTextureType2D, MTLPixelFormatRGBA8Unorm, 4, 4));
    errorsBefore = MTLStandInErrorCount();
}

TEST_F(MetalResourceTest, ViewsShareTheirParentsMemory)
{
    MTLRef<MTLTexture> t = Texture(MTLTextureType2DArray, MTLPixelFormatRGBA8Unorm, 4, 4, 3, 2);
    // The ranges are start and length, so the view's level 0, slice 0 is the parent's level 2,
    // slice 1, which is 4 >> 2 = 1 texel wide. Both formats use 4 bytes a texel, as a view over
    // the same memory needs.
    MTLRef<MTLTexture> view = MTLRef<MTLTexture>::Adopt(t->newTextureViewWithPixelFormat(MTLPixelFormatBGRA8Unorm, MTLTextureType2D, MTLRange{2, 1}, MTLRange{1, 1}));
    ASSERT_TRUE(view);
    EXPECT_EQ(1u, view->width());
    EXPECT_EQ(t.get(), view->parentTexture());
    EXPECT_EQ(t->standInLevelBytes(2, 1), view->standInLevelBytes(0, 0));
    const int before = MTLStandInErrorCount();
    EXPECT_EQ(nullptr, t->newTextureViewWithPixelFormat(MTLPixelFormatRGBA16Float)); // another texel size
    // The parent's levels are 0 to 2, so a range starting at 3 lies outside it.
    EXPECT_EQ(nullptr, t->newTextureViewWithPixelFormat(MTLPixelFormatRGBA8Unorm, MTLTextureType2D, MTLRange{3, 1}, MTLRange{0, 1}));
    EXPECT_EQ(before + 2, MTLStandInErrorCount());
    errorsBefore = MTLStandInErrorCount();
}

TEST_F(MetalResourceTest, HeapsChargeTheirResources)
{
    MTLRef<MTLHeapDescriptor> d = MTLRef<MTLHeapDescriptor>::Adopt(new MTLHeapDescriptor());
    d->setSize(4096);
    d->setStorageMode(MTLStorageModePrivate);
    MTLRef<MTLHeap> heap = MTLRef<MTLHeap>::Adopt(device->newHeapWithDescriptor(d.get()));
    ASSERT_TRUE(heap);
    // Heap sizes round up to the 256-byte alignment: 1000 becomes 4 * 256 = 1024, and the heap
    // charges that amount, not the requested length.
    EXPECT_EQ(1024u, device->heapBufferSizeAndAlignWithLength(1000, 0).size);
    EXPECT_EQ(256u, device->heapBufferSizeAndAlignWithLength(1000, 0).align);
    MTLRef<MTLBuffer> a = MTLRef<MTLBuffer>::Adopt(heap->newBufferWithLength(1000, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(heap.get(), a->heap());
    // The buffer was requested with options 0, yet it takes the heap's storage mode.
    EXPECT_EQ(MTLStorageModePrivate, a->storageMode());
    EXPECT_EQ(1024u, heap->usedSize());
    // 1024 + 3072 fills the 4096 bytes exactly, so even one more byte must fail.
    MTLRef<MTLBuffer> b = MTLRef<MTLBuffer>::Adopt(heap->newBufferWithLength(3072, 0));
    EXPECT_TRUE(b);
    EXPECT_EQ(nullptr, heap->newBufferWithLength(1, 0)); // full
    // Gives the 1024 bytes back at once, while the buffer is still alive. Destroying it afterwards
    // must not subtract them again, or usedSize would fall to 2048.
    a->makeAliasable();
    EXPECT_EQ(3072u, heap->usedSize());
    a.reset();
    EXPECT_EQ(3072u, heap->usedSize()); // charged once
    b.reset();
    EXPECT_EQ(0u, heap->usedSize());
    d->setStorageMode(MTLStorageModeMemoryless);
    EXPECT_EQ(nullptr, device->newHeapWithDescriptor(d.get()));
}

TEST_F(MetalResourceTest, SurfaceTexturesShareTheSurfacesMemory)
{
    MTLRef<IOSurface> surface = MTLRef<IOSurface>::Adopt(IOSurface::create(4, 2, 'BGRA', 4));
    MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 4, 2, false));
    MTLRef<MTLTexture> t = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(d.get(), surface.get(), 0));
    ASSERT_TRUE(t);
    EXPECT_EQ(surface.get(), t->iosurface());
    // Written after the texture was created, so the read below finds it only if the memory is
    // shared and not copied. With 4 texels in a row, texel 5 is (1, 1), and its first byte is
    // blue.
    static_cast<uint8_t*>(surface->baseAddress())[4 * 5] = 77; // texel (1, 1)
    uint8_t texel[4];
    t->getBytes(texel, 4, MTLRegionMake2D(1, 1, 1, 1), 0);
    EXPECT_EQ(77, texel[0]);
}

TEST_F(MetalResourceTest, BlitCopiesBetweenBuffersAndTextures)
{
    MTLRef<MTLTexture> t = Texture(MTLTextureType3D, MTLPixelFormatR8Unorm, 4, 4, 1, 2);
    MTLRef<MTLTexture> copy = Texture(MTLTextureType2DArray, MTLPixelFormatR8Unorm, 4, 4, 1, 2);
    MTLRef<MTLBuffer> source = MTLRef<MTLBuffer>::Adopt(device->newBufferWithLength(64, 0));
    MTLRef<MTLBuffer> back = MTLRef<MTLBuffer>::Adopt(device->newBufferWithLength(64, 0));
    uint8_t* bytes = static_cast<uint8_t*>(source->contents());
    // Each byte holds its own offset, so a copied value tells where it came from.
    std::iota(bytes, bytes + 64, uint8_t(0));
    // The three copies form a chain and depend on their order. The first takes bytes 1, 2, 9, 10
    // for plane 0 and, 32 further on, 33, 34, 41, 42 for plane 1; the second moves plane 1 into
    // slice 1.
    Run([&](MTLBlitCommandEncoder& blit) {
        // 2 x 2 x 2 from rows of 8 bytes and images of 32, to (1, 1, 0).
        blit.copyFromBuffer(source.get(), 1, 8, 32, MTLSize{2, 2, 2}, t.get(), 0, 0, MTLOrigin{1, 1, 0});
        // Depth plane 1 of the 3-D texture into slice 1 of the array.
        blit.copyFromTexture(t.get(), 0, 0, MTLOrigin{0, 0, 1}, MTLSize{4, 4, 1}, copy.get(), 1, 0, MTLOrigin{});
        // Rows of 2 bytes pack the four texels tightly from offset 3, so they land in bytes 3 to
        // 6.
        blit.copyFromTexture(copy.get(), 1, 0, MTLOrigin{1, 1, 0}, MTLSize{2, 2, 1}, back.get(), 3, 2, 0);
    });
    const uint8_t* level = t->standInLevelBytes(0, 0);
    EXPECT_EQ(1, level[1 * 4 + 1]);
    EXPECT_EQ(2, level[1 * 4 + 2]);
    EXPECT_EQ(9, level[2 * 4 + 1]);
    // A plane is 4 * 4 = 16 bytes, so this is (1, 1) of plane 1, and 33 is 1 + 32.
    EXPECT_EQ(33, level[16 + 1 * 4 + 1]);
    const uint8_t* result = static_cast<const uint8_t*>(back->contents());
    EXPECT_EQ((std::vector<uint8_t>{33, 34, 41, 42}), (std::vector<uint8_t>{result[3], result[4], result[5], result[6]}));
}

TEST_F(MetalResourceTest, MipmapsAreBoxFiltered)
{
    MTLRef<MTLTexture> t = Texture(MTLTextureType2D, MTLPixelFormatRGBA8Unorm, 4, 2, 3);
    // Level 0: red 0, 40, 80, 120 in the first row and 200 everywhere in the second.
    uint8_t texels[4 * 2 * 4] = {};
    for (int x = 0; x < 4; ++x)
    {
        texels[x * 4] = uint8_t(40 * x), texels[x * 4 + 3] = 255;
        texels[16 + x * 4] = 200, texels[16 + x * 4 + 3] = 255;
    }
    t->replaceRegion(MTLRegionMake2D(0, 0, 4, 2), 0, texels, 16);
    Run([&](MTLBlitCommandEncoder& blit) { blit.generateMipmapsForTexture(t.get()); });
    uint8_t level1[2 * 4], level2[4];
    t->getBytes(level1, 8, MTLRegionMake2D(0, 0, 2, 1), 1);
    t->getBytes(level2, 4, MTLRegionMake2D(0, 0, 1, 1), 2);
    EXPECT_EQ(110, level1[0]); // (0 + 40 + 200 + 200) / 4
    EXPECT_EQ(150, level1[4]); // (80 + 120 + 200 + 200) / 4
    // Level 1 is only one row high, so the last step averages two texels: (110 + 150) / 2 = 130.
    // Counting a missing second row as zeros would halve this and the alpha below.
    EXPECT_EQ(130, level2[0]);
    EXPECT_EQ(255, level2[3]);
}
