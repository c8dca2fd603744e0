// The particle buffer pool on the recording device: growth by size and by count, the parities
// of acquiring and remapping across frames, the devices and frame states it serves, and the
// shutdown that unmaps and deletes everything it made.
#include "Modules/ParticleSystem/Geometry/ParticleBufferPool.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ParticleBufferPoolTestsDetail
{
    constexpr uint32_t kVertex = ParticleBufferPool::kVertexKind;
    constexpr uint32_t kIndex = ParticleBufferPool::kIndexKind;

    class ParticleBufferPoolTests : public ::testing::Test
    {
    protected:
        void TearDown() override { m_Pool.Shutdown(); }

        // A frame's end as the device runs it: both phases of the frame hook.
        void EndFrame(GfxDevice& device)
        {
            device.EndFrame();
            device.RunFrameCallbacks();
            device.BeginFrame();
        }

        // The pool made and mapped, inside a frame.
        void Warm(GfxDevice& device)
        {
            device.BeginFrame();
            m_Pool.Acquire(device, kVertex, 1);
            EndFrame(device);
        }

        RecordingGfxDevice m_Device;
        // The device's frame hook reaches the one pool.
        ParticleBufferPool& m_Pool = GetParticleBufferPool();
    };

    TEST(ParticleBufferPoolGrowth, SizesArePowersOfOneAndAHalfInSinglePrecision)
    {
        // Expected: numpy.floor(numpy.float32(1.5) ** numpy.ceil(numpy.log(numpy.float32(n)) / numpy.float32(0.4054651))), numpy 1.24.
        const struct { uint32_t bytes, size; } cases[] = {
            {40000, 56815}, {32768, 37876}, {37876, 37876}, {37877, 56815}, {2, 2}, {1, 1}, {1000000, 1456109},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.size, ParticleBufferGrowthSize(c.bytes)) << c.bytes;
    }

    TEST_F(ParticleBufferPoolTests, ALargerRequestFailsOnceAndTheNextFrameMakesTheBuffer)
    {
        Warm(m_Device);
        ASSERT_EQ(1u, m_Pool.GetSlotCount(kVertex));
        EXPECT_EQ(32768u, m_Pool.GetSlot(kVertex, 0).buffer->GetSize());
        EXPECT_EQ(8192u, m_Pool.GetSlot(kIndex, 0).buffer->GetSize());

        EXPECT_EQ(0, m_Pool.Acquire(m_Device, kVertex, 40000).valid);
        EXPECT_EQ(56815u, m_Pool.GetWantedSize(kVertex));
        EXPECT_EQ(1u, m_Pool.GetWantedCount(kVertex));
        GfxBuffer* old = m_Pool.GetSlot(kVertex, 0).buffer;
        m_Device.ClearCalls();
        EndFrame(m_Device);
        const ParticleBufferSlot& slot = m_Pool.GetSlot(kVertex, 0);
        EXPECT_NE(old, slot.buffer);
        EXPECT_EQ(56815u, slot.buffer->GetSize());
        EXPECT_NE(nullptr, slot.writePointer);
        EXPECT_EQ(1u, m_Pool.GetRetiredCount());
        EXPECT_EQ(1, m_Device.Count("CreateBuffer"));
        // The index pool kept its buffer.
        EXPECT_EQ(8192u, m_Pool.GetSlot(kIndex, 0).buffer->GetSize());

        const GeometryBufferHandle handle = m_Pool.Acquire(m_Device, kVertex, 40000);
        EXPECT_EQ(1, handle.valid);
        EXPECT_EQ(slot.buffer, handle.buffer);
        EXPECT_EQ(kVertex, handle.kind);
        EXPECT_EQ(0u, handle.offset);
        EXPECT_EQ(slot.writePointer, handle.writePointer);
        // The retired buffer goes at the next frame.
        m_Device.ClearCalls();
        EndFrame(m_Device);
        EXPECT_EQ(0u, m_Pool.GetRetiredCount());
        EXPECT_EQ(1, m_Device.Count("DeleteBuffer"));
    }

    TEST_F(ParticleBufferPoolTests, ASecondRequestOfAFrameAsksForASecondSlot)
    {
        Warm(m_Device);
        EXPECT_EQ(1, m_Pool.Acquire(m_Device, kVertex, 1000).valid);
        EXPECT_EQ(0, m_Pool.Acquire(m_Device, kVertex, 1000).valid);
        EXPECT_EQ(2u, m_Pool.GetWantedCount(kVertex));
        EXPECT_EQ(32768u, m_Pool.GetWantedSize(kVertex));
        EndFrame(m_Device);
        ASSERT_EQ(2u, m_Pool.GetSlotCount(kVertex));
        EXPECT_EQ(1u, m_Pool.GetSlotCount(kIndex));
        const GeometryBufferHandle first = m_Pool.Acquire(m_Device, kVertex, 1000);
        const GeometryBufferHandle second = m_Pool.Acquire(m_Device, kVertex, 1000);
        EXPECT_EQ(1, first.valid);
        EXPECT_EQ(1, second.valid);
        EXPECT_NE(first.buffer, second.buffer);
    }

    TEST_F(ParticleBufferPoolTests, ASlotUsedInOneFrameIsMappedAgainForTheNext)
    {
        Warm(m_Device);
        for (int frame = 0; frame < 4; ++frame)
        {
            const GeometryBufferHandle handle = m_Pool.Acquire(m_Device, kIndex, 8192);
            ASSERT_EQ(1, handle.valid) << frame;
            EXPECT_EQ(m_Pool.GetSlot(kIndex, 0).buffer, handle.buffer);
            m_Device.ClearCalls();
            EndFrame(m_Device);
            // Only the used index slot is mapped again; the idle vertex slot stays mapped.
            EXPECT_EQ(1, m_Device.Count("BeginBufferWrite")) << frame;
        }
        EXPECT_EQ(1u, m_Pool.GetWantedCount(kIndex));
    }

    TEST_F(ParticleBufferPoolTests, OnlyDevicesThatUseThePoolInsideAFrameGetBuffers)
    {
        const struct { GfxDeviceRenderer renderer; bool uses; } cases[] = {
            {GfxDeviceRenderer::kMetal, false}, {GfxDeviceRenderer::kOpenGLES20, true}, {GfxDeviceRenderer::kOpenGLES3x, true},
            {GfxDeviceRenderer::kOpenGLCore, true}, {GfxDeviceRenderer::kNull, true},
        };
        for (const auto& c : cases)
        {
            RecordingGfxDevice device(c.renderer);
            ParticleBufferPool& pool = m_Pool;
            // Outside a frame the pool is not even made.
            EXPECT_EQ(0, pool.Acquire(device, kVertex, 16).valid);
            EXPECT_EQ(0u, pool.GetSlotCount(kVertex));
            device.BeginFrame();
            pool.Acquire(device, kVertex, 16);
            device.EndFrame();
            device.RunFrameCallbacks();
            device.BeginFrame();
            EXPECT_EQ(c.uses, pool.Acquire(device, kVertex, 16).valid == 1) << int(c.renderer);
            EXPECT_EQ(c.uses ? 1u : 0u, pool.GetSlotCount(kVertex)) << int(c.renderer);
            device.EndFrame();
            EXPECT_EQ(0, pool.Acquire(device, kIndex, 16).valid) << int(c.renderer);
            pool.Shutdown();
            EXPECT_EQ(0, device.GetLiveBufferCount());
        }
    }

    TEST_F(ParticleBufferPoolTests, ShutdownUnmapsAndDeletesEveryBuffer)
    {
        Warm(m_Device);
        EXPECT_EQ(1, m_Pool.Acquire(m_Device, kVertex, 100).valid);
        EXPECT_EQ(0, m_Pool.Acquire(m_Device, kVertex, 50000).valid);
        EndFrame(m_Device);
        // Two vertex slots (one of them retired buffers' replacement) and one index slot.
        ASSERT_EQ(2u, m_Pool.GetSlotCount(kVertex));
        EXPECT_EQ(1, m_Pool.Acquire(m_Device, kVertex, 100).valid);
        const int made = m_Device.GetLiveBufferCount();
        EXPECT_EQ(4, made); // two vertex slots, one index slot, one retired buffer
        m_Device.ClearCalls();
        m_Pool.Shutdown();
        EXPECT_EQ(0, m_Device.GetLiveBufferCount());
        EXPECT_EQ(4, m_Device.Count("DeleteBuffer"));
        // The slot still free for this frame's device parity had its mapping ended; the one in use
        // was ended by its geometry job.
        EXPECT_EQ(2, m_Device.Count("EndBufferWrite"));
        EXPECT_EQ(0, m_Device.Count("BeginBufferWrite"));
        EXPECT_EQ(0u, m_Pool.GetSlotCount(kVertex));
        EXPECT_EQ(0u, m_Pool.GetSlotCount(kIndex));
        // A new frame starts the pool again.
        EXPECT_EQ(0, m_Pool.Acquire(m_Device, kVertex, 100).valid);
        EXPECT_EQ(1u, m_Pool.GetSlotCount(kVertex));
    }

    TEST_F(ParticleBufferPoolTests, TheBuffersServeOnlyTheDeviceThatMadeThem)
    {
        Warm(m_Device);
        RecordingGfxDevice other;
        other.BeginFrame();
        EXPECT_EQ(0, m_Pool.Acquire(other, kVertex, 100).valid);
        other.EndFrame();
        other.RunFrameCallbacks();
        EXPECT_EQ(1, m_Pool.Acquire(m_Device, kVertex, 100).valid);
        EXPECT_EQ(0, other.Count("CreateBuffer"));
        EXPECT_EQ(0, other.Count("BeginBufferWrite"));
    }
}
