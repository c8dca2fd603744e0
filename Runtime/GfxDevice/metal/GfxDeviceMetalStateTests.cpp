/*
 * Checks what a draw's set-up sends to the Metal render encoder: which state calls are made, with
 * which values, and which are left out when nothing changed. The fixture binds a vertex and a
 * fragment program and 8x8 colour and depth targets, then opens a render encoder, so a test can go
 * straight to setting state on the device. DrawStateCalls runs SetupDrawState and returns the
 * encoder calls it added; Has searches them by prefix, and BoundDepthStencil reads the state
 * object left on the encoder. The device holds pointers to the fixture's programs and surfaces, so
 * tear-down ends the pass before those go.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalPipelines.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Both entry points are in one source, so the two programs are created from the same string
    // and differ in kind and function name.
    const char* const kStateShaders = R"(struct VertexOut { float4 position [[position]]; };
vertex VertexOut vs_main() { VertexOut o; return o; }
fragment half4 fs_main(VertexOut in [[stage_in]]) { return half4(1); }
)";

    class GfxDeviceMetalStateTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
            // The kind is also the index into m_Programs below: programs[0], built from vs_main,
            // goes to slot 1 and programs[1], built from fs_main, to slot 2.
            for (int kind : {1, 2})
            {
                programs.push_back(TRELM_NEW(GpuProgramMetal, kMemShader)());
                ASSERT_TRUE(programs.back()->CreateFromSource(kind, kStateShaders, std::strlen(kStateShaders), kind == 1 ? "vs_main" : "fs_main"));
            }
            device->GetCommandState().m_Programs[1] = programs[0];
            device->GetCommandState().m_Programs[2] = programs[1];
            color.texture = Texture(MTLPixelFormatBGRA8Unorm);
            depth.texture = Texture(MTLPixelFormatDepth32Float_Stencil8);
            for (RenderSurfaceMetal* surface : {&color, &depth})
                surface->width = surface->height = 8, surface->samples = 1;
            color.colorSurface = true;
            depth.colorSurface = false;
            RenderTargetSetup setup;
            setup.color[0] = &color;
            setup.colorCount = 1;
            setup.depth = &depth;
            device->SetRenderTargets(setup);
            // Comes after SetRenderTargets, so that the encoder is opened on these targets.
            // DrawStateCalls uses m_RenderEncoder without a null check and relies on it being
            // open.
            device->EnsureRenderEncoder();
        }
        void TearDown() override
        {
            // The pass ends while its programs and textures still exist, and the program slots are
            // cleared before the programs are deleted, so the command state keeps no dangling
            // pointers. The textures' references are given up last, after the base fixture's
            // tear-down.
            device->FinishCurrentPass(false);
            device->GetCommandState().m_Programs[1] = device->GetCommandState().m_Programs[2] = nullptr;
            for (GpuProgramMetal* program : programs)
                TRELM_DELETE(program, kMemShader);
            MetalDeviceTestFixture::TearDown();
            for (MTLTexture* texture : textures)
                texture->release();
        }
        MTLTexture* Texture(MTLPixelFormat format)
        {
            MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, 8, 8, false));
            d->setUsage(MTLTextureUsageRenderTarget);
            // A "new" method returns an owned reference; the vector holds it until TearDown
            // releases it.
            textures.push_back(s_Device->newTextureWithDescriptor(d.get()));
            return textures.back();
        }
        // The state calls a draw's set-up made on the encoder.
        std::vector<std::string> DrawStateCalls(bool* ok = nullptr)
        {
            MTLRenderCommandEncoder* encoder = device->GetCommandState().m_RenderEncoder.get();
            // The trace keeps growing while the encoder lives, so its length is noted first and
            // only later entries are returned: with 12 entries before and 15 after, the result is
            // the last 3.
            const size_t before = encoder->standInTrace().size();
            metal::PipeKey key;
            const bool made = device->SetupDrawState(nullptr, nullptr, 0, false, key);
            if (ok != nullptr)
                *ok = made;
            std::vector<std::string> calls(encoder->standInTrace().begin() + long(before), encoder->standInTrace().end());
            return calls;
        }
        static bool Has(const std::vector<std::string>& calls, const std::string& prefix)
        {
            // rfind with position 0 matches at the start of the call only. "setCullMode:"
            // therefore finds the call with whatever value, while "setCullMode: 2" asks for the
            // value as well.
            return std::any_of(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
        }
        const MTLDepthStencilDescriptor* BoundDepthStencil() const
        {
            // Null when no depth-stencil state has been set on the encoder. The descriptor belongs
            // to the state object, so the pointer is good for as long as that object lives.
            MTLDepthStencilState* state = device->GetCommandState().m_RenderEncoder->standInState().depthStencil.get();
            return state != nullptr ? &state->descriptor() : nullptr;
        }

        std::vector<GpuProgramMetal*> programs;
        std::vector<MTLTexture*> textures;
        // The render target setup points at these members, so a change to their flags is seen by
        // the next pass that is opened on them.
        RenderSurfaceMetal color, depth;
    };
}

TEST_F(GfxDeviceMetalStateTest, ADrawSendsOnlyWhatChanged)
{
    GfxRasterState raster;
    device->SetRasterState(device->CreateRasterState(raster));
    bool ok = false;
    const std::vector<std::string> first = DrawStateCalls(&ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(Has(first, "setRenderPipelineState:"));
    EXPECT_TRUE(Has(first, "setDepthStencilState:"));
    EXPECT_TRUE(Has(first, "setStencilReferenceValue: 0"));
    // The trace prints Metal's own enum values: 2 is MTLCullModeBack, which is what a default
    // GfxRasterState gives.
    EXPECT_TRUE(Has(first, "setCullMode: 2"));
    EXPECT_EQ(std::vector<std::string>{}, DrawStateCalls()) << "nothing changed since";

    // The stencil reference alone marks the state dirty and is sent again.
    device->SetStencilState(nullptr, 3);
    const std::vector<std::string> reference = DrawStateCalls();
    EXPECT_TRUE(Has(reference, "setStencilReferenceValue: 3"));
    EXPECT_FALSE(Has(reference, "setRenderPipelineState:"));
    EXPECT_FALSE(Has(reference, "setCullMode:"));
}

// State set behind the device's back (a plug-in's drawing) is sent again after InvalidateState.
TEST_F(GfxDeviceMetalStateTest, AnInvalidatedStateIsSentAgain)
{
    // No state is changed between the two draws that follow, so the empty second list shows
    // everything was already sent. Whatever appears after InvalidateState is then due to that call
    // alone.
    GfxRasterState raster;
    device->SetRasterState(device->CreateRasterState(raster));
    device->SetStencilState(nullptr, 2);
    DrawStateCalls();
    ASSERT_EQ(std::vector<std::string>{}, DrawStateCalls());
    device->InvalidateState();
    const std::vector<std::string> again = DrawStateCalls();
    EXPECT_TRUE(Has(again, "setRenderPipelineState:"));
    EXPECT_TRUE(Has(again, "setDepthStencilState:"));
    EXPECT_TRUE(Has(again, "setStencilReferenceValue: 2")) << "the reference last set";
    EXPECT_TRUE(Has(again, "setCullMode:"));
}

TEST_F(GfxDeviceMetalStateTest, DepthComparesTurnRoundAndStencilComparesDoNot)
{
    GfxDepthState depthDesc;
    depthDesc.depthFunc = kCompareLessEqual;
    depthDesc.depthWrite = true;
    GfxStencilState stencilDesc;
    stencilDesc.enabled = true;
    // The two masks differ, so exchanging read and write would show. The operation codes map by
    // value: pass 2 becomes Replace, fail 1 becomes Zero and depth fail 7 becomes DecrementWrap.
    stencilDesc.readMask = 0x0F;
    stencilDesc.writeMask = 0xF0;
    stencilDesc.frontCompare = kCompareLessEqual, stencilDesc.frontPass = 2, stencilDesc.frontFail = 1, stencilDesc.frontDepthFail = 7;
    stencilDesc.backCompare = 0;
    device->SetDepthState(device->CreateDepthState(depthDesc));
    device->SetStencilState(device->CreateStencilState(stencilDesc), 5);
    DrawStateCalls();
    const MTLDepthStencilDescriptor* bound = BoundDepthStencil();
    ASSERT_NE(nullptr, bound);
    // The depth compare is mirrored, LessEqual becoming GreaterEqual, as a depth buffer with
    // larger values nearer needs. Stencil values have no such direction, so the same LessEqual
    // passes through unchanged below.
    EXPECT_EQ(MTLCompareFunctionGreaterEqual, bound->depthCompareFunction());
    EXPECT_TRUE(bound->isDepthWriteEnabled());
    ASSERT_NE(nullptr, bound->frontFaceStencil());
    EXPECT_EQ(MTLCompareFunctionLessEqual, bound->frontFaceStencil()->stencilCompareFunction());
    EXPECT_EQ(MTLStencilOperationReplace, bound->frontFaceStencil()->depthStencilPassOperation());
    EXPECT_EQ(MTLStencilOperationZero, bound->frontFaceStencil()->stencilFailureOperation());
    EXPECT_EQ(MTLStencilOperationDecrementWrap, bound->frontFaceStencil()->depthFailureOperation());
    EXPECT_EQ(0x0Fu, bound->frontFaceStencil()->readMask());
    EXPECT_EQ(0xF0u, bound->frontFaceStencil()->writeMask());
    EXPECT_EQ(nullptr, bound->backFaceStencil()) << "compare code 0: no back face";
    EXPECT_EQ("DepthState", bound->label());

    // The same states again give the cached object.
    MTLDepthStencilState* cached = device->GetCommandState().m_RenderEncoder->standInState().depthStencil.get();
    // Another depth state is bound in between, so the last draw really has to look the first one
    // up again. The stencil state stays set throughout and is part of what must match.
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    DrawStateCalls();
    device->SetDepthState(device->CreateDepthState(depthDesc));
    DrawStateCalls();
    EXPECT_EQ(cached, device->GetCommandState().m_RenderEncoder->standInState().depthStencil.get());
}

TEST_F(GfxDeviceMetalStateTest, ADepthlessTargetGetsOnlyTheStencilReference)
{
    // The flag is changed between passes: the old encoder is ended first, and the next one is
    // opened with the depth surface already marked.
    device->FinishCurrentPass(true);
    depth.flags |= 0x40;
    device->EnsureRenderEncoder();
    device->SetStencilState(nullptr, 9);
    const std::vector<std::string> calls = DrawStateCalls();
    EXPECT_FALSE(Has(calls, "setDepthStencilState:"));
    EXPECT_TRUE(Has(calls, "setStencilReferenceValue: 9"));
    // Cleared again so that TearDown finds the surface as SetUp made it.
    depth.flags &= ~0x40u;
}

TEST_F(GfxDeviceMetalStateTest, RasterStateBecomesEncoderCalls)
{
    GfxRasterState raster;
    raster.cullMode = CullMode::Back;
    raster.depthBias = 2;
    raster.slopeDepthBias = 1.5f;
    raster.depthClip = false;
    device->SetRasterState(device->CreateRasterState(raster));
    device->SetGlobalDepthBias(0.5f, 1.0f);
    device->SetForceCullMode(CullMode::Off);
    device->SetWireframe(true);
    device->SetInvertCulling(true);
    const std::vector<std::string> calls = DrawStateCalls();
    EXPECT_TRUE(Has(calls, "setCullMode: 0")) << "a forced mode wins over the raster state";
    EXPECT_TRUE(Has(calls, "setFrontFacingWinding: 1"));
    // The global values are added to the raster state's and the sums negated, in line with the
    // mirrored depth compare: bias -(2 + 1.0) = -3 and slope -(1.5 + 0.5) = -2. The first argument
    // of SetGlobalDepthBias is thus the slope part.
    EXPECT_TRUE(Has(calls, "setDepthBias:slopeScale:clamp: -3 -2 0"));
    // 1 is MTLDepthClipModeClamp, the result of depthClip being false; the fill mode of 1 below is
    // MTLTriangleFillModeLines, for wireframe.
    EXPECT_TRUE(Has(calls, "setDepthClipMode: 1"));
    EXPECT_TRUE(Has(calls, "setTriangleFillMode: 1"));

    // Inverting the projection turns the winding back.
    device->SetInvertProjectionMatrix(true);
    // Two inversions cancel: inverted culling alone gave winding 1 (counter-clockwise), and the
    // inverted projection takes it back to 0 (clockwise).
    EXPECT_TRUE(Has(DrawStateCalls(), "setFrontFacingWinding: 0"));
    device->SetInvertProjectionMatrix(false);
}

// Without a pipeline nothing reaches the encoder, and the state stays to be sent.
TEST_F(GfxDeviceMetalStateTest, ADrawWithoutAPipelineSendsNothing)
{
    MTLStandInFaults faults;
    // SetUp makes no draw, so the first draw below has to create a pipeline and meets this fault.
    faults.nilPipelines = 1;
    MTLStandInSetFaults(faults);
    device->SetStencilState(nullptr, 4);
    bool ok = true;
    EXPECT_EQ(std::vector<std::string>{}, DrawStateCalls(&ok));
    EXPECT_FALSE(ok);
    // The dirty flag outlives the failed draw, which is how reference 4 still reaches the encoder
    // with the next draw that gets a pipeline.
    EXPECT_TRUE(device->GetCommandState().m_DepthStencilDirty);
    // A key that builds (another blend state) sends the state kept.
    device->SetBlendState(device->CreateBlendState(GfxBlendState()));
    const std::vector<std::string> calls = DrawStateCalls(&ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Has(calls, "setStencilReferenceValue: 4"));
}
