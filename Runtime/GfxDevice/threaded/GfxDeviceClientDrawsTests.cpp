/*
 * Plays draws through the client and checks both what reaches the recording device and how many
 * bytes each command takes in the stream. The first test repeats one script in the three threading
 * modes and expects equal call logs and draw records. The others stay in threaded mode and compare
 * write offsets around a call, which exposes ids, padding and payload. What the render thread did
 * is read only after a sync or an ownership hand-over.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

namespace
{
    // Both streams read the same vertex buffer, at byte offsets 0 and 32. Make and Destroy have to
    // get the same device, and Destroy has to run before that device is torn down.
    struct DrawScript
    {
        GfxBuffer* indices = nullptr;
        GfxBuffer* vertices = nullptr;
        VertexStreamSource streams[2];
        DrawBuffersRange ranges[3];

        void Make(GfxDevice& device)
        {
            GfxBufferDesc desc;
            desc.size = 64;
            indices = device.CreateBuffer(desc);
            vertices = device.CreateBuffer(desc);
            streams[0] = {vertices, 0, 16};
            streams[1] = {vertices, 32, 8};
            for (int i = 0; i < 3; ++i)
            {
                // Three 2-byte indices take 6 bytes, so the ranges start at bytes 0, 6 and 12.
                ranges[i].firstIndexByte = uint32_t(i * 6);
                ranges[i].indexCount = 3;
                ranges[i].vertexCount = uint32_t(4 + i);
            }
        }
        void Destroy(GfxDevice& device)
        {
            device.DeleteBuffer(indices);
            device.DeleteBuffer(vertices);
        }
    };

    // Leaves buffer pointers out, because each mode creates its own buffers and their addresses
    // say nothing about the draw.
    bool SameDraw(const NullGfxDevice::RecordedDraw& a, const NullGfxDevice::RecordedDraw& b)
    {
        if (a.indexSize != b.indexSize || a.streams.size() != b.streams.size() || a.ranges.size() != b.ranges.size())
            return false;
        for (size_t i = 0; i < a.streams.size(); ++i)
            if (a.streams[i].offset != b.streams[i].offset || a.streams[i].stride != b.streams[i].stride)
                return false;
        for (size_t i = 0; i < a.ranges.size(); ++i)
            if (memcmp(&a.ranges[i], &b.ranges[i], sizeof(DrawBuffersRange)) != 0)
                return false;
        return true;
    }
}

struct ClientDrawTests : ThreadedDeviceFixture
{
    uint32_t WriteOffset() { return Client()->GetCurrentStream()->GetWriteOffset(); }
};

TEST_F(ClientDrawTests, DirectClientAndRenderThreadDrawTheSame)
{
    TestWatchdog watchdog("ClientDrawTests: the worker never answered");
    // Indexed by the mode's own value, so the modes have to be numbered 0 to 2.
    std::vector<std::string> logs[3];
    std::vector<NullGfxDevice::RecordedDraw> draws[3];
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        DrawScript script;
        script.Make(*device);
        device->IncrementPassCount();
        device->DrawBuffers(script.indices, 2, script.streams, 2, script.ranges, 3, nullptr);
        device->DrawBuffers(nullptr, 2, script.streams, 1, script.ranges, 1, nullptr);
        device->DrawBuffersIndirect(script.indices, script.streams, 2, nullptr, 0, 7, 16);
        device->SetViewport(RectInt{0, 0, 1, 1});
        logs[mode] = SyncedCalls();
        // The hand-over lets the worker finish earlier commands, so the recording can be read from
        // this thread.
        device->AcquireThreadOwnership();
        draws[mode] = recording->GetDraws();
        device->ReleaseThreadOwnership();
        script.Destroy(*device);
        TearDown();
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0], logs[2]);
    // Fixes the count first, so that three empty recordings cannot pass as equal.
    ASSERT_EQ(2u, draws[0].size());
    for (int mode = 1; mode < 3; ++mode)
    {
        ASSERT_EQ(draws[0].size(), draws[mode].size()) << mode;
        for (size_t i = 0; i < draws[0].size(); ++i)
            EXPECT_TRUE(SameDraw(draws[0][i], draws[mode][i])) << mode << " draw " << i;
    }
}

TEST_F(ClientDrawTests, ADrawCopiesItsStreamsAndRanges)
{
    MakeDevice(kGfxThreadingModeThreaded);
    DrawScript script;
    script.Make(*device);
    // The padding depends on where the command starts. From a multiple of 8, the 4-byte id ends at
    // 4 and the block needs 4 more bytes; the extra command is there to reach such a start.
    if (WriteOffset() % 8 != 0)
        device->DisableScissor();
    const uint32_t start = WriteOffset();
    device->DrawBuffers(script.indices, 2, script.streams, 2, script.ranges, 3, nullptr);
    EXPECT_EQ(4u + 4u + 32u + 32u + 96u, WriteOffset() - start) << "id, padding, block, two streams, three ranges";
    script.ranges[0].indexCount = 99; // the caller's arrays are free again
    SyncedCalls();
    ASSERT_EQ(1u, recording->GetDraws().size());
    // A 99 here would mean that the render thread had read the caller's array instead of the copy
    // in the stream.
    EXPECT_EQ(3u, recording->GetDraws()[0].ranges[0].indexCount);
    script.Destroy(*device);
    SyncedCalls();
}

TEST_F(ClientDrawTests, EndingAGeometryJobWritesItsHandleOnceAndAMeshItsWholeBlock)
{
    MakeDevice(kGfxThreadingModeThreaded);
    int job = -1;
    uint32_t start = WriteOffset();
    device->EndGeometryJob(job);
    EXPECT_EQ(start, WriteOffset()) << "no job, nothing written";
    job = 5;
    device->EndGeometryJob(job);
    EXPECT_EQ(start + 8, WriteOffset()) << "the id and the handle";
    EXPECT_EQ(-1, job);
    // The first end set the handle to -1, so a repeated end takes the no-job path.
    device->EndGeometryJob(job);
    EXPECT_EQ(start + 8, WriteOffset());

    if (WriteOffset() % 8 != 0)
        device->DisableScissor();
    start = WriteOffset();
    device->DynamicBatchMesh(Matrix4x4f::identity, nullptr, 0, 0, nullptr, 0, 0, 12, 0);
    EXPECT_EQ(4u + 4u + 112u, WriteOffset() - start) << "id, padding, the 112-byte block";
    SyncedCalls();
}
