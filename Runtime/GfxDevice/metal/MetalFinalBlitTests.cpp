// The final blit on the stand-in: sources drawn into targets by the blit's CPU kernels, aspect
// fitted with black bars, a pipeline per target pixel format, and the presented drawable.

#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/ScratchFolder.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Adds a Metal device, a blit record and the list of uploaded ids to the base fixture. A fatal
    // failure in SetUp keeps the test body from running, so the tests use device without checking
    // it.
    class MetalFinalBlitTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
        }
        void TearDown() override
        {
            // The GPU must be done with the textures before they are deleted, and the deletions
            // need the device, which the base TearDown destroys.
            device->Commit(GfxDeviceMetalBase::kCommitWaitCompleted);
            for (TextureID id : ids)
                device->DeleteTexture(id);
            // Drops the record's references to the target, pipeline and quad buffers while the
            // device still exists.
            blit = MetalFinalBlit();
            // Faults are set outside the fixture object, so one left by a test would otherwise
            // reach the teardown and later tests.
            MTLStandInSetFaults({});
            MetalDeviceTestFixture::TearDown();
        }
        MTLRef<MTLTexture> Target(MTLPixelFormat format, NSUInteger width, NSUInteger height)
        {
            MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, width, height, false));
            // Render target usage lets the blit's pass attach the texture.
            d->setUsage(MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead);
            return MTLRef<MTLTexture>::Adopt(s_Device->newTextureWithDescriptor(d.get()));
        }
        // An RGBA8 texture under a new id: rows above split (top-down) red, the others blue.
        TextureID Source(int width, int height, int split)
        {
            std::vector<uint8_t> data;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int v : {y < split ? 255 : 0, 0, y < split ? 0 : 255, 255})
                        data.push_back(uint8_t(v));
            // The list only grows during a test, so the ids run 2000, 2001 and on without
            // repeating.
            const TextureID id = TextureID(2000 + int(ids.size()));
            device->UploadTexture2D(id, kMetalTexture2D, data.data(), data.size(), width, height, int(kFormatRGBA8_UNorm), 1, 0, 0);
            ids.push_back(id);
            return id;
        }
        // BGRA bytes of a BGRA8 texture's pixel as RGBA.
        static std::vector<int> Pixel(const MTLTexture& t, NSUInteger x, NSUInteger y)
        {
            // Assumes rows packed without padding: pixel (3, 3) of an 8-wide texture starts at
            // byte (3 * 8 + 3) * 4 = 108. Call Finish first, since a blit that is merely recorded
            // may not have written its pixels yet.
            const uint8_t* p = t.standInLevelBytes(0, 0) + (y * t.width() + x) * 4;
            return {p[2], p[1], p[0], p[3]};
        }
        void Finish() { device->Commit(GfxDeviceMetalBase::kCommitWaitCompleted); }

        MetalFinalBlit blit;
        std::vector<TextureID> ids;
    };

    const std::vector<int> kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
}

TEST(MetalFinalBlitFitRect, KeepsTheSourceAspectCentred)
{
    struct Case
    {
        int sourceWidth, sourceHeight, targetWidth, targetHeight;
        RectInt expected;
    };
    // The first and fourth cases shrink the height, the second and fifth the width. Equal aspects
    // go through the height branch and keep the full size, and a zero side returns before it could
    // be a divisor.
    const Case cases[] = {
        {1000, 500, 1000, 1000, {0, 250, 1000, 500}},
        {500, 1000, 1000, 1000, {250, 0, 500, 1000}},
        {1000, 1000, 1000, 1000, {0, 0, 1000, 1000}},
        {3, 2, 10, 10, {0, 2, 10, 6}}, // 2 * 10 / 3 truncated, centred by truncation
        {16, 9, 100, 50, {6, 0, 88, 50}}, // 16 * 50 / 9 = 88
        {0, 500, 1000, 1000, {0, 0, 0, 0}},
        {500, 0, 1000, 1000, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MetalFinalBlitFitRect(c.sourceWidth, c.sourceHeight, c.targetWidth, c.targetHeight))
            << c.sourceWidth << "x" << c.sourceHeight << " into " << c.targetWidth << "x" << c.targetHeight;
}

// A 1000 x 500 source fitted into 1000 x 1000: rows 250-749 hold the source (its top half red
// over its bottom half blue), the bars above and below are black.
TEST_F(MetalFinalBlitTest, AWideSourceLetterboxesWithBlackBars)
{
    // Fitting gives a height of 500 * 1000 / 1000 = 500 and y = (1000 - 500) / 2 = 250. Source row
    // 250, the first blue one, therefore lands on target row 500.
    const TextureID source = Source(1000, 500, 250);
    MTLRef<MTLTexture> target = Target(MTLPixelFormatBGRA8Unorm, 1000, 1000);
    ASSERT_TRUE(blit.PrepareFinalBlit(target.get()));
    blit.FinalBlitTextureId(*device, source, true);
    EXPECT_FALSE(device->GetCommandState().m_RenderEncoder) << "the blit's pass ended";
    Finish();
    // The rows right at the colour change and the picture's first and last rows are left out, so
    // the result doesn't hang on how the linear filter rounds there. The columns include both
    // edges, as this picture fills the whole width.
    for (const auto& [y, expected] : {std::pair{0, kBlack}, std::pair{249, kBlack}, std::pair{251, kRed}, std::pair{498, kRed},
             std::pair{502, kBlue}, std::pair{748, kBlue}, std::pair{750, kBlack}, std::pair{999, kBlack}})
        for (NSUInteger x : {0u, 500u, 999u})
            EXPECT_EQ(expected, Pixel(*target, x, NSUInteger(y))) << x << "," << y;
}

// Only 2-D, 2-D array and cube sources are drawn, through a view of the one slice and level;
// a 3-D texture draws nothing, and neither does an id without a texture.
TEST_F(MetalFinalBlitTest, ThreeDimensionalSourcesBlitNothing)
{
    MTLRef<MTLTexture> target = Target(MTLPixelFormatBGRA8Unorm, 8, 8);
    ASSERT_TRUE(blit.PrepareFinalBlit(target.get()));
    // Makes a 4 x 4 texture whose slice or depth plane 0 is filled with 50 and 1 with 200. All
    // four channels are equal, so the differing channel order of source and target doesn't matter.
    auto make = [&](MTLTextureType type, NSUInteger depthOrSlices) {
        MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false));
        d->setTextureType(type);
        (type == MTLTextureType3D ? d->setDepth(depthOrSlices) : d->setArrayLength(depthOrSlices));
        MTLRef<MTLTexture> t = MTLRef<MTLTexture>::Adopt(s_Device->newTextureWithDescriptor(d.get()));
        for (NSUInteger slice = 0; slice < depthOrSlices; ++slice)
        {
            const std::vector<uint8_t> texels(4 * 4 * 4, uint8_t(slice == 1 ? 200 : 50));
            // A volume's planes are addressed by the region's z with slice 0, an array's layers by
            // the slice argument with z 0. In both calls a row is 4 * 4 = 16 bytes and an image
            // 64.
            if (type == MTLTextureType3D)
                t->replaceRegion(MTLRegion{{0, 0, slice}, {4, 4, 1}}, 0, 0, texels.data(), 16, 64);
            else
                t->replaceRegion(MTLRegion{{0, 0, 0}, {4, 4, 1}}, 0, slice, texels.data(), 16, 64);
        }
        return t;
    };
    MTLRef<MTLTexture> volume = make(MTLTextureType3D, 2);
    MTLRef<MTLTexture> array = make(MTLTextureType2DArray, 2);
    // The selector counts are running totals, so the test compares against a value taken just
    // before. A refused blit returns before it opens a pass, which leaves the count as it is.
    const int before = MTLStandInSelectorCount("renderCommandEncoderWithDescriptor:");
    blit.FinalBlit(*device, volume.get(), 0, 0, 0, 0, false);
    blit.FinalBlitTextureId(*device, TextureID(4242), false);
    EXPECT_EQ(before, MTLStandInSelectorCount("renderCommandEncoderWithDescriptor:"));

    // An array source goes through a 2-D view even for a single slice. Without fit the 4 x 4 slice
    // is stretched over the whole 8 x 8 target, and being one colour it stays 200 under filtering.
    blit.FinalBlit(*device, array.get(), 1, 0, 0, 0, false);
    Finish();
    EXPECT_EQ((std::vector<int>{200, 200, 200, 200}), Pixel(*target, 3, 3)) << "slice 1 drawn";
    // The array has slices 0 and 1, so 2 fails the check against sliceCount and the earlier pixels
    // remain.
    blit.FinalBlit(*device, array.get(), 2, 0, 0, 0, false);
    Finish();
    EXPECT_EQ((std::vector<int>{200, 200, 200, 200}), Pixel(*target, 3, 3)) << "no slice 2: nothing drawn";
}

// Targets of one pixel format share a pipeline; a failed one is printed once and draws nothing
// until a target of another format asks.
TEST_F(MetalFinalBlitTest, APipelinePerTargetPixelFormat)
{
    // The two BGRA8 targets differ in size on purpose: the pipeline depends on the pixel format
    // alone.
    MTLRef<MTLTexture> first = Target(MTLPixelFormatBGRA8Unorm, 8, 8), second = Target(MTLPixelFormatBGRA8Unorm, 16, 4);
    MTLRef<MTLTexture> other = Target(MTLPixelFormatRGBA8Unorm, 8, 8);
    auto built = [] { return MTLStandInSelectorCount("newRenderPipelineStateWithDescriptor:error:"); };
    const int before = built();
    ASSERT_TRUE(blit.PrepareFinalBlit(first.get()));
    ASSERT_TRUE(blit.PrepareFinalBlit(second.get()));
    EXPECT_EQ(before + 1, built()) << "two targets of one pixel format";
    EXPECT_EQ(second.get(), blit.lastTarget.get());
    EXPECT_EQ(std::string("Final Blit"), blit.pipeline->label());
    // SetUp leaves the preserveFramebufferAlpha hook unset, which turns blending off.
    EXPECT_FALSE(blit.pipeline->descriptor().colorAttachments().peek(0)->isBlendingEnabled());
    // With "preserveFramebufferAlpha" the new format's pipeline blends.
    GfxDeviceMetalPlatformHooks hooks = GetGfxDeviceMetalPlatformHooks();
    // Changed on a copy of the current hooks so the others stay in place, and before the next
    // format is prepared, because the hook is read during a build.
    hooks.preserveFramebufferAlpha = [] { return true; };
    SetGfxDeviceMetalPlatformHooks(hooks);
    ASSERT_TRUE(blit.PrepareFinalBlit(other.get()));
    EXPECT_EQ(before + 2, built());
    EXPECT_TRUE(blit.pipeline->descriptor().colorAttachments().peek(0)->isBlendingEnabled());
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, blit.pipeline->descriptor().colorAttachments().peek(0)->pixelFormat());

    MTLStandInFaults faults;
    // One failing build is enough: the last pipeline was for RGBA8, so preparing the BGRA8 target
    // builds again and meets the fault.
    faults.nilPipelines = 1;
    MTLStandInSetFaults(faults);
    ConsoleCapture console;
    EXPECT_TRUE(blit.PrepareFinalBlit(first.get())) << "the functions exist";
    // The same format again, so the remembered failure is kept: no build and no second message.
    EXPECT_TRUE(blit.PrepareFinalBlit(second.get()));
    EXPECT_EQ(before + 3, built()) << "the failed format is not built again";
    const std::string text = console.Text();
    // Position 0 shows that nothing else was printed before the message.
    EXPECT_EQ(0u, text.find("Metal: Error creating pipeline state: "));
    EXPECT_EQ(text.find("Metal: Error creating pipeline state: "), text.rfind("Metal: Error creating pipeline state: ")) << "printed once";
    const int passes = MTLStandInSelectorCount("renderCommandEncoderWithDescriptor:");
    blit.FinalBlitTextureId(*device, Source(4, 4, 2), false);
    EXPECT_EQ(passes, MTLStandInSelectorCount("renderCommandEncoderWithDescriptor:")) << "no pipeline: nothing drawn";
    // The change back to RGBA8 asks for a new build, which succeeds because the single fault is
    // used up.
    ASSERT_TRUE(blit.PrepareFinalBlit(other.get()));
    EXPECT_TRUE(blit.pipeline);
}

// The blit text compiles the same each time: a compile that failed is printed once, not at
// every present after it.
TEST_F(MetalFinalBlitTest, ATextThatDoesNotCompileIsCompiledAndPrintedOnce)
{
    MTLRef<MTLTexture> target = Target(MTLPixelFormatBGRA8Unorm, 8, 8);
    // The first of the three calls returns false for want of a library, the other two because the
    // vertex function is still null.
    ExpectCompiledAndPrintedOnce("no blit compiler", [&] { EXPECT_FALSE(blit.PrepareFinalBlit(target.get())); });
    EXPECT_FALSE(blit.pipeline);
    const int passes = MTLStandInSelectorCount("renderCommandEncoderWithDescriptor:");
    // The failed calls stored neither a target nor a pipeline, so the blit returns before opening
    // a pass.
    blit.FinalBlitTextureId(*device, Source(4, 4, 2), false);
    EXPECT_EQ(passes, MTLStandInSelectorCount("renderCommandEncoderWithDescriptor:")) << "nothing drawn";
}

// The platform layer's present: a layer's drawable blitted into and presented on the device's
// command buffer is captured headless as a PNG showing the letterboxed frame.
TEST_F(MetalFinalBlitTest, ThePresentedDrawablesPNGShowsTheBlittedFrame)
{
    ScratchFolder folder;
    // The folder and the sink are static settings, made before the present they capture and undone
    // once it has completed.
    EAGLContext::hostSetCaptureFolder(folder.Path());
    CAMetalLayer::hostSetCaptureSink(&EAGLContext::hostCaptureImage);
    // Read before presenting, since the capture's file name carries the number of the coming
    // present, and earlier tests may have presented too.
    const long frame = EAGLContext::hostPresentCount() + 1;
    MTLRef<CAMetalLayer> layer = MTLRef<CAMetalLayer>::Adopt(new CAMetalLayer());
    layer->setDevice(s_Device.get());
    layer->setDrawableSize(CGSize{40, 40});
    MTLRef<CAMetalDrawable> drawable = MTLRef<CAMetalDrawable>::Adopt(layer->nextDrawable());
    ASSERT_TRUE(drawable);
    const TextureID source = Source(40, 20, 10);
    ASSERT_TRUE(blit.PrepareFinalBlit(drawable->texture()));
    blit.FinalBlitTextureId(*device, source, true);
    // Recorded after the blit on the device's command buffer, so the drawable is presented with
    // the picture in it.
    device->GetCommandBuffer(true)->presentDrawable(drawable.get());
    // Waits for completion, so the capture is done before the sink is removed and the file is
    // read.
    Finish();
    CAMetalLayer::hostSetCaptureSink(nullptr);
    EAGLContext::hostSetCaptureFolder("");

    char name[32];
    // Pads the number to six digits: frame 7 gives "/frame-000007.png".
    std::snprintf(name, sizeof(name), "/frame-%06ld.png", frame);
    png_image image{};
    // libpng's simplified API wants a zeroed structure with the version set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder.Path() + name).c_str()));
    // Chosen between the two read calls: it makes libpng convert to 8-bit RGBA, and PNG_IMAGE_SIZE
    // depends on it. For 40 x 40 that is 6400 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    // Fatal checks, because the lookup below computes its offsets with a fixed width of 40.
    ASSERT_EQ(40u, image.width);
    ASSERT_EQ(40u, image.height);
    auto at = [&](int x, int y) {
        const unsigned char* p = pixels.data() + (size_t(y) * 40 + size_t(x)) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // The 40 x 20 source keeps its size and starts at y = (40 - 20) / 2 = 10: rows 10 to 19 are
    // red, 20 to 29 blue and the rest black. The rows tested lie inside these bands, away from
    // their borders.
    EXPECT_EQ(kBlack, at(20, 5));
    EXPECT_EQ(kRed, at(20, 12));
    EXPECT_EQ(kBlue, at(20, 27));
    EXPECT_EQ(kBlack, at(20, 35));
}
