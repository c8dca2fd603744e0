/*
 * Checks the Metal side of the texture caches on a real device object, with hooks that play the
 * platform layer. The fixture installs a device and a main colour surface, and each test decides
 * whether that surface has a texture. Covered are the choice of display format, the path from
 * pixel buffer to texture bytes, and the exact text printed on failure. The last test leaves the
 * fixture out to reach the fatal check under OpenGL ES.
 */
#include "Classes/Trelm/CVTextureCache.h"
#include "Classes/Trelm/CVTextureCacheMetal.h"

#include "Platform/CoreVideo/CVMetalTextureCache.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Metal/MTLStandIn.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // At namespace scope because the hook lambdas capture nothing and have to reach both objects.
    MTLRef<MTLDevice> s_Device;
    RenderSurfaceMetal s_MainColor;

    // The platform layer's answers for a Metal main display whose colour surface has the texture given.
    struct CVTextureCacheMetalTests : ::testing::Test
    {
        void SetUp() override
        {
            s_Device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
            ASSERT_TRUE(s_Device);
            GfxDeviceMetalPlatformHooks hooks;
            hooks.metalDevice = [] { return s_Device.get(); };
            hooks.mainColorSurface = []() -> RenderSurfaceBase* { return &s_MainColor; };
            SetGfxDeviceMetalPlatformHooks(hooks);
        }
        void TearDown() override
        {
            // The hooks go first, so no call can reach the surface or device while they are reset.
            // The surface's plain texture pointer is then wiped before m_Drawable lets the texture
            // go.
            SetGfxDeviceMetalPlatformHooks({});
            s_MainColor = RenderSurfaceMetal();
            m_Drawable.reset();
            s_Device.reset();
        }
        void SetDisplayFormat(MTLPixelFormat format)
        {
            MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, 8, 8, false);
            m_Drawable = MTLRef<MTLTexture>::Adopt(s_Device->newTextureWithDescriptor(descriptor));
            descriptor->release();
            // A plain pointer: m_Drawable keeps the texture alive for as long as the surface names
            // it.
            s_MainColor.texture = m_Drawable.get();
        }

        MTLRef<MTLTexture> m_Drawable;
    };
}

TEST_F(CVTextureCacheMetalTests, TheDisplayFormatIsItsColourSurfacesAndTheLayersDefaultWithoutOne)
{
    EXPECT_EQ(TrelmEngineMetalDevice(), s_Device.get());
    // The surface exists but has no texture yet, so this is the default format.
    EXPECT_EQ(TrelmMainDisplayMetalColorFormat(), MTLPixelFormatBGRA8Unorm);
    // The sRGB format differs from the default, so the next check cannot pass through the
    // fallback.
    SetDisplayFormat(MTLPixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(TrelmMainDisplayMetalColorFormat(), MTLPixelFormatBGRA8Unorm_sRGB);
    // s_MainColor still has its sRGB texture here; the default comes back because no hook leads to
    // it.
    SetGfxDeviceMetalPlatformHooks({});
    EXPECT_EQ(TrelmEngineMetalDevice(), nullptr);
    EXPECT_EQ(TrelmMainDisplayMetalColorFormat(), MTLPixelFormatBGRA8Unorm);
}

TEST_F(CVTextureCacheMetalTests, AReadableTargetsBufferBecomesATextureOfTheDisplaysFormatWithItsBytes)
{
    SetDisplayFormat(MTLPixelFormatBGRA8Unorm_sRGB);
    void* cache = CreateCVMetalTextureCache(TrelmEngineMetalDevice());
    ASSERT_NE(cache, nullptr);
    CVPixelBuffer* buffer = static_cast<CVPixelBuffer*>(CreatePixelBufferForCVTextureCache(7, 3));
    ASSERT_NE(buffer, nullptr);
    uint8_t* pixels = buffer->baseAddress();
    // Fills 7 * 3 * 4 = 84 bytes with the values 255 down to 172, all different, so a shifted or
    // swapped byte shows. The rows are taken to follow each other without padding, 28 bytes apart.
    for (size_t i = 0; i < 7 * 3 * 4; ++i)
        pixels[i] = uint8_t(255 - i);

    // Success has to be silent, so the output is captured and compared with an empty string.
    testing::internal::CaptureStdout();
    void* made = CreateCVMetalTextureFromImage(cache, buffer, 7, 3, TrelmMainDisplayMetalColorFormat());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(made, nullptr);
    MTLTexture* texture = CVMetalTextureGetTexture(static_cast<CVMetalTexture*>(made));
    EXPECT_EQ(texture->pixelFormat(), MTLPixelFormatBGRA8Unorm_sRGB);
    std::vector<uint8_t> read(7 * 3 * 4);
    // Read back with the same 28-byte rows as the fill, so the two byte sequences compare
    // directly.
    texture->getBytes(read.data(), 7 * 4, MTLRegionMake2D(0, 0, 7, 3), 0);
    EXPECT_EQ(read, std::vector<uint8_t>(pixels, pixels + read.size()));

    CFRelease(static_cast<NSObject*>(made));
    CFRelease(buffer);
    CFRelease(static_cast<NSObject*>(cache));
}

TEST_F(CVTextureCacheMetalTests, FailuresPrintTheOpenGLESWordingAndGiveNothing)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateCVMetalTextureCache(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: -6661\n");

    void* cache = CreateCVMetalTextureCache(s_Device.get());
    ASSERT_NE(cache, nullptr);
    // Made without attributes, so it is not marked as Metal compatible, unlike the buffer from
    // CreatePixelBufferForCVTextureCache.
    CVPixelBuffer* plain = nullptr;
    ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 4, 4, kCVPixelFormatType_32BGRA, nullptr, &plain), kCVReturnSuccess);
    CVPixelBuffer* bgra = static_cast<CVPixelBuffer*>(CreatePixelBufferForCVTextureCache(4, 4));
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateCVMetalTextureFromImage(cache, plain, 4, 4, MTLPixelFormatBGRA8Unorm), nullptr);
    // This buffer is suitable, but its four-channel pixels do not fit a one-channel float format.
    EXPECT_EQ(CreateCVMetalTextureFromImage(cache, bgra, 4, 4, MTLPixelFormatR16Float), nullptr);
    EXPECT_EQ(CreateCVMetalTextureFromImage(nullptr, bgra, 4, 4, MTLPixelFormatBGRA8Unorm), nullptr); // no cache: said at its creation
    // The lines stand in call order: the unmarked buffer first, then the wrong format. The call
    // without a cache adds none.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6684\n"
        "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6680\n");
    CFRelease(plain);
    CFRelease(bgra);
    CFRelease(static_cast<NSObject*>(cache));
}

TEST(CVTextureCacheDeathTests, TheMetalGetterIsFatalUnderOpenGLES)
{
    // The null texture is not reached, since the API check comes first. The line number is matched
    // as any digits, so edits to the source file do not break the test.
    EXPECT_DEATH(GetMetalTextureFromCVTextureCache(nullptr), "Classes/Trelm/CVTextureCache:[0-9]+: TrelmSelectedRenderingAPI\\(\\) == apiMetal");
}
