#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/RenderPassSetup.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"

#include <cstring>
#include <vector>

namespace
{
    const char* const kShaders = R"(struct VertexOut { float4 position [[position]]; };
vertex VertexOut vs_main() { VertexOut o; return o; }
fragment half4 fs_main(VertexOut in [[stage_in]]) { return half4(1); }
)";

    // A 64 x 32 target with an open render encoder.
    class GfxDeviceMetalOperationsTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
            // Two equal targets, so that a test can bind more than one colour attachment of the
            // same size.
            for (RenderSurfaceMetal* surface : {&color, &other})
            {
                MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 64, 32, false));
                // Metal requires this usage for a texture that serves as a render pass attachment.
                d->setUsage(MTLTextureUsageRenderTarget);
                // The surface holds a bare pointer to a texture the fixture owns, and TearDown
                // gives up that reference.
                surface->texture = s_Device->newTextureWithDescriptor(d.get());
                surface->width = 64, surface->height = 32, surface->samples = 1, surface->colorSurface = true;
            }
            Bind(color);
        }
        void TearDown() override
        {
            // Ends the open pass and moves the device back to its back buffer, so it no longer
            // points at the fixture's surfaces. The textures are released last, once the base
            // teardown is through with the device.
            device->FinishCurrentPass(false);
            MetalDeviceTestFixture::TearDown();
            for (RenderSurfaceMetal* surface : {&color, &other})
                surface->texture->release();
        }
        void Bind(RenderSurfaceMetal& surface)
        {
            RenderTargetSetup setup;
            setup.color[0] = &surface;
            setup.colorCount = 1;
            device->SetRenderTargets(setup);
            // Opens the encoder now instead of at the first draw, because EncoderState needs one
            // to read from.
            device->EnsureRenderEncoder();
        }
        // Valid only while a render encoder is open, as the pointer is not checked.
        const MTLStandInRenderState& EncoderState() { return device->GetCommandState().m_RenderEncoder->standInState(); }
        // Metal viewports hold doubles; the casts lose nothing for the whole numbers used here.
        static RectInt AsRect(const MTLViewport& v) { return RectInt{int(v.originX), int(v.originY), int(v.width), int(v.height)}; }
        static RectInt AsRect(const MTLScissorRect& s) { return RectInt{int(s.x), int(s.y), int(s.width), int(s.height)}; }

        RenderSurfaceMetal color, other;
    };
}

// Each setter marks what the next draw sends only when its value changes.
TEST_F(GfxDeviceMetalOperationsTest, StateSettersMarkOnlyChanges)
{
    MetalCommandState& c = device->GetCommandState();
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(GfxDeviceMetal& device);
        bool raster;
        bool depthStencil;
    };
    // Each value must differ from the one the device starts with, or the first call would return
    // early and mark nothing.
    const Case cases[] = {
        {"user back-face mode", [](GfxDeviceMetal& d) { d.SetUserBackfaceMode(true); }, true, true},
        {"wireframe", [](GfxDeviceMetal& d) { d.SetWireframe(true); }, true, false},
        {"invert culling", [](GfxDeviceMetal& d) { d.SetInvertCulling(true); }, true, true},
        {"forced cull mode", [](GfxDeviceMetal& d) { d.SetForceCullMode(CullMode::Back); }, true, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Cleared by hand, so a flag seen afterwards can only come from the setter under test.
        c.m_RasterDirty = c.m_DepthStencilDirty = false;
        k.set(*device);
        EXPECT_EQ(k.raster, c.m_RasterDirty);
        EXPECT_EQ(k.depthStencil, c.m_DepthStencilDirty);
        c.m_RasterDirty = c.m_DepthStencilDirty = false;
        k.set(*device);
        EXPECT_FALSE(c.m_RasterDirty) << "the same value again";
        EXPECT_FALSE(c.m_DepthStencilDirty);
    }
    EXPECT_TRUE(device->GetBuiltinState().userBackface);
    EXPECT_TRUE(device->GetWireframe());
}

// Rectangles start at the bottom: on the back buffer (top-left origin) they are turned over;
// in double-wide stereo the viewport is stored and the eyes' own ones stay on the encoder.
TEST_F(GfxDeviceMetalOperationsTest, ViewportsAndScissorsFlipOnTheBackBuffer)
{
    // Deliberately off centre: 4 rows lie below it and 20 above, so a missing flip gives a
    // different y.
    const RectInt rect{10, 4, 20, 8};
    device->SetViewport(rect);
    device->SetScissorRect(rect);
    EXPECT_EQ(rect, AsRect(EncoderState().viewport)) << "a texture target keeps the rectangle";
    EXPECT_EQ(rect, AsRect(EncoderState().scissor));

    // The flag is read at each call, so the surface does not have to be bound again.
    color.backBuffer = true;
    device->SetViewport(rect);
    device->SetScissorRect(rect);
    // The distance from the top is height minus y minus rectangle height: 32 - 4 - 8 = 20. Columns
    // are unchanged.
    const RectInt flipped{10, 32 - 4 - 8, 20, 8};
    EXPECT_EQ(flipped, AsRect(EncoderState().viewport));
    EXPECT_EQ(flipped, AsRect(EncoderState().scissor));
    // SetViewport first stores the rectangle as given, then ApplyViewportMetal overwrites it with
    // the flipped one, so the getter returns the latter.
    EXPECT_EQ(flipped, device->GetViewport());

    // Entering the mode applies eye 0's viewport.
    const RectInt eye{32, 0, 32, 32};
    device->GetStereoSupport().SetEyeRect(0, eye, 0);
    device->SetStereoMode(1);
    ASSERT_EQ(eye, AsRect(EncoderState().viewport));
    const RectInt stereo{0, 0, 32, 16};
    // In this mode SetViewport returns after storing, before anything reaches the encoder. A flip
    // would have given y = 32 - 0 - 16 = 16, so the stored 0 shows that none took place.
    device->SetViewport(stereo);
    EXPECT_EQ(eye, AsRect(EncoderState().viewport)) << "the encoder keeps the eye's viewport";
    EXPECT_EQ(stereo, device->GetViewport()) << "stored as given";
    device->SetStereoMode(0);
    color.backBuffer = false;
}

// The full-target scissor uses the scaled size, or the size while the scaled one is unset.
TEST_F(GfxDeviceMetalOperationsTest, DisablingTheScissorCoversTheTarget)
{
    struct Case
    {
        int32_t scaledWidth, scaledHeight;
        RectInt expected;
    };
    // One zero is enough to fall back to the full size in both directions: 0 x 24 gives 64 x 32,
    // never a mixed 64 x 24.
    const Case cases[] = {{48, 24, {0, 0, 48, 24}}, {0, 24, {0, 0, 64, 32}}, {48, 0, {0, 0, 64, 32}}};
    for (const Case& k : cases)
    {
        color.scaledWidth = k.scaledWidth, color.scaledHeight = k.scaledHeight;
        // A small rectangle first, so that the full-target result cannot be left over from the
        // previous case.
        device->SetScissorRect(RectInt{1, 1, 2, 2});
        ASSERT_TRUE(device->IsScissorEnabled());
        // The full rectangle is applied before the flag is cleared, because the encoder is only
        // sent a scissor while the flag is set.
        device->DisableScissor();
        EXPECT_FALSE(device->IsScissorEnabled());
        EXPECT_EQ(k.expected, device->GetScissorRect()) << k.scaledWidth << " x " << k.scaledHeight;
    }
}

TEST_F(GfxDeviceMetalOperationsTest, GPUFencesAreFramesToComplete)
{
    std::atomic<int32_t>& completed = GetMetalGlobals().completedFrame;
    // The completed frame is global and other code compares against it, so the test puts it back
    // at the end.
    const int32_t saved = completed.load();
    const int32_t current = GetMetalCurrentFrame();
    GPUFence fence;
    // With the current frame at 10, completed is 8: the fence takes 10 and has not passed. It
    // passes once completed reaches 10 itself.
    completed.store(current - 2);
    device->InsertGPUFence(&fence);
    EXPECT_EQ(uint64_t(current), fence.deviceFence.load());
    EXPECT_FALSE(device->HasGPUFencePassed(uint32_t(current)));
    completed.store(current);
    EXPECT_TRUE(device->HasGPUFencePassed(uint32_t(current)));
    // A completed frame beyond the current one (frames ended by another path) moves the fence on.
    completed.store(current + 3);
    // The fence is the later of the current frame and the one after the last completed. With
    // current at 10 and completed at 13, it becomes 14; a fence of 10 would count as passed at
    // once.
    device->InsertGPUFence(&fence);
    EXPECT_EQ(uint64_t(current + 4), fence.deviceFence.load());
    completed.store(saved);
}

// Both commit what was recorded; neither waits for the GPU.
TEST_F(GfxDeviceMetalOperationsTest, FlushAndFinishCommitWithoutWaiting)
{
    for (bool finish : {false, true})
    {
        SCOPED_TRACE(finish ? "FinishGPU" : "FlushGPU");
        // The previous round committed the buffer and ended its encoder, so new work has to be
        // opened for this one.
        Bind(color);
        // Held before the commit, so the buffer stays countable as pending. A call that waited for
        // the GPU would hang here.
        MTLStandInHoldGPU();
        const int pending = MTLStandInPendingBuffers();
        if (finish)
            device->FinishGPU();
        else
            device->FlushGPU();
        EXPECT_EQ(pending + 1, MTLStandInPendingBuffers()) << "committed and still waiting for the held GPU";
        // Nothing is left open after the commit; the next request with true starts a new buffer.
        EXPECT_EQ(nullptr, device->GetCommandBuffer(false));
        EXPECT_EQ(&color, device->GetActiveRenderColorSurface(0)) << "the targets stay";
        // Drains the committed work, so the next round does not start with buffers still queued.
        MTLStandInResumeGPU();
        MTLStandInWaitForIdleGPU();
    }
}

// Entry i of a remap word sits in bits 4i: the high word maps outputs to colour slots, the low
// one inputs; the depth attachment takes no colour slot.
TEST_F(GfxDeviceMetalOperationsTest, RenderPassesSetRemapWordsAndTheEndRestoresThem)
{
    MetalCommandState& c = device->GetCommandState();
    EXPECT_EQ(MetalCommandState::kIdentityRemap, c.m_SubpassRemap);
    // Any value other than the identity will do, so that the restoring can be seen.
    c.m_SubpassRemap = 0;
    device->EndRenderPass();
    EXPECT_EQ(MetalCommandState::kIdentityRemap, c.m_SubpassRemap) << "restored without a begin";

    RenderSurfaceMetal depth;
    MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatDepth32Float, 64, 32, false));
    d->setUsage(MTLTextureUsageRenderTarget);
    MTLRef<MTLTexture> depthTexture = MTLRef<MTLTexture>::Adopt(s_Device->newTextureWithDescriptor(d.get()));
    // Borrowed from depthTexture, which releases it when the test ends; TearDown handles only the
    // two fixture surfaces.
    depth.texture = depthTexture.get();
    depth.width = 64, depth.height = 32, depth.colorSurface = false;
    // Attachments: colour, depth, colour.
    RenderPassSetup pass;
    // The order fixes the attachment indices: color is 0, depth is 1 and other is 2. Skipping the
    // depth, the colour slots are 0 for color and 1 for other.
    for (RenderSurfaceBase* surface : {static_cast<RenderSurfaceBase*>(&color), static_cast<RenderSurfaceBase*>(&depth), static_cast<RenderSurfaceBase*>(&other)})
    {
        RenderPassAttachment attachment;
        attachment.surface = surface;
        attachment.loadAction = kLoadActionClear;
        attachment.clearValue[0] = surface == &other ? 0.5f : 1.0f;
        pass.attachments.push_back(attachment);
    }
    pass.depthIndex = 1;
    pass.subpasses.resize_initialized(2);
    // The first subpass writes both colours. The second writes only attachment 2 and reads
    // attachments 0 and 1, so both halves of its word differ from the identity.
    pass.subpasses[0].colors.push_back(0);
    pass.subpasses[0].colors.push_back(2);
    pass.subpasses[1].colors.push_back(2);
    pass.subpasses[1].inputs.push_back(0);
    pass.subpasses[1].inputs.push_back(1);
    const auto changes = device->GetFrameStats().renderTargetChanges;
    device->BeginRenderPassChecked(pass);
    // Binding all three attachments counts as a single change of targets.
    EXPECT_EQ(changes + 1, device->GetFrameStats().renderTargetChanges);
    EXPECT_EQ(2, device->GetActiveRenderTargetCount());
    // Attachment 2 is found at colour index 1, since the depth between them takes no slot.
    EXPECT_EQ(&other, device->GetActiveRenderColorSurface(1));
    EXPECT_EQ(&depth, device->GetActiveRenderDepthSurface());
    // Outputs 0 -> 0, 1 -> attachment 2 (slot 1), the rest themselves; inputs themselves.
    EXPECT_EQ(0x7654321076543210ull, c.m_SubpassRemap);
    // The targets stay bound and the remap word changes. Its high half ends in 1 because output 0
    // now goes to slot 1; its low half ends in 60, which is slot 0 for input 0 and 6 for the depth
    // input.
    device->NextSubPassChecked();
    // Output 0 -> slot 1; input 0 -> slot 0, input 1 (the depth) -> 7 -> 6.
    EXPECT_EQ(0x7654321176543260ull, c.m_SubpassRemap);
    device->EndRenderPassChecked();
    EXPECT_EQ(MetalCommandState::kIdentityRemap, c.m_SubpassRemap);
    // The depth surface is local to this test, so the device must drop its pointer before the
    // surface goes out of scope.
    device->FinishCurrentPass(false);
}

TEST_F(GfxDeviceMetalOperationsTest, ActiveStagesDeletedProgramsAndTheNativeDevice)
{
    MetalCommandState& c = device->GetCommandState();
    GpuProgramMetal* vertex = TRELM_NEW(GpuProgramMetal, kMemShader)();
    // The program has to exist before it is bound; on failure the test stops here.
    ASSERT_TRUE(vertex->CreateFromSource(1, kShaders, std::strlen(kShaders), "vs_main"));
    EXPECT_FALSE(device->IsShaderActive(1));
    // Bound by writing the state directly, since only the lookup by stage is tested.
    c.m_Programs[1] = vertex;
    EXPECT_TRUE(device->IsShaderActive(1));
    EXPECT_FALSE(device->IsShaderActive(2));
    EXPECT_FALSE(device->IsShaderActive(4));
    // Stages run from 0 to 5, so 6 and -1 lie just outside and must be refused before the array is
    // read.
    EXPECT_FALSE(device->IsShaderActive(6));
    EXPECT_FALSE(device->IsShaderActive(-1));
    // A second stage with the same program shows that the deletion clears every match, not just
    // the first.
    c.m_Programs[3] = vertex;
    // Frees the program, so vertex must not be dereferenced after this.
    device->DeleteGpuProgram(vertex);
    EXPECT_EQ(nullptr, c.m_Programs[1]) << "no stage is left bound to a deleted program";
    EXPECT_EQ(nullptr, c.m_Programs[3]);
    EXPECT_EQ(static_cast<void*>(s_Device.get()), device->GetNativeGfxDevice());
}
