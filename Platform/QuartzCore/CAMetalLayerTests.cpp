/*
 * Tests the ring of drawables, the wait when all are taken and the capture of presented frames.
 * The fixture gives each test its own device, queue and 4 x 2 pixel layer, and a watchdog in case
 * a wait never ends. Objects that come with a reference are adopted by MTLRef, so a reset or the
 * end of a scope lets them go, which is what returns an unpresented drawable. The capture test
 * follows a frame from the render pass to a PNG file read back from disk.
 */
#include "Platform/QuartzCore/CAMetalLayer.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/MTLStandIn.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <thread>
#include <vector>

namespace
{
    class CAMetalLayerTest : public ::testing::Test
    {
    protected:
        CAMetalLayerTest()
        {
            layer->setDevice(device.get());
            layer->setDrawableSize(CGSize{4, 2});
        }

        // Members are built in the order they are declared, so the device must stay above the
        // queue, which is made from it.
        MTLRef<MTLDevice> device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
        MTLRef<MTLCommandQueue> queue = MTLRef<MTLCommandQueue>::Adopt(device->newCommandQueue());
        MTLRef<CAMetalLayer> layer = MTLRef<CAMetalLayer>::Adopt(new CAMetalLayer());
        TestWatchdog watchdog{"Metal layer test"};
    };

    // The RGBA8 pixels of a PNG file; empty when it cannot be read.
    std::vector<unsigned char> ReadPNG(const std::string& path, int& width, int& height)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return {};
        // Has to be set before the size is taken, as PNG_IMAGE_SIZE depends on it. libpng converts
        // whatever the file stores to four bytes a pixel.
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means packed rows, the layout the caller compares with.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            return {};
        width = int(image.width), height = int(image.height);
        return pixels;
    }
}

TEST_F(CAMetalLayerTest, LayerClassAndDrawableTextures)
{
    EXPECT_STREQ("CAMetalLayer", CAMetalLayer::layerClass()->name);
    MTLRef<CAMetalDrawable> drawable = MTLRef<CAMetalDrawable>::Adopt(layer->nextDrawable());
    ASSERT_TRUE(drawable);
    EXPECT_EQ(layer.get(), drawable->layer());
    EXPECT_EQ(MTLPixelFormatBGRA8Unorm, drawable->texture()->pixelFormat());
    EXPECT_EQ(4u, drawable->texture()->width());
    EXPECT_TRUE(drawable->texture()->isFramebufferOnly());
    EXPECT_EQ(1, layer->hostDrawablesInFlight());
    drawable.reset(); // let go unpresented: back in the ring
    EXPECT_EQ(0, layer->hostDrawablesInFlight());
    EXPECT_EQ(0, layer->hostPresentedCount());
    layer->setDrawableSize(CGSize{0, 0});
    EXPECT_EQ(nullptr, layer->nextDrawable());
}

TEST_F(CAMetalLayerTest, ThreeInFlightMakeTheFourthWaitThenAnswerNil)
{
    // Short, because the fourth nextDrawable below is meant to run into the limit.
    layer->hostSetDrawableWait(0.05);
    MTLRef<CAMetalDrawable> held[3];
    for (auto& drawable : held)
    {
        drawable = MTLRef<CAMetalDrawable>::Adopt(layer->nextDrawable());
        ASSERT_TRUE(drawable);
    }
    EXPECT_NE(held[0]->texture(), held[1]->texture());
    EXPECT_EQ(nullptr, layer->nextDrawable());

    // One presented on the GPU thread while the fourth waits is the one it gets.
    layer->hostSetDrawableWait(10.0);
    // With the GPU held, the committed buffer cannot complete, so the ring is still full when the
    // fourth drawable is asked for.
    MTLStandInHoldGPU();
    MTLRef<MTLCommandBuffer> buffer = MTLRef<MTLCommandBuffer>::Adopt(queue->commandBuffer());
    buffer->presentDrawable(held[1].get());
    buffer->commit();
    // Taken before the reset, which leaves held[1] empty. The layer's slot keeps the texture
    // alive, so the address stays good for the comparison.
    MTLTexture* presented = held[1]->texture();
    held[1].reset(); // the command buffer keeps it until it completes
    // Resumes the GPU while this thread waits in nextDrawable. The test does not hang on the 20
    // ms: if the buffer completes first, the slot is simply free already.
    std::thread gpu([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MTLStandInResumeGPU();
    });
    MTLRef<CAMetalDrawable> fourth = MTLRef<CAMetalDrawable>::Adopt(layer->nextDrawable());
    gpu.join();
    ASSERT_TRUE(fourth);
    // Slots 0 and 2 are still held, so only slot 1 can come free, and with no property changed it
    // keeps its texture.
    EXPECT_EQ(presented, fourth->texture());
    EXPECT_EQ(1, layer->hostPresentedCount());
}

TEST_F(CAMetalLayerTest, PresentedDrawableIsCapturedAsPNG)
{
    ScratchFolder folder;
    EAGLContext::hostSetCaptureFolder(folder.Path());
    CAMetalLayer::hostSetCaptureSink(&EAGLContext::hostCaptureImage);
    // The present counter runs on across tests, so the expected file number is taken from it
    // before this frame is presented.
    const long frame = EAGLContext::hostPresentCount() + 1;
    MTLRef<CAMetalDrawable> drawable = MTLRef<CAMetalDrawable>::Adopt(layer->nextDrawable());
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
    pass->colorAttachments()[0]->setTexture(drawable->texture());
    pass->colorAttachments()[0]->setLoadAction(MTLLoadActionClear);
    pass->colorAttachments()[0]->setStoreAction(MTLStoreActionStore);
    // The clear alone colours the picture, and 0.2 x 255 = 51. Red and blue differ, so swapped
    // channels would show.
    pass->colorAttachments()[0]->setClearColor(MTLClearColorMake(1.0, 0.0, 0.2, 1.0));
    MTLRef<MTLCommandBuffer> buffer = MTLRef<MTLCommandBuffer>::Adopt(queue->commandBuffer());
    MTLRef<MTLRenderCommandEncoder> encoder = MTLRef<MTLRenderCommandEncoder>::Adopt(buffer->renderCommandEncoderWithDescriptor(pass.get()));
    encoder->endEncoding();
    buffer->presentDrawable(drawable.get());
    buffer->commit();
    // The present and its capture happen on the GPU thread; the file must be written before the
    // sink and folder are cleared.
    buffer->waitUntilCompleted();
    // Sink and folder are static settings and would otherwise go on capturing in later tests.
    CAMetalLayer::hostSetCaptureSink(nullptr);
    EAGLContext::hostSetCaptureFolder("");

    int width = 0, height = 0;
    char name[32];
    // Six digits with leading zeros: frame 7 is /frame-000007.png.
    std::snprintf(name, sizeof(name), "/frame-%06ld.png", frame);
    const std::vector<unsigned char> pixels = ReadPNG(folder.Path() + name, width, height);
    ASSERT_EQ(4 * 2 * 4u, pixels.size());
    EXPECT_EQ(4, width);
    EXPECT_EQ(2, height);
    // The BGRA texels come out as RGBA.
    EXPECT_EQ((std::vector<unsigned char>{255, 0, 51, 255}), std::vector<unsigned char>(pixels.begin(), pixels.begin() + 4));
}
