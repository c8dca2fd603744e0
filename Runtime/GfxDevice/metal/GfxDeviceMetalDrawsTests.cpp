#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    const char* const kDrawShaders = R"(struct VertexIn { float3 position [[attribute(0)]]; };
struct VertexOut { float4 position [[position]]; };
vertex VertexOut vs_main(VertexIn in [[stage_in]]) { VertexOut o; return o; }
fragment half4 fs_main(VertexOut in [[stage_in]]) { return half4(1); }
)";

    class GfxDeviceMetalDrawsTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            if (!featureSets.empty())
            {
                MTLStandInProfile profile;
                profile.featureSets = featureSets;
                profile.sampleCounts = {1, 2, 4, 8};
                UseProfile(profile);
            }
            ASSERT_NE(nullptr, MakeDevice());
            for (int kind : {1, 2})
            {
                programs.push_back(TRELM_NEW(GpuProgramMetal, kMemShader)());
                ASSERT_TRUE(programs.back()->CreateFromSource(kind, kDrawShaders, std::strlen(kDrawShaders), kind == 1 ? "vs_main" : "fs_main"));
            }
            device->GetCommandState().m_Programs[1] = programs[0];
            device->GetCommandState().m_Programs[2] = programs[1];
            MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 8, 8, false));
            d->setUsage(MTLTextureUsageRenderTarget);
            target = MTLRef<MTLTexture>::Adopt(s_Device->newTextureWithDescriptor(d.get()));
            color.texture = target.get();
            color.width = color.height = 8, color.samples = 1, color.colorSurface = true;
            RenderTargetSetup setup;
            setup.color[0] = &color;
            setup.colorCount = 1;
            device->SetRenderTargets(setup);

            VertexChannelsInfo channels;
            std::memset(&channels, 0, sizeof(channels));
            channels.channels[0] = VertexChannelDesc{0, 0, 0, 3};
            declaration = device->GetVertexDeclaration(channels);
            GfxBufferDesc desc;
            desc.size = 12 * 8, desc.target = kGfxBufferTargetVertex, desc.usage = 0;
            vertices = device->CreateBuffer(desc);
            device->UpdateBuffer(vertices, std::vector<uint8_t>(desc.size, 0).data(), 0);
            desc.size = 6 * 2, desc.target = kGfxBufferTargetIndex;
            indices = device->CreateBuffer(desc);
            device->UpdateBuffer(indices, std::vector<uint8_t>(desc.size, 0).data(), 0);
        }
        void TearDown() override
        {
            device->FinishCurrentPass(false);
            device->DeleteBuffer(vertices);
            device->DeleteBuffer(indices);
            device->GetCommandState().m_Programs[1] = device->GetCommandState().m_Programs[2] = nullptr;
            for (GpuProgramMetal* program : programs)
                TRELM_DELETE(program, kMemShader);
            MetalDeviceTestFixture::TearDown();
        }
        std::vector<std::string> Draws() const
        {
            std::vector<std::string> draws;
            for (const std::string& call : device->GetCommandState().m_RenderEncoder->standInTrace())
                if (call.rfind("draw", 0) == 0)
                    draws.push_back(call);
            return draws;
        }

        // The device profile's feature sets (empty: the fixture's).
        std::vector<uint32_t> featureSets;
        std::vector<GpuProgramMetal*> programs;
        MTLRef<MTLTexture> target;
        RenderSurfaceMetal color;
        VertexDeclaration* declaration = nullptr;
        GfxBuffer* vertices = nullptr;
        GfxBuffer* indices = nullptr;
    };
}

TEST_F(GfxDeviceMetalDrawsTest, RangesBecomeMetalDrawsAndCount)
{
    const VertexStreamSource stream{vertices, 0, 12};
    struct Case
    {
        int topology;
        uint32_t indexCount, vertexCount, instances;
        uint64_t primitives;
    };
    const Case cases[] = {
        {kPrimitiveTriangles, 6, 8, 0, 2},      // instance count 0 draws one instance
        {kPrimitiveTriangleStrip, 2, 2, 1, 0},  // a strip of two indices has no triangle
        {kPrimitiveQuads, 4, 4, 3, 6},
        {kPrimitiveLineStrip, 0, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        const GfxDeviceStats before = device->GetFrameStats();
        DrawBuffersRange range;
        range.topology = c.topology, range.indexCount = c.indexCount, range.vertexCount = c.vertexCount, range.instanceCount = c.instances;
        device->DrawBuffers(indices, 2, &stream, 1, &range, 1, declaration);
        const GfxDeviceStats& after = device->GetFrameStats();
        EXPECT_EQ(before.drawCalls + 1, after.drawCalls) << c.topology;
        EXPECT_EQ(before.batches + 1, after.batches);
        EXPECT_EQ(before.primitives + c.primitives, after.primitives) << c.topology;
        EXPECT_EQ(before.vertices + uint64_t(std::max(c.instances, 1u)) * c.vertexCount, after.vertices);
    }
    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(4u, draws.size());
    EXPECT_EQ(0u, draws[0].find("drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:baseVertex:baseInstance: 3 6 0 "));
    EXPECT_NE(std::string::npos, draws[0].find(" 1 0 0")) << draws[0];
    EXPECT_EQ(0u, draws[2].find("drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:baseVertex:baseInstance: 3 4 0 "))
        << "quads are drawn as triangle lists";
    // The stream sits after the program's own buffers, at its offset.
    EXPECT_EQ(static_cast<BufferMetal*>(vertices)->GetAllocation().buffer.get(),
        device->GetCommandState().m_RenderEncoder->standInState().vertexBuffers[device->GetCommandState().m_FirstVertexBuffer].buffer.get());
}

TEST_F(GfxDeviceMetalDrawsTest, DrawsWithoutGeometryOrDeclaration)
{
    DrawBuffersRange range;
    range.vertexCount = 3;
    device->DrawBuffers(nullptr, 0, nullptr, 0, &range, 1, nullptr); // no declaration: nothing
    EXPECT_EQ(0u, device->GetFrameStats().drawCalls);
    device->DrawNullGeometry(kPrimitiveTriangles, 3, 2);
    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(0u, draws[0].find("drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 0 3 2"));
    EXPECT_EQ(1u, device->GetFrameStats().drawCalls);

    // Indexed, from the first index on: the offset counts index bytes.
    device->DrawIndexedNullGeometry(kPrimitiveTriangles, indices, 3, 0, 2);
    const std::vector<std::string> indexed = Draws();
    ASSERT_EQ(2u, indexed.size());
    const std::string offset = " " + std::to_string(static_cast<BufferMetal*>(indices)->GetAllocation().offset + 4) + " 1 0 0";
    EXPECT_NE(std::string::npos, indexed[1].find(offset)) << indexed[1];
}

namespace
{
    // A device without draw-indirect support (no GPU family 3 v1).
    class GfxDeviceMetalCPUIndirectTest : public GfxDeviceMetalDrawsTest
    {
    protected:
        GfxDeviceMetalCPUIndirectTest() { featureSets = {0, 1, 2, 3, 5, 6, 7}; }
    };
}

// Arguments a dispatch writes are read only once the GPU has run it.
TEST_F(GfxDeviceMetalCPUIndirectTest, ArgumentsWrittenByADispatchAreReadAfterIt)
{
    ASSERT_FALSE(GetGraphicsCaps().metal.hasDrawIndirect);
    MTLStandInRegisterKernel("write_args", [](const MTLKernelInvocation& invocation) {
        const uint32_t words[3] = {3, 2, 1}; // vertex count, instances, first vertex
        std::memcpy(invocation.buffers[0] + 4, words, sizeof(words));
    });
    GfxBufferDesc desc;
    desc.size = 16, desc.target = 0x10, desc.usage = 0, desc.id = 77;
    GfxBuffer* arguments = device->CreateBuffer(desc);
    device->UpdateBuffer(arguments, std::vector<uint8_t>(16, 0).data(), 0);
    const char* const source = "kernel void write_args(device uint* args [[buffer(0)]], uint id [[thread_position_in_grid]]) {}\n";
    NSError* error = nullptr;
    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(s_Device->newLibraryWithSource(source, nullptr, &error));
    ASSERT_TRUE(library);
    MTLRef<MTLFunction> function = MTLRef<MTLFunction>::Adopt(library->newFunctionWithName("write_args"));
    MTLRef<MTLComputePipelineState> pipeline = MTLRef<MTLComputePipelineState>::Adopt(s_Device->newComputePipelineStateWithFunction(function.get(), &error));
    ASSERT_TRUE(pipeline);
    MTLComputeCommandEncoder* compute = device->GetComputeEncoder();
    ASSERT_NE(nullptr, compute);
    const MetalBufferAllocation& allocation = static_cast<BufferMetal*>(arguments)->GetAllocation();
    compute->setComputePipelineState(pipeline.get());
    compute->setBuffer(allocation.buffer.get(), allocation.offset, 0);
    compute->dispatchThreadgroups(MTLSize{1, 1, 1}, MTLSize{1, 1, 1});
    device->EndComputeEncoder();

    const VertexStreamSource stream{vertices, 0, 12};
    device->DrawBuffersIndirect(nullptr, &stream, 1, declaration, kPrimitiveTriangles, 77, 0);
    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ("drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 1 3 2 0", draws[0]);
    EXPECT_EQ(2u, device->GetFrameStats().primitives) << "two instances of one triangle";

    // An id without a compute buffer draws nothing.
    device->DrawBuffersIndirect(nullptr, &stream, 1, declaration, kPrimitiveTriangles, 78, 0);
    EXPECT_EQ(1u, Draws().size());
    // Without geometry the same arguments draw the same (on the encoder the wait opened anew).
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, 77, 0);
    EXPECT_EQ(std::vector<std::string>{"drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 1 3 2 0"}, Draws());
    EXPECT_EQ(4u, device->GetFrameStats().primitives);
    device->DeleteBuffer(arguments);
    MTLStandInRegisterKernel("write_args", MTLStandInKernel());
}
