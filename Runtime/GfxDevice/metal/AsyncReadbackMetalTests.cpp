/*
 * Runs read-back requests against a Metal device and checks both the record's status and the bytes
 * that arrive. The fixture creates one record per test and fills buffers and textures with values
 * that reveal their position, so a wrong offset, level or slice shows up in the output. Tests
 * issue a request, wait on the record and only then look at the destination. One test holds the
 * GPU back to observe the state in between.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/GfxDevice/AsyncReadbackDesc.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    constexpr int32_t kReady = GfxAsyncReadbackData::kStatusReady;
    constexpr int32_t kInProgress = GfxAsyncReadbackData::kStatusInProgress;
    constexpr int32_t kFailed = GfxAsyncReadbackData::kStatusFailed;

    class AsyncReadbackMetalTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
            record = device->CreateAsyncReadbackData();
            ASSERT_NE(nullptr, record);
        }
        // The record goes first, because deleting it waits for a copy in flight that may still use
        // the buffers and textures. The base fixture is torn down last, as the deletions need the
        // device.
        void TearDown() override
        {
            device->DeleteAsyncReadbackData(record);
            for (GfxBuffer* b : buffers)
                device->DeleteBuffer(b);
            for (TextureID id : textures)
                device->DeleteTexture(id);
            MetalDeviceTestFixture::TearDown();
        }
        int32_t Status() const { return std::atomic_ref<int32_t>(record->status).load(std::memory_order_acquire); }
        // A compute buffer of id holding 0, 1, 2, ...
        void ComputeBuffer(int32_t id, uint32_t size)
        {
            GfxBufferDesc desc;
            // The id is what a request later names as its resource.
            desc.size = size, desc.target = 0x10, desc.id = id;
            buffers.push_back(device->CreateBuffer(desc));
            std::vector<uint8_t> data(size);
            // Values repeat after 256 bytes, so a buffer of 64 has a different value at each
            // offset.
            for (uint32_t i = 0; i < size; ++i)
                data[i] = uint8_t(i);
            device->UpdateBuffer(buffers.back(), data.data(), 0);
        }
        // An RGBA8 texture of every level (level l's texels all l * 10 + slice).
        TextureID Texture(int dimension, int size, int mips)
        {
            // Ids count up from 900 within a test, which leaves 999 free to stand for an
            // unregistered texture.
            const TextureID id = TextureID(900 + int(textures.size()));
            std::vector<uint8_t> data;
            const int slices = dimension == kMetalTextureCube ? 6 : 1;
            // Slices form the outer loop, so each face is followed by its own mip chain, and one
            // face takes a sixth of the data. An 8 x 8 cube with one level has 256 bytes per face.
            for (int s = 0; s < slices; ++s)
                for (int l = 0, side = size; l < mips; ++l, side = std::max(side / 2, 1))
                    data.insert(data.end(), size_t(side * side * 4), uint8_t(l * 10 + s));
            if (dimension == kMetalTextureCube)
                device->UploadTextureCube(id, data.data(), data.size(), data.size() / 6, size, kFormatRGBA8_UNorm, mips, 0);
            else
                device->UploadTexture2D(id, dimension, data.data(), data.size(), size, size, kFormatRGBA8_UNorm, mips, 0, 0);
            textures.push_back(id);
            return id;
        }
        // Leaves x and y at the descriptor's defaults and asks for the texture's own format, so a
        // test that wants a conversion changes the format afterwards.
        AsyncReadbackDesc Region(TextureID id, int kind, int mip, int width, int height, int z, int depth, void* destination)
        {
            AsyncReadbackDesc d;
            d.resource = int32_t(id), d.destination = destination, d.graphicsFormat = kFormatRGBA8_UNorm, d.dimension = kind;
            d.width = width, d.height = height, d.z = z, d.depth = depth, d.mip = mip;
            return d;
        }

        GfxAsyncReadbackData* record = nullptr;
        std::vector<GfxBuffer*> buffers;
        std::vector<TextureID> textures;
    };
}

TEST_F(AsyncReadbackMetalTest, ABufferRangeArrivesWhenTheCompletionHandlerRuns)
{
    ComputeBuffer(41, 64);
    uint8_t out[8] = {};
    AsyncReadbackDesc d;
    d.resource = 41, d.destination = out, d.x = 10, d.width = 8;
    // With the GPU held, the handler cannot run before the two in-progress checks, which would
    // otherwise race with it.
    MTLStandInHoldGPU();
    device->RequestAsyncReadbackBuffer(record, d);
    EXPECT_EQ(kInProgress, Status());
    device->UpdateAsyncReadbackData(record, false);
    EXPECT_EQ(kInProgress, Status()) << "no wait: returns at once";
    // The GPU runs on its own thread; the wait ends when the handler marks the record ready, and
    // then the bytes are there.
    std::thread gpu([] { MTLStandInResumeGPU(); });
    // The resume comes from another thread because this one may already be blocked here.
    device->UpdateAsyncReadbackData(record, true);
    gpu.join();
    ASSERT_EQ(kReady, Status());
    // Byte i of the buffer holds i, so x = 10 and width 8 give 10 to 17.
    EXPECT_EQ((std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 16, 17}), std::vector<uint8_t>(out, out + 8));
}

TEST_F(AsyncReadbackMetalTest, RequestsThatCannotRunMarkTheRecordFailed)
{
    ComputeBuffer(42, 64);
    const TextureID mipped = Texture(kMetalTexture2D, 64, 7);
    const TextureID cube = Texture(kMetalTextureCube, 8, 1);
    // Large enough for six 64 x 64 RGBA8 images, more than any case writes.
    std::vector<uint8_t> out(64 * 64 * 4 * 6);
    struct Case
    {
        const char* what;
        AsyncReadbackDesc request;
        int32_t status;
    };
    AsyncReadbackDesc buffer;
    buffer.resource = 42, buffer.destination = out.data(), buffer.width = 64;
    AsyncReadbackDesc unregistered = buffer, tooLong = buffer, badKind = buffer;
    unregistered.resource = 43;
    // The width is still 64, so the range ends at 65, one byte past the buffer.
    tooLong.x = 1;
    badKind.dimension = 6;
    // The order matters: the six-face case is the last one to succeed, and the failing ones after
    // it write nothing, so its faces are still in the output for the check after the loop. The
    // pairs sit on either side of a limit, such as faces 0 + 6 = 6 against 1 + 6 = 7.
    const Case cases[] = {
        {"the whole buffer", buffer, kReady},
        {"an unregistered buffer id", unregistered, kFailed},
        {"a range past the buffer's end", tooLong, kFailed},
        {"kind 6", badKind, kFailed},
        {"mip 2 of 64 x 64: 16 x 16", Region(mipped, 1, 2, 16, 16, 0, 1, out.data()), kReady},
        {"mip 2 of 64 x 64: 17 x 16", Region(mipped, 1, 2, 17, 16, 0, 1, out.data()), kFailed},
        {"mip 7 of a 7-level texture", Region(mipped, 1, 7, 1, 1, 0, 1, out.data()), kFailed},
        {"a cube's six faces", Region(cube, 1, 0, 8, 8, 0, 6, out.data()), kReady},
        {"a cube past its sixth face", Region(cube, 1, 0, 8, 8, 1, 6, out.data()), kFailed},
        {"an unregistered texture", Region(TextureID(999), 1, 0, 1, 1, 0, 1, out.data()), kFailed},
        {"no destination", Region(cube, 1, 0, 1, 1, 0, 1, nullptr), kFailed},
    };
    for (const Case& c : cases)
    {
        // A record that finished an earlier request.
        record->status = kReady;
        // As the status starts out ready, a rejected request that left it alone would be caught
        // here.
        device->RequestAsyncReadbackBuffer(record, c.request);
        // Returns at once for the rejected requests, whose status is already failed.
        device->UpdateAsyncReadbackData(record, true);
        EXPECT_EQ(c.status, Status()) << c.what;
    }
    // The cube's faces arrive one after the other, each in its own slice of the destination.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(face, out[size_t(face) * 8 * 8 * 4 + 5]) << face;
}

TEST_F(AsyncReadbackMetalTest, TexturesAreConvertedIntoTheRequestedFormat)
{
    const TextureID id = Texture(kMetalTexture2D, 4, 1);
    // Texel (1, 0) made distinct: red 200, blue 50.
    const uint8_t texel[4] = {200, 0, 50, 255};
    // Only this texel differs from the zero fill, and its red and blue differ from each other, so
    // both a wrong position and a missing channel swap would show.
    device->UploadTextureSubData2D(id, texel, 4, 0, 1, 0, 1, 1, kFormatRGBA8_UNorm, 0);
    // One row of four texels at four bytes each.
    uint8_t out[4 * 4] = {};
    AsyncReadbackDesc d = Region(id, 1, 0, 4, 1, 0, 1, out);
    d.graphicsFormat = kFormatBGRA8_UNorm;
    device->RequestAsyncReadbackBuffer(record, d);
    device->UpdateAsyncReadbackData(record, true);
    ASSERT_EQ(kReady, Status());
    // Texel 1 starts at byte 4. In BGRA order blue 50 comes first and red 200 third, while green
    // and alpha keep their places.
    EXPECT_EQ((std::vector<uint8_t>{50, 0, 200, 255}), std::vector<uint8_t>(out + 4, out + 8));
}

// No request is made, so no handler will ever change the status: a wait that spun on anything but
// in progress would hang here.
TEST_F(AsyncReadbackMetalTest, WaitingOnAReadyOrFailedRecordReturnsAtOnce)
{
    for (int32_t status : {kReady, kFailed})
    {
        record->status = status;
        device->UpdateAsyncReadbackData(record, true);
        EXPECT_EQ(status, Status());
    }
}
