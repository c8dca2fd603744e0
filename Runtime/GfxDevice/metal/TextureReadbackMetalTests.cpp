#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/FloatConversion.h"

#include <cstring>
#include <vector>

namespace
{
    constexpr const char* kWriteOnly = "Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only Backbuffer' in PlayerSettings.";

    // A colour target whose texel (x, y) (top row first) holds (x, y, 7, 255) in its format's
    // channel order.
    class TextureReadbackMetalTest : public MetalDeviceTestFixture
    {
    protected:
        static void SetUpTestSuite() { InitializeHalfConversionTable(); } // start-up's work, for the image conversion
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
        }
        void TearDown() override
        {
            device->SetRenderTargets(RenderTargetSetup());
            FinishGPUAndWait();
            for (RenderSurfaceBase*& surface : surfaces)
                device->ReleaseRenderSurfaceData(&surface);
            MetalDeviceTestFixture::TearDown();
        }
        RenderSurfaceMetal& Target(uint32_t format, int width, int height, bool bind)
        {
            surfaces.push_back(device->CreateRenderSurfaceColor(TextureID(800 + int(surfaces.size())), width, height, 1, 1, 2, int(format), 0));
            RenderSurfaceMetal& s = *static_cast<RenderSurfaceMetal*>(surfaces.back());
            if (bind)
            {
                RenderTargetSetup setup;
                setup.color[0] = &s;
                setup.colorCount = 1;
                device->SetRenderTargets(setup);
            }
            return s;
        }
        // Fills a four-byte-per-texel target: red x, green y, blue 7 (BGRA textures store blue first).
        static void Fill(RenderSurfaceMetal& s)
        {
            MTLTexture& t = *s.texture;
            const bool bgra = t.pixelFormat() == MTLPixelFormatBGRA8Unorm;
            std::vector<uint8_t> texels;
            for (NSUInteger y = 0; y < t.height(); ++y)
                for (NSUInteger x = 0; x < t.width(); ++x)
                    for (uint8_t v : {uint8_t(bgra ? 7 : x), uint8_t(y), uint8_t(bgra ? x : 7), uint8_t(255)})
                        texels.push_back(v);
            t.replaceRegion(MTLRegionMake2D(0, 0, t.width(), t.height()), 0, texels.data(), t.width() * 4);
        }
        std::vector<RenderSurfaceBase*> surfaces;
    };

    // RGBA of pixel (x, y) of a format-4 image (bottom row first).
    std::vector<int> At(const ImageReference& image, int x, int y)
    {
        const uint8_t* p = image.GetRowPtr(y) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
}

TEST_F(TextureReadbackMetalTest, ReadPixelsBoundsAndRowOrder)
{
    Fill(Target(kFormatRGBA8_UNorm, 16, 100, true));
    Image image(16, 10, 4);
    // One pixel too wide fails; exactly the width reads.
    expectedErrors.push_back("Reading pixels out of bounds of the current active render texture");
    EXPECT_FALSE(device->ReadPixels(&image, 1, 0, 16, 10, 0, 0));
    ASSERT_TRUE(device->ReadPixels(&image, 0, 0, 16, 10, 0, 0));
    // Rows 0-9 from the bottom are texture rows 99 down to 90, channels in engine order.
    EXPECT_EQ((std::vector<int>{3, 99, 7, 255}), At(image, 3, 0));
    EXPECT_EQ((std::vector<int>{3, 90, 7, 255}), At(image, 3, 9));
    // Drawn with the projection inverted, rows are read as the texture holds them.
    device->SetInvertProjectionMatrix(true);
    ASSERT_TRUE(device->ReadPixels(&image, 0, 0, 16, 10, 0, 0));
    device->SetInvertProjectionMatrix(false);
    EXPECT_EQ((std::vector<int>{3, 0, 7, 255}), At(image, 3, 0));
    EXPECT_EQ((std::vector<int>{3, 9, 7, 255}), At(image, 3, 9));
    // A destination offset: the read lands at (2, 1) of the image.
    Image offset(8, 8, 4);
    std::memset(offset.GetImageData(), 0, size_t(offset.GetRowBytes()) * 8);
    ASSERT_TRUE(device->ReadPixels(&offset, 5, 0, 2, 2, 2, 1));
    EXPECT_EQ((std::vector<int>{5, 99, 7, 255}), At(offset, 2, 1));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), At(offset, 1, 1));
}

TEST_F(TextureReadbackMetalTest, SurfacePixelsComeInTheEngineFormatOfTheTexture)
{
    RenderSurfaceMetal& s = Target(kFormatRGBA8_UNorm, 8, 8, true);
    ASSERT_EQ(MTLPixelFormatBGRA8Unorm, s.texture->pixelFormat());
    std::vector<uint8_t> pixels;
    ImageReference image;
    ASSERT_TRUE(device->ReadSurfacePixels(&s, 0, 0, 8, 8, pixels, image));
    EXPECT_EQ(14, image.GetFormat());
    EXPECT_EQ(8, image.GetWidth());
}

TEST_F(TextureReadbackMetalTest, AWriteOnlyBackBufferIsRefusedAndTheImageLeftAlone)
{
    RenderSurfaceMetal& s = Target(kFormatRGBA8_UNorm, 8, 8, true);
    s.texture->standInSetFramebufferOnly(true);
    Image image(8, 8, 4);
    std::memset(image.GetImageData(), 0x5A, size_t(image.GetRowBytes()) * 8);
    expectedErrors = {kWriteOnly, kWriteOnly};
    EXPECT_FALSE(device->ReadPixels(&image, 0, 0, 8, 8, 0, 0));
    EXPECT_EQ((std::vector<int>{0x5A, 0x5A, 0x5A, 0x5A}), At(image, 4, 4));
    RenderSurfaceMetal& destination = Target(kFormatRGBA8_UNorm, 8, 8, false);
    Fill(destination);
    device->GrabIntoRenderTexture(&destination, 0, 0, 8, 8);
    EXPECT_EQ(7, destination.texture->standInLevelBytes(0, 0)[0]) << "the destination is untouched";
    s.texture->standInSetFramebufferOnly(false);
}

namespace
{
    bool s_MemorylessForced = false;
    std::vector<bool> s_MainDisplayMemoryless;
}

// A grab over a memoryless depth would need that depth stored: nothing is copied and the main
// display stops asking for memoryless depth; only a setting of "always" is warned about.
TEST_F(TextureReadbackMetalTest, AGrabOverMemorylessDepthCopiesNothingAndWarnsOnlyWhenTheSettingForcesIt)
{
    GfxDeviceMetalPlatformHooks hooks = GetGfxDeviceMetalPlatformHooks();
    hooks.memorylessDepthForced = [] { return s_MemorylessForced; };
    hooks.setMainDisplayMemorylessDepth = [](bool memoryless) { s_MainDisplayMemoryless.push_back(memoryless); };
    SetGfxDeviceMetalPlatformHooks(hooks);
    RenderSurfaceMetal& source = Target(kFormatRGBA8_UNorm, 8, 8, false);
    Fill(source);
    surfaces.push_back(device->CreateRenderSurfaceDepth(TextureID(0), 8, 8, 1, 1, 2, 2, 0));
    RenderSurfaceMetal& depth = *static_cast<RenderSurfaceMetal*>(surfaces.back());
    depth.flags |= kSurfaceMemoryless;
    RenderTargetSetup setup;
    setup.color[0] = &source;
    setup.colorCount = 1;
    setup.depth = &depth;
    device->SetRenderTargets(setup);
    for (const bool forced : {false, true})
    {
        s_MemorylessForced = forced;
        s_MainDisplayMemoryless.clear();
        RenderSurfaceMetal& destination = Target(kFormatRGBA8_UNorm, 8, 8, false);
        const std::vector<uint8_t> grey(8 * 8 * 4, 0x33);
        destination.texture->replaceRegion(MTLRegionMake2D(0, 0, 8, 8), 0, grey.data(), 8 * 4);
        const size_t warningsBefore = log.Warnings().size();
        device->GrabIntoRenderTexture(&destination, 0, 0, 8, 8);
        FinishGPUAndWait();
        const uint8_t* texels = destination.texture->standInLevelBytes(0, 0);
        EXPECT_EQ(grey, std::vector<uint8_t>(texels, texels + grey.size())) << "the destination is untouched";
        EXPECT_EQ(std::vector<bool>{false}, s_MainDisplayMemoryless);
        EXPECT_EQ(warningsBefore + (forced ? 1 : 0), log.Warnings().size()) << forced;
    }
    depth.flags &= ~kSurfaceMemoryless;
}

TEST_F(TextureReadbackMetalTest, ScreenshotsReadTheBackBufferAsRGBA)
{
    RenderSurfaceMetal& s = Target(kFormatRGBA8_UNorm, 4, 4, false);
    Fill(s);
    device->SetBackBufferSurfaces(&s, nullptr);
    std::vector<uint8_t> out(4 * 4 * 4);
    device->CaptureScreenshot(0, 0, 4, 4, out.data());
    // Bottom row first: texture row 3.
    EXPECT_EQ((std::vector<uint8_t>{2, 3, 7, 255}), std::vector<uint8_t>(out.begin() + 8, out.begin() + 12));
    EXPECT_EQ((std::vector<uint8_t>{2, 0, 7, 255}), std::vector<uint8_t>(out.begin() + 48 + 8, out.begin() + 48 + 12));
}

// Both paths take the same block: counted from the bottom of the screen, whose texture rows run
// top down, or, drawn with the projection inverted (a render texture), as the texture holds it.
TEST_F(TextureReadbackMetalTest, GrabsBlitSameFormatsAndConvertOthersIntoTheDestinationsFormat)
{
    RenderSurfaceMetal& source = Target(kFormatRGBA8_UNorm, 16, 16, true);
    Fill(source);
    struct Case
    {
        uint32_t format;
        MTLPixelFormat pixelFormat;
    };
    const Case cases[] = {
        {kFormatRGBA8_UNorm, MTLPixelFormatBGRA8Unorm},           // blitted
        {kFormatRGB8_UNorm, MTLPixelFormatRGBA8Unorm},            // converted: channels swapped
        {kFormatRGBA16_SFloat, MTLPixelFormatRGBA16Float},  // converted to halves
    };
    for (const bool inverted : {false, true})
    {
        device->SetInvertProjectionMatrix(inverted);
        // The 4 x 4 block whose bottom-left corner is pixel (2, 3): texture columns 2-5, rows
        // 9-12 of the screen, rows 3-6 of the inverted target.
        const int firstRow = inverted ? 3 : 9;
        for (const Case& c : cases)
        {
            RenderSurfaceMetal& destination = Target(c.format, 4, 4, false);
            ASSERT_EQ(c.pixelFormat, destination.texture->pixelFormat());
            device->GrabIntoRenderTexture(&destination, 2, 3, 4, 4);
            FinishGPUAndWait();
            const uint8_t* texel = destination.texture->standInLevelBytes(0, 0);
            double rgba[4];
            MTLPixelDecode(*MTLPixelFormatGetInfo(c.pixelFormat), texel + 0, rgba); // destination (0, 0)
            EXPECT_NEAR(2 / 255.0, rgba[0], 1e-3) << c.pixelFormat << " inverted " << inverted;
            EXPECT_NEAR(firstRow / 255.0, rgba[1], 1e-3) << c.pixelFormat << " inverted " << inverted;
            EXPECT_NEAR(7 / 255.0, rgba[2], 1e-3) << c.pixelFormat;
            EXPECT_NEAR(1.0, rgba[3], 1e-3) << c.pixelFormat;
            const size_t last = (3 * 4 + 3) * MTLPixelFormatGetInfo(c.pixelFormat)->bytesPerBlock; // destination (3, 3)
            MTLPixelDecode(*MTLPixelFormatGetInfo(c.pixelFormat), texel + last, rgba);
            EXPECT_NEAR(5 / 255.0, rgba[0], 1e-3) << c.pixelFormat;
            EXPECT_NEAR((firstRow + 3) / 255.0, rgba[1], 1e-3) << c.pixelFormat << " inverted " << inverted;
            EXPECT_EQ(kLoadActionLoad, destination.loadAction);
        }
    }
    device->SetInvertProjectionMatrix(false);
}

TEST_F(TextureReadbackMetalTest, AWholeTargetGrabIntoAnotherRenderableFormatIsDrawn)
{
    RenderSurfaceMetal& source = Target(kFormatRGBA8_UNorm, 8, 8, true);
    Fill(source);
    RenderSurfaceMetal& destination = Target(kFormatRGBA16_SFloat, 8, 8, false);
    device->GrabIntoRenderTexture(&destination, 0, 0, 8, 8);
    FinishGPUAndWait();
    // The copy shader wrote the destination's ID's texture (made renderable where it was not).
    MTLTexture* copied = device->GetTextures().Find(TextureID(destination.textureID))->texture;
    double rgba[4];
    MTLPixelDecode(*MTLPixelFormatGetInfo(MTLPixelFormatRGBA16Float), copied->standInLevelBytes(0, 0) + (2 * 8 + 5) * 8, rgba);
    EXPECT_NEAR(5 / 255.0, rgba[0], 1e-3);
    EXPECT_NEAR(2 / 255.0, rgba[1], 1e-3);
    EXPECT_NEAR(7 / 255.0, rgba[2], 1e-3);
}
