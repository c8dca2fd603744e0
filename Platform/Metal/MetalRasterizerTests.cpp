#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLPixelFormat.h"
#include "Platform/Metal/MTLRasterizer.h"
#include "Platform/Metal/MTLRenderKernels.h"
#include "Platform/Metal/MTLStandIn.h"

#include "Platform/Foundation/NSError.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
    // Vertices as the test kernels read them: a clip-space position, a colour and a uv.
    struct TestVertex
    {
        // Ten floats, 40 bytes without padding. The position at byte 0, the colour at 16 and the
        // uv at 32 have to agree with the offsets and the stride set in Pipeline.
        float x, y, z, w;
        float r, g, b, a;
        float u, v;
    };

    // The source supplies the function names and stage inputs, while the kernels registered in
    // SetUp under the same names do the shading. raster_test_unregistered gets no kernel, so that
    // a draw the rasteriser cannot carry out is available to a test.
    const char* const kSource =
        "struct In { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; float2 uv [[attribute(2)]]; };\n"
        "vertex Out raster_test_vertex(In in [[stage_in]]) { return Out(); }\n"
        "fragment float4 raster_test_colour(Out in [[stage_in]]) { return in.color; }\n"
        "fragment float4 raster_test_texture(Out in [[stage_in]], texture2d<float> t [[texture(0)]], sampler s [[sampler(0)]]) { return t.sample(s, in.uv); }\n"
        "fragment float4 raster_test_unregistered(Out in [[stage_in]]) { return in.color; }\n"
        "struct DepthOut { float4 color [[color(0)]]; float depth [[depth(any)]]; };\n"
        "fragment DepthOut raster_test_depth(Out in [[stage_in]]) { DepthOut out; out.color = in.color; out.depth = in.color.b; return out; }\n";

    class MetalRasterizerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Set before the device is created. The count of 4 is what the multisample test uses
            // for its target.
            MTLStandInProfile profile;
            profile.sampleCounts = {1, 2, 4};
            MTLStandInSetProfile(profile);
            device = MTLRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
            queue = MTLRef<MTLCommandQueue>::Adopt(device->newCommandQueue());
            library = MTLRef<MTLLibrary>::Adopt(device->newLibraryWithSource(kSource, nullptr, nullptr));
            // A fatal failure in SetUp keeps GoogleTest from running the test body, which would
            // otherwise use a null library.
            ASSERT_TRUE(library);
            // Fixes the varying layout that the fragment kernels depend on: slots 0 to 3 hold the
            // colour, 4 and 5 the uv. Changing it here means changing the indices in each fragment
            // kernel as well.
            MTLStandInRegisterVertexKernel("raster_test_vertex", [](MTLVertexInvocation& call) {
                std::memcpy(call.position, call.attributes[0], sizeof(call.position));
                std::memcpy(call.varyings, call.attributes[1], 4 * sizeof(float));
                call.varyings[4] = call.attributes[2][0], call.varyings[5] = call.attributes[2][1];
            });
            MTLStandInRegisterFragmentKernel("raster_test_colour", [](MTLFragmentInvocation& call) {
                std::memcpy(call.colors[0], call.varyings, 4 * sizeof(float));
                // Gives tests a way to discard through vertex data alone. An alpha of exactly 0
                // does not discard, which the stencil test relies on for its invisible draw.
                call.discard = call.varyings[3] < 0; // a negative alpha discards
            });
            // Its own depth, the colour's blue.
            MTLStandInRegisterFragmentKernel("raster_test_depth", [](MTLFragmentInvocation& call) {
                std::memcpy(call.colors[0], call.varyings, 4 * sizeof(float));
                // Setting writesDepth is what makes the rasteriser use call.depth. Slot 2 is the
                // blue channel, so the depth of a fragment can be chosen through the vertex
                // colour.
                call.writesDepth = true, call.depth = call.varyings[2];
            });
            MTLStandInRegisterFragmentKernel("raster_test_texture", [](MTLFragmentInvocation& call) {
                // Uses the uv from slots 4 and 5 at level 0 and writes straight into colour 0. The
                // sampler slot may be empty: the draw that uses this kernel binds a texture and no
                // sampler.
                MTLStandInSampleTexture(call.resources->textures[0], call.resources->samplers[0], call.varyings[4], call.varyings[5], 0, call.colors[0]);
            });
            // Taken after the device, library and kernels are set up, so errors from those steps
            // are not charged to the test, while one from creating the target is.
            errorsBefore = MTLStandInErrorCount();
            target = NewTarget(MTLPixelFormatRGBA8Unorm, 1);
        }
        void TearDown() override
        {
            // Runs even when a test body stopped early. Work still in flight could call the
            // kernels or add errors, so the wait comes before both the count and the removal of
            // the kernels.
            MTLStandInWaitForIdleGPU();
            EXPECT_EQ(errorsBefore, MTLStandInErrorCount()) << MTLStandInLastError();
            // An empty function unregisters the name. This also removes the replacement kernel
            // that the vertex fetch test installs under the same name.
            for (const char* name : {"raster_test_vertex"})
                MTLStandInRegisterVertexKernel(name, {});
            for (const char* name : {"raster_test_colour", "raster_test_depth", "raster_test_texture"})
                MTLStandInRegisterFragmentKernel(name, {});
            // Returns to the default profile so that the sample counts set here do not carry over
            // to other tests.
            MTLStandInSetProfile(MTLStandInProfile());
        }

        // Makes a square texture without mipmaps, used for colour, depth and resolve targets
        // alike. The caller must pass a sample count that the profile allows.
        MTLRef<MTLTexture> NewTarget(MTLPixelFormat format, NSUInteger samples, NSUInteger size = 8)
        {
            MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, size, size, false));
            d->setUsage(MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead);
            // A sample count above 1 needs the multisample texture type as well. Single-sample
            // targets keep the plain 2-D type the factory gave them.
            if (samples > 1)
                d->setTextureType(MTLTextureType2DMultisample), d->setSampleCount(samples);
            return MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(d.get()));
        }

        // A pipeline of the test kernels drawing into the target's format; adjust changes it.
        MTLRef<MTLRenderPipelineState> Pipeline(const char* fragment = "raster_test_colour", const std::function<void(MTLRenderPipelineDescriptor&)>& adjust = {})
        {
            MTLRef<MTLRenderPipelineDescriptor> d = MTLRef<MTLRenderPipelineDescriptor>::Adopt(new MTLRenderPipelineDescriptor());
            MTLRef<MTLFunction> vs = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("raster_test_vertex"));
            MTLRef<MTLFunction> fs = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName(fragment));
            d->setVertexFunction(vs.get());
            d->setFragmentFunction(fs.get());
            // Format and sample count are read when Pipeline is called. A pipeline made before
            // target is replaced would no longer match the pass.
            d->colorAttachments()[0]->setPixelFormat(target->pixelFormat());
            d->setSampleCount(target->sampleCount());
            MTLVertexDescriptor* vd = new MTLVertexDescriptor();
            // Byte offsets into TestVertex: four floats of position end at 16, and four more of
            // colour end at 32. All three attributes come from buffer 0, where DrawVertices puts
            // its data.
            const NSUInteger offsets[3] = {0, 16, 32};
            const MTLVertexFormat formats[3] = {31, 31, 29}; // float4, float4, float2
            for (size_t i = 0; i < 3; ++i)
            {
                vd->attributes()[i]->setFormat(formats[i]);
                vd->attributes()[i]->setOffset(offsets[i]);
                vd->attributes()[i]->setBufferIndex(0);
            }
            vd->layouts()[0]->setStride(sizeof(TestVertex));
            d->setVertexDescriptor(vd);
            // Gives up the reference held by this function. The pipeline descriptor keeps the
            // vertex descriptor reachable by itself, as the vertex fetch test reads it back inside
            // adjust.
            vd->release();
            // Runs last so that it can override anything set above, such as the colour format or
            // single vertex attributes.
            if (adjust)
                adjust(*d);
            return MTLRef<MTLRenderPipelineState>::Adopt(device->newRenderPipelineStateWithDescriptor(d.get(), nullptr));
        }

        // The callback is called without a check, so unlike the one of Pipeline it must not be
        // empty.
        MTLRef<MTLDepthStencilState> DepthStencil(const std::function<void(MTLDepthStencilDescriptor&)>& adjust)
        {
            MTLRef<MTLDepthStencilDescriptor> d = MTLRef<MTLDepthStencilDescriptor>::Adopt(new MTLDepthStencilDescriptor());
            adjust(*d);
            return MTLRef<MTLDepthStencilState>::Adopt(device->newDepthStencilStateWithDescriptor(d.get()));
        }

        // One pass over the target (cleared to clear unless it loads), drawn by draw; waits for it.
        MTLCommandBufferStatus Pass(const std::function<void(MTLRenderCommandEncoder&)>& draw, MTLClearColor clear = {0, 0, 0, 0}, bool load = false,
            const std::function<void(MTLRenderPassDescriptor&)>& attachments = {})
        {
            // Each call makes its own descriptor, command buffer and encoder, so encoder state
            // such as culling or scissor does not carry over from one Pass to the next.
            MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
            MTLRenderPassColorAttachmentDescriptor* color = pass->colorAttachments()[0];
            color->setTexture(target.get());
            color->setLoadAction(load ? MTLLoadActionLoad : MTLLoadActionClear);
            color->setClearColor(clear);
            color->setStoreAction(MTLStoreActionStore);
            // Called after the defaults are in place. It can therefore add depth and stencil,
            // change the store action, or point colour attachment 0 at another texture altogether.
            if (attachments)
                attachments(*pass);
            MTLRef<MTLCommandBuffer> buffer = MTLRef<MTLCommandBuffer>::Adopt(queue->commandBuffer());
            MTLRef<MTLRenderCommandEncoder> encoder = MTLRef<MTLRenderCommandEncoder>::Adopt(buffer->renderCommandEncoderWithDescriptor(pass.get()));
            draw(*encoder);
            // The order is fixed: encoding has to end before the commit, and the wait has to come
            // before the status, the error and the target bytes are read.
            encoder->endEncoding();
            buffer->commit();
            buffer->waitUntilCompleted();
            // Copied into a string because the buffer and its error are released when this
            // function returns. A pass without an error leaves an empty text, so no message of an
            // earlier pass lingers.
            lastError = buffer->error() != nullptr ? buffer->error()->localizedDescription() : "";
            return buffer->status();
        }

        // Draws the whole vector as a non-indexed list with its data in buffer slot 0. The
        // pipeline must therefore read its attributes from that slot, as Pipeline arranges unless
        // adjust says otherwise.
        void DrawVertices(MTLRenderCommandEncoder& e, MTLRenderPipelineState* pipeline, const std::vector<TestVertex>& vertices, MTLPrimitiveType type = MTLPrimitiveTypeTriangle, NSUInteger instances = 1)
        {
            e.setRenderPipelineState(pipeline);
            e.setVertexBytes(vertices.data(), vertices.size() * sizeof(TestVertex), 0);
            e.drawPrimitives(type, 0, vertices.size(), instances, 0);
        }

        // Texel (x, y) of sample s of a four-byte target.
        std::array<int, 4> Pixel(NSUInteger x, NSUInteger y, NSUInteger s = 0, const MTLTexture* t = nullptr) const
        {
            t = t != nullptr ? t : target.get();
            // Rows are tightly packed, and the samples of one texel lie next to each other. Sample
            // 2 of texel (2, 1) in an 8-wide target of four samples starts at ((1 * 8 + 2) * 4 +
            // 2) * 4 = byte 168.
            const uint8_t* p = t->standInLevelBytes(0, 0) + ((y * t->width() + x) * t->sampleCount() + s) * 4;
            return {p[0], p[1], p[2], p[3]};
        }

        // The pixels whose red channel is set, as rows of '#' and '.'.
        std::string Coverage() const
        {
            // Each row takes nine characters with its newline. Tests use this to cut out single
            // rows: substr(0, 9) is the first of eight, and substr(63) the last.
            std::string rows;
            for (NSUInteger y = 0; y < target->height(); ++y, rows += '\n')
                for (NSUInteger x = 0; x < target->width(); ++x)
                    rows += Pixel(x, y)[0] != 0 ? '#' : '.';
            return rows;
        }

        MTLRef<MTLDevice> device;
        MTLRef<MTLCommandQueue> queue;
        MTLRef<MTLLibrary> library;
        MTLRef<MTLTexture> target;
        // Text of the latest Pass, empty if that pass had no error.
        std::string lastError;
        int errorsBefore = 0;
        TestWatchdog watchdog{"Metal rasteriser test"};
    };

    // A rectangle in pixels of an 8 x 8 target as two clockwise triangles (y down), in colour c.
    std::vector<TestVertex> Rect(float x0, float y0, float x1, float y1, std::array<float, 4> c, float z = 0, float size = 8)
    {
        // Maps pixels to clip space with y turned over: in a size of 8, x = 2 becomes -0.5, x = 6
        // becomes 0.5, and y = 1 becomes 0.75. The uv runs from 0 to 1 across the target, and w is
        // 1, so there is no perspective.
        auto at = [&](float x, float y) { return TestVertex{2 * x / size - 1, 1 - 2 * y / size, z, 1, c[0], c[1], c[2], c[3], x / size, y / size}; };
        // Top left, top right, bottom left, then top right, bottom right, bottom left. The
        // triangles share the diagonal from top right to bottom left, and the first of them is the
        // upper-left half.
        return {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y0), at(x1, y1), at(x0, y1)};
    }
    using Pixel4 = std::array<int, 4>;
}

TEST_F(MetalRasterizerTest, AxisAlignedRectCoversExactlyItsPixelsAndSharedEdgesOnce)
{
    // Additive blending shows a pixel both triangles claimed: it would be 2 x 64.
    MTLRef<MTLRenderPipelineState> p = Pipeline("raster_test_colour", [](MTLRenderPipelineDescriptor& d) {
        // With both factors at one, every fragment adds its colour to what is stored. Over the
        // clear of zero, a pixel shaded once keeps 64 in red.
        MTLRenderPipelineColorAttachmentDescriptor* a = d.colorAttachments()[0];
        a->setBlendingEnabled(true);
        a->setSourceRGBBlendFactor(MTLBlendFactorOne), a->setDestinationRGBBlendFactor(MTLBlendFactorOne);
        a->setSourceAlphaBlendFactor(MTLBlendFactorOne), a->setDestinationAlphaBlendFactor(MTLBlendFactorOne);
    });
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, p.get(), Rect(2, 1, 6, 4, {64 / 255.0f, 0, 0, 1})); }));
    EXPECT_EQ("........\n"
              "..####..\n"
              "..####..\n"
              "..####..\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n", Coverage());
    // The twelve pixels inside the rectangle are compared exactly, since the coverage map would
    // show '#' for 64 and 128 alike.
    for (NSUInteger y = 1; y < 4; ++y)
        for (NSUInteger x = 2; x < 6; ++x)
            EXPECT_EQ((Pixel4{64, 0, 0, 255}), Pixel(x, y)) << x << "," << y;
}

TEST_F(MetalRasterizerTest, TopLeftRuleOnEdgesThroughPixelCentres)
{
    // Edges through pixel centres: a rect from 1.5 to 4.5 owns centres on its left and top
    // edges (1.5 and 1.5) and not those on its right and bottom (4.5).
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    // The shared diagonal from (4.5, 1.5) to (1.5, 4.5) also runs through the centres (3.5, 2.5)
    // and (2.5, 3.5). If neither triangle claimed them, the expected block would have holes there.
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, p.get(), Rect(1.5f, 1.5f, 4.5f, 4.5f, {1, 0, 0, 1})); }));
    EXPECT_EQ("........\n"
              ".###....\n"
              ".###....\n"
              ".###....\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n", Coverage());
}

TEST_F(MetalRasterizerTest, CullModeAndWinding)
{
    struct Case
    {
        MTLCullMode cull;
        MTLWinding front;
        bool reversed; // counter-clockwise on screen
        bool drawn;
    };
    // Rect is clockwise on screen, so it faces front under a clockwise winding and back under a
    // counter-clockwise one. In the last case the unreversed rectangle is a back face and is
    // culled, and in the fifth the same rectangle survives the culling of front faces.
    const Case cases[] = {
        {MTLCullModeNone, MTLWindingClockwise, true, true},
        {MTLCullModeBack, MTLWindingClockwise, false, true},
        {MTLCullModeBack, MTLWindingClockwise, true, false},
        {MTLCullModeFront, MTLWindingClockwise, false, false},
        {MTLCullModeFront, MTLWindingCounterClockwise, false, true},
        {MTLCullModeBack, MTLWindingCounterClockwise, false, false},
    };
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    for (const Case& c : cases)
    {
        std::vector<TestVertex> v = Rect(0, 0, 8, 8, {1, 0, 0, 1});
        // Exchanging the last two vertices of each triangle reverses its direction but leaves the
        // covered area as it was.
        if (c.reversed)
            std::swap(v[1], v[2]), std::swap(v[4], v[5]);
        ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) {
            e.setCullMode(c.cull);
            e.setFrontFacingWinding(c.front);
            DrawVertices(e, p.get(), v);
        }));
        // The centre of pixel (3, 3) has x + y = 7, less than 8, so this check looks at the first
        // triangle of the rectangle.
        EXPECT_EQ(c.drawn ? 255 : 0, Pixel(3, 3)[0]) << "cull " << c.cull << " front " << c.front << " reversed " << c.reversed;
    }
}

TEST_F(MetalRasterizerTest, StripTrianglesAlternateTheirOrderAndKeepTheirWinding)
{
    // Four vertices of a strip: both triangles face the same way, so culling back faces keeps both.
    auto at = [](float x, float y) { return TestVertex{2 * x / 8 - 1, 1 - 2 * y / 8, 0, 1, 1, 0, 0, 1, 0, 0}; };
    // Taken in plain order, vertices 1, 2, 3 would run counter-clockwise, opposite to 0, 1, 2. The
    // rasteriser has to exchange two of them for every second triangle, or the lower-right half
    // would be culled here.
    const std::vector<TestVertex> strip = {at(0, 0), at(8, 0), at(0, 8), at(8, 8)};
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) {
        e.setCullMode(MTLCullModeBack);
        DrawVertices(e, p.get(), strip, MTLPrimitiveTypeTriangleStrip);
    }));
    // The top row lies almost wholly in the first triangle and the bottom row in the second, so
    // these two rows together show that both were drawn.
    EXPECT_EQ(std::string(8, '#') + "\n", Coverage().substr(0, 9));
    EXPECT_EQ(std::string(8, '#') + "\n", Coverage().substr(63));
}

TEST_F(MetalRasterizerTest, ViewportScissorAndVerticesBehindTheEye)
{
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    // Viewport and scissor apply to the draws encoded after them, so three settings share one
    // pass. The first draw covers columns 4 to 6 of rows 0 to 3: four columns from the viewport,
    // less the one outside the scissor.
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) {
        e.setViewport({4, 0, 4, 4, 0, 1}); // the full-screen rect lands in the top-right quarter
        e.setScissorRect({0, 0, 7, 8});    // and loses column 7
        DrawVertices(e, p.get(), Rect(0, 0, 8, 8, {1, 0, 0, 1}));
        // A triangle with one vertex at w = 0 on the depth range's edge has nothing in front.
        std::vector<TestVertex> behind = Rect(0, 0, 8, 8, {1, 0, 0, 1});
        // Only this corner is changed. The draw must leave no pixel, and the expected map indeed
        // has nothing outside the areas of the other two draws.
        behind[0].w = 0;
        e.setViewport({0, 0, 8, 8, 0, 1});
        e.setScissorRect({0, 0, 8, 8});
        DrawVertices(e, p.get(), {behind[0], behind[1], behind[2]});
        // Reaching past the clip volume's sides (x and y from -3 to 3), a rect still ends at the
        // viewport's: the bottom-left quarter, as a shadow map's cell.
        e.setViewport({0, 5, 3, 3, 0, 1});
        // The scissor is open to the full target by now, so the sides of the clip volume are the
        // only limit. Without them the rectangle would span x from -3 to 6 and y from 2 to 11 in
        // pixels, and so reach columns 3 to 5 and rows 2 to 4.
        DrawVertices(e, p.get(), Rect(-8, -8, 16, 16, {1, 0, 0, 1}));
    }));
    EXPECT_EQ("....###.\n"
              "....###.\n"
              "....###.\n"
              "....###.\n"
              "........\n"
              "###.....\n"
              "###.....\n"
              "###.....\n", Coverage());
}

TEST_F(MetalRasterizerTest, TrianglesReachingBehindTheEyeAreCutToTheDepthRange)
{
    // A quad from the screen's right edge (w = 1) to two vertices behind the eye (w = -1), its
    // near plane at w = 1/2: z = w - 1/2 (z = 0 there) or, with the depth reversed, z = 1/2 (z
    // = w there). Cut at the near plane, at x = 0, it covers the screen's right half. Red runs
    // from 1 at the right edge to 0 behind the eye, linear in clip space: 3/4 at the cut.
    for (const bool reversed : {false, true})
    {
        // Forward, the depth leaves the range through z < 0, and reversed through z > w. Both
        // happen at w = 1/2, so both variants must give the same picture while exercising
        // different clip planes.
        auto at = [&](float x, float y, float w, float red) { return TestVertex{x, y, reversed ? 0.5f : w - 0.5f, w, red, 0, 0, 1, 0, 0}; };
        // Going from x = 1, w = 1 to x = -3, w = -1, a quarter of the way gives w = 1/2 and x = 0.
        // That is where the cut falls, with red at 3/4.
        const TestVertex b = at(1, 1, 1, 1), c = at(1, -1, 1, 1), behindTop = at(-3, -1, -1, 0), behindBottom = at(-3, 1, -1, 0);
        MTLRef<MTLRenderPipelineState> p = Pipeline();
        ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, p.get(), {b, c, behindBottom, b, behindBottom, behindTop}); }));
        std::string half;
        for (int row = 0; row < 8; ++row)
            half += "....####\n";
        EXPECT_EQ(half, Coverage()) << (reversed ? "reversed" : "forward");
        for (const NSUInteger x : {4u, 7u})
        {
            const double s = (x + 0.5 - 4) / 4; // from the cut (w = 1/2) to the right edge
            // Perspective-correct mix of the cut (red 0.75, w 0.5) and the right edge (red 1, w
            // 1): red / w and 1 / w are blended on screen and then divided. At x = 4, s is 0.125
            // and red 1.4375 / 1.875 = 0.767, about 195.5 of 255.
            const double red = ((1 - s) * 0.75 / 0.5 + s) / ((1 - s) / 0.5 + s);
            // Storing in 8 bits rounds by up to half a step, so the tolerance is just above 0.5.
            EXPECT_NEAR(red * 255, Pixel(x, 4)[0], 0.51) << x;
        }
    }
}

TEST_F(MetalRasterizerTest, ANonFiniteVertexOfATriangleReachingBehindTheEyeDrawsNothing)
{
    // Such a vertex has no window position, and it may not steer the cut either: a NaN distance
    // would classify as outside, its cut vertices as NaN, and a cut could add one at every edge.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto at = [](float x, float y, float z, float w) { return TestVertex{x, y, z, w, 1, 0, 0, 1, 0, 0}; };
    // front lies inside the depth range, while behind has z = -1.5 and w = -1 and lies outside it.
    // Triangles with these two therefore go through the cut and not the plain path.
    const TestVertex front = at(1, 1, 0.5f, 1), behind = at(-3, 1, -1.5f, -1);
    // Covers NaN in x, z and w, and infinities in z and w, one broken component at a time.
    const TestVertex broken[] = {at(nan, 0, 0.5f, 1), at(0, 0, nan, 1), at(0, 0, 0.5f, nan), at(0, 0, inf, 1), at(0, 0, 0.5f, -inf)};
    std::string none;
    for (int row = 0; row < 8; ++row)
        none += "........\n";
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    for (const TestVertex& v : broken)
    {
        // The same triangle is drawn three times with its vertices rotated, so the broken vertex
        // comes third, first and second. An edge walk that copes with it in just one position
        // would still leave pixels. The pass has to complete, since such input counts as nothing
        // to draw and not as an error.
        ASSERT_EQ(MTLCommandBufferStatusCompleted,
                  Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, p.get(), {front, behind, v, v, front, behind, behind, v, front}); }));
        EXPECT_EQ(none, Coverage());
    }
}

TEST_F(MetalRasterizerTest, VaryingsArePerspectiveCorrect)
{
    // A full-screen quad whose right side lies at w = 3: the red varying 0 on the left and 1 on
    // the right is interpolated in eye space, not on the screen.
    const float w1 = 3;
    // Multiplying x and y by w cancels the later division, so the vertices land on the corners of
    // the screen whatever their w is.
    auto at = [&](float x, float y, float w, float red) { return TestVertex{x * w, y * w, 0, w, red, 0, 0, 1, 0, 0}; };
    const std::vector<TestVertex> quad = {at(-1, 1, 1, 0), at(1, 1, w1, 1), at(-1, -1, 1, 0), at(1, 1, w1, 1), at(1, -1, w1, 1), at(-1, -1, 1, 0)};
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, p.get(), quad); }));
    for (NSUInteger x = 0; x < 8; ++x)
    {
        const double s = (x + 0.5) / 8; // screen-space position across
        // At the middle of the screen, s = 0.5, red is (0.5 / 3) / (0.5 + 0.5 / 3) = 0.25. Plain
        // screen interpolation would give 0.5 there, so the two are easy to tell apart.
        const double red = (s / w1) / ((1 - s) / 1 + s / w1);
        EXPECT_NEAR(red * 255, Pixel(x, 4)[0], 0.51) << x;
    }
}

TEST_F(MetalRasterizerTest, DepthTestKeepsTheNearerOfTwoQuadsWhicheverComesFirst)
{
    MTLRef<MTLTexture> depth = NewTarget(MTLPixelFormatDepth32Float, 1);
    // The pipeline has to name the depth format of the pass's attachment, in the same way as it
    // does for colour.
    MTLRef<MTLRenderPipelineState> p = Pipeline("raster_test_colour", [](MTLRenderPipelineDescriptor& d) { d.setDepthAttachmentPixelFormat(MTLPixelFormatDepth32Float); });
    MTLRef<MTLDepthStencilState> less = DepthStencil([](MTLDepthStencilDescriptor& d) {
        d.setDepthCompareFunction(MTLCompareFunctionLess);
        d.setDepthWriteEnabled(true);
    });
    // Clears to 1.0, the far end, so the first quad passes wherever it lands. Storing the depth
    // keeps it readable after the pass.
    auto withDepth = [&](MTLRenderPassDescriptor& d) {
        MTLRef<MTLRenderPassDepthAttachmentDescriptor> a = MTLRef<MTLRenderPassDepthAttachmentDescriptor>::Adopt(new MTLRenderPassDepthAttachmentDescriptor());
        a->setTexture(depth.get()), a->setLoadAction(MTLLoadActionClear), a->setClearDepth(1.0), a->setStoreAction(MTLStoreActionStore);
        d.setDepthAttachment(a.get());
    };
    for (bool nearFirst : {true, false})
    {
        // The quads overlap in pixels 2 to 5 on both axes. Pixel (3, 3) lies in that overlap, and
        // (7, 7) belongs to the far quad alone.
        const std::vector<TestVertex> nearQuad = Rect(0, 0, 6, 6, {1, 0, 0, 1}, 0.25f), farQuad = Rect(2, 2, 8, 8, {0, 1, 0, 1}, 0.75f);
        // Drawn near first, the far quad fails at 0.75 < 0.25. Drawn far first, the near one
        // passes at 0.25 < 0.75 and replaces it. Both passes clear colour and depth, so the rounds
        // are independent.
        ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) {
            e.setDepthStencilState(less.get());
            DrawVertices(e, p.get(), nearFirst ? nearQuad : farQuad);
            DrawVertices(e, p.get(), nearFirst ? farQuad : nearQuad);
        }, {0, 0, 0, 0}, false, withDepth));
        EXPECT_EQ((Pixel4{255, 0, 0, 255}), Pixel(3, 3)) << nearFirst;
        EXPECT_EQ((Pixel4{0, 255, 0, 255}), Pixel(7, 7)) << nearFirst;
        float stored;
        // One 4-byte float per texel: (3 * 8 + 3) * 4 is byte 108. The value must be that of the
        // near quad in either order.
        std::memcpy(&stored, depth->standInLevelBytes(0, 0) + (3 * 8 + 3) * 4, 4);
        EXPECT_FLOAT_EQ(0.25f, stored);
    }
}

TEST_F(MetalRasterizerTest, AFragmentsOwnDepthIsTestedAndWrittenInsteadOfTheTriangles)
{
    MTLRef<MTLTexture> depth = NewTarget(MTLPixelFormatDepth32Float, 1);
    auto withDepth = [](MTLRenderPipelineDescriptor& d) { d.setDepthAttachmentPixelFormat(MTLPixelFormatDepth32Float); };
    // Both pipelines differ only in the fragment function, so a different outcome must come from
    // the depth its kernel writes.
    MTLRef<MTLRenderPipelineState> own = Pipeline("raster_test_depth", withDepth), plain = Pipeline("raster_test_colour", withDepth);
    MTLRef<MTLDepthStencilState> less = DepthStencil([](MTLDepthStencilDescriptor& d) {
        d.setDepthCompareFunction(MTLCompareFunctionLess);
        d.setDepthWriteEnabled(true);
    });
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) {
        e.setDepthStencilState(less.get());
        // At 0.75 as a triangle, 0.1 by its fragments; then a quad at 0.25 over its right half
        // and beyond: hidden where the first drew, drawn beyond it.
        DrawVertices(e, own.get(), Rect(0, 0, 6, 8, {1, 0, 0.1f, 1}, 0.75f));
        // Where the two overlap, 0.25 is compared with the stored 0.1 and fails. Had the
        // triangle's 0.75 been stored, this quad would pass and turn those pixels green.
        DrawVertices(e, plain.get(), Rect(3, 0, 8, 8, {0, 1, 0, 1}, 0.25f));
    }, {0, 0, 0, 0}, false, [&](MTLRenderPassDescriptor& d) {
        MTLRef<MTLRenderPassDepthAttachmentDescriptor> a = MTLRef<MTLRenderPassDepthAttachmentDescriptor>::Adopt(new MTLRenderPassDepthAttachmentDescriptor());
        a->setTexture(depth.get()), a->setLoadAction(MTLLoadActionClear), a->setClearDepth(1.0), a->setStoreAction(MTLStoreActionStore);
        d.setDepthAttachment(a.get());
    }));
    // Blue is the depth value as a colour: 0.1 * 255 = 25.5, stored as 26.
    EXPECT_EQ((Pixel4{255, 0, 26, 255}), Pixel(4, 4));
    EXPECT_EQ((Pixel4{0, 255, 0, 255}), Pixel(7, 4));
    float stored;
    // Pixel (4, 4) lies under both quads, so 0.1 here shows both that the fragment depth was
    // written and that the later quad left it alone.
    std::memcpy(&stored, depth->standInLevelBytes(0, 0) + (4 * 8 + 4) * 4, 4);
    EXPECT_FLOAT_EQ(0.1f, stored);
}

TEST_F(MetalRasterizerTest, StencilMasksALaterDraw)
{
    MTLRef<MTLTexture> ds = NewTarget(MTLPixelFormatDepth32Float_Stencil8, 1);
    MTLRef<MTLRenderPipelineState> p = Pipeline("raster_test_colour", [](MTLRenderPipelineDescriptor& d) {
        d.setDepthAttachmentPixelFormat(MTLPixelFormatDepth32Float_Stencil8);
        d.setStencilAttachmentPixelFormat(MTLPixelFormatDepth32Float_Stencil8);
        d.colorAttachments()[0]->setWriteMask(MTLColorWriteMaskAll);
    });
    // Builds both states with the same masks, varying only the comparison and what happens on a
    // pass. The read mask limits the comparison to the low four bits, while the full write mask
    // lets whole values be stored.
    auto stencilState = [&](MTLCompareFunction compare, MTLStencilOperation pass) {
        return DepthStencil([&](MTLDepthStencilDescriptor& d) {
            MTLRef<MTLStencilDescriptor> s = MTLRef<MTLStencilDescriptor>::Adopt(new MTLStencilDescriptor());
            s->setStencilCompareFunction(compare), s->setDepthStencilPassOperation(pass);
            s->setReadMask(0x0F), s->setWriteMask(0xFF);
            // One descriptor serves both faces, so the result does not depend on the winding of
            // the rectangles.
            d.setFrontFaceStencil(s.get()), d.setBackFaceStencil(s.get());
        });
    };
    MTLRef<MTLDepthStencilState> write = stencilState(MTLCompareFunctionAlways, MTLStencilOperationReplace);
    MTLRef<MTLDepthStencilState> test = stencilState(MTLCompareFunctionEqual, MTLStencilOperationIncrementClamp);
    // Depth and stencil live in one combined texture, which is therefore attached twice. The
    // stencil is cleared to 0, which differs from both references in the low four bits.
    auto attachments = [&](MTLRenderPassDescriptor& d) {
        MTLRef<MTLRenderPassDepthAttachmentDescriptor> a = MTLRef<MTLRenderPassDepthAttachmentDescriptor>::Adopt(new MTLRenderPassDepthAttachmentDescriptor());
        a->setTexture(ds.get()), a->setLoadAction(MTLLoadActionClear), a->setStoreAction(MTLStoreActionStore);
        d.setDepthAttachment(a.get());
        MTLRef<MTLRenderPassStencilAttachmentDescriptor> s = MTLRef<MTLRenderPassStencilAttachmentDescriptor>::Adopt(new MTLRenderPassStencilAttachmentDescriptor());
        s->setTexture(ds.get()), s->setLoadAction(MTLLoadActionClear), s->setClearStencil(0), s->setStoreAction(MTLStoreActionStore);
        d.setStencilAttachment(s.get());
    };
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) {
        // Transparent black writes the stencil reference 0x35 into the left half only.
        e.setDepthStencilState(write.get());
        e.setStencilReferenceValue(0x35);
        // The alpha of 0 is no discard in the kernel, so the stencil is written. Red stays 0,
        // which keeps this draw out of the coverage map.
        DrawVertices(e, p.get(), Rect(0, 0, 4, 8, {0, 0, 0, 0}));
        // Reference 0x25 equals 0x35 under the read mask 0x0F: only the left half passes.
        e.setDepthStencilState(test.get());
        e.setStencilReferenceValue(0x25);
        // Under the mask both 0x35 and 0x25 come to 5, which is equal. In the right half the
        // stored 0 is compared with 5 and fails, so neither colour nor stencil changes there.
        DrawVertices(e, p.get(), Rect(0, 0, 8, 8, {1, 0, 0, 1}));
    }, {0, 0, 0, 0}, false, attachments));
    EXPECT_EQ(std::string("####....\n"), Coverage().substr(0, 9));
    const uint8_t* texel = ds->standInLevelBytes(0, 0);
    // A texel takes eight bytes, with the stencil value at byte 4. Column 1 of row 0 is therefore
    // at 1 * 8 + 4 = 12, and it holds 0x35 plus one, so the increment acted on the stored value
    // and not on the reference.
    EXPECT_EQ(0x36, texel[(0 * 8 + 1) * 8 + 4]); // incremented where it passed
    EXPECT_EQ(0x00, texel[(0 * 8 + 6) * 8 + 4]);
}

TEST_F(MetalRasterizerTest, BlendingFactorsOperationsAndWriteMask)
{
    struct Case
    {
        MTLBlendFactor src, dst;
        MTLBlendOperation op;
        MTLColorWriteMask mask;
        Pixel4 expected; // over a clear of (0.2, 0.2, 0.2, 1) with the source (1, 0.4, 0, 0.75)
    };
    // The clear of 0.2 is 51 in bytes. Worked for the first case: red is 1 * 0.75 + 0.2 * 0.25 =
    // 0.8, or 204, and alpha is 0.75 * 0.75 + 1 * 0.25 = 0.8125, or 207. In the second, 0.2 - 1
    // falls below zero and is stored as 0, while alpha gives 1 - 0.75 = 0.25, or 64.
    const Case cases[] = {
        {MTLBlendFactorSourceAlpha, MTLBlendFactorOneMinusSourceAlpha, MTLBlendOperationAdd, MTLColorWriteMaskAll, {204, 89, 13, 207}},
        {MTLBlendFactorOne, MTLBlendFactorOne, MTLBlendOperationReverseSubtract, MTLColorWriteMaskAll, {0, 0, 51, 64}},
        {MTLBlendFactorOne, MTLBlendFactorOne, MTLBlendOperationMax, MTLColorWriteMaskAll, {255, 102, 51, 255}},
        {MTLBlendFactorDestinationColor, MTLBlendFactorZero, MTLBlendOperationAdd, MTLColorWriteMaskAll, {51, 20, 0, 191}},
        {MTLBlendFactorOne, MTLBlendFactorZero, MTLBlendOperationAdd, 4 | 1, {51, 102, 51, 191}}, // green and alpha only
    };
    for (const Case& c : cases)
    {
        MTLRef<MTLRenderPipelineState> p = Pipeline("raster_test_colour", [&](MTLRenderPipelineDescriptor& d) {
            MTLRenderPipelineColorAttachmentDescriptor* a = d.colorAttachments()[0];
            a->setBlendingEnabled(true);
            a->setSourceRGBBlendFactor(c.src), a->setDestinationRGBBlendFactor(c.dst), a->setRgbBlendOperation(c.op);
            // Alpha uses the same factors and operation as the colour. A destination-colour factor
            // means the destination alpha here: in the fourth case 0.75 * 1 gives 191, while red
            // is scaled by 0.2.
            a->setSourceAlphaBlendFactor(c.src), a->setDestinationAlphaBlendFactor(c.dst), a->setAlphaBlendOperation(c.op);
            // Masked channels keep what the clear left: in the last case red and blue stay at 51.
            a->setWriteMask(c.mask);
        });
        ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, p.get(), Rect(0, 0, 8, 8, {1, 0.4f, 0, 0.75f})); }, {0.2, 0.2, 0.2, 1}));
        EXPECT_EQ(c.expected, Pixel(2, 2)) << "factors " << c.src << "/" << c.dst << " op " << c.op << " mask " << c.mask;
    }
}

TEST_F(MetalRasterizerTest, SRGBTargetsBlendInLinearSpace)
{
    // Swapped before Pipeline is called, so that the pipeline takes over the sRGB format and the
    // pass still matches it.
    target = NewTarget(MTLPixelFormatRGBA8Unorm_sRGB, 1);
    MTLRef<MTLRenderPipelineState> p = Pipeline("raster_test_colour", [](MTLRenderPipelineDescriptor& d) {
        MTLRenderPipelineColorAttachmentDescriptor* a = d.colorAttachments()[0];
        a->setBlendingEnabled(true);
        a->setSourceRGBBlendFactor(MTLBlendFactorSourceAlpha), a->setDestinationRGBBlendFactor(MTLBlendFactorOneMinusSourceAlpha);
    });
    // Half white over black is linear 0.5: sRGB 188, not 128.
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, p.get(), Rect(0, 0, 8, 8, {1, 1, 1, 0.5f})); }, {0, 0, 0, 1}));
    EXPECT_EQ(188, Pixel(0, 0)[0]);
}

TEST_F(MetalRasterizerTest, EachSampleIsCoveredAtItsOwnPositionAndTheResolveAveragesThem)
{
    // Pipeline reads the sample count of 4 from this target. The resolve texture must have a
    // single sample and the same format.
    target = NewTarget(MTLPixelFormatRGBA8Unorm, 4);
    MTLRef<MTLTexture> resolved = NewTarget(MTLPixelFormatRGBA8Unorm, 1);
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    // The right edge at x = 2.5 splits column 2: the samples at x 2.375 and 2.125 (0 and 2 of
    // the standard four) are in, those at 2.875 and 2.625 out. The bottom edge at y = 4.5
    // likewise keeps samples 0 and 1 (y 4.125 and 4.375) of row 4.
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, p.get(), Rect(0, 0, 2.5f, 4.5f, {1, 0, 0, 1})); }, {0, 0, 0, 0},
        false, [&](MTLRenderPassDescriptor& d) {
            // Pass has already set its plain store action, which this replaces. Storing as well as
            // resolving keeps the individual samples readable, and the checks below need both.
            d.colorAttachments()[0]->setResolveTexture(resolved.get());
            d.colorAttachments()[0]->setStoreAction(MTLStoreActionStoreAndMultisampleResolve);
        }));
    const Pixel4 red{255, 0, 0, 255}, none{0, 0, 0, 0};
    // Pixel (2, 4) is crossed by both edges. Samples 0 and 2 are inside horizontally, 0 and 1
    // vertically, so only sample 0 is inside on both counts.
    for (NSUInteger s = 0; s < 4; ++s)
    {
        EXPECT_EQ(red, Pixel(1, 1, s)) << s;
        EXPECT_EQ(s == 0 || s == 2 ? red : none, Pixel(2, 1, s)) << s;
        EXPECT_EQ(s == 0 || s == 1 ? red : none, Pixel(1, 4, s)) << s;
        EXPECT_EQ(s == 0 ? red : none, Pixel(2, 4, s)) << s;
        EXPECT_EQ(none, Pixel(3, 1, s)) << s;
    }
    EXPECT_EQ(red, Pixel(1, 1, 0, resolved.get()));
    // Two of four samples average to 127.5 and one of four to 63.75. The tolerance of 1 allows
    // either rounding.
    const Pixel4 half = Pixel(2, 1, 0, resolved.get()), quarter = Pixel(2, 4, 0, resolved.get());
    EXPECT_NEAR(128, half[0], 1);
    EXPECT_NEAR(128, half[3], 1);
    EXPECT_NEAR(64, quarter[0], 1);
}

TEST_F(MetalRasterizerTest, VertexFetchStepFunctionsAndIndexedInstancedDraws)
{
    // Positions per vertex from buffer 1, the colour per instance from buffer 2 (rate 1) and the
    // uv constant from buffer 3; instance 1's positions are moved right by its own offset.
    MTLRef<MTLRenderPipelineState> p = Pipeline("raster_test_colour", [](MTLRenderPipelineDescriptor& d) {
        // Edits the descriptor that Pipeline has filled in, which works because adjust runs after
        // it. Layout 0 stays as it was but no attribute refers to it any longer.
        MTLVertexDescriptor* vd = d.vertexDescriptor();
        vd->attributes()[0]->setFormat(30), vd->attributes()[0]->setBufferIndex(1), vd->attributes()[0]->setOffset(0); // float3: w from the default 1
        vd->attributes()[1]->setFormat(9), vd->attributes()[1]->setBufferIndex(2), vd->attributes()[1]->setOffset(0);  // uchar4 normalised
        vd->attributes()[2]->setFormat(29), vd->attributes()[2]->setBufferIndex(3), vd->attributes()[2]->setOffset(0);
        // Tightly packed: three floats per position make 12 bytes.
        vd->layouts()[1]->setStride(12);
        // One 4-byte colour for each instance, so all vertices of an instance read the same one:
        // red for instance 0, green for instance 1.
        vd->layouts()[2]->setStride(4), vd->layouts()[2]->setStepFunction(MTLVertexStepFunctionPerInstance);
        // A stride of 0 goes with the constant step function: every vertex of every instance reads
        // the same uv.
        vd->layouts()[3]->setStride(0), vd->layouts()[3]->setStepFunction(MTLVertexStepFunctionConstant);
    });
    // Replaces the kernel from SetUp under the same name for this test. The checks inside run for
    // each shaded vertex and see that attribute 2 is present and holds the constant.
    MTLStandInRegisterVertexKernel("raster_test_vertex", [](MTLVertexInvocation& call) {
        std::memcpy(call.position, call.attributes[0], sizeof(call.position));
        // Clip space is 2 wide with w at 1, so adding 1 moves the shape by half the screen, four
        // pixels. This relies on the default w of 1 filled in for the three-component position.
        call.position[0] += float(call.instanceID); // instance 1 one half-screen right
        std::memcpy(call.varyings, call.attributes[1], 4 * sizeof(float));
        EXPECT_EQ(0.25f, call.attributes[2][0]);
        EXPECT_TRUE(call.hasAttribute[2]);
    });
    const float positions[] = {-1, 1, 0, 0, 1, 0, -1, -1, 0, 0, -1, 0}; // the left half as a quad
    const uint8_t colors[] = {255, 0, 0, 255, 0, 255, 0, 255};
    const float uv[] = {0.25f, 0.5f};
    // Six indices reuse four vertices. The second triangle takes them as 1, 3, 2 to keep the
    // clockwise direction of the first.
    const uint16_t indices[] = {0, 1, 2, 1, 3, 2};
    MTLRef<MTLBuffer> indexBuffer = MTLRef<MTLBuffer>::Adopt(device->newBufferWithBytes(indices, sizeof(indices), MTLResourceStorageModeShared));
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) {
        e.setRenderPipelineState(p.get());
        e.setVertexBytes(positions, sizeof(positions), 1);
        e.setVertexBytes(colors, sizeof(colors), 2);
        e.setVertexBytes(uv, sizeof(uv), 3);
        // Six indices from offset 0, two instances, with base vertex and base instance both 0.
        e.drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, indexBuffer.get(), 0, 2, 0, 0);
    }));
    EXPECT_EQ((Pixel4{255, 0, 0, 255}), Pixel(1, 1));
    EXPECT_EQ((Pixel4{0, 255, 0, 255}), Pixel(6, 6));
}

TEST_F(MetalRasterizerTest, IndirectArgumentsAreReadWhenTheDrawRuns)
{
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    // Room for the four 32-bit words of a non-indexed indirect draw: vertex count, instance count,
    // first vertex and base instance.
    MTLRef<MTLBuffer> args = MTLRef<MTLBuffer>::Adopt(device->newBufferWithLength(16, MTLResourceStorageModeShared));
    const std::vector<TestVertex> rect = Rect(0, 0, 8, 8, {1, 0, 0, 1});
    // Held before the commit, so the draw cannot start until the arguments are written. The pass
    // is encoded by hand because Pass waits for completion, which would not come while the GPU is
    // held.
    MTLStandInHoldGPU();
    MTLRef<MTLCommandBuffer> buffer = MTLRef<MTLCommandBuffer>::Adopt(queue->commandBuffer());
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(MTLRenderPassDescriptor::renderPassDescriptor());
    pass->colorAttachments()[0]->setTexture(target.get());
    pass->colorAttachments()[0]->setLoadAction(MTLLoadActionClear);
    pass->colorAttachments()[0]->setStoreAction(MTLStoreActionStore);
    MTLRef<MTLRenderCommandEncoder> e = MTLRef<MTLRenderCommandEncoder>::Adopt(buffer->renderCommandEncoderWithDescriptor(pass.get()));
    e->setRenderPipelineState(p.get());
    e->setVertexBytes(rect.data(), rect.size() * sizeof(TestVertex), 0);
    e->drawPrimitivesIndirect(MTLPrimitiveTypeTriangle, args.get(), 0);
    e->endEncoding();
    buffer->commit();
    // Written after encoding, before the GPU runs it: the first triangle, one instance.
    const uint32_t words[4] = {3, 1, 0, 0};
    std::memcpy(args->contents(), words, sizeof(words));
    // Has to precede the wait below, or that wait would never return.
    MTLStandInResumeGPU();
    buffer->waitUntilCompleted();
    ASSERT_EQ(MTLCommandBufferStatusCompleted, buffer->status());
    // Three vertices are the upper-left half of the rectangle: pixel (1, 1) is inside it and (6,
    // 6) beyond the diagonal. Six vertices would have turned both red.
    EXPECT_EQ(255, Pixel(1, 1)[0]);
    EXPECT_EQ(0, Pixel(6, 6)[0]);
}

TEST_F(MetalRasterizerTest, TextureSamplingFiltersAndAddressModes)
{
    // A 2 x 1 texture, black then white.
    MTLRef<MTLTextureDescriptor> td = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 2, 1, false));
    MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(td.get()));
    const uint8_t texels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    // The row length of 8 bytes is two texels of four bytes each.
    texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 1), 0, texels, 8);
    struct Case
    {
        MTLSamplerMinMagFilter filter;
        MTLSamplerAddressMode mode;
        float u;
        int red;
    };
    // The texel centres lie at u = 0.25 and 0.75. Repeat takes 1.2 back to 0.2, the black texel,
    // while mirroring folds it to 0.8, the white one. Clamp to zero treats 1.2 as outside and
    // yields 0.
    const Case cases[] = {
        {MTLSamplerMinMagFilterNearest, MTLSamplerAddressModeClampToEdge, 0.2f, 0},
        {MTLSamplerMinMagFilterNearest, MTLSamplerAddressModeClampToEdge, 0.7f, 255},
        {MTLSamplerMinMagFilterLinear, MTLSamplerAddressModeClampToEdge, 0.5f, 128},   // between the centres
        {MTLSamplerMinMagFilterLinear, MTLSamplerAddressModeClampToEdge, 0.125f, 0},   // left of the first centre
        {MTLSamplerMinMagFilterLinear, MTLSamplerAddressModeRepeat, 0.0f, 128},        // wraps onto the white texel
        {MTLSamplerMinMagFilterNearest, MTLSamplerAddressModeRepeat, 1.2f, 0},
        {MTLSamplerMinMagFilterNearest, MTLSamplerAddressModeMirrorRepeat, 1.2f, 255},
        {MTLSamplerMinMagFilterNearest, MTLSamplerAddressModeClampToZero, 1.2f, 0},
    };
    for (const Case& c : cases)
    {
        MTLRef<MTLSamplerDescriptor> sd = MTLRef<MTLSamplerDescriptor>::Adopt(new MTLSamplerDescriptor());
        sd->setMinFilter(c.filter), sd->setMagFilter(c.filter), sd->setSAddressMode(c.mode), sd->setTAddressMode(c.mode);
        MTLRef<MTLSamplerState> sampler = MTLRef<MTLSamplerState>::Adopt(device->newSamplerStateWithDescriptor(sd.get()));
        float rgba[4];
        MTLStandInSampleTexture(texture.get(), sampler.get(), c.u, 0.5f, 0, rgba);
        // Halfway blends come to 127.5, and the tolerance of 0.6 accepts that as well as a result
        // rounded to 128.
        EXPECT_NEAR(c.red, rgba[0] * 255, 0.6) << "filter " << c.filter << " mode " << c.mode << " u " << c.u;
    }
    // Through a draw: the fragment kernel samples the bound texture at the uv varying.
    MTLRef<MTLRenderPipelineState> p = Pipeline("raster_test_texture");
    // The rectangle's uv spans the texture once. Pixel 1 has u = 1.5 / 8 = 0.1875, in the black
    // half, and pixel 6 has u = 6.5 / 8 = 0.8125, in the white one.
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) {
        e.setFragmentTexture(texture.get(), 0);
        DrawVertices(e, p.get(), Rect(0, 0, 8, 8, {0, 0, 0, 1}));
    }));
    EXPECT_EQ((Pixel4{0, 0, 0, 255}), Pixel(1, 0));
    EXPECT_EQ((Pixel4{255, 255, 255, 255}), Pixel(6, 0));
}

TEST_F(MetalRasterizerTest, CubeTexturesSampleTheFaceOfTheMajorAxisWhereItsRowsAndColumnsLie)
{
    // A 2 x 2 cube: red the face's number times 40, green its row, blue its column.
    MTLRef<MTLTextureDescriptor> td = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::textureCubeDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 2, false));
    MTLRef<MTLTexture> cube = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(td.get()));
    for (NSUInteger face = 0; face < 6; ++face)
    {
        uint8_t texels[16];
        for (int i = 0; i < 4; ++i)
        {
            // Index i runs row by row: i / 2 is the row and i % 2 the column, each scaled to 0 or
            // 255. A sample therefore names the face and texel it came from.
            const uint8_t at[4] = {uint8_t(face * 40), uint8_t(i / 2 * 255), uint8_t(i % 2 * 255), 255};
            std::memcpy(texels + 4 * i, at, 4);
        }
        // A row is 8 bytes and a whole face 16.
        cube->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, face, texels, 8, 16);
    }
    struct Case
    {
        float direction[3];
        int face, row, column;
    };
    // The largest component picks the face, and the other two, divided by it, pick the texel. For
    // (1, 0.5, 0.5) that is face +x with the column from -z and the row from -y: both are -0.5,
    // which maps to 0.25, so row 0 and column 0. Each face has its own axes and signs, hence one
    // case for each.
    const Case cases[] = {
        {{1, 0.5f, 0.5f}, 0, 0, 0},  {{-1, -0.5f, 0.5f}, 1, 1, 1}, {{0.5f, 1, 0.5f}, 2, 1, 1},
        {{0.5f, -1, 0.5f}, 3, 0, 1}, {{-0.5f, 0.5f, 1}, 4, 0, 0},  {{-0.5f, 0.5f, -1}, 5, 0, 1},
    };
    const int errors = MTLStandInErrorCount();
    for (const Case& c : cases)
    {
        float rgba[4];
        MTLStandInSampleCube(cube.get(), nullptr, c.direction, 0.0f, rgba);
        EXPECT_NEAR(c.face * 40, rgba[0] * 255, 0.6) << c.direction[0] << " " << c.direction[1] << " " << c.direction[2];
        // The channel holds exactly 0 or 1, so the conversion to int gives back the row or column
        // number.
        EXPECT_EQ(c.row, int(rgba[1])) << c.face;
        EXPECT_EQ(c.column, int(rgba[2])) << c.face;
    }
    EXPECT_EQ(errors, MTLStandInErrorCount());
    // A 2-D texture is no cube.
    MTLRef<MTLTextureDescriptor> flat = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 1, 1, false));
    MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(flat.get()));
    const float up[3] = {0, 1, 0};
    float rgba[4];
    // The refusal shows in two ways: the output is zero, alpha included, and the error count goes
    // up by one. The first half of the test must not have added any, which is checked before this.
    MTLStandInSampleCube(texture.get(), nullptr, up, 0.0f, rgba);
    EXPECT_EQ(0.0f, rgba[3]);
    EXPECT_EQ(errors + 1, MTLStandInErrorCount());
    // Accounts for the one deliberate error, so that TearDown's comparison still holds.
    errorsBefore += 1;
}

TEST_F(MetalRasterizerTest, CubeMipLevelsAreDrawnIntoAndSampledAsTheSamplerFiltersThem)
{
    // A 16 x 16 cube of five levels: red 40 times the level on every face, then level 1 of
    // face -y drawn over in blue through a render pass.
    MTLRef<MTLTextureDescriptor> td = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::textureCubeDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 16, true));
    td->setUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget);
    MTLRef<MTLTexture> cube = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(td.get()));
    // 16, 8, 4, 2 and 1 texels make five levels. The loop below fills them all, so no sample reads
    // unset memory.
    ASSERT_EQ(5u, cube->mipmapLevelCount());
    for (NSUInteger level = 0; level < 5; ++level)
    {
        const NSUInteger size = 16 >> level;
        std::vector<uint8_t> texels(size * size * 4);
        // Red names the level, from 0 at level 0 to 160 at level 4. Blue stays 0 everywhere until
        // the draw.
        for (NSUInteger i = 0; i < size * size; ++i)
            texels[4 * i] = uint8_t(40 * level), texels[4 * i + 3] = 255;
        for (NSUInteger face = 0; face < 6; ++face)
            cube->replaceRegion(MTLRegionMake2D(0, 0, size, size), level, face, texels.data(), size * 4, size * size * 4);
    }
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, p.get(), Rect(0, 0, 8, 8, {0, 0, 1, 1})); }, {0, 0, 0, 0}, false,
                                                    [&](MTLRenderPassDescriptor& d) {
                                                        // Replaces the 8 x 8 target set by Pass. The
                                                        // pipeline made for that target still fits: the
                                                        // format and sample count are the same, and level 1
                                                        // of a 16-wide cube is also 8 x 8, so the rectangle
                                                        // fills it exactly. Slice 3 is the -y face.
                                                        MTLRenderPassColorAttachmentDescriptor* color = d.colorAttachments()[0];
                                                        color->setTexture(cube.get());
                                                        color->setLevel(1);
                                                        color->setSlice(3);
                                                    }))
        << lastError;

    struct Case
    {
        MTLSamplerMipFilter filter;
        float level;
        float red, blue; // along +x, then along -y
    };
    // Blue along -y is 255 at level 1 and 0 at the others. At 1.25 linear filtering takes three
    // quarters of level 1: red is 40 + 0.25 * 40 = 50 and blue 0.75 * 255 = 191.25. Levels past
    // the end stop at 4, negative ones and NaN at 0, and a sampler without mipmapping stays on
    // level 0.
    const Case cases[] = {
        {MTLSamplerMipFilterNotMipmapped, 3.0f, 0, 0},
        {MTLSamplerMipFilterNearest, 0.0f, 0, 0},     {MTLSamplerMipFilterNearest, 1.4f, 40, 255}, {MTLSamplerMipFilterNearest, 1.6f, 80, 0},
        {MTLSamplerMipFilterLinear, 0.5f, 20, 127.5f}, {MTLSamplerMipFilterLinear, 1.25f, 50, 191.25f}, {MTLSamplerMipFilterLinear, 9.0f, 160, 0},
        {MTLSamplerMipFilterLinear, -2.0f, 0, 0},     {MTLSamplerMipFilterLinear, std::nanf(""), 0, 0},
    };
    // The first direction has x as its largest component and never meets the face drawn over,
    // while the second has -y and does.
    const float alongX[3] = {1, 0.1f, 0.2f}, downY[3] = {0.1f, -1, 0.2f};
    const int errors = MTLStandInErrorCount();
    for (const Case& c : cases)
    {
        MTLRef<MTLSamplerDescriptor> sd = MTLRef<MTLSamplerDescriptor>::Adopt(new MTLSamplerDescriptor());
        sd->setMipFilter(c.filter);
        MTLRef<MTLSamplerState> sampler = MTLRef<MTLSamplerState>::Adopt(device->newSamplerStateWithDescriptor(sd.get()));
        float rgba[4];
        MTLStandInSampleCube(cube.get(), sampler.get(), alongX, c.level, rgba);
        EXPECT_NEAR(c.red, rgba[0] * 255, 0.6) << "filter " << c.filter << " level " << c.level;
        MTLStandInSampleCube(cube.get(), sampler.get(), downY, c.level, rgba);
        EXPECT_NEAR(c.blue, rgba[2] * 255, 0.6) << "filter " << c.filter << " level " << c.level;
    }
    EXPECT_EQ(errors, MTLStandInErrorCount());
}

TEST_F(MetalRasterizerTest, LinearFilteringOfEightBitTexelsGivesWholeStepsAsGPUSamplersDo)
{
    // Red 0 then 3 (the centres at u 0.25 and 0.75), and the same in a float format, which
    // filters exactly. An RGBM lightmap decoded by 5 turns a step of one into one of five.
    const uint8_t bytes[8] = {0, 0, 0, 255, 3, 0, 0, 255};
    // The same 0 and 3 steps as fractions of 255, so both textures can be compared on one scale.
    const float floats[8] = {0, 0, 0, 1, 3.0f / 255, 0, 0, 1};
    // The descriptor is a temporary, which lives until the end of the full statement and so
    // through the call that reads it.
    MTLRef<MTLTexture> eight = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(
        MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 2, 1, false)).get()));
    MTLRef<MTLTexture> wide = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(
        MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA32Float, 2, 1, false)).get()));
    eight->replaceRegion(MTLRegionMake2D(0, 0, 2, 1), 0, bytes, 8);
    // Four 32-bit floats per texel make 16 bytes, so a row of two is 32.
    wide->replaceRegion(MTLRegionMake2D(0, 0, 2, 1), 0, floats, 32);
    MTLRef<MTLSamplerDescriptor> sd = MTLRef<MTLSamplerDescriptor>::Adopt(new MTLSamplerDescriptor());
    sd->setMinFilter(MTLSamplerMinMagFilterLinear), sd->setMagFilter(MTLSamplerMinMagFilterLinear);
    MTLRef<MTLSamplerState> linear = MTLRef<MTLSamplerState>::Adopt(device->newSamplerStateWithDescriptor(sd.get()));
    struct Case
    {
        float weight; // of the second texel
        float red;    // of the 8-bit texture, in steps
    };
    const Case cases[] = {
        {0.4f, 1.0f},          // 1.2 rounds down
        {0.5f, 2.0f},          // 1.5 rounds up
        {0.6f, 2.0f},          // 1.8
        {1.0f / 1024, 0.0f},   // below the weights' 8 bits
        {0.999f, 3.0f},
    };
    for (const Case& c : cases)
    {
        float rgba[4];
        // The centres are 0.5 apart, so this u puts exactly the given weight on the second texel.
        // A weight of 0.4 gives u = 0.45 and a blend of 1.2 steps, which the 8-bit texture returns
        // as 1.
        MTLStandInSampleTexture(eight.get(), linear.get(), 0.25f + 0.5f * c.weight, 0.5f, 0, rgba);
        EXPECT_FLOAT_EQ(c.red, rgba[0] * 255) << "weight " << c.weight;
        EXPECT_FLOAT_EQ(1.0f, rgba[3]);
        MTLStandInSampleTexture(wide.get(), linear.get(), 0.25f + 0.5f * c.weight, 0.5f, 0, rgba);
        // The float texture keeps the fraction: 1.2 stays 1.2, within a small tolerance for float
        // arithmetic.
        EXPECT_NEAR(3.0f * c.weight, rgba[0] * 255, 1e-3) << "weight " << c.weight;
    }
}

TEST_F(MetalRasterizerTest, SharedExponentTexelsSampleAsFloatsAndEncodeBackToTheirWords)
{
    // The realtime GI's lightmaps: 9-bit mantissas (red lowest) over one exponent, bias 15.
    struct Row
    {
        uint32_t word;
        float r, g, b;
    };
    // A channel is its mantissa times 2 to the power of the exponent less 24. With exponent 15,
    // mantissa 256 is 256 / 512 = 0.5. With 16, 511 is 511 / 256. The first two rows each have a
    // mantissa of 256 or more, so no smaller exponent could hold them, and encoding has one word
    // to return to.
    const Row rows[] = {
        {15u << 27 | 128u << 9 | 256u, 0.5f, 0.25f, 0.0f},
        {16u << 27 | 1u << 18 | 511u, 511.0f / 256, 0.0f, 1.0f / 256},
        {0u, 0.0f, 0.0f, 0.0f},
    };
    const MTLPixelFormatInfo& info = *MTLPixelFormatGetInfo(MTLPixelFormatRGB9E5Float);
    MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(
        MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGB9E5Float, 2, 1, false)).get()));
    MTLRef<MTLSamplerDescriptor> sd = MTLRef<MTLSamplerDescriptor>::Adopt(new MTLSamplerDescriptor());
    sd->setMinFilter(MTLSamplerMinMagFilterLinear), sd->setMagFilter(MTLSamplerMinMagFilterLinear);
    MTLRef<MTLSamplerState> linear = MTLRef<MTLSamplerState>::Adopt(device->newSamplerStateWithDescriptor(sd.get()));
    const int errors = MTLStandInErrorCount();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << std::hex << row.word);
        // The second texel is the same in all rounds, with red at 0.5, so the filtered result has
        // a known partner.
        const uint32_t words[2] = {row.word, rows[0].word};
        texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 1), 0, words, 8);
        float rgba[4];
        // The centre of the first texel, so the value comes back without any share of the second.
        MTLStandInSampleTexture(texture.get(), nullptr, 0.25f, 0.5f, 0, rgba);
        EXPECT_EQ(row.r, rgba[0]);
        EXPECT_EQ(row.g, rgba[1]);
        EXPECT_EQ(row.b, rgba[2]);
        EXPECT_EQ(1.0f, rgba[3]);
        // Half way to the second texel: the exact mean, not whole 8-bit steps.
        MTLStandInSampleTexture(texture.get(), linear.get(), 0.5f, 0.5f, 0, rgba);
        // Equal shares of this row's red and the 0.5 of the second texel. For the row of zeros
        // that is 0.25.
        EXPECT_FLOAT_EQ((row.r + 0.5f) / 2, rgba[0]);
        const double in[4] = {row.r, row.g, row.b, 1.0};
        uint32_t encoded = 0;
        MTLPixelEncode(info, in, reinterpret_cast<uint8_t*>(&encoded));
        EXPECT_EQ(row.word, encoded);
    }
    // Too large for the format: every channel at its largest value.
    const double huge[4] = {1e9, 1e9, 1e9, 1.0};
    uint32_t encoded = 0;
    MTLPixelEncode(info, huge, reinterpret_cast<uint8_t*>(&encoded));
    // All bits set means exponent 31 and mantissas of 511, that is 511 * 128 = 65408 in each
    // channel. Larger input stops there and must not wrap around.
    EXPECT_EQ(0xffffffffu, encoded);
    EXPECT_EQ(errors, MTLStandInErrorCount());
}

TEST_F(MetalRasterizerTest, DepthTexturesSampleTheirDepthAndCompareEachTexelBeforeFiltering)
{
    // A 4 x 1 depth texture: 0.2, 0.4, 0.6, 0.8.
    MTLRef<MTLTextureDescriptor> td =
        MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatDepth32Float, 4, 1, false));
    MTLRef<MTLTexture> depth = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(td.get()));
    const float depths[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    depth->replaceRegion(MTLRegionMake2D(0, 0, 4, 1), 0, depths, sizeof(depths));
    // Uses one filter for minification and magnification, since these tests choose no rate of
    // change, and varies the comparison.
    auto sampler = [&](MTLSamplerMinMagFilter filter, MTLCompareFunction function) {
        MTLRef<MTLSamplerDescriptor> sd = MTLRef<MTLSamplerDescriptor>::Adopt(new MTLSamplerDescriptor());
        sd->setMinFilter(filter), sd->setMagFilter(filter), sd->setCompareFunction(function);
        return MTLRef<MTLSamplerState>::Adopt(device->newSamplerStateWithDescriptor(sd.get()));
    };
    struct Case
    {
        MTLCompareFunction function;
        float atEqual, atNearer, atFarther; // references 0.4, 0.3 and 0.5 against the texel's 0.4
    };
    const Case cases[] = {
        {MTLCompareFunctionNever, 0, 0, 0},        {MTLCompareFunctionLess, 0, 1, 0},         {MTLCompareFunctionEqual, 1, 0, 0},
        {MTLCompareFunctionLessEqual, 1, 1, 0},    {MTLCompareFunctionGreater, 0, 0, 1},      {MTLCompareFunctionNotEqual, 0, 1, 1},
        {MTLCompareFunctionGreaterEqual, 1, 0, 1}, {MTLCompareFunctionAlways, 1, 1, 1},
    };
    const int errors = MTLStandInErrorCount();
    for (const Case& c : cases)
    {
        MTLRef<MTLSamplerState> nearest = sampler(MTLSamplerMinMagFilterNearest, c.function);
        // The four centres lie at u = 0.125, 0.375, 0.625 and 0.875, so 0.375 hits the second
        // texel, 0.4. The reference stands on the left of the comparison: less passes for 0.3 and
        // fails for 0.5. Equality is exact because both sides are the same float literal.
        EXPECT_EQ(c.atEqual, MTLStandInSampleCompare(depth.get(), nearest.get(), 0.375f, 0.5f, 0, 0.4f)) << "function " << c.function;
        EXPECT_EQ(c.atNearer, MTLStandInSampleCompare(depth.get(), nearest.get(), 0.375f, 0.5f, 0, 0.3f)) << "function " << c.function;
        EXPECT_EQ(c.atFarther, MTLStandInSampleCompare(depth.get(), nearest.get(), 0.375f, 0.5f, 0, 0.5f)) << "function " << c.function;
    }
    // Halfway between the 0.4 and 0.6 texels a reference of 0.5 passes one of them: filtering
    // the depths first would compare 0.5 against 0.5 and pass whole.
    MTLRef<MTLSamplerState> linear = sampler(MTLSamplerMinMagFilterLinear, MTLCompareFunctionLessEqual);
    EXPECT_FLOAT_EQ(0.5f, MTLStandInSampleCompare(depth.get(), linear.get(), 0.5f, 0.5f, 0, 0.5f));
    // u = 0.4375 is 1.25 texels past the first centre, a quarter of the way from 0.4 to 0.6. Only
    // the 0.6 texel passes, so its weight of 0.25 is the result.
    EXPECT_FLOAT_EQ(0.25f, MTLStandInSampleCompare(depth.get(), linear.get(), 0.4375f, 0.5f, 0, 0.5f)); // a quarter of the way
    EXPECT_EQ(0.0f, MTLStandInSampleCompare(depth.get(), nullptr, 0.375f, 0.5f, 0, 0.0f)) << "no sampler: never";
    // Plain sampling gives the depth in red, filtered.
    float rgba[4];
    // The sampler has a comparison function, but plain sampling ignores it and returns the mean of
    // 0.4 and 0.6.
    MTLStandInSampleTexture(depth.get(), linear.get(), 0.5f, 0.5f, 0, rgba);
    EXPECT_FLOAT_EQ(0.5f, rgba[0]);
    EXPECT_EQ(1.0f, rgba[3]);
    EXPECT_EQ(errors, MTLStandInErrorCount());

    // A colour texture has no depth to compare against.
    MTLRef<MTLTextureDescriptor> cd = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 1, 1, false));
    MTLRef<MTLTexture> colour = MTLRef<MTLTexture>::Adopt(device->newTextureWithDescriptor(cd.get()));
    const uint8_t white[4] = {255, 255, 255, 255};
    colour->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 0, white, 4);
    // With this function any depth would pass and give 1, so the 0 can come only from the texture
    // being refused.
    EXPECT_EQ(0.0f, MTLStandInSampleCompare(colour.get(), sampler(MTLSamplerMinMagFilterNearest, MTLCompareFunctionAlways).get(), 0.5f, 0.5f, 0, 0.5f));
    EXPECT_EQ(errors + 1, MTLStandInErrorCount());
    EXPECT_NE(std::string::npos, MTLStandInLastError().find("compares depth formats only")) << MTLStandInLastError();
    errorsBefore += 1;
}

TEST_F(MetalRasterizerTest, DrawsOutsideTheRasteriserStayRecordedOnly)
{
    MTLRef<MTLRenderPipelineState> unregistered = Pipeline("raster_test_unregistered");
    MTLRef<MTLRenderPipelineState> plain = Pipeline();
    const std::vector<TestVertex> rect = Rect(0, 0, 8, 8, {1, 0, 0, 1});
    // The counters run on between tests, so they are zeroed before the draws that must leave them
    // at 0.
    MTLStandInResetRasterCounters();
    // Four draws with one obstacle each: no kernel, line primitives, a depth bias, and line fill.
    // None is an error: the pass completes, and errorsBefore is left as it is.
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) {
        DrawVertices(e, unregistered.get(), rect);
        DrawVertices(e, plain.get(), rect, MTLPrimitiveTypeLine);
        e.setDepthBias(1, 0, 0);
        DrawVertices(e, plain.get(), rect);
        // Takes the bias back so that the last draw is turned down for its fill mode alone.
        e.setDepthBias(0, 0, 0);
        e.setTriangleFillMode(MTLTriangleFillModeLines);
        DrawVertices(e, plain.get(), rect);
    }));
    EXPECT_EQ(0, MTLStandInGetRasterCounters().draws);
    EXPECT_EQ((Pixel4{0, 0, 0, 0}), Pixel(3, 3));
}

TEST_F(MetalRasterizerTest, DiscardedFragmentsWriteNothing)
{
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    // The alpha of -1 makes the colour kernel discard each fragment. Without that, red would be
    // 255 here in place of the clear value.
    ASSERT_EQ(MTLCommandBufferStatusCompleted, Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, p.get(), Rect(0, 0, 8, 8, {1, 0, 0, -1})); }));
    EXPECT_EQ((Pixel4{0, 0, 0, 0}), Pixel(3, 3));
}

// Each misuse runs in a Pass of its own, so every failure has a fresh command buffer and its own
// text in lastError.
TEST_F(MetalRasterizerTest, MisuseFailsTheCommandBuffer)
{
    MTLRef<MTLRenderPipelineState> p = Pipeline();
    const std::vector<TestVertex> rect = Rect(0, 0, 8, 8, {1, 0, 0, 1});
    // Six vertices from a buffer holding five.
    EXPECT_EQ(MTLCommandBufferStatusError, Pass([&](MTLRenderCommandEncoder& e) {
        e.setRenderPipelineState(p.get());
        // Binds 200 bytes where six vertices of 40 need 240, so the sixth would be read past the
        // end.
        e.setVertexBytes(rect.data(), 5 * sizeof(TestVertex), 0);
        e.drawPrimitives(MTLPrimitiveTypeTriangle, 0, 6, 1, 0);
    }));
    EXPECT_NE(std::string::npos, lastError.find("lies outside buffer 0")) << lastError;
    // A pipeline for another colour format than the pass's.
    MTLRef<MTLRenderPipelineState> bgra = Pipeline("raster_test_colour", [](MTLRenderPipelineDescriptor& d) { d.colorAttachments()[0]->setPixelFormat(MTLPixelFormatBGRA8Unorm); });
    // The vertices are in order, so the mismatch with the RGBA target is the only thing that can
    // fail here.
    EXPECT_EQ(MTLCommandBufferStatusError, Pass([&](MTLRenderCommandEncoder& e) { DrawVertices(e, bgra.get(), rect); }));
    EXPECT_NE(std::string::npos, lastError.find("colour attachment 0")) << lastError;
    // Indices past the index buffer.
    const uint16_t indices[] = {0, 1, 2};
    // Three 16-bit indices are 6 bytes, while the draw below asks for six of them, 12 bytes. The
    // vertices themselves would suffice.
    MTLRef<MTLBuffer> indexBuffer = MTLRef<MTLBuffer>::Adopt(device->newBufferWithBytes(indices, sizeof(indices), MTLResourceStorageModeShared));
    EXPECT_EQ(MTLCommandBufferStatusError, Pass([&](MTLRenderCommandEncoder& e) {
        e.setRenderPipelineState(p.get());
        e.setVertexBytes(rect.data(), rect.size() * sizeof(TestVertex), 0);
        e.drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, indexBuffer.get(), 0, 1, 0, 0);
    }));
    EXPECT_NE(std::string::npos, lastError.find("outside its index buffer")) << lastError;
    // An indirect vertex count no memory of the stand-in's could shade.
    MTLRef<MTLBuffer> args = MTLRef<MTLBuffer>::Adopt(device->newBufferWithLength(16, MTLResourceStorageModeShared));
    // The largest 32-bit count. It would also reach past the six vertices bound, yet the expected
    // text speaks of the count, so that limit has to be checked first.
    const uint32_t words[4] = {0xFFFFFFFFu, 1, 0, 0};
    std::memcpy(args->contents(), words, sizeof(words));
    EXPECT_EQ(MTLCommandBufferStatusError, Pass([&](MTLRenderCommandEncoder& e) {
        e.setRenderPipelineState(p.get());
        e.setVertexBytes(rect.data(), rect.size() * sizeof(TestVertex), 0);
        e.drawPrimitivesIndirect(MTLPrimitiveTypeTriangle, args.get(), 0);
    }));
    EXPECT_NE(std::string::npos, lastError.find("more than the stand-in shades")) << lastError;
    // A failed buffer reports itself as a stand-in error: four of them here.
    errorsBefore += 4;
}
