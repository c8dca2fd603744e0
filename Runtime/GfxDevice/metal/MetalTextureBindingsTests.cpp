#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/MetalTextureBindings.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <string>
#include <vector>

namespace
{
    // Upload puts its IDs in ids for TearDown to delete; an ID that a test allocates itself has to
    // be freed by that test.
    class MetalTextureBindingsTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            // Fatal, so a test body doesn't run without a device. TearDown still runs, but ids is
            // empty then and its loop doesn't touch the device.
            ASSERT_NE(nullptr, MakeDevice());
        }
        void TearDown() override
        {
            for (TextureID id : ids)
                device->DeleteTexture(id);
            MetalDeviceTestFixture::TearDown();
        }

        TextureID Upload(int width, int height, int mips = 1)
        {
            ids.push_back(TextureID(AllocateTextureIDValue()));
            // Eight bytes a texel leave room for RGBA8's four and a full mip chain: 16 x 16 with 5
            // mips is 341 texels or 1364 bytes, and 2048 are passed.
            const std::vector<uint8_t> data(size_t(width) * height * 8, 0x40);
            device->UploadTexture2D(ids.back(), 2, data.data(), data.size(), width, height, kFormatRGBA8_UNorm, mips, 0, 0);
            return ids.back();
        }
        void SetParams(TextureID id, int filter, int wrap, int aniso)
        {
            TextureSamplerParams params {};
            params.dimension = 2, params.filterMode = filter, params.wrapU = params.wrapV = params.wrapW = wrap, params.anisoLevel = aniso;
            device->SetTextureParams(id, &params);
        }
        MetalTextureBindings& Bindings() { return device->GetTextureBindings(); }
        MTLTexture* TextureOfID(TextureID id) { return device->GetTextures().Find(id)->texture; }
        // The calls an apply makes on a fresh render encoder's trace.
        std::vector<std::string> ApplyToNewEncoder(bool full)
        {
            device->EnsureRenderEncoder();
            MTLRenderCommandEncoder* encoder = device->GetCommandState().m_RenderEncoder.get();
            // The encoder's trace may already hold calls, so this count marks where those of the
            // apply begin.
            const size_t before = encoder->standInTrace().size();
            Bindings().ApplyRenderBindings(*encoder, full);
            std::vector<std::string> calls(encoder->standInTrace().begin() + long(before), encoder->standInTrace().end());
            // Cutting at the first space drops the arguments and keeps the selector:
            // "setFragmentTextures:withRange: {3,5}" becomes "setFragmentTextures:withRange:".
            for (std::string& call : calls)
                call = call.substr(0, call.find(' '));
            return calls;
        }

        std::vector<TextureID> ids;
    };
}

TEST_F(MetalTextureBindingsTest, RebindingTheSameTextureMarksNothing)
{
    const TextureID id = Upload(4, 4);
    ASSERT_TRUE(Bindings().SetTexture(MetalTextureBindings::kStageFragment, 2, 2, -1, id));
    // One marked slot gives the single-slot calls, texture before sampler. The apply also empties
    // range B, or slot 2 would still show as marked below.
    EXPECT_EQ((std::vector<std::string>{"setFragmentTexture:atIndex:", "setFragmentSamplerState:atIndex:"}), ApplyToNewEncoder(false));
    ASSERT_TRUE(Bindings().SetTexture(MetalTextureBindings::kStageFragment, 2, 2, -1, id));
    // Empty(false) reads firstB, which stays -1 because slot 2 already holds this texture.
    EXPECT_TRUE(Bindings().GetTextureRange(MetalTextureBindings::kStageFragment).Empty(false));
    EXPECT_EQ(std::vector<std::string>{}, ApplyToNewEncoder(false));
    // A full apply still binds what was marked since the last reset.
    EXPECT_EQ((std::vector<std::string>{"setFragmentTexture:atIndex:", "setFragmentSamplerState:atIndex:"}), ApplyToNewEncoder(true));
    device->FinishCurrentPass(true);
}

TEST_F(MetalTextureBindingsTest, SlotsThreeAndSevenGoInOneRangedCall)
{
    const TextureID a = Upload(4, 4), b = Upload(8, 8);
    // Sampler slot -1 keeps samplers out of the trace, so the texture call is the last one in it.
    Bindings().SetTexture(MetalTextureBindings::kStageFragment, 3, -1, -1, a);
    Bindings().SetTexture(MetalTextureBindings::kStageFragment, 7, -1, -1, b);
    device->EnsureRenderEncoder();
    MTLRenderCommandEncoder* encoder = device->GetCommandState().m_RenderEncoder.get();
    Bindings().ApplyRenderBindings(*encoder, false);
    // The range is start and length: 7 - 3 + 1 = 5 slots, with the unbound ones between sent as
    // null.
    EXPECT_EQ("setFragmentTextures:withRange: {3,5}", encoder->standInTrace().back());
    const MTLStandInRenderState& state = encoder->standInState();
    EXPECT_EQ(TextureOfID(a), state.fragmentTextures[3].get());
    EXPECT_EQ(TextureOfID(b), state.fragmentTextures[7].get());
    EXPECT_EQ(nullptr, state.fragmentTextures[4].get());

    // Only what changed since: slot 5 alone.
    Bindings().SetTexture(MetalTextureBindings::kStageFragment, 5, -1, -1, a);
    // Range B now runs from 5 to 5, hence the single-slot call, while range A still spans 3 to 7.
    EXPECT_EQ(std::vector<std::string>{"setFragmentTexture:atIndex:"}, ApplyToNewEncoder(false));
    // A new encoder gets every slot marked since the last reset, 3 to 7.
    device->FinishCurrentPass(true);
    EXPECT_EQ(std::vector<std::string>{"setFragmentTextures:withRange:"}, ApplyToNewEncoder(true));
    device->FinishCurrentPass(true);
}

// Samplers are made once per distinct key: anisotropy capped at 16, mirror once as mirror.
TEST_F(MetalTextureBindingsTest, SamplersFollowTheEntrysSettings)
{
    struct Case
    {
        int filter, wrap, aniso;
        MTLSamplerMinMagFilter minMag;
        MTLSamplerMipFilter mip;
        MTLSamplerAddressMode address;
        NSUInteger maxAnisotropy;
    };
    // Filter 0 is nearest throughout, 1 is linear within a level and nearest between levels, 2 is
    // linear in both. Wrap 0 repeats, 1 clamps, 2 and 3 both mirror. Anisotropy ends up within
    // Metal's 1 to 16, so 0 gives 1 and 32 gives 16.
    const Case cases[] = {
        {0, 0, 0, MTLSamplerMinMagFilterNearest, MTLSamplerMipFilterNearest, MTLSamplerAddressModeRepeat, 1},
        {1, 1, 4, MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterNearest, MTLSamplerAddressModeClampToEdge, 4},
        {2, 2, 32, MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterLinear, MTLSamplerAddressModeMirrorRepeat, 16},
        {2, 3, 0, MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterLinear, MTLSamplerAddressModeMirrorRepeat, 1},
    };
    const TextureID id = Upload(4, 4);
    int slot = 0;
    for (const Case& c : cases)
    {
        SetParams(id, c.filter, c.wrap, c.aniso);
        ASSERT_TRUE(Bindings().SetTexture(MetalTextureBindings::kStageFragment, 0, slot, -1, id));
        // Uses the key SetTexture has just bound with, so this finds that sampler and adds none;
        // the count of 4 below depends on it.
        const MTLSamplerState* sampler = Bindings().GetSampler(device->GetTextures().Find(id)->sampler);
        ASSERT_NE(nullptr, sampler);
        const MTLSamplerDescriptor& made = sampler->descriptor();
        EXPECT_EQ(c.minMag, made.minFilter()) << slot;
        EXPECT_EQ(c.minMag, made.magFilter()) << slot;
        EXPECT_EQ(c.mip, made.mipFilter()) << slot;
        EXPECT_EQ(c.address, made.sAddressMode()) << slot;
        EXPECT_EQ(c.address, made.rAddressMode()) << slot;
        EXPECT_EQ(c.maxAnisotropy, made.maxAnisotropy()) << slot;
        ++slot;
    }
    EXPECT_EQ("Sampler_flt2_wrap333", Bindings().GetSampler(device->GetTextures().Find(id)->sampler)->descriptor().label());
    // The last two rows both mirror but differ in wrap and anisotropy, so they don't share a
    // sampler.
    EXPECT_EQ(4u, Bindings().GetSamplerCount());

    // Only the anisotropy changes: one new sampler at the next bind, then none.
    SetParams(id, 2, 3, 8);
    // Sampler slots 0 and 1 still hold the first two rows' samplers, so both binds are real
    // changes, and the second has to find the sampler made for the first.
    Bindings().SetTexture(MetalTextureBindings::kStageFragment, 0, 0, -1, id);
    Bindings().SetTexture(MetalTextureBindings::kStageFragment, 0, 1, -1, id);
    EXPECT_EQ(5u, Bindings().GetSamplerCount());
}

TEST_F(MetalTextureBindingsTest, DepthTexturesCompareAsTheirSamplingModeSays)
{
    // A depth surface's texture (a shadow map's) and a colour texture, set with sampling modes
    // 0 (compare), 2 (as it was) and 1 (plain), in turn.
    const TextureID depthID = TextureID(AllocateTextureIDValue());
    RenderSurfaceBase* surface = device->CreateRenderSurfaceDepth(depthID, 4, 4, 1, 1, 2, 1, 0);
    ASSERT_NE(nullptr, surface);
    const TextureID colourID = Upload(4, 4);
    struct Step
    {
        int mode;
        MTLCompareFunction depth;
    };
    // Greater or equal: Metal's depth is reversed. A colour texture never compares.
    const Step steps[] = {{0, MTLCompareFunctionGreaterEqual}, {2, MTLCompareFunctionGreaterEqual}, {1, MTLCompareFunctionNever}, {2, MTLCompareFunctionNever}};
    // The order matters: mode 2 keeps what the step before it set, so it follows mode 0 once and
    // mode 1 once, and must give greater-or-equal the first time and never the second.
    for (const Step& step : steps)
    {
        for (const TextureID id : {depthID, colourID})
        {
            TextureSamplerParams params {};
            params.dimension = 2, params.filterMode = 1, params.wrapU = params.wrapV = params.wrapW = 1, params.samplingMode = step.mode;
            device->SetTextureParams(id, &params);
            const MTLSamplerState* sampler = Bindings().GetSampler(device->GetTextures().Find(id)->sampler);
            ASSERT_NE(nullptr, sampler);
            EXPECT_EQ(id == depthID ? step.depth : MTLCompareFunctionNever, sampler->descriptor().compareFunction()) << "mode " << step.mode << " texture " << id;
        }
    }
    // This ID isn't in ids, so the surface and then the ID are let go here.
    device->ReleaseRenderSurfaceData(&surface);
    FreeTextureIDValue(depthID);
}

TEST_F(MetalTextureBindingsTest, AnIDWithoutTextureBindsTransparentBlack)
{
    // Allocated but never uploaded to: the ID is non-zero, so it counts as a binding, yet has no
    // texture.
    const TextureID missing = TextureID(AllocateTextureIDValue());
    ASSERT_TRUE(Bindings().SetTexture(MetalTextureBindings::kStageVertex, 1, 1, -1, missing));
    MTLTexture* fallback = Bindings().GetBoundTexture(MetalTextureBindings::kStageVertex, 1);
    ASSERT_NE(nullptr, fallback);
    EXPECT_EQ(4u, fallback->width());
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, fallback->pixelFormat());
    const uint8_t* texels = fallback->standInLevelBytes(0, 0);
    // 4 x 4 texels of 4 bytes make the 64 bytes compared.
    EXPECT_EQ(std::vector<uint8_t>(64, 0), std::vector<uint8_t>(texels, texels + 64));
    const MetalSamplerKey& key = Bindings().GetFallbackTextureEntry().sampler;
    EXPECT_EQ((std::vector<int>{0, 1, 1, 1}), (std::vector<int>{key.filter, key.wrapU, key.wrapV, key.wrapW}));
    FreeTextureIDValue(missing);

    // ID 0 binds nothing at all.
    EXPECT_FALSE(Bindings().SetTexture(MetalTextureBindings::kStageVertex, 2, 2, -1, 0));
    EXPECT_EQ(nullptr, Bindings().GetBoundTexture(MetalTextureBindings::kStageVertex, 2));
}

TEST_F(MetalTextureBindingsTest, AWritableComputeBindingWithAMipBindsOneLevel)
{
    // Five levels, 16, 8, 4, 2 and 1 wide, so level 2 exists and its width tells it from level 0.
    const TextureID id = Upload(16, 16, 5);
    MTLTexture* texture = TextureOfID(id);
    // The one-level view is for writable textures, so a clone with write usage takes the uploaded
    // texture's place under the ID.
    MTLRef<MTLTexture> writable = MTLRef<MTLTexture>::Adopt(CloneTextureWithUsage(*texture, MTLTextureUsageShaderWrite, -1));
    device->RegisterNativeTexture(id, writable.get(), 0);
    ASSERT_TRUE(Bindings().SetTexture(MetalTextureBindings::kStageCompute, 0, -1, 2, id));
    MTLTexture* view = Bindings().GetBoundTexture(MetalTextureBindings::kStageCompute, 0);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(writable.get(), view->parentTexture());
    EXPECT_EQ(1u, view->mipmapLevelCount());
    // The view's level 0 is level 2 of its parent, so its width is 16 >> 2 = 4.
    EXPECT_EQ(2u, view->parentRelativeLevel());
    EXPECT_EQ(4u, view->width());

    // A read binding (no mip) takes the texture itself.
    Bindings().SetTexture(MetalTextureBindings::kStageCompute, 1, -1, -1, id);
    EXPECT_EQ(writable.get(), Bindings().GetBoundTexture(MetalTextureBindings::kStageCompute, 1));

    MTLComputeCommandEncoder* encoder = device->GetComputeEncoder();
    ASSERT_NE(nullptr, encoder);
    Bindings().ApplyBindings(MetalTextureBindings::kStageCompute, 0, *encoder, false);
    EXPECT_EQ("setTextures:withRange: {0,2}", encoder->standInTrace().back());
    device->EndComputeEncoder();
    // Both stage arguments are inclusive, so 0 and 0 empty the compute stage alone.
    Bindings().ResetBindings(0, 0);
    EXPECT_EQ(nullptr, Bindings().GetBoundTexture(MetalTextureBindings::kStageCompute, 0));
}

TEST_F(MetalTextureBindingsTest, SetTexturesTakesTheProgramsBindingRecords)
{
    const TextureID a = Upload(4, 4), b = Upload(4, 4);
    // A record starts with its texture slot and sampler slot: b goes to texture slot 4 and sampler
    // slot 1.
    const GpuTextureBinding records[] = {{0, 0, 2, int32_t(a)}, {4, 1, 2, int32_t(b)}};
    // SetTextures numbers stages differently from the bindings: its 1 is fragment, their 2, and
    // its 0 is vertex, their 1. The second argument is the number of records read.
    device->SetTextures(1, 2, records); // the fragment stage
    EXPECT_EQ(TextureOfID(a), Bindings().GetBoundTexture(MetalTextureBindings::kStageFragment, 0));
    EXPECT_EQ(TextureOfID(b), Bindings().GetBoundTexture(MetalTextureBindings::kStageFragment, 4));
    device->SetTextures(0, 1, records); // the vertex stage
    EXPECT_EQ(TextureOfID(a), Bindings().GetBoundTexture(MetalTextureBindings::kStageVertex, 0));

    // Slots past what a Metal stage has are refused with an error.
    const GpuTextureBinding past[] = {{31, 0, 2, int32_t(a)}};
    // Slots run from 0 to 30, so 31 is the first one refused. Sampler slot 0 is in range, yet the
    // message reports the record as not bound.
    device->SetTextures(1, 1, past);
    expectedErrors.push_back("Metal: texture " + std::to_string(a) + " asks for slot 31 and sampler 0, past the 31 textures and 16 samplers a stage has; not bound");
}
