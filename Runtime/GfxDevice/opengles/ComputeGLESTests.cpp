// Compute on the OpenGL ES device: real dispatches on the host's driver at ES 3.2 (kernels
// reflected into their records, storage buffers, append counters in the shared counter buffer,
// images, indirect dispatches and draws with their barriers), uniforms, random-write targets
// and an ES 3.0 device that makes no compute objects.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace
{
    const char* const kDoubleIndex = R"(#version 310 es
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer outData { uint values[]; };
void main() { uint i = gl_GlobalInvocationID.x; values[i] = i * 2u; }
)";

    const char* const kAppend = R"(#version 310 es
layout(local_size_x = 64) in;
layout(binding = 0, offset = 0) uniform atomic_uint appendData_counter;
layout(std430, binding = 1) buffer appendData { uint values[]; };
void main() { uint i = atomicCounterIncrement(appendData_counter); values[i % 256u] = 7u; }
)";

    const char* const kImage = R"(#version 310 es
layout(local_size_x = 4, local_size_y = 4) in;
layout(rgba8, binding = 0) writeonly uniform highp image2D outImage;
void main()
{
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    imageStore(outImage, p, vec4(1.0, 0.5, float(p.x) / 3.0, 1.0));
}
)";

    const char* const kWriteArguments = R"(#version 310 es
layout(local_size_x = 1) in;
layout(std430, binding = 2) buffer args { uint counts[]; };
void main() { counts[0] = 4u; counts[1] = 1u; counts[2] = 1u; }
)";

    const char* const kUniform = R"(#version 310 es
layout(local_size_x = 1) in;
uniform vec4 factors[2];
layout(std430, binding = 0) buffer outData { vec4 values[]; };
void main() { values[0] = factors[0]; values[1] = factors[1]; }
)";

    std::vector<uint32_t> s_Barriers;
    decltype(&::glMemoryBarrier) s_RealBarrier = nullptr;
    void RecordBarrier(GLbitfield bits)
    {
        s_Barriers.push_back(bits);
        s_RealBarrier(bits);
    }

    // One kernel's program and records, and the arrays a dispatch hands the device.
    struct Kernel
    {
        ComputeProgramHandle program;
        ComputeShaderKernel records;
        dynamic_array<ComputeShaderCB> constantBuffers;
        dynamic_array<GpuValueParameter> uniforms;

        std::vector<int32_t> outBindPoints, outBuffers;
        std::vector<uint32_t> outTextures;
        std::vector<uint8_t> outMips;
        std::vector<int32_t> outDimensions;
        std::vector<uint64_t> outCounters;
        ComputeResourceList list;
    };
}

class ComputeGLESTests : public GLESContextFixture
{
protected:
    void SetUp() override
    {
        GLESContextFixture::SetUp();
        if (IsSkipped())
            return;
        // No rendering-API answer: the renderer's own level, ES 3.2.
        s_RenderingAPI = GfxRenderingAPI::kNone;
        m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
        ASSERT_NE(nullptr, m_Device);
        SetGfxDevice(m_Device);
        SetRealGfxDevice(m_Device);
        if (m_Device->GetContextLevel() < kContextLevelES31)
            GTEST_SKIP() << "the driver gives no OpenGL ES 3.1 context";
    }

    void TearDown() override
    {
        for (Kernel* kernel : m_Kernels)
        {
            if (m_Device != nullptr)
                m_Device->DestroyComputeProgram(kernel->program);
            TRELM_DELETE(kernel, kMemTempAlloc);
        }
        m_Kernels.clear();
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        m_Buffers.clear();
        if (m_Device != nullptr)
        {
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            TRELM_DELETE(m_Device, kMemGfxDevice);
            m_Device = nullptr;
        }
        GLESContextFixture::TearDown();
    }

    GfxBuffer* MakeBuffer(uint32_t size, uint32_t target, uint32_t stride = 4)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = stride;
        desc.id = GfxDevice::CreateComputeBufferID();
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        if (buffer != nullptr)
            m_Buffers.push_back(buffer);
        return buffer;
    }

    // outputs: the names the stored kernel lists as random-write targets.
    Kernel& MakeKernel(const char* source, std::vector<const char*> outputs = {})
    {
        Kernel* kernel = TRELM_NEW(Kernel, kMemTempAlloc)();
        m_Kernels.push_back(kernel);
        for (const char* name : outputs)
        {
            ComputeShaderResource resource;
            resource.name.Init(name);
            kernel->records.outBuffers.push_back(resource);
        }
        kernel->program = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(source), strlen(source), "test.kernel");
        EXPECT_NE(nullptr, kernel->program.object);
        ComputeKernelBinding binding{&kernel->records, &kernel->constantBuffers, &kernel->uniforms};
        m_Device->BindComputeProgramResources(kernel->program, &binding, false);
        return *kernel;
    }

    // Binds the kernel's outputs (buffers by name, or one texture for the images) and dispatches.
    void Dispatch(Kernel& kernel, const std::map<int32_t, GfxBuffer*>& buffers, int x, int y = 1, int z = 1, TextureID image = 0)
    {
        kernel.outBindPoints.clear();
        kernel.outBuffers.clear();
        kernel.outTextures.clear();
        kernel.outMips.clear();
        kernel.outDimensions.clear();
        kernel.outCounters.clear();
        for (const ComputeShaderResource& out : kernel.records.outBuffers)
        {
            auto found = buffers.find(out.name.index);
            const bool isBuffer = found != buffers.end();
            kernel.outBindPoints.push_back(isBuffer ? out.bindPoint : int32_t(uint32_t(out.bindPoint) | 0x80000000u));
            kernel.outBuffers.push_back(isBuffer ? found->second->GetDesc().id : 0);
            kernel.outTextures.push_back(isBuffer ? 0 : image);
            kernel.outMips.push_back(0);
            kernel.outDimensions.push_back(2);
            kernel.outCounters.push_back(out.GetCounterInfo());
        }
        ComputeResourceList& list = kernel.list;
        list.outCount = int32_t(kernel.outBindPoints.size());
        list.outBindPoints = kernel.outBindPoints.data();
        list.outBuffers = kernel.outBuffers.data();
        list.outTextures = kernel.outTextures.data();
        list.outMipLevels = kernel.outMips.data();
        list.outDimensions = kernel.outDimensions.data();
        list.outCounters = kernel.outCounters.data();
        m_Device->UpdateComputeResources(&list);
        if (x > 0)
            m_Device->DispatchComputeProgram(kernel.program, x, y, z);
    }

    std::vector<uint32_t> Read(GfxBuffer* buffer, size_t count)
    {
        std::vector<uint32_t> values(count, 0xDEADBEEFu);
        m_Device->GetComputeBufferData(buffer, values.data(), count * 4, 0);
        return values;
    }

    void RecordBarriers()
    {
        s_Barriers.clear();
        s_RealBarrier = m_Device->GetApi().glMemoryBarrier;
        m_Device->GetApi().glMemoryBarrier = &RecordBarrier;
    }

    GfxDeviceGLES* m_Device = nullptr;
    std::vector<Kernel*> m_Kernels;
    std::vector<GfxBuffer*> m_Buffers;
};

TEST_F(ComputeGLESTests, KernelWritesEveryElementAndReflectsItsRecords)
{
    Kernel& kernel = MakeKernel(kDoubleIndex, {"outData"});
    EXPECT_EQ(64u, kernel.records.threadGroupSize[0]);
    EXPECT_EQ(1u, kernel.records.threadGroupSize[1]);
    ASSERT_EQ(1u, kernel.records.outBuffers.size());
    EXPECT_EQ(0, kernel.records.outBuffers[0].bindPoint);
    EXPECT_TRUE(kernel.records.inBuffers.empty());

    GfxBuffer* buffer = MakeBuffer(1024 * 4, 0x20);
    ASSERT_NE(nullptr, buffer);
    Dispatch(kernel, {{GetPropertyId("outData"), buffer}}, 1024 / 64);
    const std::vector<uint32_t> values = Read(buffer, 1024);
    for (uint32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(i * 2, values[i]) << i;
}

TEST_F(ComputeGLESTests, RebuiltListsPutUnnamedStorageBuffersAmongTheInputs)
{
    Kernel& kernel = MakeKernel(kDoubleIndex);
    ASSERT_EQ(1u, kernel.records.inBuffers.size());
    EXPECT_EQ(GetPropertyId("outData"), kernel.records.inBuffers[0].name.index);
    EXPECT_TRUE(kernel.records.outBuffers.empty());
}

TEST_F(ComputeGLESTests, AppendCountersSharingASlotKeepTheirCounts)
{
    Kernel& kernel = MakeKernel(kAppend, {"appendData"});
    ASSERT_EQ(1u, kernel.records.outBuffers.size());
    EXPECT_EQ(MakeComputeCounterInfo(0, 0), kernel.records.outBuffers[0].GetCounterInfo());

    GfxBuffer* first = MakeBuffer(256 * 4, 0x40);
    GfxBuffer* second = MakeBuffer(256 * 4, 0x40);
    GfxBuffer* counts = MakeBuffer(2 * 4, 0x20);
    m_Device->SetComputeBufferCounterValue(first, 0);
    m_Device->SetComputeBufferCounterValue(second, 10);
    const int32_t name = GetPropertyId("appendData");
    Dispatch(kernel, {{name, first}}, 1);
    EXPECT_EQ(first, m_Device->GetCounterSlotOwner(0));
    Dispatch(kernel, {{name, second}}, 1);
    EXPECT_EQ(second, m_Device->GetCounterSlotOwner(0));
    Dispatch(kernel, {{name, first}}, 1);
    m_Device->CopyComputeBufferCount(first, counts, 0);
    m_Device->CopyComputeBufferCount(second, counts, 4);
    EXPECT_EQ((std::vector<uint32_t>{128, 74}), Read(counts, 2));
    EXPECT_EQ(7u, Read(first, 1)[0]);
}

TEST_F(ComputeGLESTests, CounterOutsideTheSharedBufferIsRefused)
{
    GfxBuffer* buffer = MakeBuffer(16, 0x40);
    TestLogCapture log;
    for (int32_t offset : {1024, 6})
        m_Device->BindStorageBuffer(buffer->GetDesc().id, 1, MakeComputeCounterInfo(0, offset), true, true);
    ASSERT_EQ(2u, log.Errors().size());
    EXPECT_NE(std::string::npos, log.Errors()[0].find("outside the shared counter buffer"));
    for (int slot = 0; slot < GfxDeviceGLES::kCounterSlots; ++slot)
        ASSERT_EQ(nullptr, m_Device->GetCounterSlotOwner(slot));
}

TEST_F(ComputeGLESTests, ImagesAreWrittenDirectlyAndSRGBThroughALinearView)
{
    Kernel& kernel = MakeKernel(kImage);
    ASSERT_EQ(1u, kernel.records.outBuffers.size());
    for (uint32_t format : {uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatRGBA8_SRGB)})
    {
        const TextureID texture = m_Device->AllocateTextureIDValue();
        const std::vector<uint8_t> zeros(4 * 4 * 4, 0);
        m_Device->UploadTexture2D(texture, 2, zeros.data(), zeros.size(), 4, 4, int(format), 1, 0, 0);
        Dispatch(kernel, {}, 1, 1, 1, texture);
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        const std::vector<uint8_t> pixels = ReadBackTextureRGBA(*m_Device, texture, 4, 4);
        ASSERT_EQ(64u, pixels.size());
        // The stored bytes are the written values, unencoded (the view is linear).
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(255, pixels[size_t(x) * 4 + 0]) << format;
            EXPECT_NEAR(128, pixels[size_t(x) * 4 + 1], 1) << format;
            EXPECT_NEAR(x * 85, pixels[size_t(x) * 4 + 2], 1) << format;
        }
        EXPECT_EQ(format == kFormatRGBA8_SRGB, m_Device->GetTextureIdMap().GetResource(texture)->imageView != 0);
        m_Device->DeleteTexture(texture);
    }
}

TEST_F(ComputeGLESTests, IndirectDispatchReadsArgumentsAnEarlierDispatchWrote)
{
    Kernel& writer = MakeKernel(kWriteArguments, {"args"});
    Kernel& doubler = MakeKernel(kDoubleIndex, {"outData"});
    GfxBuffer* arguments = MakeBuffer(3 * 4, 0x100);
    GfxBuffer* values = MakeBuffer(1024 * 4, 0x20);
    Dispatch(writer, {{GetPropertyId("args"), arguments}}, 1);
    Dispatch(doubler, {{GetPropertyId("outData"), values}}, 0);
    RecordBarriers();
    m_Device->DispatchComputeProgramIndirect(doubler.program, arguments, 0);
    const std::vector<uint32_t> read = Read(values, 1024);
    for (uint32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(i < 256 ? i * 2 : 0u, read[i]) << i;
    ASSERT_FALSE(s_Barriers.empty());
    EXPECT_NE(0u, s_Barriers[0] & GL_COMMAND_BARRIER_BIT);
}

TEST_F(ComputeGLESTests, IndirectDrawGetsTheCommandBarrierAtTheDraw)
{
    Kernel& writer = MakeKernel(kWriteArguments, {"args"});
    GfxBuffer* arguments = MakeBuffer(4 * 4, 0x100);
    RecordBarriers();
    Dispatch(writer, {{GetPropertyId("args"), arguments}}, 1);
    for (uint32_t bits : s_Barriers)
        EXPECT_EQ(0u, bits & GL_COMMAND_BARRIER_BIT);
    s_Barriers.clear();
    m_Device->DrawNullGeometryIndirect(0, arguments->GetDesc().id, 0);
    ASSERT_EQ(1u, s_Barriers.size());
    EXPECT_NE(0u, s_Barriers[0] & GL_COMMAND_BARRIER_BIT);
    EXPECT_EQ(GfxDeviceGLES::kBarrierMaskDraw, m_Device->GetBarrierMask());

    // An unknown argument buffer draws nothing and leaves the mask alone.
    s_Barriers.clear();
    m_Device->DrawNullGeometryIndirect(0, 999999, 0);
    EXPECT_TRUE(s_Barriers.empty());
}

TEST_F(ComputeGLESTests, UniformSizesAreCheckedAgainstTheArray)
{
    Kernel& kernel = MakeKernel(kUniform, {"outData"});
    ASSERT_EQ(1u, kernel.uniforms.size());
    const GpuValueParameter& factors = kernel.uniforms[0];
    GfxBuffer* buffer = MakeBuffer(8 * 4, 0x20);
    const float values[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    TestLogCapture log;
    m_Device->SetComputeUniform(kernel.program, &factors, 16, values);
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_EQ("ComputeShader: Trying to set uniform with 4 elements whereas 8 were expected. Could not set uniform.", log.Errors()[0]);
    Dispatch(kernel, {{GetPropertyId("outData"), buffer}}, 1);
    std::vector<uint32_t> read = Read(buffer, 8);
    EXPECT_EQ(0u, read[0]);

    m_Device->SetComputeUniform(kernel.program, &factors, 40, values);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("ComputeShader: Trying to set uniform with 10 elements whereas only 8 were expected. The excess data is being discarded.", log.Messages()[1]);
    Dispatch(kernel, {{GetPropertyId("outData"), buffer}}, 1);
    read = Read(buffer, 8);
    float floats[8];
    std::memcpy(floats, read.data(), sizeof(floats));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(float(i + 1), floats[i]);
}

TEST_F(ComputeGLESTests, RandomWriteTargetsHoldATextureOrABuffer)
{
    GfxBuffer* buffer = MakeBuffer(16, 0x20);
    TestLogCapture log;
    m_Device->SetRandomWriteTargetTexture(7, 5);
    m_Device->SetRandomWriteTargetBuffer(7, buffer);
    EXPECT_EQ(0u, m_Device->GetState().randomWriteTextures[7]);
    EXPECT_EQ(buffer->GetDesc().id, m_Device->GetState().randomWriteBuffers[7]);
    EXPECT_TRUE(m_Device->HasRandomWriteTargets());
    EXPECT_TRUE(log.Messages().empty());
    m_Device->SetRandomWriteTargetBuffer(8, buffer);
    m_Device->SetRandomWriteTargetTexture(-1, 5);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Random write target index out of bounds", log.Messages()[0]);
    EXPECT_EQ(7, m_Device->GetState().randomWriteHighest);
    m_Device->ClearRandomWriteTargets();
    EXPECT_FALSE(m_Device->HasRandomWriteTargets());
    EXPECT_EQ(0, m_Device->GetState().randomWriteBuffers[7]);
}

TEST_F(ComputeGLESTests, ConstantBuffersUploadOnlyWhenDirty)
{
    const uint32_t sizes[2] = {16, 32};
    ConstantBufferID handles[2] = {};
    m_Device->CreateComputeConstBuffers(2, sizes, handles);
    ASSERT_NE(0u, handles[0]);
    ASSERT_NE(handles[0], handles[1]);
    const float block[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const uint32_t offsets[2] = {0, 16};
    const int bindings[2] = {3, -1};
    m_Device->UpdateComputeConstantBuffers(2, handles, 1u, sizeof(block), reinterpret_cast<const uint8_t*>(block), sizes, offsets, bindings);
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &bound);
    ASSERT_NE(0, bound);
    float read[4] = {};
    glBindBuffer(GL_UNIFORM_BUFFER, GLuint(bound));
    const void* mapped = glMapBufferRange(GL_UNIFORM_BUFFER, 0, 16, GL_MAP_READ_BIT);
    ASSERT_NE(nullptr, mapped);
    std::memcpy(read, mapped, 16);
    glUnmapBuffer(GL_UNIFORM_BUFFER);
    EXPECT_EQ(1.0f, read[0]);
    EXPECT_EQ(4.0f, read[3]);
    m_Device->InvalidateState();
    m_Device->DestroyComputeConstBuffers(2, handles);
    EXPECT_EQ(0u, handles[0]);
    EXPECT_EQ(0u, handles[1]);
}

class ComputeGLES30Tests : public GLESContextFixture
{
};

TEST_F(ComputeGLES30Tests, EveryCreationAnswersNullAndNothingCrashes)
{
    GfxDeviceGLES* device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, device);
    ASSERT_EQ(kContextLevelES30, device->GetContextLevel());
    SetGfxDevice(device);
    const char* source = kDoubleIndex;
    ComputeProgramHandle program = device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(source), strlen(source), "k");
    EXPECT_EQ(nullptr, program.object);
    const uint32_t sizes[1] = {16};
    ConstantBufferID handles[1] = {77};
    device->CreateComputeConstBuffers(1, sizes, handles);
    EXPECT_EQ(0u, handles[0]);
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = 0x20;
    desc.id = GfxDevice::CreateComputeBufferID();
    {
        TestLogCapture log;
        EXPECT_EQ(nullptr, device->CreateBuffer(desc));
    }
    ComputeShaderKernel kernel;
    dynamic_array<ComputeShaderCB> buffers;
    dynamic_array<GpuValueParameter> uniforms;
    ComputeKernelBinding binding{&kernel, &buffers, &uniforms};
    device->BindComputeProgramResources(program, &binding, false);
    device->DispatchComputeProgram(program, 1, 1, 1);
    device->DestroyComputeProgram(program);
    SetGfxDevice(nullptr);
    TRELM_DELETE(device, kMemGfxDevice);
}

TEST(ComputeGLESLevelTests, TheBootOptionChoosesTheLevelOfRenderer11)
{
    const std::pair<const char*, ContextLevelGLES> rows[] = {{"es2.0", kContextLevelES20}, {"es3.0", kContextLevelES30}, {"es3.1", kContextLevelES31},
        {"es3.1aep", kContextLevelES31AEP}, {"es3.2", kContextLevelES32}};
    for (const auto& [value, level] : rows)
    {
        GetBootConfigData().Set("gles-context-level", value);
        EXPECT_EQ(level, RequestedContextLevel(GfxDeviceRenderer::kOpenGLES3x, GfxRenderingAPI::kOpenGLES3)) << value;
        EXPECT_EQ(kContextLevelES20, RequestedContextLevel(GfxDeviceRenderer::kOpenGLES20, GfxRenderingAPI::kOpenGLES3)) << value;
    }
    TestLogCapture log;
    GetBootConfigData().Set("gles-context-level", "es4");
    EXPECT_EQ(kContextLevelES30, RequestedContextLevel(GfxDeviceRenderer::kOpenGLES3x, GfxRenderingAPI::kOpenGLES3));
    ASSERT_EQ(1u, log.Errors().size());
    GetBootConfigData().Clear();
    EXPECT_EQ(kContextLevelES30, RequestedContextLevel(GfxDeviceRenderer::kOpenGLES3x, GfxRenderingAPI::kOpenGLES3));
}
