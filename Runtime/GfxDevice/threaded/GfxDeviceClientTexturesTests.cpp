/*
 * Tests the client's texture commands by comparing the recorded calls and the texture bytes that
 * reach the device. One script runs in three threading modes, and the other tests cover an upload
 * by pointer, uploads too large for half the ring, and deletion while a render job is pending.
 * Pixel memory passed by pointer must stay alive until a hand-over has drained the worker.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // The first term repeats every 256 bytes; the second adds 1 every 4093, so a misplaced chunk
    // shows. Bytes 0 and 256 are both 0, but byte 4096 is 1.
    std::vector<uint8_t> TexturePattern(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 13 + i / 4093);
        return bytes;
    }

    // Covers each kind of upload, then registration and deletion. The viewport at the end shows
    // that texture commands keep their place before other state.
    void RunTextureScript(GfxDevice& device)
    {
        const std::vector<uint8_t> small = TexturePattern(4 * 4 * 4);
        device.UploadTexture2D(TextureID(21), 2, small.data(), small.size(), 4, 4, kFormatRGBA8_UNorm, 1, 0, 0);
        // The second 1 is the flags value whose bit 0 sends the caller's pointer instead of the
        // bytes.
        device.UploadTexture2D(TextureID(22), 2, small.data(), small.size(), 4, 4, kFormatRGBA8_UNorm, 1, 1, 0);
        // A 2 by 2 region of four-byte pixels, hence 16 bytes.
        device.UploadTextureSubData2D(TextureID(21), small.data(), 16, 0, 1, 1, 2, 2, kFormatRGBA8_UNorm, 0);
        device.UploadTextureCube(TextureID(23), small.data(), small.size(), small.size() / 6, 2, kFormatRGBA8_UNorm, 1, 0);
        device.UploadTexture3D(TextureID(24), small.data(), small.size(), 2, 2, 4, kFormatRGBA8_UNorm, 1, 0);
        int native = 0;
        device.RegisterNativeTexture(TextureID(25), &native, 3);
        device.UnregisterNativeTexture(TextureID(25));
        device.DeleteTexture(TextureID(22));
        device.SetViewport(RectInt{0, 0, 5, 5});
        // The data passed by pointer outlives the worker's use: a hand-over waits for it.
        device.AcquireThreadOwnership();
        device.ReleaseThreadOwnership();
    }
}

struct ClientTextureTests : ThreadedDeviceFixture
{
    uint32_t WriteOffset() { return Client()->GetCurrentStream()->GetWriteOffset(); }
};

TEST_F(ClientTextureTests, DirectClientAndRenderThreadGiveTheSameDeviceCalls)
{
    TestWatchdog watchdog("ClientTextureTests: the worker never answered");
    // Indexed by the mode's value: 0 direct, 1 client, 2 client with a render thread.
    std::vector<std::string> logs[3];
    std::vector<uint8_t> level[3];
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded})
    {
        SCOPED_TRACE(mode);
        MakeDevice(mode);
        RunTextureScript(*device);
        logs[mode] = SyncedCalls();
        const std::vector<uint8_t>* bytes = recording->GetUploadedLevelBytes(TextureID(21));
        ASSERT_NE(nullptr, bytes);
        // Copied because the bytes belong to the recording device, which TearDown destroys.
        level[mode] = *bytes;
        TearDown();
    }
    ASSERT_FALSE(logs[0].empty());
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0], logs[2]);
    EXPECT_EQ(level[0], level[2]);
}

TEST_F(ClientTextureTests, AnUploadByPointerIsItsBlockAndOneAlignedPointer)
{
    MakeDevice(kGfxThreadingModeThreaded);
    if (WriteOffset() % 8 != 0)
        device->DisableScissor();
    const std::vector<uint8_t> bytes = TexturePattern(64);
    const uint32_t start = WriteOffset();
    device->UploadTexture2D(TextureID(30), 2, bytes.data(), bytes.size(), 4, 4, kFormatRGBA8_UNorm, 1, 1, 0);
    // The id and block end at 40, already a multiple of 8, so the pointer needs no padding and the
    // total is 48.
    EXPECT_EQ(4u + 36u + 8u, WriteOffset() - start) << "id, the 36-byte block, the pointer at the next multiple of 8";
    SyncedCalls(); // the caller's memory outlives the worker's use
    ASSERT_NE(nullptr, recording->GetUploadedLevelBytes(TextureID(30)));
    EXPECT_EQ(bytes, *recording->GetUploadedLevelBytes(TextureID(30)));
}

// More than half the ring: streamed in chunks while the worker reads, arriving whole.
TEST_F(ClientTextureTests, AnUploadLargerThanHalfTheRingArrivesWhole)
{
    TestWatchdog watchdog("ClientTextureTests: a streamed upload never arrived");
    MakeDevice(kGfxThreadingModeThreaded);
    constexpr int kWidth = 1024, kHeight = 1280; // 5 MiB of RGBA8 beside an 8 MiB ring
    const std::vector<uint8_t> bytes = TexturePattern(size_t(kWidth) * kHeight * 4);
    // Makes sure the upload is too big to be written in one piece; otherwise the test would pass
    // without streaming.
    ASSERT_GT(bytes.size(), size_t(Client()->GetCurrentStream()->GetMaxNonStallingSize()));
    device->UploadTexture2D(TextureID(31), 2, bytes.data(), bytes.size(), kWidth, kHeight, kFormatRGBA8_UNorm, 1, 0, 0);
    // Together the two uploads are 10 MiB, more than the ring holds, so the writer must reuse
    // space the worker has freed.
    device->UploadTexture2D(TextureID(32), 2, bytes.data(), bytes.size(), kWidth, kHeight, kFormatRGBA8_UNorm, 1, 0, 0);
    SyncedCalls();
    for (TextureID texture : {TextureID(31), TextureID(32)})
    {
        const std::vector<uint8_t>* level = recording->GetUploadedLevelBytes(texture);
        ASSERT_NE(nullptr, level);
        // Compared as a plain condition so that a failure does not print megabytes of bytes.
        EXPECT_TRUE(bytes == *level) << texture;
    }
}

TEST_F(ClientTextureTests, DeletingATextureFirstWaitsForRenderJobsEvenWhenForwarding)
{
    MakeDevice(kGfxThreadingModeNonThreaded);
    // Gives the device behind one pending job, which the delete must clear before it is forwarded.
    recording->AddRenderJobFence(JobFence());
    ASSERT_EQ(1u, recording->GetPendingRenderJobCount());
    device->DeleteTexture(TextureID(40));
    EXPECT_EQ(0u, recording->GetPendingRenderJobCount());
    EXPECT_EQ(1, recording->Count("DeleteTexture"));
}
