// The built-in compute shaders on the OpenGL ES device at ES 3.2 (the host's driver): every
// kernel compiles; a two-bone mesh skinned on the GPU matches a CPU reference, normals and
// tangents included; a blend shape at half weight moves the vertices half way.
#include "Tools/DataBuilder/ComputeShaderWriter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ComputeSkinning.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    class ComputeSkinningGLESTests : public GLESContextFixture
    {
    protected:
        // Each early exit leaves a state that TearDown must handle, as gtest calls TearDown after
        // a skip or a failed assertion here as well: no device, or a device without the shader
        // pass context.
        void SetUp() override
        {
            GLESContextFixture::SetUp();
            if (IsSkipped())
                return;
            s_RenderingAPI = GfxRenderingAPI::kNone; // the renderer's own level: ES 3.2
            m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
            ASSERT_NE(nullptr, m_Device);
            SetGfxDevice(m_Device);
            SetRealGfxDevice(m_Device);
            if (m_Device->GetContextLevel() < kContextLevelES31)
                GTEST_SKIP() << "the driver gives no OpenGL ES 3.1 context";
            ShaderPassContext::CreateGlobal();
            m_Context = true;
        }

        // Buffers are deleted through the device, so they go before it, and the device itself is
        // deleted only after both global pointers to it are cleared. With no device the buffer
        // list is empty, so m_Device is not used while null.
        void TearDown() override
        {
            for (ComputeShader* shader : m_Shaders)
                Object::DestroyObject(shader);
            for (GfxBuffer* buffer : m_Buffers)
                m_Device->DeleteBuffer(buffer);
            if (m_Context)
                ShaderPassContext::DestroyGlobal();
            if (m_Device != nullptr)
            {
                SetGfxDevice(nullptr);
                SetRealGfxDevice(nullptr);
                TRELM_DELETE(m_Device, kMemGfxDevice);
            }
            GLESContextFixture::TearDown();
        }

        // The fixture destroys the shader, so a test that stops part way need not clean up.
        // AwakeFromLoad is called once the variants are filled in, so that it works on them.
        ComputeShader& Load(const ComputeShaderDescription& description)
        {
            ComputeShader* shader = NewComputeShader(description);
            m_Shaders.push_back(shader);
            shader->AwakeFromLoad(0);
            return *shader;
        }

        // The size is in bytes: 65 vertices of 10 floats give 2600. The contents are uploaded raw,
        // so float and uint32_t vectors take the same path.
        template<class T>
        GfxBuffer* Buffer(const std::vector<T>& contents)
        {
            GfxBufferDesc desc;
            desc.size = uint32_t(contents.size() * sizeof(T));
            desc.target = 0x20;
            desc.stride = 4;
            desc.id = GfxDevice::CreateComputeBufferID();
            GfxBuffer* buffer = m_Device->CreateBuffer(desc);
            m_Buffers.push_back(buffer);
            m_Device->SetComputeBufferData(buffer, contents.data(), desc.size, 0);
            return buffer;
        }

        std::vector<float> Read(GfxBuffer* buffer, size_t count)
        {
            // Filled with -1 first, so values the device did not write stand out from the zeros a
            // test's output buffer starts with.
            std::vector<float> values(count, -1.0f);
            m_Device->GetComputeBufferData(buffer, values.data(), count * 4, 0);
            return values;
        }

        GfxDeviceGLES* m_Device = nullptr;
        bool m_Context = false;
        std::vector<ComputeShader*> m_Shaders;
        std::vector<GfxBuffer*> m_Buffers;
    };

    // The skin and shape buffers are uint arrays whose float entries the kernels read with
    // uintBitsToFloat, so the bits are copied here and the value is not converted.
    uint32_t Bits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }

    // The matrix is column-major, with the translation in m[12] to m[14]. w = 1 applies it to
    // positions, w = 0 leaves it out for directions.
    Vector3f Transform3(const float m[16], const Vector3f& v, float w)
    {
        return Vector3f(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * w);
    }

    Vector3f Normalized(const Vector3f& v)
    {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return Vector3f(v.x / length, v.y / length, v.z / length);
    }
}

TEST_F(ComputeSkinningGLESTests, EveryBuiltinKernelCompiles)
{
    TestLogCapture log;
    ComputeShader& skinning = Load(DescribeSkinningComputeShader());
    ComputeShader& blend = Load(DescribeBlendShapeComputeShader());
    ASSERT_EQ(16, skinning.GetKernelCount());
    ASSERT_EQ(3, blend.GetKernelCount());
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(nullptr, skinning.GetKernel(i)->program.object) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(nullptr, blend.GetKernel(i)->program.object) << i;
    // front() runs only if the check fails, when the list has an entry; a passing EXPECT_TRUE does
    // not evaluate its message.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(ComputeSkinningGLESTests, TwoBoneSkinningMatchesTheCPU)
{
    ComputeShader& skinning = Load(DescribeSkinningComputeShader());
    // Bone 0 turns 30 degrees about z and moves; bone 1 scales and moves.
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    // Written column by column: bone 0 has its translation (1, 2, 3) at indices 12 to 14; bone 1
    // scales by (2, 1, 0.5) and moves by (-1, 0, 0.5).
    const float bones[32] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, -1, 0, 0.5f, 1};
    // One more than the kernel's group size of 64, so a second group is needed, in which only the
    // first invocation has a vertex.
    constexpr int kVertices = 65;
    constexpr int kStride = 10;
    std::vector<float> vertices(kVertices * kStride);
    std::vector<uint32_t> skin(kVertices * 4);
    for (int v = 0; v < kVertices; ++v)
    {
        float* p = &vertices[size_t(v) * kStride];
        const float t = float(v) / kVertices;
        // Position, normal along z, tangent along x, then a fourth tangent value whose sign
        // alternates, so a kernel that wrote a constant there would fail.
        const float record[kStride] = {t, 1.0f - t, 0.25f * v, 0, 0, 1, 1, 0, 0, v % 2 == 0 ? 1.0f : -1.0f};
        std::memcpy(p, record, sizeof(record));
        const float w0 = 1.0f - t;
        // Two weights, then two bone indices. Bone 0's weight falls from 1 at vertex 0 to 1/65 at
        // vertex 64, so the blend differs at every vertex.
        skin[size_t(v) * 4 + 0] = Bits(w0);
        skin[size_t(v) * 4 + 1] = Bits(1.0f - w0);
        skin[size_t(v) * 4 + 2] = 0;
        skin[size_t(v) * 4 + 3] = 1;
    }
    GfxBuffer* in = Buffer(vertices);
    GfxBuffer* skinBuffer = Buffer(skin);
    GfxBuffer* boneBuffer = Buffer(std::vector<float>(bones, bones + 32));
    GfxBuffer* out = Buffer(std::vector<float>(vertices.size(), 0.0f));

    SkinWithComputeShader(skinning, *m_Device, in, skinBuffer, boneBuffer, out, kVertices, 2, 1 | 2 | 4);
    const std::vector<float> skinned = Read(out, vertices.size());
    for (int v = 0; v < kVertices; ++v)
    {
        const float* p = &vertices[size_t(v) * kStride];
        // The same expression as for the skin buffer, so both sides blend with equal weights.
        // Vertex 0 has w0 = 1 and position (0, 1, 0), so bone 0 alone gives (1 - s, 2 + c, 3),
        // about (0.5, 2.866, 3).
        const float w0 = 1.0f - float(v) / kVertices;
        float m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = bones[i] * w0 + bones[16 + i] * (1.0f - w0);
        const Vector3f position = Transform3(m, Vector3f(p[0], p[1], p[2]), 1.0f);
        const Vector3f normal = Normalized(Transform3(m, Vector3f(p[3], p[4], p[5]), 0.0f));
        const Vector3f tangent = Normalized(Transform3(m, Vector3f(p[6], p[7], p[8]), 0.0f));
        const float expected[kStride] = {position.x, position.y, position.z, normal.x, normal.y, normal.z, tangent.x, tangent.y, tangent.z, p[9]};
        for (int k = 0; k < kStride; ++k)
            ASSERT_NEAR(expected[k], skinned[size_t(v) * kStride + k], 1e-5f) << "vertex " << v << " value " << k;
    }
}

TEST_F(ComputeSkinningGLESTests, ABlendShapeAtHalfWeightMovesHalfWay)
{
    ComputeShader& blend = Load(DescribeBlendShapeComputeShader());
    constexpr int kVertices = 70;
    std::vector<float> mesh(kVertices * 3, 1.0f);
    std::vector<uint32_t> shape;
    // The shape moves every second vertex by (2, 4, -6).
    for (int v = 0; v < kVertices; v += 2)
    {
        // A record has ten words even though only positions move here: the index, the position
        // delta, then zero normal and tangent deltas.
        const uint32_t record[10] = {uint32_t(v), Bits(2.0f), Bits(4.0f), Bits(-6.0f), 0, 0, 0, 0, 0, 0};
        shape.insert(shape.end(), record, record + 10);
    }
    GfxBuffer* vertices = Buffer(mesh);
    GfxBuffer* shapes = Buffer(shape);
    // The count passed is that of the records, 35, not of the 70 mesh vertices, because the kernel
    // handles one record per invocation.
    ApplyBlendShapeWithComputeShader(blend, *m_Device, vertices, shapes, 0, kVertices / 2, 1, 0.5f);
    const std::vector<float> moved = Read(vertices, mesh.size());
    for (int v = 0; v < kVertices; ++v)
    {
        const bool inShape = v % 2 == 0;
        // 1 + 0.5 * (2, 4, -6) gives (2, 3, -2). Odd vertices have no record and must keep 1,
        // which shows that the kernel writes only where a record points.
        EXPECT_FLOAT_EQ(inShape ? 2.0f : 1.0f, moved[size_t(v) * 3 + 0]) << v;
        EXPECT_FLOAT_EQ(inShape ? 3.0f : 1.0f, moved[size_t(v) * 3 + 1]) << v;
        EXPECT_FLOAT_EQ(inShape ? -2.0f : 1.0f, moved[size_t(v) * 3 + 2]) << v;
    }
}
