/*
 * Checks that render states are interned by content: equal descriptors give one pointer, different
 * ones give different pointers, and the pointer reads back as the descriptor. The fixture tests go
 * through a device's Create functions and inspect its caches, while the threaded test uses a
 * MetalStateCaches of its own without a device.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/GfxDevice/metal/MetalStateCaches.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    class MetalStateCachesTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            // A fatal failure in SetUp keeps the test body from running, so the tests can use
            // device without checking it.
            ASSERT_NE(nullptr, MakeDevice());
        }
    };

    GfxBlendState BlendWithTarget0Source(uint8_t factor)
    {
        GfxBlendState desc;
        desc.targets[0].srcColor = factor;
        return desc;
    }
}

TEST_F(MetalStateCachesTest, EqualDescriptorsGiveOneCopyAndItsAddress)
{
    GfxDevice& gfx = *device;
    const GfxBlendState blend = BlendWithTarget0Source(kBlendSrcAlpha);
    const DeviceBlendState* first = gfx.CreateBlendState(blend);
    ASSERT_NE(nullptr, first);
    // The argument is a fresh temporary, so a match can only come from its contents and not from
    // its address.
    EXPECT_EQ(first, gfx.CreateBlendState(BlendWithTarget0Source(kBlendSrcAlpha)));
    EXPECT_NE(first, gfx.CreateBlendState(BlendWithTarget0Source(kBlendOne)));
    EXPECT_EQ(0, std::memcmp(MetalBlendDesc(first), &blend, sizeof(blend))) << "the state is a copy of the descriptor";
    // Three creations but two distinct contents.
    EXPECT_EQ(2u, device->GetStateCaches().BlendCount());

    GfxDepthState depth;
    depth.depthFunc = kCompareGreater;
    const DeviceDepthState* depthState = gfx.CreateDepthState(depth);
    EXPECT_EQ(depthState, gfx.CreateDepthState(depth));
    EXPECT_EQ(kCompareGreater, MetalDepthDesc(depthState)->depthFunc);

    GfxRasterState raster;
    raster.depthBias = 3;
    const DeviceRasterState* rasterState = gfx.CreateRasterState(raster);
    // Changing the caller's descriptor must not reach the state already made, which still reads 3
    // below.
    raster.depthBias = 4;
    EXPECT_NE(rasterState, gfx.CreateRasterState(raster));
    EXPECT_EQ(3, MetalRasterDesc(rasterState)->depthBias);

    // Every byte is part of the key, even one no field reads.
    GfxStencilState stencil;
    const DeviceStencilState* plain = gfx.CreateStencilState(stencil);
    stencil.padding = 1;
    EXPECT_NE(plain, gfx.CreateStencilState(stencil));
    EXPECT_EQ(2u, device->GetStateCaches().StencilCount());
}

// Pointers handed out before the tables grow stay valid after: the tables hold pointers to
// copies that never move.
TEST_F(MetalStateCachesTest, StatesSurviveTheGrowthOfTheirTable)
{
    std::vector<const DeviceRasterState*> states;
    // Each bias makes a distinct descriptor, so the table has to take 200 entries while the
    // earlier pointers are held.
    for (int32_t bias = 0; bias < 200; ++bias)
    {
        GfxRasterState raster;
        raster.depthBias = bias;
        states.push_back(device->CreateRasterState(raster));
    }
    for (int32_t bias = 0; bias < 200; ++bias)
    {
        EXPECT_EQ(bias, MetalRasterDesc(states[bias])->depthBias);
        GfxRasterState raster;
        raster.depthBias = bias;
        // Looking the descriptor up again must find the original entry, which shows that growth
        // kept the keys reachable as well as the copies.
        EXPECT_EQ(states[bias], device->CreateRasterState(raster));
    }
}

// Byte-equal descriptors from several threads at once: one copy, one pointer for everyone.
TEST(MetalStateCachesThreads, ConcurrentCreationsShareOneCopy)
{
    MetalStateCaches caches;
    constexpr int kThreads = 4;
    constexpr int kDescriptors = 64;
    std::vector<std::vector<const DeviceBlendState*>> seen(kThreads, std::vector<const DeviceBlendState*>(kDescriptors));
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            // Holds each thread until all four have started, so that their first lookups of the
            // same descriptors overlap.
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kDescriptors; ++i)
            {
                GfxBlendState desc;
                // Spreads i over target and mask: 13 gives target 5 with mask 1. The 64 results
                // are distinct only while the default write mask lies outside 0 to 7; otherwise
                // the descriptors that set it would coincide.
                desc.targets[i % 8].writeMask = uint8_t(i / 8);
                // Each thread writes only its own row, sized beforehand, so seen needs no lock; it
                // is read after the joins.
                seen[t][i] = caches.Blend(desc);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[0], seen[t]);
    // Write masks 0-7 on each of the eight targets: 64 distinct descriptors.
    EXPECT_EQ(size_t(kDescriptors), caches.BlendCount());
}
