/*
 * Drives the client's buffer writes, updates, range updates and deletions over a recording device
 * and checks the resulting bytes, the calls made and the space taken in the command stream. One
 * script runs in three threading modes and has to leave the same buffers in each. The layout tests
 * take the stream's write offset before and after a call, so the difference is the size of what
 * was written. In threaded mode the device's memory lags behind the client, so a test calls
 * SyncedCalls before reading it, except where the write was mapped directly.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    GfxBuffer* MakeBuffer(GfxDevice& device, uint32_t size)
    {
        GfxBufferDesc desc;
        desc.size = size;
        return device.CreateBuffer(desc);
    }

    // Copies straight from the recording device's memory, so the worker has to be through with the
    // buffer's commands before this is called.
    std::vector<uint8_t> Bytes(const RecordingGfxDevice& device, const GfxBuffer* buffer)
    {
        const uint8_t* data = device.GetBufferData(buffer);
        return std::vector<uint8_t>(data, data + buffer->GetSize());
    }

    void RunBufferScript(GfxDevice& device, std::vector<GfxBuffer*>& buffers)
    {
        GfxBuffer* a = MakeBuffer(device, 32);
        GfxBuffer* b = MakeBuffer(device, 16);
        buffers = {a, b};
        // The write fills bytes 0 to 9 with 1 to 10. The ranges further down touch bytes 12 to 15
        // and 20 to 27, so both results can be seen in the same buffer at the end.
        uint8_t* write = static_cast<uint8_t*>(device.BeginBufferWrite(a, 0, 10));
        for (int i = 0; i < 10; ++i)
            write[i] = uint8_t(i + 1);
        device.EndBufferWrite(a, 10);
        const uint8_t whole[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
        device.UpdateBuffer(b, whole, 0);
        // Covers the path without a payload. The contents update after it rewrites the whole
        // buffer, so the final bytes do not depend on what null data leaves there.
        device.UpdateBuffer(b, nullptr, 0);
        device.UpdateBufferContents(b, whole, 0);
        const uint8_t four[4] = {0xA1, 0xA2, 0xA3, 0xA4};
        const uint8_t eight[8] = {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8};
        // The empty region in the middle has a null source, and the third region's bytes must
        // still be found right behind the first's.
        const GfxBufferRegion regions[3] = {{12, 4, four}, {16, 0, nullptr}, {20, 8, eight}};
        device.UpdateBufferRanges(a, regions, 3, 0, 32, 0);
        // A command with a different layout after the payloads: it would be misread if one of them
        // had been consumed too short or too long.
        device.SetViewport(RectInt{0, 0, 3, 3});
    }
}

struct ClientBufferTests : ThreadedDeviceFixture
{
    uint32_t WriteOffset() { return Client()->GetCurrentStream()->GetWriteOffset(); }
};

TEST_F(ClientBufferTests, DirectClientAndRenderThreadGiveTheSameDeviceCallsAndBytes)
{
    TestWatchdog watchdog("ClientBufferTests: the worker never answered");
    // Both arrays are indexed by the mode itself, so the three mode values have to be 0, 1 and 2.
    std::vector<std::string> logs[3];
    std::vector<uint8_t> bytes[3][2];
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        std::vector<GfxBuffer*> buffers;
        RunBufferScript(*device, buffers);
        // This has to come before the bytes are read: in threaded mode the script may still be
        // waiting in the stream.
        logs[mode] = SyncedCalls();
        for (int i = 0; i < 2; ++i)
            bytes[mode][i] = Bytes(*recording, buffers[size_t(i)]);
        for (GfxBuffer* buffer : buffers)
            device->DeleteBuffer(buffer);
        TearDown();
    }
    // Two empty logs would compare equal, so the direct run must have recorded something.
    ASSERT_FALSE(logs[0].empty());
    EXPECT_EQ(logs[0], logs[1]);
    // The threaded run stages the write and replays it as a mapped write of the shipped bytes.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(bytes[0][i], bytes[1][i]) << i;
        EXPECT_EQ(bytes[0][i], bytes[2][i]) << i;
    }
    // Byte 12 is the first of the first region, byte 20 the first of the third, and byte 9 the
    // last one the mapped write stored.
    EXPECT_EQ(0xA1, bytes[2][0][12]);
    EXPECT_EQ(0xB1, bytes[2][0][20]);
    EXPECT_EQ(10, bytes[2][0][9]);
}

TEST_F(ClientBufferTests, ShippedLayouts)
{
    MakeDevice(kGfxThreadingModeThreaded);
    GfxBuffer* buffer = MakeBuffer(*device, 64);
    // The sizes below count 4 bytes of padding between the id and an item aligned to 8. That holds
    // only from an offset that is a multiple of 8, so a bare command moves the stream there when
    // needed; from 4 past a multiple the padding would be gone and the total 4 smaller.
    if (WriteOffset() % 8 != 0)
        device->DisableScissor();
    // Null data: the header alone, its byte item 0.
    uint32_t start = WriteOffset();
    device->UpdateBuffer(buffer, nullptr, 0);
    EXPECT_EQ(4u + 4u + 8u + 4u + 4u, WriteOffset() - start) << "id, padding, pointer, byte item, flags";
    // Regions of 4, 0 and 8 bytes: three pairs and 12 bytes, len 36.
    if (WriteOffset() % 8 != 0)
        device->DisableScissor();
    start = WriteOffset();
    const uint8_t data[12] = {};
    const GfxBufferRegion regions[3] = {{0, 4, data}, {4, 0, data}, {8, 8, data + 4}};
    device->UpdateBufferRanges(buffer, regions, 3, 0, 16, 0);
    EXPECT_EQ(4u + 4u + 32u + 8u + 36u, WriteOffset() - start) << "id, padding, block, len, packed";
    // Count 0: only the block.
    if (WriteOffset() % 8 != 0)
        device->DisableScissor();
    start = WriteOffset();
    device->UpdateBufferRanges(buffer, regions, 0, 0, 0, 0);
    EXPECT_EQ(4u + 4u + 32u, WriteOffset() - start);
    // (0, 0) stages the whole buffer; ending it after 10 bytes ships those 10 at offset 0.
    uint8_t* staged = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 0, 0));
    // The staging is filled to its end so that byte 10 of the buffer, still 0 at the close of the
    // test, shows that nothing past the 10 reported bytes was sent.
    memset(staged, 3, 64);
    if (WriteOffset() % 8 != 0)
        device->DisableScissor();
    start = WriteOffset();
    device->EndBufferWrite(buffer, 10);
    EXPECT_EQ(4u + 4u + 24u + 12u, WriteOffset() - start) << "id, padding, block, 10 bytes raised to 12";
    // A write of nothing ships nothing.
    device->BeginBufferWrite(buffer, 0, 0);
    // Taken after the begin, so the comparison covers the end alone.
    start = WriteOffset();
    device->EndBufferWrite(buffer, 0);
    EXPECT_EQ(start, WriteOffset());
    SyncedCalls();
    EXPECT_EQ(std::vector<uint8_t>(10, 3), std::vector<uint8_t>(recording->GetBufferData(buffer), recording->GetBufferData(buffer) + 10));
    EXPECT_EQ(0, recording->GetBufferData(buffer)[10]);
    device->DeleteBuffer(buffer);
    SyncedCalls();
}

TEST_F(ClientBufferTests, ADirectMappingWritesNoCommand)
{
    MakeDevice(kGfxThreadingModeThreaded);
    GfxBuffer* buffer = MakeBuffer(*device, 16);
    SyncedCalls(); // the worker idles while the main thread maps through the device
    recording->SetDirectMappingFromAnyThread(true);
    const uint32_t start = WriteOffset();
    uint8_t* mapped = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 0, 16));
    ASSERT_NE(nullptr, mapped);
    mapped[0] = 42;
    device->EndBufferWrite(buffer, 16);
    // Begin and end together left the stream where it was, and the byte is in the device's memory
    // with no synchronisation in between.
    EXPECT_EQ(start, WriteOffset());
    EXPECT_EQ(42, recording->GetBufferData(buffer)[0]);
    recording->SetDirectMappingFromAnyThread(false);
    device->DeleteBuffer(buffer);
    SyncedCalls();
}

TEST_F(ClientBufferTests, AWriteOutsideTheBufferIsRefusedOnTheWorker)
{
    TestWatchdog watchdog("ClientBufferTests: the worker never answered");
    MakeDevice(kGfxThreadingModeThreaded);
    GfxBuffer* buffer = MakeBuffer(*device, 16);
    GfxBuffer* small = MakeBuffer(*device, 8);
    // Staged for the large buffer's size, ended on the small one.
    uint8_t* write = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 4, 12));
    memset(write, 7, 12);
    // Offset 4 plus 12 bytes ends at 16: inside the 16-byte buffer, past the end of the 8-byte
    // one. The client ships the write without comparing it with the buffer's size, so the refusal
    // has to come from the device's side.
    GfxDeviceClientTestAccess::MoveStaging(*Client(), buffer, small);
    TestLogCapture log;
    device->EndBufferWrite(small, 12);
    SyncedCalls();
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Illegal offset/size in BeginBufferWrite()", log.Messages()[0]);
    // The refused write must not be applied in part, not even to bytes 4 to 7, which do lie inside
    // the small buffer.
    EXPECT_EQ(std::vector<uint8_t>(8, 0), Bytes(*recording, small));
    device->DeleteBuffer(buffer);
    device->DeleteBuffer(small);
    SyncedCalls();
}

TEST_F(ClientBufferTests, DeletingWithoutSerialisingFreesTheStaging)
{
    MakeDevice(kGfxThreadingModeNonThreaded);
    GfxBuffer* buffer = MakeBuffer(*device, 16);
    // Creation makes the entry although this mode stages nothing, so the direct path of
    // DeleteBuffer has to remove it.
    EXPECT_EQ(1u, GfxDeviceClientTestAccess::StagingCount(*Client()));
    device->DeleteBuffer(buffer);
    EXPECT_EQ(0u, GfxDeviceClientTestAccess::StagingCount(*Client()));
}
