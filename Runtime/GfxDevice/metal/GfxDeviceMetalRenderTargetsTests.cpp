/*
 * Checks how the Metal device turns a render target setup into a pass descriptor: load and store
 * actions, clear values, slices, format indices and the display's drawable. The tests describe
 * surfaces over small textures, install them on the device, and then read either a descriptor
 * built on demand or the state of a pass that was really opened and ended. Tests that need other
 * capabilities call Remake before making any texture, because it replaces the device. Bytes and
 * command traces are read only after FinishGPUAndWait.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Math/Color.h"

#include <cstring>
#include <vector>

namespace
{
    // Surfaces over stand-in textures; the test owns the references.
    class GfxDeviceMetalRenderTargetsTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
        }
        // The wait comes first so that no submitted work still uses the textures. The test's
        // references are dropped last, after the base teardown, so the textures outlive whatever
        // that still touches. The null check covers a SetUp or Remake whose MakeDevice failed.
        void TearDown() override
        {
            if (device != nullptr)
            {
                FinishGPUAndWait();
            }
            MetalDeviceTestFixture::TearDown();
            for (MTLTexture* t : textures)
                t->release();
        }
        // The device of another profile.
        void Remake(const std::vector<uint32_t>& featureSets)
        {
            // The old device goes before the new profile is set, and the new one is made under
            // that profile. A failed assertion here leaves only this function, not the calling
            // test.
            DestroyDevice();
            MTLStandInProfile profile;
            profile.featureSets = featureSets;
            profile.sampleCounts = {1, 2, 4};
            UseProfile(profile);
            ASSERT_NE(nullptr, MakeDevice());
        }
        // Returns a borrowed pointer: the one reference from newTextureWithDescriptor stays in the
        // textures list until TearDown. More than one sample also needs the multisample texture
        // type, since Metal rejects a sample count above 1 on a plain 2D texture.
        MTLTexture* Texture(MTLPixelFormat format, NSUInteger size, NSUInteger samples = 1)
        {
            MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, size, size, false));
            d->setUsage(MTLTextureUsageRenderTarget);
            if (samples > 1)
                d->setTextureType(MTLTextureType2DMultisample), d->setSampleCount(samples);
            MTLTexture* texture = s_Device->newTextureWithDescriptor(d.get());
            textures.push_back(texture);
            return texture;
        }
        // Fills the record without retaining the texture. The height is taken from the width,
        // which holds because Texture only makes square ones.
        static void Describe(RenderSurfaceMetal& s, MTLTexture* texture, bool color)
        {
            s.texture = texture;
            s.width = s.height = int32_t(texture->width());
            s.samples = int32_t(texture->sampleCount());
            s.colorSurface = color;
        }
        // A null colour gives a colour count of 0, a depth-only setup. Load and store actions keep
        // the defaults of RenderTargetSetup until a test sets them.
        static RenderTargetSetup SetupOf(RenderSurfaceMetal* color, RenderSurfaceMetal* depth)
        {
            RenderTargetSetup setup;
            setup.color[0] = color;
            setup.colorCount = color != nullptr ? 1 : 0;
            setup.depth = depth;
            return setup;
        }
        // Each call builds a new descriptor from the targets now installed, and the returned
        // reference owns it.
        MTLRef<MTLRenderPassDescriptor> Build() { return MTLRef<MTLRenderPassDescriptor>::Adopt(device->BuildPassDescriptor()); }

        // Holds one reference for each entry. A texture the device made for a stack surface can be
        // added too, so that TearDown releases it.
        std::vector<MTLTexture*> textures;
    };
}

TEST_F(GfxDeviceMetalRenderTargetsTest, ClearWithoutDrawClearsThroughAnEmptyPass)
{
    RenderSurfaceMetal color;
    Describe(color, Texture(MTLPixelFormatRGBA8Unorm, 4), true);
    device->SetRenderTargets(SetupOf(&color, nullptr));
    device->Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // Clear only records the request. With no draw to open a pass, it is FinishCurrentPass that
    // has to encode it, or the clear would be lost.
    EXPECT_TRUE(device->GetCommandState().m_PendingClear.pending);
    device->FinishCurrentPass(true);
    EXPECT_FALSE(device->GetCommandState().m_PendingClear.pending);
    FinishGPUAndWait();
    const uint8_t* texel = color.texture->standInLevelBytes(0, 0);
    // The clear colour 0, 1, 0, 1 becomes the bytes 0, 255, 0, 255 in an 8-bit normalized format.
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), std::vector<uint8_t>(texel, texel + 4));
}

TEST_F(GfxDeviceMetalRenderTargetsTest, LoadActionsFromRequestsAndFirstClears)
{
    RenderSurfaceMetal color;
    Describe(color, Texture(MTLPixelFormatRGBA8Unorm, 4), true);
    RenderTargetSetup setup = SetupOf(&color, nullptr);
    // A first clear replaces only a don't-care request: an explicit load stays a load even on a
    // surface never rendered to.
    struct Case { uint8_t request; bool firstClear; MTLLoadAction load; };
    const Case cases[] = {
        {kLoadActionLoad, false, MTLLoadActionLoad},
        {kLoadActionClear, false, MTLLoadActionClear},
        {kLoadActionDontCare, false, MTLLoadActionDontCare},
        {kLoadActionDontCare, true, MTLLoadActionClear}, // never rendered: cleared on its first pass
        {kLoadActionLoad, true, MTLLoadActionLoad},
    };
    for (const Case& c : cases)
    {
        // The surface and setup are shared by all the cases, so both inputs are set again on each
        // round and nothing carries over from the one before.
        setup.colorLoadAction[0] = c.request;
        color.needsFirstClear = c.firstClear;
        device->SetRenderTargetState(setup);
        MTLRef<MTLRenderPassDescriptor> pass = Build();
        EXPECT_EQ(c.load, pass->colorAttachments()[0]->loadAction()) << int(c.request);
        // The flag is used up by the first pass whatever the request was, so a later pass does not
        // clear again.
        EXPECT_FALSE(color.needsFirstClear);
    }
}

// Metal depth is 1 minus engine depth, so each expected value here is the mirror of the one passed
// in.
TEST_F(GfxDeviceMetalRenderTargetsTest, DepthClearValuesAreReversed)
{
    RenderSurfaceMetal depth;
    Describe(depth, Texture(MTLPixelFormatDepth32Float, 4), false);
    RenderTargetSetup setup = SetupOf(nullptr, &depth);
    setup.depthLoadAction = kLoadActionClear;
    device->InstallRenderTargets(setup, nullptr, nullptr); // no clear values: depth 0, Metal 1
    EXPECT_EQ(1.0, Build()->depthAttachment()->clearDepth());
    // A clear made after the targets are installed overrides the value they came with: the next
    // descriptor built has 0.0 where the last had 1.0.
    device->Clear(2, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    MTLRef<MTLRenderPassDescriptor> pass = Build();
    EXPECT_EQ(0.0, pass->depthAttachment()->clearDepth()); // engine depth 1.0 is Metal 0.0
    EXPECT_EQ(MTLLoadActionClear, pass->depthAttachment()->loadAction());
    // 1 - 0.25 = 0.75. Both are exact in binary, so the comparison can be for equality.
    const MetalDepthStencilClear values{0.25f, 3};
    device->InstallRenderTargets(setup, nullptr, &values);
    EXPECT_EQ(0.75, Build()->depthAttachment()->clearDepth());
}

TEST_F(GfxDeviceMetalRenderTargetsTest, DiscardedDepthSamplesGetATwoSampleReplacement)
{
    Remake({0, 1, 4, 5}); // multisample depth resolve, no memoryless surfaces
    // The replacement is expected only without memoryless surfaces, so the test stops here if the
    // profile grants them.
    ASSERT_FALSE(GetGraphicsCaps().hasMemorylessSurfaces);
    RenderSurfaceMetal depth;
    Describe(depth, Texture(MTLPixelFormatDepth32Float, 4, 4), false);
    depth.discardFlags = 4;
    device->SetRenderTargetState(SetupOf(nullptr, &depth));
    MTLRef<MTLRenderPassDescriptor> pass = Build();
    ASSERT_NE(nullptr, depth.resolveTexture);
    // The device made this texture and stored it in a record on the stack, so the test takes over
    // the reference for TearDown to release.
    textures.push_back(depth.resolveTexture);
    // The surface has 4 samples and its replacement 2. The replacement becomes the pass's depth
    // attachment and is stored in place of the original samples.
    EXPECT_EQ(2u, depth.resolveTexture->sampleCount());
    EXPECT_EQ(depth.resolveTexture, pass->depthAttachment()->texture());
    EXPECT_EQ(MTLStoreActionStore, pass->depthAttachment()->storeAction());
}

TEST_F(GfxDeviceMetalRenderTargetsTest, AttachmentSlices)
{
    // The first four fields are the inputs and the last three the expected attachment values.
    struct Case { int dimension; int mip, face, slice; NSUInteger level, outSlice, plane; };
    const Case cases[] = {
        {4, 0, 9, 0, 0, 5, 0},   // cube face 9 -> slice 5
        {4, 0, -1, 0, 0, 0, 0},
        {3, 0, -1, -3, 0, 0, 0}, // 3-D slice -3 -> plane 0
        {3, 0, -1, 2, 0, 0, 2},
        {5, 0, -1, -1, 0, 0, 0},
        {6, 0, -1, 7, 0, 7, 0},
        {2, 9, -1, 4, 2, 0, 0},  // the mip clamped to the texture's levels, no slice
    };
    // Mipmapped 4 x 4 gives the levels 4, 2 and 1, so mip 9 is clamped to level 2. This one 2D
    // texture serves every case: the dimension comes from the surface record, and slice 7 passes
    // through although the texture is no array.
    MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, true));
    MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(s_Device->newTextureWithDescriptor(d.get()));
    for (const Case& c : cases)
    {
        RenderSurfaceBase surface;
        surface.dimension = c.dimension;
        // A new attachment for each case, so a level, slice or plane that is not written shows its
        // default and not the value of the case before.
        MTLRef<MTLRenderPassColorAttachmentDescriptor> a = MTLRef<MTLRenderPassColorAttachmentDescriptor>::Adopt(new MTLRenderPassColorAttachmentDescriptor());
        GfxDeviceMetalBase::SetAttachmentSlice(*a, surface, c.mip, c.face, c.slice, texture.get());
        EXPECT_EQ(c.level, a->level()) << c.dimension;
        EXPECT_EQ(c.outSlice, a->slice()) << c.dimension;
        EXPECT_EQ(c.plane, a->depthPlane()) << c.dimension;
    }
}

TEST_F(GfxDeviceMetalRenderTargetsTest, ChooseStoreAction)
{
    // ChooseStoreAction is static but its answer depends on the current device's capabilities, so
    // the profile has to be in place before the table runs.
    Remake({0, 1, 4, 5}); // without memoryless surfaces
    // The inputs are the store request, the discard flags, the texture's storage mode, whether
    // there is a resolve and whether it is wanted. An unknown request such as 9 falls back to
    // don't care.
    struct Case { int request; uint32_t discard; MTLStorageMode storage; bool resolve, wanted; MTLStoreAction action; };
    const Case cases[] = {
        {kStoreActionDontCare, 0, MTLStorageModePrivate, true, false, MTLStoreActionMultisampleResolve}, // not don't care
        {kStoreActionStore, 0, MTLStorageModeMemoryless, true, false, MTLStoreActionMultisampleResolve},
        {kStoreActionStore, 0, MTLStorageModePrivate, true, true, MTLStoreActionMultisampleResolve},
        {kStoreActionStore, 0, MTLStorageModePrivate, true, false, MTLStoreActionStore},
        {kStoreActionResolve, 0, MTLStorageModePrivate, false, false, MTLStoreActionStore},
        {kStoreActionStoreAndResolve, 0, MTLStorageModePrivate, true, false, MTLStoreActionStoreAndMultisampleResolve},
        {kStoreActionDontCare, 0, MTLStorageModePrivate, false, false, MTLStoreActionDontCare},
        {kStoreActionDontCare, 4, MTLStorageModePrivate, false, false, MTLStoreActionStore}, // discarded samples store
        {9, 0, MTLStorageModePrivate, false, false, MTLStoreActionDontCare},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.action, GfxDeviceMetalBase::ChooseStoreAction(c.request, c.discard, c.storage, c.resolve, c.wanted)) << c.request << " " << c.resolve;
    // With memoryless surfaces a wanted resolve keeps the samples, and discarded samples are
    // not stored.
    Remake({0, 1, 4, 5, 7});
    // The same arguments gave a plain MultisampleResolve in the table above, where the samples
    // were dropped.
    EXPECT_EQ(MTLStoreActionStoreAndMultisampleResolve, GfxDeviceMetalBase::ChooseStoreAction(kStoreActionStore, 0, MTLStorageModePrivate, true, true));
    // The same arguments gave Store in the table above.
    EXPECT_EQ(MTLStoreActionDontCare, GfxDeviceMetalBase::ChooseStoreAction(kStoreActionDontCare, 4, MTLStorageModePrivate, false, false));
}

// The index depends on the formats and not on the size: the 4 x 4 and 8 x 8 RGBA8 surfaces share
// one. It is part of the pipeline key, so a new index for equal formats would miss pipelines
// already built.
TEST_F(GfxDeviceMetalRenderTargetsTest, EqualFormatsShareAFormatIndex)
{
    RenderSurfaceMetal a, b, c;
    Describe(a, Texture(MTLPixelFormatRGBA8Unorm, 4), true);
    Describe(b, Texture(MTLPixelFormatRGBA8Unorm, 8), true);
    Describe(c, Texture(MTLPixelFormatRGBA16Float, 4), true);
    device->SetRenderTargetState(SetupOf(&a, nullptr));
    const int16_t first = device->GetCommandState().m_TargetFormatIndex;
    device->SetRenderTargetState(SetupOf(&b, nullptr));
    EXPECT_EQ(first, device->GetCommandState().m_TargetFormatIndex);
    device->SetRenderTargetState(SetupOf(&c, nullptr));
    EXPECT_NE(first, device->GetCommandState().m_TargetFormatIndex);
    // Going back to the first format after another must find the old index again, not add a new
    // one.
    device->SetRenderTargetState(SetupOf(&a, nullptr));
    EXPECT_EQ(first, device->GetCommandState().m_TargetFormatIndex);
}

TEST_F(GfxDeviceMetalRenderTargetsTest, DeferredStoreActionsAreChosenAtThePassEnd)
{
    Remake({0, 1, 4, 5, 7}); // deferred store actions
    RenderSurfaceMetal color;
    Describe(color, Texture(MTLPixelFormatRGBA8Unorm, 4, 4), true);
    // The resolve target has a single sample and the same format and size as the 4-sample colour
    // texture, as a Metal resolve requires.
    color.resolveTexture = Texture(MTLPixelFormatRGBA8Unorm, 4);
    RenderTargetSetup setup = SetupOf(&color, nullptr);
    setup.colorLoadAction[0] = kLoadActionClear;
    setup.colorStoreAction[0] = kStoreActionStoreAndResolve;
    device->SetRenderTargets(setup);
    device->EnsureRenderEncoder();
    // Held by the test because its status and trace are read after the device has submitted it.
    MTLRef<MTLCommandBuffer> buffer(device->GetCommandBuffer(false));
    // Unknown is Metal's mark for a store action that will be set on the encoder, which must
    // happen before encoding ends.
    EXPECT_EQ(MTLStoreActionUnknown, device->GetCommandState().m_PassDescriptor->colorAttachments()[0]->storeAction());
    device->FinishCurrentPass(true);
    FinishGPUAndWait();
    EXPECT_EQ(MTLCommandBufferStatusCompleted, buffer->status());
    const std::vector<std::string> trace = buffer->standInTrace();
    // 3 is the value of MTLStoreActionStoreAndMultisampleResolve and 0 the attachment index.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "setColorStoreAction:atIndex: 3 0"), trace.end());
}

TEST_F(GfxDeviceMetalRenderTargetsTest, BeginFrameMakesTheDisplayTheTargetAndTakesItsDrawable)
{
    // The hooks are plain function pointers, so their lambdas cannot capture and reach these
    // through static storage. All are set again below in case the test is repeated in one process.
    static RenderSurfaceMetal s_Color, s_Depth;
    static MTLTexture* s_Drawable = nullptr;
    static int s_Taken = 0;
    s_Color = RenderSurfaceMetal();
    s_Depth = RenderSurfaceMetal();
    s_Color.width = s_Color.height = 4;
    // The surface's own address serves as the display handle. The drawable hook compares against
    // it and returns null for any other handle, so the test also shows that the right handle is
    // passed.
    s_Color.displaySurface = &s_Color;
    s_Depth.colorSurface = false;
    s_Depth.texture = Texture(MTLPixelFormatDepth32Float, 4);
    s_Drawable = Texture(MTLPixelFormatBGRA8Unorm, 4);
    s_Taken = 0;
    // The current hooks are copied and three replaced, so the others stay as they were.
    GfxDeviceMetalPlatformHooks hooks = GetGfxDeviceMetalPlatformHooks();
    hooks.mainColorSurface = [] { return static_cast<RenderSurfaceBase*>(&s_Color); };
    hooks.mainDepthSurface = [] { return static_cast<RenderSurfaceBase*>(&s_Depth); };
    hooks.currentDrawableTexture = [](void* display) { ++s_Taken; return display == &s_Color ? s_Drawable : nullptr; };
    SetGfxDeviceMetalPlatformHooks(hooks);

    device->BeginFrame();
    RenderSurfaceBase* back = device->GetBackBufferColorSurface();
    EXPECT_EQ(back, device->GetActiveRenderColorSurface(0));
    EXPECT_TRUE(back->backBuffer);
    EXPECT_EQ(kLoadActionClear, back->loadAction);
    // The colour surface was given no texture, so by the time the encoder is open the pass must
    // have the drawable as its attachment.
    device->EnsureRenderEncoder();
    EXPECT_EQ(1, s_Taken);
    EXPECT_EQ(s_Drawable, device->GetCommandState().m_PassDescriptor->colorAttachments()[0]->texture());
    EXPECT_EQ(MTLLoadActionClear, device->GetCommandState().m_PassDescriptor->colorAttachments()[0]->loadAction());
    device->FinishCurrentPass(false);
    device->EnsureRenderEncoder(); // the drawable is taken once a frame
    EXPECT_EQ(1, s_Taken);
    FinishGPUAndWait();
}

TEST_F(GfxDeviceMetalRenderTargetsTest, ADestroyedSurfaceIsNeitherLoadedNorStored)
{
    Remake({0, 1, 4, 5, 7}); // deferred store actions: the pass's end reads the store request
    RenderSurfaceMetal color, depth, other;
    Describe(color, Texture(MTLPixelFormatRGBA8Unorm, 4), true);
    Describe(depth, Texture(MTLPixelFormatDepth32Float, 4), false);
    Describe(other, Texture(MTLPixelFormatRGBA8Unorm, 4), true);
    RenderTargetSetup setup = SetupOf(&color, &depth);
    setup.colorStoreAction[0] = kStoreActionStore;
    setup.depthStoreAction = kStoreActionStore;
    device->SetRenderTargets(setup);
    device->EnsureRenderEncoder();
    MTLRef<MTLCommandBuffer> buffer(device->GetCommandBuffer(false));

    // The colour surface is destroyed while the pass that renders to it is still open.
    RenderSurfaceBase* destroyed = &color;
    device->DestroyRenderSurface(&destroyed);
    // A surface that is not a target, a null surface and a null argument must all be accepted and
    // leave the open pass alone.
    RenderSurfaceBase* notInstalled = &other;
    device->DestroyRenderSurface(&notInstalled);
    RenderSurfaceBase* none = nullptr;
    device->DestroyRenderSurface(&none);
    device->DestroyRenderSurface(nullptr);

    // Destroying turns the load action to don't care whether or not the surface is installed. The
    // depth surface, which was not destroyed, keeps its load.
    EXPECT_EQ(kLoadActionDontCare, color.loadAction);
    EXPECT_EQ(kLoadActionDontCare, other.loadAction);
    EXPECT_EQ(kLoadActionLoad, depth.loadAction);
    EXPECT_EQ(&color, destroyed) << "the record itself is the render-surface code's to free";
    device->FinishCurrentPass(true);
    FinishGPUAndWait();
    const std::vector<std::string> trace = buffer->standInTrace();
    // The first number is the store action: 0 is don't care and 1 is store. The setup asked for
    // store, so a 1 would mean that the destruction came too late to reach the pass's end.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "setColorStoreAction:atIndex: 0 0"), trace.end()) << "the colour is not stored";
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "setColorStoreAction:atIndex: 1 0"), trace.end());
}
