#include "Platform/CoreVideo/CVMetalTextureCache.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Metal/MTLStandIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // A buffer made as the texture caches' callers make theirs: with IOSurface properties.
    CVPixelBuffer* SurfaceBuffer(size_t width, size_t height, OSType format)
    {
        NSDictionary* attributes = new NSDictionary();
        NSDictionary* surfaceProperties = new NSDictionary();
        attributes->setObjectForKey(surfaceProperties, kCVPixelBufferIOSurfacePropertiesKey);
        // The attributes dictionary retains the value, so only the creation reference is dropped
        // here.
        surfaceProperties->release();
        CVPixelBuffer* buffer = nullptr;
        EXPECT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, width, height, format, attributes, &buffer), kCVReturnSuccess);
        attributes->release();
        return buffer;
    }

    // Reads mip level 0 back through the texture, rowBytes per row with no padding, so results
    // compare directly with tight pixel data.
    std::vector<uint8_t> TextureBytes(MTLTexture* texture, size_t rowBytes)
    {
        std::vector<uint8_t> bytes(rowBytes * texture->height());
        texture->getBytes(bytes.data(), rowBytes, MTLRegionMake2D(0, 0, texture->width(), texture->height()), 0);
        return bytes;
    }

    // Holds the device and cache for one test. The cache is released in TearDown, and the device
    // reference goes later, with the fixture itself.
    struct CVMetalTextureCacheTests : ::testing::Test
    {
        void SetUp() override
        {
            m_Device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
            ASSERT_TRUE(m_Device);
            ASSERT_EQ(CVMetalTextureCacheCreate(kCFAllocatorDefault, nullptr, m_Device.get(), nullptr, &m_Cache), kCVReturnSuccess);
            m_Errors = MTLStandInErrorCount();
        }
        void TearDown() override
        {
            // Released before the count is compared, so errors raised while the cache goes away
            // are caught too.
            NSReleaseAndClear(m_Cache);
            // Nothing here may reach the stand-in's misuse reports: the cache checks first.
            EXPECT_EQ(MTLStandInErrorCount(), m_Errors) << MTLStandInLastError();
        }

        MTLRef<MTLDevice> m_Device;
        CVMetalTextureCache* m_Cache = nullptr;
        int m_Errors = 0;
    };
}

TEST(CVPixelBufferSurfaceTests, IOSurfacePropertiesPutThePixelsInASurfaceWithTightRows)
{
    CVPixelBuffer* onSurface = SurfaceBuffer(5, 3, kCVPixelFormatType_32BGRA);
    ASSERT_NE(onSurface, nullptr);
    ASSERT_NE(CVPixelBufferGetIOSurface(onSurface), nullptr);
    // 5 pixels of 4 bytes, with no padding.
    EXPECT_EQ(CVPixelBufferGetBytesPerRow(onSurface), 20u);
    EXPECT_EQ(CVPixelBufferGetBaseAddress(onSurface), CVPixelBufferGetIOSurface(onSurface)->baseAddress());
    CFRelease(onSurface);

    CVPixelBuffer* plain = nullptr;
    ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 5, 3, kCVPixelFormatType_32BGRA, nullptr, &plain), kCVReturnSuccess);
    EXPECT_EQ(CVPixelBufferGetIOSurface(plain), nullptr);
    // The same 20 bytes of pixels take a 64-byte row without a surface, so callers must step by
    // the reported row length and not by width times 4.
    EXPECT_EQ(CVPixelBufferGetBytesPerRow(plain), 64u);
    CFRelease(plain);
}

TEST_F(CVMetalTextureCacheTests, TheTextureSharesTheBuffersMemoryBothWaysAndOutlivesIt)
{
    CVPixelBuffer* buffer = SurfaceBuffer(5, 3, kCVPixelFormatType_32BGRA);
    ASSERT_NE(buffer, nullptr);
    // Points into the buffer's memory and is not used after the buffer is released below.
    uint8_t* pixels = buffer->baseAddress();
    // Covers all 60 bytes. Since 7 is odd, no two of them are equal modulo 256, so a shifted or
    // swapped byte would show in the comparison.
    for (size_t i = 0; i < 5 * 3 * 4; ++i)
        pixels[i] = uint8_t(i * 7 + 1);

    CVMetalTexture* made = nullptr;
    ASSERT_EQ(CVMetalTextureCacheCreateTextureFromImage(kCFAllocatorDefault, m_Cache, buffer, nullptr, MTLPixelFormatBGRA8Unorm, 5, 3, 0, &made),
        kCVReturnSuccess);
    MTLTexture* texture = CVMetalTextureGetTexture(made);
    EXPECT_EQ(texture->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(texture->width(), 5u);
    EXPECT_EQ(texture->height(), 3u);
    EXPECT_EQ(texture->device(), m_Device.get());
    EXPECT_NE(texture->usage() & MTLTextureUsageRenderTarget, 0u);
    EXPECT_EQ(TextureBytes(texture, 20), std::vector<uint8_t>(pixels, pixels + 60));

    // The CPU's later writes reach the texture, and what lands in the texture shows in the buffer.
    pixels[0] = 0xEE;
    EXPECT_EQ(TextureBytes(texture, 20)[0], 0xEE);
    const uint8_t texel[4] = { 9, 8, 7, 6 };
    // Writes the last texel, column 4 of row 2. In the buffer that is offset 2 * 20 + 4 * 4 = 56,
    // the final four of its 60 bytes.
    texture->replaceRegion(MTLRegionMake2D(4, 2, 1, 1), 0, texel, 4);
    EXPECT_EQ(0, std::memcmp(pixels + 2 * 20 + 4 * 4, texel, 4));

    // A copy taken while the buffer is alive, because pixels cannot be the reference once the
    // buffer is gone.
    const std::vector<uint8_t> before = TextureBytes(texture, 20);
    CFRelease(buffer);
    EXPECT_EQ(TextureBytes(texture, 20), before);
    EXPECT_EQ(m_Cache->texturesMade(), 1u);
    CFRelease(made);
    CVMetalTextureCacheFlush(m_Cache, 0);
}

TEST_F(CVMetalTextureCacheTests, AHalfFloatBufferMakesAOneChannelHalfFloatTexture)
{
    CVPixelBuffer* buffer = SurfaceBuffer(3, 2, kCVPixelFormatType_DepthFloat16);
    ASSERT_NE(buffer, nullptr);
    const uint16_t half[6] = { 0x3C00, 0x4000, 0x0000, 0xBC00, 0x3800, 0x7BFF }; // 1, 2, 0, -1, 0.5, 65504
    std::memcpy(buffer->baseAddress(), half, sizeof(half));
    CVMetalTexture* made = nullptr;
    ASSERT_EQ(CVMetalTextureCacheCreateTextureFromImage(nullptr, m_Cache, buffer, nullptr, MTLPixelFormatR16Float, 3, 2, 0, &made), kCVReturnSuccess);
    // Compares with the bare number, so the enumerator's value is pinned along with the format.
    EXPECT_EQ(CVMetalTextureGetTexture(made)->pixelFormat(), MTLPixelFormat(25));
    // 3 texels of 2 bytes make a 6-byte row.
    const std::vector<uint8_t> bytes = TextureBytes(CVMetalTextureGetTexture(made), 6);
    EXPECT_EQ(0, std::memcmp(bytes.data(), half, sizeof(half)));
    CFRelease(made);
    CFRelease(buffer);
}

TEST_F(CVMetalTextureCacheTests, RefusalsLeaveNoTexture)
{
    // Starts as a non-null dummy that is never dereferenced. Finding null afterwards proves that
    // the failing call wrote to it.
    CVMetalTextureCache* noCache = reinterpret_cast<CVMetalTextureCache*>(1);
    EXPECT_EQ(CVMetalTextureCacheCreate(nullptr, nullptr, nullptr, nullptr, &noCache), kCVReturnInvalidArgument);
    EXPECT_EQ(noCache, nullptr);

    CVPixelBuffer* bgra = SurfaceBuffer(4, 4, kCVPixelFormatType_32BGRA);
    CVPixelBuffer* plain = nullptr;
    ASSERT_EQ(CVPixelBufferCreate(nullptr, 4, 4, kCVPixelFormatType_32BGRA, nullptr, &plain), kCVReturnSuccess);
    struct Case { const char* what; CVPixelBuffer* image; MTLPixelFormat format; size_t width, height, plane; CVReturn expected; };
    // Each case departs in one argument from a call that would succeed: the 4 x 4 surface buffer
    // as BGRA8Unorm, plane 0. The result therefore belongs to that argument. Depth32Float has the
    // right 4 bytes per texel and is refused for its kind alone.
    const Case cases[] = {
        { "no IOSurface", plain, MTLPixelFormatBGRA8Unorm, 4, 4, 0, kCVReturnPixelBufferNotMetalCompatible },
        { "two-byte texels over four-byte pixels", bgra, MTLPixelFormatR16Float, 4, 4, 0, kCVReturnInvalidPixelFormat },
        { "a compressed format", bgra, MTLPixelFormatPVRTC_RGBA_4BPP, 4, 4, 0, kCVReturnInvalidPixelFormat },
        { "a depth format", bgra, MTLPixelFormatDepth32Float, 4, 4, 0, kCVReturnInvalidPixelFormat },
        { "no such format", bgra, MTLPixelFormat(9999), 4, 4, 0, kCVReturnInvalidPixelFormat },
        { "another width", bgra, MTLPixelFormatBGRA8Unorm, 3, 4, 0, kCVReturnInvalidArgument },
        { "another height", bgra, MTLPixelFormatBGRA8Unorm, 4, 5, 0, kCVReturnInvalidArgument },
        { "plane 1", bgra, MTLPixelFormatBGRA8Unorm, 4, 4, 1, kCVReturnInvalidArgument },
        { "no image", nullptr, MTLPixelFormatBGRA8Unorm, 4, 4, 0, kCVReturnInvalidArgument },
    };
    for (const Case& c : cases)
    {
        CVMetalTexture* made = reinterpret_cast<CVMetalTexture*>(1);
        EXPECT_EQ(CVMetalTextureCacheCreateTextureFromImage(nullptr, m_Cache, c.image, nullptr, c.format, c.width, c.height, c.plane, &made), c.expected)
            << c.what;
        EXPECT_EQ(made, nullptr) << c.what;
    }

    // The device refusing the texture.
    MTLStandInFaults faults;
    // These arguments are valid, so the call gets past the cache's own checks and the failure
    // comes from the device.
    faults.nilTextures = 1;
    MTLStandInSetFaults(faults);
    CVMetalTexture* made = reinterpret_cast<CVMetalTexture*>(1);
    EXPECT_EQ(CVMetalTextureCacheCreateTextureFromImage(nullptr, m_Cache, bgra, nullptr, MTLPixelFormatBGRA8Unorm, 4, 4, 0, &made), kCVReturnError);
    EXPECT_EQ(made, nullptr);
    // The faults are set outside the fixture, so they are cleared here to keep them from later
    // tests. The checks above are EXPECTs, which do not return early and skip this.
    MTLStandInSetFaults({});
    // Neither the table's refusals nor the device's may count as a texture made.
    EXPECT_EQ(m_Cache->texturesMade(), 0u);
    CFRelease(bgra);
    CFRelease(plain);
}
