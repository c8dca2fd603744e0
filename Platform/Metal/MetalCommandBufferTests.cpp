#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLPixelFormat.h"
#include "Platform/Metal/MTLStandIn.h"

#include "Platform/Foundation/NSError.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    // Gives a test its own device and queue. Profile, error count and GPU hold belong to the
    // process rather than to the device, so TearDown has to put them back or compare them with a
    // baseline.
    class MetalCommandBufferTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            MTLStandInProfile profile;
            // Four samples are needed by the multisample resolve test. The profile must be set
            // before the device is made, as a device takes it at creation.
            profile.sampleCounts = {1, 2, 4, 8};
            MTLStandInSetProfile(profile);
            device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
            queue = MTLRef<MTLCommandQueue>::Adopt(device->newCommandQueue());
            // A baseline instead of zero, because earlier tests may have raised the count already.
            errorsBefore = MTLStandInErrorCount();
        }
        void TearDown() override
        {
            // Resume comes first: waiting for idle would not return while the GPU is held with
            // buffers pending, as after a test that stopped half way.
            MTLStandInResumeGPU();
            MTLStandInWaitForIdleGPU();
            // Checked once the GPU is idle, so that errors raised while running the last buffers
            // are counted too.
            EXPECT_EQ(errorsBefore, MTLStandInErrorCount()) << MTLStandInLastError();
            MTLStandInSetProfile(MTLStandInProfile());
        }

        MTLRef<MTLCommandBuffer> NewBuffer() { return MTLRef<MTLCommandBuffer>::Adopt(queue->commandBuffer()); }
        MTLRef<MTLBuffer> NewShared(NSUInteger length) { return MTLRef<MTLBuffer>::Adopt(device->newBufferWithLength(length, MTLResourceStorageModeShared)); }
        // A square texture without mip levels that a pass can render into. More than one sample
        // also needs the multisample type, so both are set together.
        MTLRef<MTLTexture> NewTexture(MTLPixelFormat format, NSUInteger size, NSUInteger samples = 1)
        {
            MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, size, size, false));
            d->setUsage(MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead);
            if (samples > 1)
            {
                d->setTextureType(MTLTextureType2DMultisample);
                d->setSampleCount(samples);
            }
            return MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(d.get()));
        }

        MTLRef<MTLDevice> device;
        MTLRef<MTLCommandQueue> queue;
        int errorsBefore = 0;
        // A member, so its life spans SetUp, the test body and TearDown, including their waits.
        TestWatchdog watchdog{"Metal command buffer test"};
    };

    // Copies the first image out of the texture, so the result stays as it was whatever is
    // rendered later. Call it after the wait, when the GPU thread no longer writes.
    std::vector<uint8_t> Texels(const MTLTexture& t)
    {
        return std::vector<uint8_t>(t.standInLevelBytes(0, 0), t.standInLevelBytes(0, 0) + t.levelImageBytes(0));
    }
}

TEST_F(MetalCommandBufferTest, BlitCopyRunsOnTheGPUThreadBeforeTheCompletedHandler)
{
    MTLRef<MTLBuffer> from = NewShared(64), to = NewShared(64);
    // Byte i holds i, so a copied byte tells which offset it came from: the copy of 16 from offset
    // 8 must give 8 to 23.
    for (int i = 0; i < 64; ++i)
        static_cast<uint8_t*>(from->contents())[i] = uint8_t(i);
    MTLRef<MTLCommandBuffer> buffer = NewBuffer();
    MTLRef<MTLBlitCommandEncoder> blit = MTLRef<MTLBlitCommandEncoder>::Adopt(buffer->blitCommandEncoder());
    blit->copyFromBuffer(from.get(), 8, to.get(), 0, 16);
    blit->endEncoding();

    std::atomic<bool> onGPU{false};
    MTLCommandBufferStatus seen = MTLCommandBufferStatusNotEnqueued;
    std::vector<uint8_t> copied;
    // Runs on the GPU thread and captures locals by reference, so the test must not return before
    // it has run. The plain variables need no lock, because the test reads them after
    // waitUntilCompleted, which waits for handlers too.
    buffer->addCompletedHandler([&](MTLCommandBuffer* done) {
        onGPU = MTLStandInIsGPUThread();
        seen = done->status();
        const uint8_t* bytes = static_cast<const uint8_t*>(to->contents());
        copied.assign(bytes, bytes + 16);
    });
    EXPECT_EQ(0u, static_cast<uint8_t*>(to->contents())[0]); // nothing runs before commit
    buffer->commit();
    buffer->waitUntilCompleted();

    EXPECT_TRUE(onGPU);
    EXPECT_EQ(MTLCommandBufferStatusCompleted, seen);
    // An assert, since the loop below indexes 16 bytes and would read past a shorter vector.
    ASSERT_EQ(16u, copied.size());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(uint8_t(8 + i), copied[size_t(i)]);
    EXPECT_GT(buffer->GPUEndTime(), 0.0);
    EXPECT_GE(buffer->GPUEndTime(), buffer->GPUStartTime());
    const std::vector<std::string> trace = buffer->standInTrace();
    // A trace line is the selector followed by its arguments; buffers without a label print as
    // <object>, and the numbers are source offset 8, destination offset 0 and size 16.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "copyFromBuffer:sourceOffset:toBuffer:destinationOffset:size: <object> 8 <object> 0 16"), trace.end());
}

TEST_F(MetalCommandBufferTest, BuffersCompleteInEnqueueOrderNotCommitOrder)
{
    std::mutex mutex;
    std::vector<int> order;
    MTLRef<MTLCommandBuffer> first = NewBuffer(), second = NewBuffer(), third = NewBuffer();
    // Enqueueing fixes a buffer's place in the queue before it is committed; the commits below
    // come in another order to show that this place decides.
    first->enqueue();
    second->enqueue();
    third->enqueue();
    int index = 0;
    for (MTLCommandBuffer* b : {first.get(), second.get(), third.get()})
    {
        // Copied per buffer and captured by value; capturing index itself would let the handlers
        // all see its final value, 3.
        const int mine = index++;
        b->addCompletedHandler([&, mine](MTLCommandBuffer*) {
            // The handlers run on the GPU thread, not on the one that owns the vector.
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(mine);
        });
    }
    third->commit();
    second->commit();
    // Nothing may run yet: the first one enqueued is not committed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The sleep gives a wrongly started buffer time to show. A slow thread could hide such a start
    // but cannot fail correct behaviour.
    EXPECT_EQ(MTLCommandBufferStatusCommitted, third->status());
    first->commit();
    // The third is last in the queue, so once it is done the other two handlers have run and order
    // can be read without the lock.
    third->waitUntilCompleted();
    EXPECT_EQ((std::vector<int>{0, 1, 2}), order);
}

TEST_F(MetalCommandBufferTest, HeldGPUKeepsBuffersCommittedUntilStepped)
{
    // Held before the commits; otherwise the GPU thread could finish a buffer before the pending
    // count is read.
    MTLStandInHoldGPU();
    MTLRef<MTLCommandBuffer> a = NewBuffer(), b = NewBuffer();
    a->commit();
    b->commit();
    EXPECT_EQ(2, MTLStandInPendingBuffers());
    EXPECT_EQ(MTLCommandBufferStatusCommitted, a->status());
    // Stepping waits for the buffers it runs, so the statuses can be checked at once. The count of
    // 1 takes a and leaves b, which came later in the queue.
    EXPECT_EQ(1, MTLStandInStepGPU(1));
    EXPECT_EQ(MTLCommandBufferStatusCompleted, a->status());
    EXPECT_EQ(MTLCommandBufferStatusCommitted, b->status());
    // Needed before the wait on b, which would otherwise block with the GPU still held.
    MTLStandInResumeGPU();
    b->waitUntilCompleted();
    EXPECT_EQ(0, MTLStandInPendingBuffers());
}

// A handler may drop the last references to what it is handed, the buffer included.
TEST_F(MetalCommandBufferTest, HandlerReleasingTheBufferAndItsResources)
{
    // Raw pointers on purpose: the caller owns one reference to the buffer and one to its data,
    // and the handler gives both up. After the commit this thread must not use either.
    MTLCommandBuffer* buffer = queue->commandBuffer();
    MTLBuffer* data = device->newBufferWithLength(32, MTLResourceStorageModeShared);
    MTLRef<MTLBlitCommandEncoder> blit = MTLRef<MTLBlitCommandEncoder>::Adopt(buffer->blitCommandEncoder());
    blit->fillBuffer(data, MTLRange{0, 32}, 7);
    blit->endEncoding();
    // Drops the test's reference to the encoder before the commit, so the test itself holds
    // nothing tied to the buffer but the raw pointers.
    blit.reset();
    std::atomic<bool> ran{false};
    buffer->addCompletedHandler([&ran, data](MTLCommandBuffer* done) {
        // Byte 31 is the last of the fill range {0, 32}. It has to be read before the release
        // below, which may free the data.
        EXPECT_EQ(7, static_cast<uint8_t*>(data->contents())[31]);
        data->release();
        done->release();
        ran = true;
    });
    buffer->commit();
    // Waits on the GPU and not on the buffer, which may be gone by now.
    MTLStandInWaitForIdleGPU();
    EXPECT_TRUE(ran);
}

TEST_F(MetalCommandBufferTest, FailedWorkSetsTheErrorStatus)
{
    MTLRef<MTLBuffer> small = NewShared(16);
    MTLRef<MTLCommandBuffer> buffer = NewBuffer();
    MTLRef<MTLBlitCommandEncoder> blit = MTLRef<MTLBlitCommandEncoder>::Adopt(buffer->blitCommandEncoder());
    // The range covers bytes 8 to 23 of a 16-byte buffer. Encoding goes through, and the failure
    // shows in the status after the run.
    blit->fillBuffer(small.get(), MTLRange{8, 16}, 1); // past the end
    blit->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(MTLCommandBufferStatusError, buffer->status());
    ASSERT_NE(nullptr, buffer->error());
    EXPECT_NE(std::string::npos, buffer->error()->localizedDescription().find("outside"));
    // Byte 15 is inside both the range and the buffer, so a fill cut short at the end would have
    // changed it; the whole fill is refused.
    EXPECT_EQ(0, static_cast<uint8_t*>(small->contents())[15]); // nothing written
    // The failure above was meant, so the baseline moves up and TearDown does not report it.
    errorsBefore = MTLStandInErrorCount();
}

TEST_F(MetalCommandBufferTest, NilCommandBufferFault)
{
    MTLStandInFaults faults;
    // One armed failure is used up by the next creation, so the second call succeeds and nothing
    // has to be disarmed afterwards.
    faults.nilCommandBuffers = 1;
    MTLStandInSetFaults(faults);
    EXPECT_EQ(nullptr, queue->commandBuffer());
    MTLRef<MTLCommandBuffer> next = NewBuffer();
    EXPECT_TRUE(next);
}

// ---------------------------------------------------------------- render passes
namespace
{
    // One attachment set-up and the bytes it must leave, in memory order, which is why the BGRA
    // row lists blue first.
    struct PassCase
    {
        const char* name;
        MTLPixelFormat format;
        MTLLoadAction load;
        MTLStoreAction store;
        std::vector<uint8_t> texel; // expected in every texel afterwards
    };
}

TEST_F(MetalCommandBufferTest, LoadAndStoreActions)
{
    const PassCase cases[] = {
        {"clear and store", MTLPixelFormatRGBA8Unorm, MTLLoadActionClear, MTLStoreActionStore, {255, 128, 0, 255}},
        {"clear, BGRA order", MTLPixelFormatBGRA8Unorm, MTLLoadActionClear, MTLStoreActionStore, {0, 128, 255, 255}},
        {"sRGB clear is encoded", MTLPixelFormatRGBA8Unorm_sRGB, MTLLoadActionClear, MTLStoreActionStore, {255, 188, 0, 255}},
        {"don't-care load", MTLPixelFormatRGBA8Unorm, MTLLoadActionDontCare, MTLStoreActionStore, {0xCD, 0xCD, 0xCD, 0xCD}},
        {"load keeps", MTLPixelFormatRGBA8Unorm, MTLLoadActionLoad, MTLStoreActionStore, {1, 2, 3, 4}},
        {"don't-care store", MTLPixelFormatRGBA8Unorm, MTLLoadActionClear, MTLStoreActionDontCare, {0xCD, 0xCD, 0xCD, 0xCD}},
    };
    for (const PassCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MTLRef<MTLTexture> target = NewTexture(c.format, 4);
        // Seeds the 16 texels with 1, 2, 3, 4, so that kept contents differ from cleared and from
        // undefined ones.
        for (NSUInteger i = 0; i < 16; ++i)
            std::memcpy(target->standInLevelBytes(0, 0) + i * 4, "\x01\x02\x03\x04", 4);
        MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
        pass->colorAttachments()[0]->setTexture(target.get());
        pass->colorAttachments()[0]->setLoadAction(c.load);
        pass->colorAttachments()[0]->setStoreAction(c.store);
        pass->colorAttachments()[0]->setClearColor(MTLClearColorMake(1.0, 128.0 / 255.0, 0.0, 1.0));
        MTLRef<MTLCommandBuffer> buffer = NewBuffer();
        MTLRef<MTLRenderCommandEncoder> encoder = MTLRef<MTLRenderCommandEncoder>::Adopt(buffer->renderCommandEncoderWithDescriptor(pass.get()));
        // No pipeline is bound: the draw is recorded, as checked below, but leaves the texels
        // alone, so the expected bytes come from the load and store actions.
        encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
        encoder->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
        EXPECT_EQ(MTLCommandBufferStatusCompleted, buffer->status());
        const std::vector<uint8_t> texels = Texels(*target);
        // Steps by texel, four bytes each, so a failure names the texel and not a byte offset.
        for (size_t i = 0; i < texels.size(); i += 4)
            EXPECT_EQ(c.texel, std::vector<uint8_t>(texels.begin() + long(i), texels.begin() + long(i) + 4)) << "texel " << i / 4;
        // A new buffer is made for each case, so it holds this one pass and its one draw.
        ASSERT_EQ(1u, buffer->standInRenderPasses().size());
        EXPECT_EQ(1u, buffer->standInRenderPasses()[0]->draws.size());
    }
}

// The extended-range formats of wide-colour screens: 10 bits a channel, blue lowest, 384 for 0
// and 894 for 1 (outside 0..1 too, clamped to the 10 bits), the sRGB one's curve mirrored
// below 0; decoding gives the code's value back.
TEST_F(MetalCommandBufferTest, ExtendedRangeClearsWriteTheirTenBitCodes)
{
    struct Row
    {
        MTLPixelFormat format;
        double r, g, b;
        uint32_t word;
    };
    // Word of the first row: a channel's code is 384 + 510 * value, giving red 894, green 639 and
    // blue 384; red << 20 | green << 10 | blue is 0x37e9fd80. In the second row -0.25 gives 256.5,
    // stored as 256. In the third 2.0 is cut to 1023 and -1.0 to 0.
    const Row rows[] = {
        {MTLPixelFormatBGR10_XR, 1.0, 0.5, 0.0, 0x37e9fd80u},
        {MTLPixelFormatBGR10_XR, -0.25, 1.2, 0.75, 0x100f92feu},
        {MTLPixelFormatBGR10_XR, 2.0, -1.0, 0.0, 0x3ff00180u},
        {MTLPixelFormatBGR10_XR_sRGB, 1.0, 0.5, 0.0, 0x37ebdd80u},
        {MTLPixelFormatBGR10_XR_sRGB, -0.25, 1.2, 0.75, 0x06eea341u},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.format << " " << row.r << " " << row.g << " " << row.b);
        MTLRef<MTLTexture> target = NewTexture(row.format, 2);
        MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
        pass->colorAttachments()[0]->setTexture(target.get());
        pass->colorAttachments()[0]->setLoadAction(MTLLoadActionClear);
        pass->colorAttachments()[0]->setStoreAction(MTLStoreActionStore);
        pass->colorAttachments()[0]->setClearColor(MTLClearColorMake(row.r, row.g, row.b, 1.0));
        MTLRef<MTLCommandBuffer> buffer = NewBuffer();
        MTLRef<MTLRenderCommandEncoder> encoder = MTLRef<MTLRenderCommandEncoder>::Adopt(buffer->renderCommandEncoderWithDescriptor(pass.get()));
        // A pass without draws still performs its clear and store.
        encoder->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
        uint32_t word = 0;
        std::memcpy(&word, target->standInLevelBytes(0, 0), 4);
        EXPECT_EQ(row.word, word);
        double rgba[4];
        MTLPixelDecode(*MTLPixelFormatGetInfo(row.format), target->standInLevelBytes(0, 0), rgba);
        // The bounds are the values of codes 0 and 1023: (0 - 384) / 510 is about -0.753 and (1023
        // - 384) / 510 about 1.253. Colours beyond them come back clamped.
        const double want[3] = {std::clamp(row.r, -384.0 / 510, 639.0 / 510), std::clamp(row.g, -384.0 / 510, 639.0 / 510),
                                std::clamp(row.b, -384.0 / 510, 639.0 / 510)};
        // The tolerance is about two code steps, as one step is 1 / 510, or 0.00196. It leaves
        // room for the sRGB rows, where the curve stretches the steps near the top.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(want[c], rgba[c], 0.004) << c;
        // The word has no alpha bits, so decoding supplies exactly 1.
        EXPECT_EQ(1.0, rgba[3]);
    }
    // Every 8-bit level of a plain format survives the trip through the 10-bit one.
    const MTLPixelFormatInfo& xr = *MTLPixelFormatGetInfo(MTLPixelFormatBGR10_XR);
    for (int level = 0; level < 256; ++level)
    {
        // 510 is twice 255, so level n lands on code 384 + 2 * n with nothing lost: level 1 is 386
        // and level 255 is 894.
        const double in[4] = {level / 255.0, level / 255.0, level / 255.0, 1.0};
        uint8_t texel[4];
        MTLPixelEncode(xr, in, texel);
        double out[4];
        MTLPixelDecode(xr, texel, out);
        ASSERT_EQ(level, int(std::lround(out[0] * 255.0))) << level;
    }
}

TEST_F(MetalCommandBufferTest, DepthAndStencilClearsWriteTheirOwnBytes)
{
    // One texture serves as both depth and stencil attachment, so each clear must leave the
    // other's bytes alone.
    MTLRef<MTLTexture> depth = NewTexture(MTLPixelFormatDepth32Float_Stencil8, 2);
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
    pass->depthAttachment()->setTexture(depth.get());
    pass->depthAttachment()->setLoadAction(MTLLoadActionClear);
    pass->depthAttachment()->setStoreAction(MTLStoreActionStore);
    pass->depthAttachment()->setClearDepth(0.25);
    pass->stencilAttachment()->setTexture(depth.get());
    pass->stencilAttachment()->setLoadAction(MTLLoadActionClear);
    pass->stencilAttachment()->setStoreAction(MTLStoreActionStore);
    pass->stencilAttachment()->setClearStencil(0x5A);
    MTLRef<MTLCommandBuffer> buffer = NewBuffer();
    MTLRef<MTLRenderCommandEncoder> encoder = MTLRef<MTLRenderCommandEncoder>::Adopt(buffer->renderCommandEncoderWithDescriptor(pass.get()));
    encoder->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    // A texel takes 8 bytes here: the depth float in the first four, the stencil byte at offset 4.
    // 0.25 is exact in binary, so equality is a fair test.
    for (NSUInteger i = 0; i < 4; ++i)
    {
        float d;
        std::memcpy(&d, depth->standInLevelBytes(0, 0) + i * 8, 4);
        EXPECT_EQ(0.25f, d);
        EXPECT_EQ(0x5A, depth->standInLevelBytes(0, 0)[i * 8 + 4]);
    }
}

TEST_F(MetalCommandBufferTest, MultisampleResolveAveragesTheSamples)
{
    // Two pairs of the same size, one normalised and one integer, because the two kinds resolve by
    // different rules.
    MTLRef<MTLTexture> samples = NewTexture(MTLPixelFormatRGBA8Unorm, 2, 4);
    MTLRef<MTLTexture> resolved = NewTexture(MTLPixelFormatRGBA8Unorm, 2);
    MTLRef<MTLTexture> intSamples = NewTexture(MTLPixelFormatRGBA8Uint, 2, 4);
    MTLRef<MTLTexture> intResolved = NewTexture(MTLPixelFormatRGBA8Uint, 2);
    // Texel i, sample s: red 10 * s + i, alpha 255.
    for (MTLTexture* t : {samples.get(), intSamples.get()})
        for (NSUInteger texel = 0; texel < 4; ++texel)
            for (NSUInteger s = 0; s < 4; ++s)
            {
                // The samples of a texel lie side by side, so sample s of texel i starts at byte
                // (4 * i + s) * 4.
                uint8_t* at = t->standInLevelBytes(0, 0) + (texel * 4 + s) * 4;
                at[0] = uint8_t(10 * s + texel), at[1] = 0, at[2] = 0, at[3] = 255;
            }
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
    pass->colorAttachments()[0]->setTexture(samples.get());
    pass->colorAttachments()[0]->setResolveTexture(resolved.get());
    pass->colorAttachments()[0]->setLoadAction(MTLLoadActionLoad);
    pass->colorAttachments()[0]->setStoreAction(MTLStoreActionUnknown); // given before the end
    pass->colorAttachments()[1]->setTexture(intSamples.get());
    pass->colorAttachments()[1]->setResolveTexture(intResolved.get());
    pass->colorAttachments()[1]->setLoadAction(MTLLoadActionLoad);
    // This attachment names its final action at once, while the first defers it, so one pass
    // covers both ways.
    pass->colorAttachments()[1]->setStoreAction(MTLStoreActionStoreAndMultisampleResolve);
    MTLRef<MTLCommandBuffer> buffer = NewBuffer();
    MTLRef<MTLRenderCommandEncoder> encoder = MTLRef<MTLRenderCommandEncoder>::Adopt(buffer->renderCommandEncoderWithDescriptor(pass.get()));
    // Replaces the Unknown action of attachment 0. It has to come before endEncoding, since a pass
    // that ends with the action still unknown fails its buffer.
    encoder->setColorStoreAction(MTLStoreActionMultisampleResolve, 0);
    encoder->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    ASSERT_EQ(MTLCommandBufferStatusCompleted, buffer->status());
    for (NSUInteger texel = 0; texel < 4; ++texel)
    {
        EXPECT_EQ(15 + texel, resolved->standInLevelBytes(0, 0)[texel * 4]); // (0 + 10 + 20 + 30) / 4 + texel
        EXPECT_EQ(255, resolved->standInLevelBytes(0, 0)[texel * 4 + 3]);
        // Integer samples are not averaged: texel 2 has samples 2, 12, 22 and 32 and resolves to
        // 2, where the normalised texture gives 17.
        EXPECT_EQ(texel, intResolved->standInLevelBytes(0, 0)[texel * 4]); // sample 0
    }
    EXPECT_EQ(0xCD, samples->standInLevelBytes(0, 0)[0]);     // resolve only: samples not kept
    // Byte 4 is the red of texel 0, sample 1, seeded with 10.
    EXPECT_EQ(10 + 0, intSamples->standInLevelBytes(0, 0)[4]); // store and resolve: kept
}

TEST_F(MetalCommandBufferTest, DeferredStoreActionNeverGivenFailsTheBuffer)
{
    MTLRef<MTLTexture> target = NewTexture(MTLPixelFormatRGBA8Unorm, 2);
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
    pass->colorAttachments()[0]->setTexture(target.get());
    // The action is left unknown and no call replaces it. Ending the encoder and committing still
    // go through; the error shows in the buffer's status.
    pass->colorAttachments()[0]->setStoreAction(MTLStoreActionUnknown);
    MTLRef<MTLCommandBuffer> buffer = NewBuffer();
    MTLRef<MTLRenderCommandEncoder> encoder = MTLRef<MTLRenderCommandEncoder>::Adopt(buffer->renderCommandEncoderWithDescriptor(pass.get()));
    encoder->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(MTLCommandBufferStatusError, buffer->status());
    errorsBefore = MTLStandInErrorCount();
}

TEST_F(MetalCommandBufferTest, ParallelPassJoinsItsSubEncodersDrawsInOrder)
{
    MTLRef<MTLTexture> target = NewTexture(MTLPixelFormatRGBA8Unorm, 2);
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
    pass->colorAttachments()[0]->setTexture(target.get());
    pass->colorAttachments()[0]->setLoadAction(MTLLoadActionClear);
    pass->colorAttachments()[0]->setStoreAction(MTLStoreActionStore);
    MTLRef<MTLCommandBuffer> buffer = NewBuffer();
    MTLRef<MTLParallelRenderCommandEncoder> parallel = MTLRef<MTLParallelRenderCommandEncoder>::Adopt(buffer->parallelRenderCommandEncoderWithDescriptor(pass.get()));
    // The order in which sub-encoders are created sets the order of their draws in the pass: a
    // comes before b.
    MTLRef<MTLRenderCommandEncoder> a = MTLRef<MTLRenderCommandEncoder>::Adopt(parallel->renderCommandEncoder());
    MTLRef<MTLRenderCommandEncoder> b = MTLRef<MTLRenderCommandEncoder>::Adopt(parallel->renderCommandEncoder());
    // b records first, so a pass that joined draws by time of encoding would list the line ahead
    // of the point.
    b->drawPrimitives(MTLPrimitiveTypeLine, 0, 2);
    a->drawPrimitives(MTLPrimitiveTypePoint, 0, 1);
    a->endEncoding();
    b->endEncoding();
    // The parent ends after both sub-encoders have ended.
    parallel->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    // The sub-encoders share a single recorded pass; an assert, because the next line indexes it.
    ASSERT_EQ(1u, buffer->standInRenderPasses().size());
    const auto& draws = buffer->standInRenderPasses()[0]->draws;
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(MTLPrimitiveTypePoint, draws[0].primitiveType);
    EXPECT_EQ(MTLPrimitiveTypeLine, draws[1].primitiveType);
}

TEST_F(MetalCommandBufferTest, DrawsKeepTheirBoundState)
{
    MTLRef<MTLTexture> target = NewTexture(MTLPixelFormatRGBA8Unorm, 8);
    MTLRef<MTLBuffer> vertices = NewShared(64);
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
    pass->colorAttachments()[0]->setTexture(target.get());
    pass->colorAttachments()[0]->setStoreAction(MTLStoreActionStore);
    MTLRef<MTLCommandBuffer> buffer = NewBuffer();
    MTLRef<MTLRenderCommandEncoder> encoder = MTLRef<MTLRenderCommandEncoder>::Adopt(buffer->renderCommandEncoderWithDescriptor(pass.get()));
    // The viewport starts out as the size of the target, 8 here, with no setViewport call.
    EXPECT_EQ(8.0, encoder->standInState().viewport.width);
    encoder->setVertexBuffer(vertices.get(), 16, 0);
    encoder->setCullMode(MTLCullModeBack);
    const float constants[4] = {1, 2, 3, 4};
    // Small constants given by value: the recorded slot carries the bytes themselves, 4 floats or
    // 16 bytes, instead of a buffer.
    encoder->setFragmentBytes(constants, sizeof(constants), 1);
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    // Changed after the draw on purpose. The draw must keep its own copy of the state, so the
    // check below still finds MTLCullModeBack.
    encoder->setCullMode(MTLCullModeNone);
    encoder->endEncoding();
    // Read before the commit, as draws are recorded while encoding. The reference points into the
    // buffer's record, so the buffer must outlive it.
    const auto& draw = buffer->standInRenderPasses()[0]->draws[0];
    EXPECT_EQ(vertices.get(), draw.state.vertexBuffers[0].buffer.get());
    EXPECT_EQ(16u, draw.state.vertexBuffers[0].offset);
    EXPECT_EQ(MTLCullModeBack, draw.state.cullMode);
    // Asserted because the next line dereferences it.
    ASSERT_TRUE(draw.state.fragmentBuffers[1].bytes);
    EXPECT_EQ(16u, draw.state.fragmentBuffers[1].bytes->size());
    // The pass is still run, so that errors raised while executing it would reach TearDown's
    // check.
    buffer->commit();
    buffer->waitUntilCompleted();
}

TEST_F(MetalCommandBufferTest, EncoderMisuseIsReportedAndIgnored)
{
    MTLRef<MTLCommandBuffer> buffer = NewBuffer();
    MTLRef<MTLBlitCommandEncoder> blit = MTLRef<MTLBlitCommandEncoder>::Adopt(buffer->blitCommandEncoder());
    blit->pushDebugGroup("frame");
    // Reported, yet the encoder does end: the next call is counted as use after the end.
    blit->endEncoding(); // a debug group left open
    EXPECT_EQ(errorsBefore + 1, MTLStandInErrorCount());
    blit->popDebugGroup(); // after the end
    EXPECT_EQ(errorsBefore + 2, MTLStandInErrorCount());
    buffer->commit();
    // The second commit adds one error and nothing else; the first still runs, so the wait below
    // returns.
    buffer->commit(); // twice
    EXPECT_EQ(errorsBefore + 3, MTLStandInErrorCount());
    buffer->waitUntilCompleted();
    // Takes the three deliberate errors into the baseline.
    errorsBefore = MTLStandInErrorCount();
}

// ---------------------------------------------------------------- compute
TEST_F(MetalCommandBufferTest, RegisteredKernelRunsOncePerThread)
{
    // The C++ function stands in for the kernel of the same name in the source below. The two are
    // tied by that name alone, so it must match the one asked of the library.
    MTLStandInRegisterKernel("times_three", [](const MTLKernelInvocation& call) {
        uint32_t* out = reinterpret_cast<uint32_t*>(call.buffers[0]);
        // The position is held in an MTLSize, so the x coordinate is its width.
        const NSUInteger i = call.threadPositionInGrid.width;
        out[i] = uint32_t(i * 3);
    });
    NSError* error = nullptr;
    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(device->newLibraryWithSource(
        "kernel void times_three(device uint* out [[buffer(0)]], uint i [[thread_position_in_grid]]) { out[i] = i * 3; }", nullptr, &error));
    ASSERT_TRUE(library);
    MTLRef<MTLFunction> function = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("times_three"));
    MTLRef<MTLComputePipelineState> pipeline = MTLRef<MTLComputePipelineState>::Adopt(device->newComputePipelineStateWithFunction(function.get(), &error));
    ASSERT_TRUE(pipeline);
    EXPECT_EQ(1024u, pipeline->maxTotalThreadsPerThreadgroup());
    // Each output has room for 256 values of 4 bytes; args needs 12 bytes for its three group
    // counts.
    MTLRef<MTLBuffer> out = NewShared(256 * 4), more = NewShared(256 * 4), args = NewShared(16);

    MTLRef<MTLCommandBuffer> buffer = NewBuffer();
    MTLRef<MTLComputeCommandEncoder> compute = MTLRef<MTLComputeCommandEncoder>::Adopt(buffer->computeCommandEncoder());
    compute->setComputePipelineState(pipeline.get());
    compute->setBuffer(out.get(), 0, 0);
    // 4 groups of 64 threads make 256, one for each value in out.
    compute->dispatchThreadgroups(MTLSize{4, 1, 1}, MTLSize{64, 1, 1});
    // Rebinding slot 0 affects the dispatches after it; the first one keeps writing to out.
    compute->setBuffer(more.get(), 0, 0);
    compute->dispatchThreadgroupsWithIndirectBuffer(args.get(), 0, MTLSize{32, 1, 1});
    compute->endEncoding();
    // The indirect arguments are read when the GPU runs the dispatch, not when it is encoded.
    const uint32_t groups[3] = {2, 1, 1};
    // 2 groups of 32 threads make 64. Had the arguments been read at encoding, before this copy,
    // more would not hold these results.
    std::memcpy(args->contents(), groups, sizeof(groups));
    buffer->commit();
    buffer->waitUntilCompleted();
    ASSERT_EQ(MTLCommandBufferStatusCompleted, buffer->status());
    const uint32_t* values = static_cast<const uint32_t*>(out->contents());
    const uint32_t* indirect = static_cast<const uint32_t*>(more->contents());
    for (uint32_t i = 0; i < 256; ++i)
    {
        EXPECT_EQ(i * 3, values[i]);
        // Threads 0 to 63 wrote their values; beyond them the buffer keeps its initial zeros.
        EXPECT_EQ(i < 64 ? i * 3 : 0u, indirect[i]) << i;
    }
    // Kernels are registered for the process, not for the device, so an empty function replaces
    // this one before other tests run.
    MTLStandInRegisterKernel("times_three", {});
}

TEST_F(MetalCommandBufferTest, DispatchWithoutKernelFailsTheBuffer)
{
    NSError* error = nullptr;
    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(device->newLibraryWithSource("kernel void unbound(uint i [[thread_position_in_grid]]) {}", nullptr, &error));
    MTLRef<MTLFunction> function = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("unbound"));
    // Pipeline creation does not need a registered kernel; the lack of one comes out when the
    // dispatch runs.
    MTLRef<MTLComputePipelineState> pipeline = MTLRef<MTLComputePipelineState>::Adopt(device->newComputePipelineStateWithFunction(function.get(), &error));
    MTLRef<MTLCommandBuffer> buffer = NewBuffer();
    MTLRef<MTLComputeCommandEncoder> compute = MTLRef<MTLComputeCommandEncoder>::Adopt(buffer->computeCommandEncoder());
    compute->setComputePipelineState(pipeline.get());
    // Counts threads and not groups: 5 threads in groups of 4 leave a last group of one.
    compute->dispatchThreads(MTLSize{5, 1, 1}, MTLSize{4, 1, 1});
    compute->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(MTLCommandBufferStatusError, buffer->status());
    errorsBefore = MTLStandInErrorCount();
}

// At exit the GPU thread runs what was committed, held or not, so nothing waiting on it hangs.
TEST(MetalStandInShutdownTest, ExitRunsBuffersStillInFlight)
{
    // Forking copies only the calling thread. This style runs the test program anew for the child,
    // which then starts a GPU thread of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the GPU thread must not be forked
    // std::exit does not destroy the locals of the block, so the device and queue references are
    // still held while the GPU thread finishes the buffers.
    EXPECT_EXIT(
        {
            MTLRef<MTLDevice> device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
            MTLRef<MTLCommandQueue> queue = MTLRef<MTLCommandQueue>::Adopt(device->newCommandQueue());
            MTLStandInHoldGPU();
            for (int i = 0; i < 3; ++i)
            {
                // Kept as a raw pointer, because the handler gives up the reference when the
                // buffer is done.
                MTLCommandBuffer* buffer = queue->commandBuffer();
                buffer->addCompletedHandler([i](MTLCommandBuffer* done) {
                    // Written to stderr because that is the stream EXPECT_EXIT matches. The
                    // expected text also fixes the order 0, 1, 2.
                    std::fprintf(stderr, "completed %d\n", i);
                    done->release();
                });
                // With the GPU held, none of the three has run when the loop ends, so the lines
                // can only come from the exit.
                buffer->commit();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "completed 0\ncompleted 1\ncompleted 2\n");
}
