// The native read-back request: buffer and texture validation (bounds at the last texel and
// one past it, the mip index, negative origins, formats), the inline buffer, release after a
// refused start, a device without read-back, and the bytes a completed copy delivers.

#include "Runtime/Graphics/AsyncGPUReadback/AsyncGPUReadback.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Adds buffers and a read-back latency to the texture fixture. A latency of 1 means one poll
    // in flight, then completion.
    class AsyncGPUReadbackTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            m_Device.SetAsyncReadbackLatency(1);
        }
        void TearDown() override
        {
            // Textures and buffers go before the base fixture is torn down, because deleting the
            // buffers still needs m_Device.
            DestroyKept();
            for (GfxBuffer* buffer : m_Buffers)
                m_Device.DeleteBuffer(buffer);
            TextureTestFixture::TearDown();
        }
        // A mipCount other than 1 asks for a mip chain, and -1 gives the full one: 16x8 then has
        // five levels, down to 1x1.
        Texture2D* MakeTexture(int width, int height, int format, int mipCount = 1)
        {
            Texture2D* texture = Keep(CreateObjectFromCode<Texture2D>());
            EXPECT_TRUE(texture->InitTexture(width, height, format, mipCount != 1 ? Texture2D::kMipChain : 0, 1, mipCount, nullptr));
            return texture;
        }
        // An id of 0 makes a buffer that exists but that validation refuses for its handle.
        // TearDown deletes the buffers, so callers must not.
        GfxBuffer* MakeBuffer(uint32_t size, int id)
        {
            GfxBufferDesc desc;
            desc.size = size;
            desc.stride = 4;
            desc.id = id;
            m_Buffers.push_back(m_Device.CreateBuffer(desc));
            return m_Buffers.back();
        }

        std::vector<GfxBuffer*> m_Buffers;
    };

    // The arguments are size, then offset, while the message prints the offset first. A valid
    // request returns its byte count and a refused one returns 0 and logs one error. Twelve bytes
    // from offset 8 would end at 20 in a 16-byte buffer; eight bytes from 8 end exactly at 16 and
    // pass, which is why five calls leave four errors.
    TEST_F(AsyncGPUReadbackTests, BufferRequestsNeedAByteRangeInsideTheBuffer)
    {
        GfxBuffer* buffer = MakeBuffer(16, 3);
        GfxBuffer* noHandle = MakeBuffer(16, 0);
        TestLogCapture log;
        EXPECT_EQ(0u, ValidateBufferRequest(buffer, 0, 0));
        EXPECT_EQ(0u, ValidateBufferRequest(buffer, 12, 8));
        EXPECT_EQ(0u, ValidateBufferRequest(nullptr, 4, 0));
        EXPECT_EQ(0u, ValidateBufferRequest(noHandle, 4, 0));
        EXPECT_EQ(8u, ValidateBufferRequest(buffer, 8, 8));
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(4u, errors.size());
        EXPECT_EQ("AsyncGPUReadback - Out of bounds arguments - src offset:0 dst size:0 src size:16", errors[0]);
        EXPECT_EQ("AsyncGPUReadback - Out of bounds arguments - src offset:8 dst size:12 src size:16", errors[1]);
        EXPECT_EQ("AsyncGPUReadback - ComputeBuffer is NULL", errors[2]);
        EXPECT_EQ("AsyncGPUReadback - ComputeBufferID is invalid", errors[3]);
    }

    // Origin and extent alternate in the arguments: x, width, y, height, z, depth. Level 1 of the
    // 16x8 texture is 8x4, so x 4 with width 4 ends at the edge and gives 4 * 4 texels of 4 bytes,
    // 64 in all. Starting at x 5 would end at 9.
    TEST_F(AsyncGPUReadbackTests, TextureRegionsEndAtTheLastTexelOfTheLevel)
    {
        Texture2D* texture = MakeTexture(16, 8, kTexFormatRGBA8, -1);
        const int format = GetGraphicsFormat(kTexFormatRGBA8, false);
        TestLogCapture log;
        EXPECT_EQ(4u * 4u * 4u, ValidateTextureRequest(texture, 1, 4, 4, 0, 4, 0, 1, format));
        EXPECT_EQ(0u, ValidateTextureRequest(texture, 1, 5, 4, 0, 4, 0, 1, format));
        // The level count itself is the first bad index: five levels are numbered 0 to 4.
        EXPECT_EQ(0u, ValidateTextureRequest(texture, texture->GetMipmapCount(), 0, 1, 0, 1, 0, 1, format));
        EXPECT_EQ(0u, ValidateTextureRequest(texture, 0, -1, 2, 0, 1, 0, 1, format));
        EXPECT_EQ(0u, ValidateTextureRequest(texture, 0, 0, 0, 0, 1, 0, 1, format));
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(4u, errors.size());
        EXPECT_EQ("AsyncGPUReadback - Out of bounds arguments - src offset:(5,0,0) dst dim:(4,4,1) src dim:(8,4,1)", errors[0]);
        EXPECT_EQ("AsyncGPUReadback - Invalid mipIndex: 5", errors[1]);
        // A negative origin is seen as unsigned. Added in 32 bits, 4294967295 + 2 would wrap to 1
        // and seem to lie within the width of 16, so the bounds check must not rest on that sum
        // alone.
        EXPECT_EQ("AsyncGPUReadback - Out of bounds arguments - src offset:(4294967295,0,0) dst dim:(2,1,1) src dim:(16,8,1)", errors[2]);
        EXPECT_EQ("AsyncGPUReadback - width, height and depth cannot be 0", errors[3]);
    }

    // The source and destination formats are judged separately: the DXT1 texture is refused even
    // though the requested format is plain RGBA8. The null texture comes with a bad format as
    // well, and its message shows that the null check comes first.
    TEST_F(AsyncGPUReadbackTests, CompressedAndUnreadableFormatsAreRefused)
    {
        Texture2D* dxt = MakeTexture(8, 8, kTexFormatDXT1);
        Texture2D* rgba = MakeTexture(8, 8, kTexFormatRGBA8);
        TestLogCapture log;
        EXPECT_EQ(0u, ValidateTextureRequest(dxt, 0, 0, 4, 0, 4, 0, 1, GetGraphicsFormat(kTexFormatRGBA8, false)));
        EXPECT_EQ(0u, ValidateTextureRequest(rgba, 0, 0, 4, 0, 4, 0, 1, 0));
        EXPECT_EQ(0u, ValidateTextureRequest(nullptr, 0, 0, 4, 0, 4, 0, 1, 0));
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(3u, errors.size());
        EXPECT_EQ("AsyncGPUReadback - The source format RGB Compressed DXT1 UNorm (" + std::to_string(int(GetGraphicsFormat(kTexFormatDXT1, false)))
                + ") is a compressed format which is not supported by async read back",
            errors[0]);
        EXPECT_NE(std::string::npos, errors[1].find("graphics format is not supported as destination for async read back"));
        EXPECT_EQ("AsyncGPUReadback - Texture is NULL", errors[2]);
        EXPECT_TRUE(IsReadbackTextureFormat(63));
        EXPECT_FALSE(IsReadbackTextureFormat(10));
        EXPECT_TRUE(IsReadbackTextureFormat(1002));
    }

    // The inline buffer holds up to and including 64 bytes, and 65 goes to a separate allocation.
    // Init may be called again on the same request without a Reset between.
    TEST_F(AsyncGPUReadbackTests, SixtyFourBytesUseTheInlineBuffer)
    {
        AsyncReadbackRequest request;
        request.Init(64, true);
        EXPECT_TRUE(request.UsesInlineBuffer());
        request.Init(65, true);
        EXPECT_FALSE(request.UsesInlineBuffer());
        EXPECT_EQ(65u, request.GetCapacity());
        // A refused start still releases the destination.
        TestLogCapture log;
        EXPECT_EQ(kReadbackStatusInvalid, request.RequestBuffer(nullptr, 4, 0));
        // The refused start left the 65-byte destination in place, so Reset has to drop it.
        // Afterwards the request has no data, no capacity and the invalid status.
        request.Reset();
        EXPECT_EQ(0u, request.GetCapacity());
        EXPECT_EQ(nullptr, request.GetData());
        EXPECT_EQ(kReadbackStatusInvalid, request.GetStatus());
    }

    // Rows are 4 texels of 4 bytes, 16 bytes each. The region starts at x 1, y 1, which is byte 16
    // + 4 = 20, and is two texels wide, so it delivers bytes 20 to 27. As each byte holds its own
    // index, the expected values are the source offsets.
    TEST_F(AsyncGPUReadbackTests, ACompletedCopyDeliversTheRegion)
    {
        Texture2D* texture = MakeTexture(4, 2, kTexFormatRGBA8);
        uint8_t* pixels = texture->GetSharedTextureData()->GetData();
        for (int i = 0; i < 32; ++i)
            pixels[i] = uint8_t(i);
        // The copy reads the device's texture, so pixels written to the shared data have to be
        // uploaded first.
        texture->UploadTexture();

        AsyncReadbackRequest request;
        request.Init(8, true);
        EXPECT_EQ(kReadbackStatusInFlight, request.RequestTexture(texture, 0, 1, 2, 1, 1, 0, 1, GetGraphicsFormat(kTexFormatRGBA8, false)));
        EXPECT_EQ(kReadbackStatusInFlight, request.Update(false));
        EXPECT_EQ(kReadbackStatusComplete, request.Update(false));
        const uint8_t expected[8] = { 20, 21, 22, 23, 24, 25, 26, 27 };
        EXPECT_EQ(0, std::memcmp(expected, request.GetData(), 8));
        EXPECT_EQ(8u, request.GetLayerDataSize());

        GfxBuffer* buffer = MakeBuffer(16, 9);
        std::memset(m_Device.BeginBufferWrite(buffer, 0, 16), 0x3C, 16);
        // The completed request is set up again for a second copy. Its range, four bytes from
        // offset 12, ends exactly at the buffer's 16.
        request.Init(4, true);
        EXPECT_EQ(kReadbackStatusInFlight, request.RequestBuffer(buffer, 4, 12));
        // Passing true waits for the copy, so one call completes what took two polls above.
        EXPECT_EQ(kReadbackStatusComplete, request.Update(true));
        EXPECT_EQ(0x3C, static_cast<const uint8_t*>(request.GetData())[3]);
    }

    // The arguments are valid, so the single error comes from the device's refusal. Polling the
    // failed request afterwards leaves it invalid.
    TEST_F(AsyncGPUReadbackTests, ADeviceWithoutReadbackFailsTheRequest)
    {
        m_Device.SetAsyncReadbackLatency(-1);
        GfxBuffer* buffer = MakeBuffer(16, 4);
        AsyncReadbackRequest request;
        request.Init(16, true);
        TestLogCapture log;
        EXPECT_EQ(kReadbackStatusInvalid, request.RequestBuffer(buffer, 16, 0));
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_EQ("This GfxDevice does not support asynchronous readback", log.Errors()[0]);
        EXPECT_EQ(kReadbackStatusInvalid, request.Update(false));
    }

    // The numbers after the description are the source's width, height, depth and level count at
    // level 0. Each refusal below changes the description so that one rule is broken.
    TEST_F(AsyncGPUReadbackTests, DescriptionsAreCheckedAgainstTheirSource)
    {
        uint8_t bytes[4];
        AsyncReadbackDesc desc;
        desc.resource = 1;
        desc.destination = bytes;
        desc.graphicsFormat = 8;
        desc.dimension = 1;
        desc.width = 4;
        desc.height = 1;
        desc.depth = 1;
        EXPECT_TRUE(ValidateDesc(desc, 4, 4, 1, 1));
        desc.mip = 1;
        EXPECT_FALSE(ValidateDesc(desc, 4, 4, 1, 2)); // level 1 is 2 wide
        desc.mip = 0;
        desc.graphicsFormat = 0;
        EXPECT_FALSE(ValidateDesc(desc, 4, 4, 1, 1)); // a texture needs a format
        desc.dimension = 2;
        desc.graphicsFormat = 8;
        desc.depth = 3;
        desc.mip = 1;
        desc.width = 2;
        // At level 1 a 3-D source of depth 4 has depth 2, so a depth of 3 is too much. Width was
        // set to 2 above, which fits the level, to leave depth as the only thing wrong.
        EXPECT_FALSE(ValidateDesc(desc, 4, 4, 4, 2)); // 3-D depth halves per level
        desc.dimension = 4;
        // The same description passes as an array: all 4 slices exist at level 1, and 3 fit.
        EXPECT_TRUE(ValidateDesc(desc, 4, 4, 4, 2)); // array slices do not
    }
}
