// The drawn clear on the stand-in: a clear inside an open pass is rasterised by the clear
// programs' CPU kernels, touches only what its flags name, and leaves the device as it found it.

#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/DynamicVBOHooks.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <cstring>
#include <thread>
#include <vector>

namespace
{
    // Checks clears made while a render pass is open, by reading texels back from an 8x8 colour
    // and depth-stencil pair. The fixture builds the device and surfaces; a test then opens a pass
    // whose load leaves known values, clears with chosen flags, finishes and compares. An encoder
    // still open after the clear means the clear was drawn; a closed one means it was left to the
    // next pass's load, and the test opens that pass itself. Finish has to run before At, since it
    // commits and waits for the GPU.
    const char* const kMaterialShaders = R"(struct VertexIn { float3 position [[attribute(0)]]; };
struct VertexOut { float4 position [[position]]; };
vertex VertexOut material_vs(VertexIn in [[stage_in]]) { VertexOut o; return o; }
fragment half4 material_fs(VertexOut in [[stage_in]]) { return half4(1); }
)";

    // The same bits ClearWithDraw reads from its flags: 1 colour, 2 depth, 4 stencil.
    constexpr uint32_t kColor = 1, kDepth = 2, kStencil = 4;
    const ColorRGBAf kRed(1, 0, 0, 1);
    const ColorRGBAf kGreen(0, 1, 0, 1);

    // Owns the surfaces and the programs made by BindMaterial, and gives every test the same
    // start: one colour target, a depth surface, and a viewport over all 64 texels.
    class GfxDeviceMetalClearTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            GfxDeviceMetalPlatformHooks hooks = GetGfxDeviceMetalPlatformHooks();
            hooks.vertexFormatForChannel = [](const VertexChannelDesc& channel) {
                // The low four bits of the dimension pick the component count: dimension 4 gives
                // 27 + 4 = 31, Float4 in Metal's enum. Any other channel format gives 0, the
                // invalid format.
                return channel.format == 0 ? MTLVertexFormat(27 + (channel.dimension & 0xF)) : MTLVertexFormat(0); // Float .. Float4
            };
            SetGfxDeviceMetalPlatformHooks(hooks);
            InstallDynamicVBO();
            ASSERT_NE(nullptr, MakeDevice());
            color = device->CreateRenderSurfaceColor(TextureID(0), 8, 8, 1, 1, 2, int(kFormatRGBA8_UNorm), 0);
            depth = device->CreateRenderSurfaceDepth(TextureID(0), 8, 8, 1, 1, 2, 2, 0);
            ASSERT_NE(nullptr, Metal(color).texture);
            ASSERT_NE(nullptr, Metal(depth).texture);
            RenderTargetSetup setup;
            setup.color[0] = color;
            setup.depth = depth;
            setup.colorCount = 1;
            device->SetRenderTargets(setup);
            // The clear's quad fills the viewport, so only a viewport of the full 8x8 lets it
            // reach each texel.
            device->SetViewport(RectInt{0, 0, 8, 8});
        }
        void TearDown() override
        {
            // Pending work is ended and waited for before anything it uses is freed.
            device->FinishCurrentPass(false);
            device->Commit(GfxDeviceMetalBase::kCommitWaitCompleted);
            // Slots 1 and 2 are the ones BindMaterial fills. They are emptied before the loop
            // deletes the programs, or the device would keep dangling pointers.
            device->GetCommandState().m_Programs[1] = device->GetCommandState().m_Programs[2] = nullptr;
            for (GpuProgramMetal* program : programs)
                TRELM_DELETE(program, kMemShader);
            device->ReleaseRenderSurfaceData(&color);
            device->ReleaseRenderSurfaceData(&depth);
            ReleaseAllDynamicBuffers(*device);
            MTLStandInSetFaults({});
            MetalDeviceTestFixture::TearDown();
        }
        static RenderSurfaceMetal& Metal(RenderSurfaceBase* surface) { return *static_cast<RenderSurfaceMetal*>(surface); }

        // Red, engine depth 0.25 (Metal 0.75) and stencil 7 on load, then the pass open.
        void OpenClearedPass()
        {
            // No pass is open yet, so this clear waits and becomes the load of the pass the next
            // line opens.
            device->Clear(kColor | kDepth | kStencil, kRed, 0.25f, 7);
            device->EnsureRenderEncoder();
            // A failed ASSERT in a helper leaves only the helper; the calling test runs on.
            ASSERT_TRUE(device->GetCommandState().m_RenderEncoder);
        }
        void Finish()
        {
            device->FinishCurrentPass(true);
            device->Commit(GfxDeviceMetalBase::kCommitWaitCompleted);
        }
        struct Texel
        {
            // Blue comes first: index 1 is green and 2 is red, as the tests read it.
            uint8_t bgra[4];
            float depth;
            uint8_t stencil;
        };
        Texel At(int x, int y) const
        {
            Texel t;
            const MTLTexture* c = Metal(color).texture;
            std::memcpy(t.bgra, c->standInLevelBytes(0, 0) + (NSUInteger(y) * c->width() + NSUInteger(x)) * 4, 4);
            // Eight bytes a texel: a float depth, then the stencil byte at offset 4. Texel (3, 5)
            // is number 5 * 8 + 3 = 43, so its depth starts at byte 344.
            const uint8_t* d = Metal(depth).texture->standInLevelBytes(0, 0) + (NSUInteger(y) * 8 + NSUInteger(x)) * 8;
            std::memcpy(&t.depth, d, 4);
            t.stencil = d[4];
            return t;
        }
        // A material's program pair with a 64-byte constant buffer at vertex buffer 1, bound.
        uint64_t BindMaterial(GpuProgramParametersHolder& holder)
        {
            // Kind 1 is the vertex program and 2 the fragment program. The order counts: the last
            // two entries are bound as that pair below.
            for (int kind : {1, 2})
            {
                programs.push_back(TRELM_NEW(GpuProgramMetal, kMemShader)());
                EXPECT_TRUE(programs.back()->CreateFromSource(kind, kMaterialShaders, std::strlen(kMaterialShaders), kind == 1 ? "material_vs" : "material_fs"));
            }
            CreateGpuProgramParameters(holder);
            const int buffer = holder.Get()->AddConstantBuffer("MaterialGlobals", 64, 1);
            holder.Get()->AddValueParam("_Tint", 0, 0, kGpuValueFloat, 1, 4, buffer, kGpuValueNotMatrix, -1, nullptr);
            holder.Get()->Finalize();
            GpuProgram* bound[6] = {nullptr, programs[programs.size() - 2], programs.back()};
            const void* parameters[6] = {nullptr, holder.Get()};
            device->SetShadersThreadable(bound, parameters, nullptr);
            // Size in the high half, name id in the low: 64 bytes and id 5 give 0x4000000005. The
            // cast to uint32_t keeps a negative id from spreading its sign bits over the size.
            const uint64_t key = uint64_t(64) << 32 | uint32_t(holder.Get()->GetConstantBuffers()[0].nameID);
            std::vector<uint8_t> bytes(64);
            // The values run 1, 4, 7 up to 190 without repeating, so a shifted, zeroed or swapped
            // byte shows in the comparison.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = uint8_t(3 * i + 1);
            device->UpdateConstantBuffer(ConstantBufferID(key), bytes.data(), bytes.size());
            return key;
        }

        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        std::vector<GpuProgramMetal*> programs;
    };
}

// Each flag clears its own attachment to the clear colour, the far depth (Metal 0) or stencil
// 0; the others keep what the pass loaded.
TEST_F(GfxDeviceMetalClearTest, AClearInsideAPassDrawsOnlyWhatItsFlagsName)
{
    struct Case
    {
        uint32_t flags;
        uint8_t green, red;
        float depth;
        uint8_t stencil;
    };
    const Case cases[] = {
        {kColor, 255, 0, 0.75f, 7},
        {kDepth, 0, 255, 0.0f, 7},
        {kStencil, 0, 255, 0.75f, 0},
        {kColor | kDepth | kStencil, 255, 0, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        // Each case opens its own pass, so nothing cleared by the last case carries over.
        OpenClearedPass();
        // Depth 0.5 and stencil 3 must not show up in the results: the drawn clear takes only the
        // flags and the colour, and writes far depth and zero.
        device->Clear(c.flags, kGreen, 0.5f, 3);
        EXPECT_TRUE(device->GetCommandState().m_RenderEncoder) << "the pass stays open";
        Finish();
        // Two opposite corners and an inner texel: a quad that stopped short of the target's edge
        // would miss a corner.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 7}, std::pair{3, 5}})
        {
            const Texel t = At(x, y);
            EXPECT_EQ(c.green, t.bgra[1]) << c.flags << " at " << x << "," << y;
            EXPECT_EQ(c.red, t.bgra[2]) << c.flags;
            EXPECT_EQ(255, t.bgra[3]) << c.flags;
            EXPECT_FLOAT_EQ(c.depth, t.depth) << c.flags;
            EXPECT_EQ(c.stencil, t.stencil) << c.flags;
        }
    }
    const MetalClearPrograms& clear = device->GetClearPrograms();
    ASSERT_NE(nullptr, clear.vertex);
    ASSERT_NE(nullptr, clear.fragment);
    // Attributes 0 and 3 of the shader set bits 0 and 3: 1 + 8 = 9.
    EXPECT_EQ(9u, clear.vertex->GetVertexInputMask());
    EXPECT_EQ(3, clear.vertex->GetAttributeIndex(3));
    EXPECT_EQ(std::string(MetalClearPrograms::kLabel), clear.fragment->GetLabel());
    ASSERT_EQ(1u, clear.vertexParameters.Get()->GetConstantBuffers().size());
    EXPECT_EQ(128, clear.vertexParameters.Get()->GetConstantBuffers()[0].size);
    EXPECT_EQ(64, clear.vertexParameters.Get()->GetBuiltin(kGpuBuiltinMatrixVP).index);
}

// States, programs, matrices and the bound programs' constant bytes read the same after the
// drawn clear as before it.
TEST_F(GfxDeviceMetalClearTest, TheDeviceIsAsBeforeAfterADrawnClear)
{
    GpuProgramParametersHolder material;
    const uint64_t key = BindMaterial(material);
    GfxBlendState blend;
    blend.targets[0].srcColor = kBlendSrcAlpha, blend.targets[0].dstColor = kBlendOneMinusSrcAlpha;
    GfxDepthState depthState;
    // The depth compare, cull mode, stencil reference and wireframe set here all differ from what
    // ClearWithDraw sets, so a missed restore of one of them shows.
    depthState.depthWrite = false, depthState.depthFunc = kCompareLess;
    GfxStencilState stencil;
    stencil.enabled = true, stencil.frontCompare = kCompareEqual;
    GfxRasterState raster;
    raster.cullMode = CullMode::Front;
    device->SetBlendState(device->CreateBlendState(blend));
    device->SetDepthState(device->CreateDepthState(depthState));
    device->SetStencilState(device->CreateStencilState(stencil), 5);
    device->SetRasterState(device->CreateRasterState(raster));
    device->SetWireframe(true);
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    OpenClearedPass();

    MetalCommandState& c = device->GetCommandState();
    // A copy, while c refers to the live state and changes with it.
    const MetalCommandState before = c;
    MetalBufferBindings& bindings = device->GetBufferBindings();
    // The bytes are copied out, as the clear registers its own blocks in the same bindings.
    const std::vector<uint8_t> bytesBefore(bindings.GetConstantBufferBytes(bindings.FindConstantBuffer(key)),
        bindings.GetConstantBufferBytes(bindings.FindConstantBuffer(key)) + 64);
    const Matrix4x4f deviceProjection = device->GetDeviceProjectionMatrix();

    device->Clear(kColor, kGreen, 1.0f, 0);
    ASSERT_TRUE(c.m_RenderEncoder);
    EXPECT_EQ(before.m_BlendState, c.m_BlendState);
    EXPECT_EQ(before.m_DepthState, c.m_DepthState);
    EXPECT_EQ(before.m_StencilState, c.m_StencilState);
    EXPECT_EQ(5, c.m_StencilRef);
    EXPECT_EQ(before.m_RasterState, c.m_RasterState);
    EXPECT_TRUE(c.m_Wireframe);
    EXPECT_EQ(0, std::memcmp(before.m_Programs, c.m_Programs, sizeof(c.m_Programs)));
    EXPECT_EQ(0, std::memcmp(before.m_ProgramParams, c.m_ProgramParams, sizeof(c.m_ProgramParams)));
    EXPECT_EQ(0, std::memcmp(&world, &device->GetWorldMatrix(), sizeof(world)));
    EXPECT_EQ(0, std::memcmp(&view, &device->GetViewMatrix(), sizeof(view)));
    EXPECT_EQ(0, std::memcmp(&projection, &device->GetProjectionMatrix(), sizeof(projection)));
    EXPECT_EQ(0, std::memcmp(&deviceProjection, &device->GetDeviceProjectionMatrix(), sizeof(deviceProjection)));
    // Looked up by key again, because registering anew may give another index; a negative one
    // means not found.
    const int registration = bindings.FindConstantBuffer(key);
    ASSERT_GE(registration, 0) << "the material's buffer is registered again";
    EXPECT_EQ(bytesBefore, std::vector<uint8_t>(bindings.GetConstantBufferBytes(registration), bindings.GetConstantBufferBytes(registration) + 64));
    EXPECT_EQ(before.m_FirstVertexBuffer, c.m_FirstVertexBuffer);
    Finish();
    // The comparisons above would also pass had nothing been drawn; the green texel rules that
    // out.
    EXPECT_EQ(255, At(4, 4).bgra[1]) << "the clear was drawn";
}

// Without clear programs (the library does not compile) the pass ends and the next one clears
// on load, keeping what the flags do not name; once they compile, clears are drawn again.
TEST_F(GfxDeviceMetalClearTest, WithoutClearProgramsTheNextPassClearsOnLoad)
{
    MTLStandInFaults faults;
    faults.compileError = "no compiler here";
    MTLStandInSetFaults(faults);
    // Capturing starts before the clear that tries to compile, so the error text is in it.
    ConsoleCapture console;
    OpenClearedPass();
    device->Clear(kColor, kGreen, 1.0f, 0);
    EXPECT_FALSE(device->GetCommandState().m_RenderEncoder) << "the pass ended";
    EXPECT_FALSE(device->EnsureClearPrograms());
    // The load of this pass carries out the clear that could not be drawn.
    device->EnsureRenderEncoder();
    Finish();
    EXPECT_EQ(255, At(2, 2).bgra[1]);
    EXPECT_FLOAT_EQ(0.75f, At(2, 2).depth) << "depth loaded, not cleared";
    EXPECT_EQ(7, At(2, 2).stencil);
    EXPECT_NE(std::string::npos, console.Text().find("no compiler here"));

    // No reset of the programs is needed: the vertex pointer is still null, so the next clear
    // compiles them.
    MTLStandInSetFaults({});
    OpenClearedPass();
    device->Clear(kColor, kGreen, 1.0f, 0);
    EXPECT_TRUE(device->GetCommandState().m_RenderEncoder) << "drawn inside the pass";
    Finish();
    EXPECT_EQ(255, At(2, 2).bgra[1]);
}

// Without the mesh layer's dynamic VBO there is no immediate mode to draw with: the clear
// happens on the next pass's load instead of being lost.
TEST_F(GfxDeviceMetalClearTest, WithoutADynamicVBOTheNextPassClearsOnLoad)
{
    // Empty hooks leave GetDynamicVBO with nothing to return, so ClearWithDraw gives up before it
    // changes any state.
    SetDynamicVBOHooks(DynamicVBOHooks());
    OpenClearedPass();
    device->Clear(kColor, kGreen, 1.0f, 0);
    EXPECT_FALSE(device->GetCommandState().m_RenderEncoder) << "the pass ended";
    device->EnsureRenderEncoder();
    Finish();
    // The hooks live outside the device object, so they are put back before the test ends.
    InstallDynamicVBO();
    EXPECT_EQ(255, At(2, 2).bgra[1]);
    EXPECT_FLOAT_EQ(0.75f, At(2, 2).depth);
}

// A render thread of its own draws the clear through its own dynamic buffers, as the threaded
// client's worker does.
TEST_F(GfxDeviceMetalClearTest, ADrawnClearOnAnotherThread)
{
    std::thread render([&] {
        OpenClearedPass();
        device->Clear(kColor | kStencil, kGreen, 1.0f, 0);
        EXPECT_TRUE(device->GetCommandState().m_RenderEncoder);
        Finish();
    });
    // Joined before the texels are read, so they are complete and the reads cannot race.
    render.join();
    EXPECT_EQ(255, At(5, 1).bgra[1]);
    EXPECT_EQ(0, At(5, 1).stencil);
    EXPECT_FLOAT_EQ(0.75f, At(5, 1).depth);
}
