/*
 * Checks the Metal device's draws by what reaches the encoder and by what the frame statistics
 * count. The fixture makes a device, a vertex and a fragment program, an 8 × 8 target, a
 * declaration and two small buffers; a test then changes state, draws, and reads back the
 * encoder's trace, its bound state or the draws recorded in the last render pass. Tests that
 * compare several modes finish the pass between them, so that the last pass holds one mode's
 * draws. Kernels and stereo modes set by a test are put back at its end.
 */
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLDescriptors.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DrawBatchRecord.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Both programs are compiled from this one source and told apart by entry point. The single
    // float3 attribute fits the 12-byte stride the tests use for their vertex stream.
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
            // The profile has to be in place before MakeDevice, so that the device's capabilities
            // are those of the listed feature sets.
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
                // Stored before it is compiled, so TearDown deletes the program even when the
                // assertion below ends SetUp early.
                programs.push_back(TRELM_NEW(GpuProgramMetal, kMemShader)());
                ASSERT_TRUE(programs.back()->CreateFromSource(kind, kDrawShaders, std::strlen(kDrawShaders), kind == 1 ? "vs_main" : "fs_main"));
            }
            device->GetCommandState().m_Programs[1] = programs[0];
            device->GetCommandState().m_Programs[2] = programs[1];
            MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 8, 8, false));
            // Metal requires this usage flag on a texture that is used as a render pass
            // attachment.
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
            // Room for 8 vertices of 12 bytes; the index buffer made below holds 6 indices of 2
            // bytes. The contents are zero because the tests look at calls and bindings, not at
            // pixels.
            desc.size = 12 * 8, desc.target = kGfxBufferTargetVertex, desc.usage = 0;
            vertices = device->CreateBuffer(desc);
            device->UpdateBuffer(vertices, std::vector<uint8_t>(desc.size, 0).data(), 0);
            desc.size = 6 * 2, desc.target = kGfxBufferTargetIndex;
            indices = device->CreateBuffer(desc);
            device->UpdateBuffer(indices, std::vector<uint8_t>(desc.size, 0).data(), 0);
        }
        void TearDown() override
        {
            // The pass ends first because its encoder still refers to the buffers and programs
            // deleted below. The program slots are emptied before the deletes so the command state
            // keeps no dangling pointers, and the base fixture's TearDown comes last because the
            // buffers are deleted through the device.
            device->FinishCurrentPass(false);
            device->DeleteBuffer(vertices);
            device->DeleteBuffer(indices);
            device->GetCommandState().m_Programs[1] = device->GetCommandState().m_Programs[2] = nullptr;
            for (GpuProgramMetal* program : programs)
                TRELM_DELETE(program, kMemShader);
            MetalDeviceTestFixture::TearDown();
        }
        // Looks at the current render encoder only: draws made before a pass was finished are no
        // longer in this list. It must not be called when no encoder is open.
        std::vector<std::string> Draws() const
        {
            std::vector<std::string> draws;
            for (const std::string& call : device->GetCommandState().m_RenderEncoder->standInTrace())
                if (call.rfind("draw", 0) == 0)
                    draws.push_back(call);
            return draws;
        }

        // A compute buffer of size bytes registered under id.
        GfxBuffer* MakeComputeBuffer(int32_t id, uint32_t size)
        {
            GfxBufferDesc desc;
            // The id is what value streams and indirect draws use to name the buffer, so each test
            // picks its own.
            desc.size = size, desc.target = 0x10, desc.usage = 0, desc.id = id;
            GfxBuffer* buffer = device->CreateBuffer(desc);
            device->UpdateBuffer(buffer, std::vector<uint8_t>(size, 0).data(), 0);
            return buffer;
        }
        // Binds the fixture's programs, the vertex one with these parameters and a value stream
        // carrying no values, the given buffer pairs and whole constant-buffer records.
        void BindVertexParameters(const GpuProgramParameters& parameters, const std::vector<uint32_t>& bufferPairs = {}, const std::vector<uint32_t>& wholeBuffers = {})
        {
            dynamic_array<uint8_t> stream;
            // Appends a word with its lowest byte first.
            auto put = [&](uint32_t word) {
                for (int i = 0; i < 4; ++i)
                    stream.push_back(uint8_t(word >> (8 * i)));
            };
            put(kValueStreamEndOfValues);
            // One marker closes the plain values above, and one more follows for each constant
            // buffer, since none of them carries values here.
            for (size_t i = 0; i < parameters.GetConstantBuffers().size(); ++i)
                put(kValueStreamEndOfValues);
            put(0);
            // The words come in pairs of parameter and compute buffer id, and the list is closed
            // by its own marker instead of a count.
            for (uint32_t word : bufferPairs)
                put(word);
            put(kValueStreamEndOfBuffers);
            put(0);
            // Unlike the pairs, these records are preceded by their number. A record is 4 words,
            // so a list of 4 words is written as 1.
            put(uint32_t(wholeBuffers.size() / 4));
            for (uint32_t word : wholeBuffers)
                put(word);
            GpuProgram* bound[6] = {nullptr, programs[0], programs[1]};
            // Only the vertex program gets parameters and a value stream; the fragment program is
            // bound with null for both.
            const void* blocks[6] = {nullptr, &parameters};
            const void* prepared[6] = {nullptr, &stream};
            device->SetShadersThreadable(bound, blocks, prepared);
        }
        // One non-indexed triangle from the fixture's vertex buffer, for tests that need a draw to
        // make the device apply its state.
        void Draw()
        {
            const VertexStreamSource stream{vertices, 0, 12};
            DrawBuffersRange range;
            range.vertexCount = 3;
            device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
        }

        // The device profile's feature sets (empty: the fixture's).
        std::vector<uint32_t> featureSets;
        // Owned here: TearDown deletes each entry, including the programs that tests add
        // themselves.
        std::vector<GpuProgramMetal*> programs;
        MTLRef<MTLTexture> target;
        // Points at the texture without owning it; target holds the reference that keeps it alive.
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
    // The quad case is 4 / 4 × 2 = 2 triangles for each of 3 instances, which makes 6. The empty
    // line strip still has to issue a call and raise the draw and batch counters while adding no
    // primitives.
    const Case cases[] = {
        {kPrimitiveTriangles, 6, 8, 0, 2},      // instance count 0 draws one instance
        {kPrimitiveTriangleStrip, 2, 2, 1, 0},  // a strip of two indices has no triangle
        {kPrimitiveQuads, 4, 4, 3, 6},
        {kPrimitiveLineStrip, 0, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        // Taken by value, so the draw below cannot change the numbers it is compared with.
        const GfxDeviceStats before = device->GetFrameStats();
        DrawBuffersRange range;
        range.topology = c.topology, range.indexCount = c.indexCount, range.vertexCount = c.vertexCount, range.instanceCount = c.instances;
        device->DrawBuffers(indices, 2, &stream, 1, &range, 1, declaration);
        const GfxDeviceStats& after = device->GetFrameStats();
        EXPECT_EQ(before.drawCalls + 1, after.drawCalls) << c.topology;
        EXPECT_EQ(before.batches + 1, after.batches);
        EXPECT_EQ(before.primitives + c.primitives, after.primitives) << c.topology;
        // Vertices are counted per instance, with the same minimum of one: the first case adds 1 ×
        // 8, the quads add 3 × 4.
        EXPECT_EQ(before.vertices + uint64_t(std::max(c.instances, 1u)) * c.vertexCount, after.vertices);
    }
    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(4u, draws.size());
    // After the selector come the primitive type, where 3 is Metal's triangle, then 6 indices and
    // index type 0, Metal's 16-bit one. The buffer and its offset vary, so the tail is checked
    // separately: 1 instance, base vertex 0, base instance 0.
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
    // Primitive type 3, first vertex 0, 3 vertices, 2 instances.
    EXPECT_EQ(0u, draws[0].find("drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 0 3 2"));
    EXPECT_EQ(1u, device->GetFrameStats().drawCalls);

    // Indexed, from the first index on: the offset counts index bytes.
    device->DrawIndexedNullGeometry(kPrimitiveTriangles, indices, 3, 0, 2);
    const std::vector<std::string> indexed = Draws();
    ASSERT_EQ(2u, indexed.size());
    // First index 2 at 2 bytes each gives the 4 bytes added to the buffer's own offset. The rest
    // is one instance, from the zero default of the call above raised to 1, with both bases 0.
    const std::string offset = " " + std::to_string(static_cast<BufferMetal*>(indices)->GetAllocation().offset + 4) + " 1 0 0";
    EXPECT_NE(std::string::npos, indexed[1].find(offset)) << indexed[1];
}

namespace
{
    // A device without draw-indirect support (no GPU family 3 v1).
    class GfxDeviceMetalCPUIndirectTest : public GfxDeviceMetalDrawsTest
    {
    protected:
        // Set in the constructor because the base SetUp reads the list, and SetUp runs after
        // construction.
        GfxDeviceMetalCPUIndirectTest() { featureSets = {0, 1, 2, 3, 5, 6, 7}; }
    };
}

// Arguments a dispatch writes are read only once the GPU has run it.
TEST_F(GfxDeviceMetalCPUIndirectTest, ArgumentsWrittenByADispatchAreReadAfterIt)
{
    // If the device had draw-indirect support, the test would take the GPU route and prove nothing
    // about the wait.
    ASSERT_FALSE(GetGraphicsCaps().metal.hasDrawIndirect);
    MTLStandInRegisterKernel("write_args", [](const MTLKernelInvocation& invocation) {
        const uint32_t words[3] = {3, 2, 1}; // vertex count, instances, first vertex
        // The kernel's buffer is bound at the start of the allocation, while the draw's argument
        // offset 0 counts from the buffer's data, which begins 4 bytes later.
        std::memcpy(invocation.buffers[0] + 4, words, sizeof(words));
    });
    GfxBufferDesc desc;
    desc.size = 16, desc.target = 0x10, desc.usage = 0, desc.id = 77;
    GfxBuffer* arguments = device->CreateBuffer(desc);
    // The arguments start as zeros, so a draw that read them before the dispatch had run would
    // show zero counts instead of 3 and 2.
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
    // Uses the allocation's offset alone, without the data offset, which is why the kernel itself
    // steps over the first 4 bytes.
    compute->setBuffer(allocation.buffer.get(), allocation.offset, 0);
    compute->dispatchThreadgroups(MTLSize{1, 1, 1}, MTLSize{1, 1, 1});
    // Ends the encoder but commits nothing: the dispatch is only recorded at this point, and it is
    // the draw that must submit it and wait.
    device->EndComputeEncoder();

    const VertexStreamSource stream{vertices, 0, 12};
    device->DrawBuffersIndirect(nullptr, &stream, 1, declaration, kPrimitiveTriangles, 77, 0);
    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(1u, draws.size());
    // Primitive type 3, first vertex 1, 3 vertices, 2 instances, base instance 0: the kernel's
    // words 3, 2, 1 put into Metal's argument order.
    EXPECT_EQ("drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 1 3 2 0", draws[0]);
    EXPECT_EQ(2u, device->GetFrameStats().primitives) << "two instances of one triangle";

    // An id without a compute buffer draws nothing.
    device->DrawBuffersIndirect(nullptr, &stream, 1, declaration, kPrimitiveTriangles, 78, 0);
    // The unknown id returns before the current pass is finished, so the earlier draw is still in
    // the trace and still alone.
    EXPECT_EQ(1u, Draws().size());
    // Without geometry the same arguments draw the same (on the encoder the wait opened anew).
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, 77, 0);
    EXPECT_EQ(std::vector<std::string>{"drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 1 3 2 0"}, Draws());
    // The statistics run on across the change of encoder: 2 triangles from each of the two draws.
    EXPECT_EQ(4u, device->GetFrameStats().primitives);
    device->DeleteBuffer(arguments);
    // Replaces the lambda with an empty kernel, so the name no longer leads to this test's code.
    MTLStandInRegisterKernel("write_args", MTLStandInKernel());
}

// Before a draw the six built-in matrices reach the constant buffer the program keeps them in:
// the world matrix and its inverse every time, the camera's by the change mask, which the draw
// clears.
TEST_F(GfxDeviceMetalDrawsTest, BuiltinMatricesFollowTheChangeMask)
{
    GpuProgramParametersHolder holder;
    CreateGpuProgramParameters(holder);
    GpuProgramParameters& parameters = *holder.Get();
    // Six matrices of 64 bytes make the 384; matrix i sits at 64 × i, which is the slot number
    // matrixAt takes.
    const int buffer = parameters.AddConstantBuffer("PerDraw", 384, 1);
    const char* const names[6] = {"trelm_ObjectToWorld", "trelm_WorldToObject", "trelm_MatrixV", "trelm_MatrixInvV", "glstate_matrix_projection", "trelm_MatrixVP"};
    for (int i = 0; i < 6; ++i)
        parameters.AddMatrixParam(names[i], 64 * i, 0, kGpuValueFloat, 4, 4, buffer, -1, nullptr);
    parameters.Finalize();
    BindVertexParameters(parameters);
    MetalBufferBindings& bindings = device->GetBufferBindings();
    // Registered constant buffers are found by a 64-bit key with the size in the upper half and
    // the name's id in the lower.
    const int registration = bindings.FindConstantBuffer(uint64_t(384) << 32 | uint32_t(parameters.GetConstantBuffers()[0].nameID));
    ASSERT_GE(registration, 0);
    // Reads the registered buffer's bytes on the CPU side, so the test sees what was written
    // whether or not it was bound.
    auto matrixAt = [&](int slot) {
        Matrix4x4f m;
        std::memcpy(m.m_Data, bindings.GetConstantBufferBytes(registration) + 64 * slot, 64);
        return std::vector<float>(m.m_Data, m.m_Data + 16);
    };
    auto values = [](const Matrix4x4f& m) { return std::vector<float>(m.m_Data, m.m_Data + 16); };

    Matrix4x4f view, projection, world;
    view.SetTranslate(Vector3f(0, 0, -5));
    projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10);
    world.SetScale(Vector3f(2, 4, 8));
    device->SetViewMatrix(view);
    device->SetProjectionMatrix(projection);
    device->SetWorldMatrix(world);
    Draw();
    // Held by reference on purpose: the later comparisons have to see the device's current
    // matrices.
    const GfxBuiltinState& builtin = device->GetBuiltinState();
    EXPECT_EQ(values(world), matrixAt(0));
    Matrix4x4f inverse;
    // The inverse of scaling by 2, 4 and 8. Powers of two and their reciprocals are exact in
    // binary, so comparing floats for equality works here.
    inverse.SetScale(Vector3f(0.5f, 0.25f, 0.125f));
    EXPECT_EQ(values(inverse), matrixAt(1));
    EXPECT_EQ(values(view), matrixAt(2));
    EXPECT_EQ(values(builtin.matrices[kBuiltinMatrixInverseView]), matrixAt(3));
    // Compared with the device's own matrix and not with the one passed in, because the device
    // keeps a projection in its own convention.
    EXPECT_EQ(values(builtin.matrices[kBuiltinMatrixProjection]), matrixAt(4)) << "the device projection";
    EXPECT_EQ(values(builtin.matrices[kBuiltinMatrixViewProjection]), matrixAt(5));
    EXPECT_EQ(0u, device->GetChangeMask());

    // Unchanged camera matrices are not written again; the world's are. A singular world
    // matrix has a zero inverse.
    const std::vector<uint8_t> zeros(256, 0);
    // Blanks bytes 128 to 383, that is slots 2 to 5, so any camera matrix written again by the
    // next draw would show up as non-zero.
    bindings.WriteConstantBuffer(registration, 128, zeros.data(), 256);
    Matrix4x4f flat;
    // Scaling y by 0 makes the determinant 0, so no inverse exists.
    flat.SetScale(Vector3f(1, 0, 1));
    device->SetWorldMatrix(flat);
    Draw();
    EXPECT_EQ(values(flat), matrixAt(0));
    EXPECT_EQ(std::vector<float>(16, 0.0f), matrixAt(1));
    for (int slot = 2; slot < 6; ++slot)
        EXPECT_EQ(std::vector<float>(16, 0.0f), matrixAt(slot)) << slot;
    // A new projection rewrites the projection and the view-projection only.
    device->SetProjectionMatrix(projection);
    Draw();
    // The view slots keep the zeros written above, which shows that a projection change does not
    // set the view's part of the mask.
    EXPECT_EQ(std::vector<float>(16, 0.0f), matrixAt(2));
    EXPECT_EQ(std::vector<float>(16, 0.0f), matrixAt(3));
    // The projection given here equals the earlier one, and its slot is still rewritten: it is the
    // setting that marks a change, not a difference in value.
    EXPECT_EQ(values(builtin.matrices[kBuiltinMatrixProjection]), matrixAt(4));
    EXPECT_EQ(values(builtin.matrices[kBuiltinMatrixViewProjection]), matrixAt(5));
}

// Eight random-write slots, each a texture or a buffer: the later one clears the other. A draw
// binds a buffer slot at the fragment stage and marks the frame's command buffer its writer.
TEST_F(GfxDeviceMetalDrawsTest, RandomWriteTargetsShareTheirSlots)
{
    GfxBuffer* written = MakeComputeBuffer(41, 64);
    MetalCommandState& c = device->GetCommandState();
    EXPECT_FALSE(device->HasRandomWriteTargets());
    // The texture goes in first so that the buffer set on the same slot has something to displace.
    device->SetRandomWriteTargetTexture(5, TextureID(9));
    device->SetRandomWriteTargetBuffer(5, written);
    EXPECT_EQ(0, c.m_RandomWriteTextures[5]) << "the buffer took the slot";
    EXPECT_EQ(41, c.m_RandomWriteBuffers[5]);
    device->SetRandomWriteTargetBuffer(3, written);
    // Slot 3 is set after slot 5 and must not lower the maximum.
    EXPECT_EQ(5, c.m_MaxRandomWriteSlot);
    // Slots 8 and -1 lie just outside the valid 0 to 7, one on each side; each logs a warning and
    // leaves the slots and the maximum as they were.
    device->SetRandomWriteTargetBuffer(8, written);
    device->SetRandomWriteTargetTexture(-1, TextureID(9));
    EXPECT_EQ(5, c.m_MaxRandomWriteSlot) << "out-of-range slots store nothing";
    EXPECT_EQ(2u, log.Warnings().size());
    EXPECT_TRUE(device->HasRandomWriteTargets());

    Draw();
    BufferMetal& buffer = *static_cast<BufferMetal*>(written);
    const MTLStandInRenderState& state = c.m_RenderEncoder->standInState();
    for (int slot : {3, 5})
    {
        EXPECT_EQ(buffer.GetAllocation().buffer.get(), state.fragmentBuffers[slot].buffer.get()) << slot;
        // A random-write buffer is bound from the start of its allocation, so the expected offset
        // leaves out the data offset that other bindings add.
        EXPECT_EQ(buffer.GetAllocation().offset, state.fragmentBuffers[slot].offset) << "from the counter header";
    }
    // The writer is the command buffer that holds the draw, which lets later CPU access find out
    // which work it has to wait for.
    EXPECT_EQ(device->GetCommandBuffer(false), buffer.LastGPUWriter().get());

    // The slots are emptied before the buffer is deleted, so none of them still names it.
    device->ClearRandomWriteTargets();
    EXPECT_FALSE(device->HasRandomWriteTargets());
    EXPECT_EQ(0, c.m_RandomWriteBuffers[5]);
    device->DeleteBuffer(written);
}

// The value stream's buffers: a buffer parameter binds its compute buffer at the parameter's
// index; a constant buffer supplied whole by a compute buffer binds it at the constant
// buffer's slot, at the record's offset, and the registered buffer no longer takes that slot.
TEST_F(GfxDeviceMetalDrawsTest, ComputeBuffersOfTheValueStreamAreBound)
{
    GfxBuffer* data = MakeComputeBuffer(51, 64);
    GfxBuffer* whole = MakeComputeBuffer(52, 128);
    GpuProgramParametersHolder holder;
    CreateGpuProgramParameters(holder);
    GpuProgramParameters& parameters = *holder.Get();
    // The parameter's index 6 and the constant buffer's slot 2 are the vertex buffer slots checked
    // after the draw.
    parameters.AddBufferParam("data", 6, nullptr);
    const int buffer = parameters.AddConstantBuffer("Supplied", 32, 2);
    parameters.AddValueParam("v", 0, 0, kGpuValueFloat, 1, 4, buffer, kGpuValueNotMatrix, -1, nullptr);
    parameters.Finalize();
    // The first pair gives parameter 0 the buffer 51. The second names index 9 and id 99, which
    // match nothing set up here and must do no harm. The record supplies constant buffer 0 from
    // buffer 52, starting 32 bytes in.
    BindVertexParameters(parameters, {0, 51, 9, 99}, {0, 52, 32, 32});
    // Written (as built-in matrices would be), the registered buffer would be bound at its slot.
    MetalBufferBindings& bindings = device->GetBufferBindings();
    const float values[4] = {1, 2, 3, 4};
    ASSERT_TRUE(bindings.WriteConstantBuffer(bindings.FindConstantBuffer(uint64_t(32) << 32 | uint32_t(parameters.GetConstantBuffers()[0].nameID)), 0, values, 16));
    Draw();
    const MTLStandInRenderState& state = device->GetCommandState().m_RenderEncoder->standInState();
    BufferMetal& dataBuffer = *static_cast<BufferMetal*>(data);
    const BufferMetal& wholeBuffer = *static_cast<BufferMetal*>(whole);
    EXPECT_EQ(dataBuffer.GetAllocation().buffer.get(), state.vertexBuffers[6].buffer.get());
    EXPECT_EQ(dataBuffer.GetAllocation().offset, state.vertexBuffers[6].offset);
    EXPECT_EQ(wholeBuffer.GetAllocation().buffer.get(), state.vertexBuffers[2].buffer.get()) << "not the registered constant buffer";
    // The record's 32 bytes are added to where the allocation starts.
    EXPECT_EQ(wholeBuffer.GetAllocation().offset + 32, state.vertexBuffers[2].offset);
    // Being bound for reading must not mark the frame as the buffer's writer, in contrast to the
    // random-write slots.
    EXPECT_FALSE(dataBuffer.LastGPUWriter()) << "programs read their buffers";
    device->DeleteBuffer(data);
    device->DeleteBuffer(whole);
}

// A batch of three items over one geometry: item constants in one allocation, each item's slice
// bound at the vertex and fragment slots its words name; the second item's own buffer and
// winding; the third item's instance array drawn as its instances.
TEST_F(GfxDeviceMetalDrawsTest, BatchedItemsDrawWithTheirPerDrawData)
{
    GfxRasterState rasterDesc;
    device->SetRasterState(device->CreateRasterState(rasterDesc));
    GfxBufferDesc desc;
    desc.size = 32, desc.target = 0x8, desc.usage = 0;
    GfxBuffer* own = device->CreateBuffer(desc);
    device->UpdateBuffer(own, std::vector<uint8_t>(32, 7).data(), 0);
    // Holds the bytes 0 to 47, so the slices differ: item 1 must see 16 to 31, and a wrong offset
    // shows at once.
    std::vector<uint8_t> constants(3 * 16);
    for (size_t i = 0; i < constants.size(); ++i)
        constants[i] = uint8_t(i);
    std::vector<uint8_t> perInstance(5 * 16, 0xAB);
    // Five elements of 16 bytes. The draw drops the reference held through the batch, so the test
    // does not release the array itself.
    DrawBatchInstances* instances = DrawBatchInstances::Create(5, 16, perInstance.data());
    ASSERT_NE(nullptr, instances);
    DrawBatchInstances* const heldInstances[3] = {nullptr, nullptr, instances};

    const VertexStreamSource stream{vertices, 0, 12};
    DrawBatchGeometry geometry;
    geometry.indexBuffer = indices, geometry.indexSize = 2, geometry.streamCount = 1, geometry.streams = &stream, geometry.declaration = declaration;
    // The items take the ranges in order: two for item 0, then one each for items 1 and 2.
    DrawBuffersRange ranges[4];
    for (DrawBuffersRange& range : ranges)
        range.topology = kPrimitiveTriangles, range.indexCount = 3, range.vertexCount = 3, range.instanceCount = 1;
    // Three 16-bit indices further on, so the two draws of item 0 can be told apart by their index
    // offset.
    ranges[1].firstIndexByte = 6;
    DrawBatchRecord batch;
    batch.itemCount = 3, batch.geometryCount = 1;
    batch.items = AllocateDrawBatchItems(3);
    // Only item 0 asks for a geometry; items 1 and 2 leave the flag out and keep using it.
    batch.items[0].flags = kDrawBatchItemNextGeometry, batch.items[0].drawCount = 2;
    batch.items[1].flags = kDrawBatchItemInvertCulling | kDrawBatchItemOwnConstants, batch.items[1].drawCount = 1, batch.items[1].constantBuffer = own;
    batch.items[2].drawCount = 1;
    batch.instances = heldInstances;
    batch.ranges = ranges;
    batch.geometries = &geometry;
    batch.constantData = constants.data();
    batch.constantDataSize = 16;
    // One word holds both stages, here vertex slot 4 and fragment slot 5, so the same slice is
    // expected at both.
    batch.bindings[kDrawBatchConstantData] = MakeDrawBatchBinding(4) | MakeDrawBatchFragmentBinding(5);
    batch.bindings[kDrawBatchItemBuffer] = MakeDrawBatchBinding(6);
    batch.bindings[kDrawBatchInstanceData] = MakeDrawBatchBinding(7);
    device->DrawBuffersWithState(batch);

    // Each recorded draw keeps the state it was issued with, so bindings that a later item
    // replaced can still be checked.
    const std::vector<MTLStandInDraw>& draws = device->GetCommandBuffer(false)->standInRenderPasses().back()->draws;
    ASSERT_EQ(4u, draws.size());
    EXPECT_EQ(6u, draws[1].indexBufferOffset - draws[0].indexBufferOffset) << "the item's second range";
    // The item each Metal draw belongs to; item 0 appears twice because of its two ranges.
    const int item[4] = {0, 0, 1, 2};
    for (size_t d = 0; d < draws.size(); ++d)
    {
        SCOPED_TRACE(d);
        const MTLStandInRenderState& state = draws[d].state;
        for (const MTLStandInBufferBinding* binding : {&state.vertexBuffers[4], &state.fragmentBuffers[5]})
        {
            ASSERT_TRUE(binding->buffer);
            // Reads through the binding's own offset, just as the shader would, so the test does
            // not depend on how the slices are laid out.
            const uint8_t* bytes = static_cast<const uint8_t*>(binding->buffer->contents()) + binding->offset;
            EXPECT_EQ(std::vector<uint8_t>(constants.begin() + item[d] * 16, constants.begin() + item[d] * 16 + 16), std::vector<uint8_t>(bytes, bytes + 16));
        }
        // Only item 1 inverts culling, so the winding must change for draw 2 and change back for
        // draw 3.
        EXPECT_EQ(item[d] == 1 ? MTLWindingCounterClockwise : MTLWindingClockwise, state.frontFacingWinding);
    }
    EXPECT_EQ(static_cast<BufferMetal*>(own)->GetAllocation().buffer.get(), draws[2].state.vertexBuffers[6].buffer.get()) << "the item's own buffer";
    // The count comes from the instance array and replaces the 1 in the item's range.
    EXPECT_EQ(5u, draws[3].instanceCount);
    const MTLStandInBufferBinding& instanceBinding = draws[3].state.vertexBuffers[7];
    ASSERT_TRUE(instanceBinding.buffer);
    const uint8_t* instanceBytes = static_cast<const uint8_t*>(instanceBinding.buffer->contents()) + instanceBinding.offset;
    EXPECT_EQ(perInstance, std::vector<uint8_t>(instanceBytes, instanceBytes + perInstance.size()));

    // Instanced stereo draws each item's instances for both eyes.
    device->FinishCurrentPass(true);
    // The pass was finished first, so the draw below opens a new one and the last pass holds that
    // draw alone.
    device->SetStereoMode(2);
    // The first call freed the items and released the instance array, so new items are allocated
    // and the array pointer is cleared; using either again would touch freed memory.
    batch.itemCount = 1, batch.items = AllocateDrawBatchItems(1), batch.instances = nullptr;
    batch.items[0].flags = kDrawBatchItemNextGeometry, batch.items[0].drawCount = 1;
    device->DrawBuffersWithState(batch);
    device->SetStereoMode(0);
    const std::vector<MTLStandInDraw>& stereoDraws = device->GetCommandBuffer(false)->standInRenderPasses().back()->draws;
    ASSERT_EQ(1u, stereoDraws.size());
    // The range's single instance, shifted left by one for the two eyes.
    EXPECT_EQ(2u, stereoDraws[0].instanceCount);
    device->DeleteBuffer(own);
}

// Tessellated draws: the patch kernel runs over the control points on the compute encoder, the
// render encoder draws the patches; a program without a patch kernel draws nothing.
TEST_F(GfxDeviceMetalDrawsTest, TessellatedDrawsRunThePatchKernelThenDrawPatches)
{
    const char* const withoutKernel = R"(struct ControlPoint { float4 position [[attribute(0)]]; };
struct VertexOut { float4 position [[position]]; };
[[patch(triangle, 3)]] vertex VertexOut ds_main(patch_control_point<ControlPoint> in [[stage_in]]) { VertexOut o; return o; }
)";
    // The two sources differ by nothing but the kernel, so a difference in the outcome can only
    // come from it.
    const std::string withKernel = std::string(withoutKernel) + "kernel void patchKernel(uint id [[thread_position_in_grid]]) {}\n";
    int kernelCalls = 0;
    // The lambda refers to a local counter, so it has to be unregistered before the test returns.
    MTLStandInRegisterKernel("patchKernel", [&](const MTLKernelInvocation&) { ++kernelCalls; });
    const VertexStreamSource stream{vertices, 0, 12};
    DrawBuffersRange range;
    // One vertex more than two whole patches of 3, so the leftover has to be dropped.
    range.vertexCount = 7;
    // Both draws go into the same pass, and the program without a kernel goes first; its draw must
    // leave no trace in the list checked below.
    for (const std::string& source : {std::string(withoutKernel), withKernel})
    {
        programs.push_back(TRELM_NEW(GpuProgramMetal, kMemShader)());
        ASSERT_TRUE(programs.back()->CreateFromSource(1, source.c_str(), source.size(), "ds_main"));
        device->GetCommandState().m_Programs[1] = programs.back();
        device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
    }
    const std::vector<MTLStandInDraw>& draws = device->GetCommandBuffer(false)->standInRenderPasses().back()->draws;
    ASSERT_EQ(1u, draws.size()) << "only the program with a patch kernel draws";
    EXPECT_EQ(MTLStandInDraw::kPatches, draws[0].kind);
    EXPECT_EQ(3u, draws[0].patchControlPoints);
    EXPECT_EQ(2u, draws[0].patchCount) << "7 vertices make two patches of 3";
    EXPECT_TRUE(draws[0].state.tessellationFactors.buffer);
    // The stage-in region covers just the 2 × 3 = 6 control points in use, while the thread count
    // is rounded up to a whole group.
    std::vector<std::string> dispatches;
    for (const std::string& call : device->GetCommandState().m_ComputeCommandBuffer->standInTrace())
        if (call.rfind("dispatch", 0) == 0 || call.rfind("setStageInRegion", 0) == 0)
            dispatches.push_back(call);
    // 10 patches per group of 3 control points: one group of 30 threads.
    EXPECT_EQ((std::vector<std::string>{"setStageInRegion: {0,0,0} {6,1,1}", "dispatchThreadgroups:threadsPerThreadgroup: {1,1,1} {30,1,1}"}), dispatches);
    // The kernel runs only when the GPU work does, so the counter means nothing before this wait.
    FinishGPUAndWait();
    // One call for each thread in the group, including those beyond the 6 control points.
    EXPECT_EQ(30, kernelCalls);
    MTLStandInRegisterKernel("patchKernel", MTLStandInKernel());
}

// The camera matrices the device is given reach the non-stereo constant block, which a draw
// writes into a program's stereo constants with eye index 0.
TEST_F(GfxDeviceMetalDrawsTest, CameraMatricesReachTheNonStereoBlock)
{
    Matrix4x4f view, projection;
    view.SetTranslate(Vector3f(1, 2, 3));
    projection.SetOrtho(-2, 2, -1, 1, 0.5f, 20);
    device->SetViewMatrix(view);
    device->SetProjectionMatrix(projection);
    // Called directly because the comparisons below come before the first draw.
    device->UpdateViewProjectionMatrix();
    const StereoSupport& stereo = device->GetStereoSupport();
    const GfxBuiltinState& builtin = device->GetBuiltinState();
    auto values = [](const Matrix4x4f& m) { return std::vector<float>(m.m_Data, m.m_Data + 16); };
    EXPECT_EQ(values(view), values(stereo.GetBlockMatrix(0, StereoSupport::kViewOffset)));
    EXPECT_EQ(values(builtin.matrices[kBuiltinMatrixInverseView]), values(stereo.GetBlockMatrix(0, StereoSupport::kInverseViewOffset)));
    EXPECT_EQ(values(builtin.matrices[kBuiltinMatrixProjection]), values(stereo.GetBlockMatrix(0, StereoSupport::kProjectionOffset))) << "the device projection";
    EXPECT_EQ(values(builtin.matrices[kBuiltinMatrixViewProjection]), values(stereo.GetBlockMatrix(0, StereoSupport::kViewProjectionOffset)));

    GpuProgramParametersHolder holder;
    CreateGpuProgramParameters(holder);
    GpuProgramParameters& parameters = *holder.Get();
    const int globals = parameters.AddConstantBuffer("TrelmStereoGlobals", 1088, 5);
    parameters.AddValueParam("trelm_StereoMatrixV", 128, 2, kGpuValueFloat, 4, 4, globals, kGpuValueMatrix, -1, nullptr);
    const int eyeIndex = parameters.AddConstantBuffer("TrelmStereoEyeIndex", 16, 6);
    parameters.AddValueParam("trelm_StereoEyeIndex", 0, 0, kGpuValueInt, 1, 1, eyeIndex, kGpuValueNotMatrix, -1, nullptr);
    parameters.Finalize();
    BindVertexParameters(parameters);
    // Eye index 0 is the expected result, so the buffer is filled with something else first; a
    // leftover zero would pass without any write.
    const int32_t garbage[4] = {7, 7, 7, 7};
    MetalBufferBindings& bindings = device->GetBufferBindings();
    const int eyeRegistration = bindings.FindConstantBuffer(uint64_t(16) << 32 | uint32_t(parameters.GetConstantBuffers()[1].nameID));
    ASSERT_GE(eyeRegistration, 0);
    bindings.WriteConstantBuffer(eyeRegistration, 0, garbage, 16);
    Draw();
    const int globalsRegistration = bindings.FindConstantBuffer(uint64_t(1088) << 32 | uint32_t(parameters.GetConstantBuffers()[0].nameID));
    ASSERT_GE(globalsRegistration, 0);
    // Compares the entire block, although the program declares just one of its matrices: the block
    // is written whole.
    EXPECT_EQ(0, std::memcmp(stereo.GetBlock(0), bindings.GetConstantBufferBytes(globalsRegistration), StereoSupport::kBlockSize));
    // Starts at -1 so that a copy that did not happen could not pass for eye 0.
    int32_t eye = -1;
    std::memcpy(&eye, bindings.GetConstantBufferBytes(eyeRegistration), 4);
    EXPECT_EQ(0, eye);
    const MTLStandInRenderState& state = device->GetCommandBuffer(false)->standInRenderPasses().back()->draws.back().state;
    EXPECT_TRUE(state.vertexBuffers[5].buffer) << "the stereo constants are bound at their slot";
    EXPECT_TRUE(state.vertexBuffers[6].buffer);
}

// By the stereo mode: instanced stereo draws each draw's instances twice (at least one each),
// double-wide stereo draws once per eye.
TEST_F(GfxDeviceMetalDrawsTest, StereoModesDrawTwiceTheInstancesOrOncePerEye)
{
    struct Case
    {
        int mode;
        std::vector<NSUInteger> instances; // per Metal draw
    };
    // The three draws of a round ask for 0, the default and 3 instances, which gives 1, 1, 3
    // without stereo. Mode 2 doubles each count, to 2, 2, 6; mode 1 keeps the counts and issues
    // each draw twice in a row.
    const Case cases[] = {{0, {1, 1, 3}}, {2, {2, 2, 6}}, {1, {1, 1, 1, 1, 3, 3}}};
    const VertexStreamSource stream{vertices, 0, 12};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Starts a new pass for each mode, so the last render pass lists only this round's draws.
        device->FinishCurrentPass(true);
        device->SetStereoMode(c.mode);
        // Asks for 0 instances to cover the minimum of one, which must hold before the doubling as
        // well.
        device->DrawNullGeometry(kPrimitiveTriangles, 3, 0);
        DrawBuffersRange range;
        range.vertexCount = 3;
        device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
        range.instanceCount = 3;
        device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
        std::vector<NSUInteger> drawn;
        for (const MTLStandInDraw& draw : device->GetCommandBuffer(false)->standInRenderPasses().back()->draws)
            drawn.push_back(draw.instanceCount);
        EXPECT_EQ(c.instances, drawn);
    }
    // Returns the device to drawing once, so it is not torn down in a stereo mode.
    device->SetStereoMode(0);
}
