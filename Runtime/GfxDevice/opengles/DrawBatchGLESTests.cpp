// The batched draw on the host's driver (Mesa's llvmpipe): items of a batch record drawn in one
// DrawBuffersWithState give the image of the same draws made one by one, with per-item constant
// data at any offset alignment, inverted winding, geometry changes and base vertices, and
// instance arrays cut into the chunks a uniform block holds.

#include "Runtime/GfxDevice/DrawBatchRecord.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Vertex colour times the item's colour, moved by the instance's offset.
    const char* const kProgram =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "layout(std140) uniform PerItem { vec4 itemColor; };\n"
        "layout(std140) uniform PerInstance { vec4 instanceOffset[2]; };\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main()\n"
        "{\n"
        "    vec4 world = hlslcc_mtx4x4trelm_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1] * in_POSITION0.y +\n"
        "        hlslcc_mtx4x4trelm_ObjectToWorld[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_ObjectToWorld[3] * in_POSITION0.w;\n"
        "    world.xy += instanceOffset[gl_InstanceID].xy;\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * world.x + hlslcc_mtx4x4trelm_MatrixVP[1] * world.y +\n"
        "        hlslcc_mtx4x4trelm_MatrixVP[2] * world.z + hlslcc_mtx4x4trelm_MatrixVP[3] * world.w;\n"
        "    vs_COLOR0 = in_COLOR0 * itemColor;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision mediump float;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vs_COLOR0; }\n"
        "#endif\n";

    // Side of the square target in pixels. The projection spans the same 0 to 64, so one unit of
    // vertex position is one pixel.
    constexpr int kTargetSize = 64;

    // 16 bytes without padding: three floats, then the colour at byte 12. The channel offsets in
    // SetUp and the stream strides depend on this layout.
    struct BatchVertex
    {
        float x, y, z;
        uint8_t color[4];
    };

    // The item colours and the instance offsets the plain draws read through properties.
    class Values : public GpuProgramValueSource
    {
    public:
        // White leaves the vertex colour as it is, so a default Values object adds no tint.
        float color[4] = { 1, 1, 1, 1 };
        // Two entries, as many as the shader's instanceOffset array holds. Zeros leave the quads
        // where their vertices put them.
        float offsets[2][4] = {};

        // Hands out pointers into this object, so it must live until the parameter buffer is
        // filled. The count is in four-float vectors: 1 for the colour, 2 for the offsets. Other
        // names return false.
        bool GetValues(int32_t nameID, Kind, const uint8_t*& data, int& count) const override
        {
            if (nameID == GetPropertyId("itemColor"))
            {
                data = reinterpret_cast<const uint8_t*>(color);
                count = 1;
                return true;
            }
            if (nameID == GetPropertyId("instanceOffset"))
            {
                data = reinterpret_cast<const uint8_t*>(offsets);
                count = 2;
                return true;
            }
            return false;
        }
        bool GetTexture(const GpuTextureParameter&, int32_t&) const override { return false; }
        bool GetBuffer(int32_t, int32_t&) const override { return false; }
        bool GetConstantBuffer(int32_t, int32_t[3]) const override { return false; }

    private:
    };

    class DrawBatchGLESTests : public GLESDeviceFixture
    {
    protected:
        void SetUp() override
        {
            GLESDeviceFixture::SetUp();
            // Without a device the fixture's members stay at their defaults, and TearDown makes
            // the same test.
            if (m_Device == nullptr)
                return;
            m_Program = m_Device->CreateGpuProgram(4, kProgram, std::strlen(kProgram), m_Creation);
            ASSERT_NE(nullptr, m_Program);
            ASSERT_TRUE(m_Target.Create(kTargetSize, kTargetSize));
            VertexChannelsInfo channels = {};
            // The offsets 0 and 12 and the component counts 3 and 4 mirror BatchVertex, and must
            // change with it.
            channels.channels[0] = { 0, 0, 0, 3 };
            channels.channels[3] = { 0, 12, 2, 4 };
            m_Declaration = m_Device->GetVertexDeclaration(channels);
            // The fixture empties the capabilities after each test: tests may change them.
            m_Alignment = GetGraphicsCaps().gles.uniformBufferOffsetAlignment;
        }

        // Deletes what the test made while the device still exists, so the base TearDown comes
        // last. It also runs after a failed assertion in SetUp, hence the test of m_Program.
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                if (m_Program != nullptr)
                    m_Device->DeleteGpuProgram(m_Program);
                for (GfxBuffer* buffer : m_Buffers)
                    m_Device->DeleteBuffer(buffer);
                m_Target.Destroy();
            }
            GLESDeviceFixture::TearDown();
        }

        // Creates a buffer, fills it from data and records it in m_Buffers. TearDown deletes it,
        // so callers must not. The size is in bytes.
        GfxBuffer* MakeBuffer(uint32_t target, const void* data, size_t size, uint32_t stride)
        {
            GfxBufferDesc desc;
            desc.size = uint32_t(size);
            desc.target = target;
            desc.stride = stride;
            GfxBuffer* buffer = m_Device->CreateBuffer(desc);
            m_Device->UpdateBuffer(buffer, data, 0);
            m_Buffers.push_back(buffer);
            return buffer;
        }

        // count quads of 8 x 8 pixels in a row from (x, y), each its own colour, wound so the
        // device draws them with back faces culled; reversed ones only with culling inverted.
        // Indices name each quad's own vertices.
        void MakeQuads(float x, float y, int count, bool reversed, std::vector<BatchVertex>& vertices, std::vector<uint16_t>& indices)
        {
            for (int q = 0; q < count; ++q)
            {
                // Counts the vertices already there, so a second call can append to the same
                // arrays: after two quads the next one starts at vertex 8.
                const uint16_t base = uint16_t(vertices.size());
                // Quads are 8 wide and 10 apart, which leaves a gap of 2 pixels between
                // neighbours.
                const float x0 = x + 10.0f * q, x1 = x0 + 8.0f, y1 = y + 8.0f;
                // Red depends on the quad's number in the vertex array, in the cycle 120, 160,
                // 200, 240, so swapped quads would show in the image. Green stays at 255, and the
                // tests read it to find the tint.
                const uint8_t shade = uint8_t(120 + 40 * (vertices.size() / 4 % 4));
                vertices.push_back({ x0, y, 0, { shade, 255, 200, 255 } });
                vertices.push_back({ x1, y, 0, { shade, 255, 200, 255 } });
                vertices.push_back({ x1, y1, 0, { shade, 255, 200, 255 } });
                vertices.push_back({ x0, y1, 0, { shade, 255, 200, 255 } });
                // The target is drawn upside down, so counter-clockwise in y-up pixels is the
                // back face.
                const uint16_t front[6] = { 0, 2, 1, 0, 3, 2 }, back[6] = { 0, 1, 2, 0, 2, 3 };
                // Both index lists cover the same two triangles along the diagonal from corner 0
                // to corner 2, and only the order of the corners differs.
                for (uint16_t i : reversed ? back : front)
                    indices.push_back(uint16_t(base + i));
            }
        }

        // Puts the device and the target into the same state before each image, so that two images
        // differ only by their draws.
        void BeginFrame()
        {
            // The tests also call GL directly, so whatever the device remembers of the GL state is
            // dropped first.
            m_Device->InvalidateState();
            if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
                frameBuffer->BeginPass(false);
            // Comes after BeginPass so that the test's target is the one bound for the clear and
            // the draws.
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Target.framebuffer);
            glViewport(0, 0, kTargetSize, kTargetSize);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // Black, so a pixel no quad covers reads 0 in green.
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendState()));
            GfxRasterState raster;
            // The reversed quads depend on this: with back faces culled they appear only while
            // culling is inverted.
            raster.cullMode = CullMode::Back;
            m_Device->SetRasterState(m_Device->CreateRasterState(raster));
            GfxDepthState depth;
            depth.depthWrite = false;
            // With no depth test or writes, only the order of the draws could decide between
            // overlapping quads.
            depth.depthFunc = kCompareDisabled;
            m_Device->SetDepthState(m_Device->CreateDepthState(depth));
            // A batch leaves the winding of its last item set, so a new frame has to put it back.
            m_Device->SetInvertCulling(false);
            Matrix4x4f identity;
            identity.SetIdentity();
            m_Device->SetViewMatrix(identity);
            Matrix4x4f projection;
            // Maps pixel units straight to the target, so vertex positions double as pixel
            // coordinates in the checks.
            projection.SetOrtho(0, float(kTargetSize), 0, float(kTargetSize), -1, 1);
            m_Device->SetProjectionMatrix(projection);
            m_Device->UpdateViewProjectionMatrix();
            m_Device->SetWorldMatrix(identity);
            // Last, so that the counters the tests read cover only the draws made after this call.
            m_Device->ResetFrameStats();
        }

        // Makes m_Program current with the given values. The values are read only while the stream
        // is filled, so a temporary will do.
        void SetProgram(const Values& values)
        {
            // The first two slots share one program, whose source holds both the vertex and the
            // fragment part. The other four stay null.
            GpuProgram* programs[6] = { m_Program, m_Program };
            const void* params[6] = { m_Creation.parameters.Get(), m_Creation.parameters.Get() };
            // The stream is a member, so the pointer passed below stays valid after this method
            // returns. The next call overwrites its contents.
            FillParameterBuffer(*m_Creation.parameters.Get(), values, m_Stream);
            const void* prepared[6] = { &m_Stream, &m_Stream };
            m_Device->SetShadersThreadable(programs, params, prepared);
        }

        // Returns the target as 64 * 64 * 4 = 16384 bytes, first row at y = 0.
        std::vector<uint8_t> ReadPixels()
        {
            std::vector<uint8_t> pixels(kTargetSize * kTargetSize * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kTargetSize, kTargetSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // GL keeps an error until it is asked for, so this also reports one raised by the
            // draws before the read.
            EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
            return pixels;
        }

        // The device binds each uniform block at its own index.
        int BlockBinding(const char* block) const
        {
            const GLuint program = static_cast<GlslGpuProgramGLES*>(m_Program)->GetActiveVariant().glProgram;
            const GLuint index = glGetUniformBlockIndex(program, block);
            // GL returns this value for a block that is not active in the program, and such an
            // index must not reach a binding.
            EXPECT_NE(GLuint(GL_INVALID_INDEX), index) << block;
            return int(index);
        }

        // Four bytes per pixel, row by row: (6, 28) starts at byte (28 * 64 + 6) * 4 = 7192.
        static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y) { return &pixels[size_t(y * kTargetSize + x) * 4]; }

        GpuProgram* m_Program = nullptr;
        GpuProgramCreation m_Creation;
        // Filled by SetProgram and handed to the device by address.
        dynamic_array<uint8_t> m_Stream;
        std::vector<GfxBuffer*> m_Buffers;
        VertexDeclaration* m_Declaration = nullptr;
        GLESColorTarget m_Target;
        // The alignment the driver reported, kept because the first test overwrites the
        // capability.
        int m_Alignment = 0;
    };

    // The draw of one quad made by MakeQuads. Six 16-bit indices take 12 bytes, so quad 3 starts
    // at byte 36. The vertex count reaches to the end of the last vertex used: 16 for quad 3, and
    // 8 for quad 0 with base vertex 4.
    DrawBuffersRange QuadRange(uint32_t quad, int32_t baseVertex = 0)
    {
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = quad * 12;
        range.indexCount = 6;
        range.baseVertex = baseVertex;
        range.vertexCount = 4 * (quad + 1) + uint32_t(baseVertex);
        return range;
    }
}

// Three items of two draws each: the first on geometry A, the second inverted on A's clockwise
// quads (drawn only because the winding is inverted), the third on geometry B through base
// vertices; each item tints with its own constant data.
TEST_F(DrawBatchGLESTests, ThreeItemsOfTwoDrawsGiveTheImageOfTheSixPlainDraws)
{
    std::vector<BatchVertex> verticesA, verticesB;
    std::vector<uint16_t> indicesA, indicesB;
    MakeQuads(2, 4, 2, false, verticesA, indicesA);
    // Appended to A's arrays, so the reversed quads are numbers 2 and 3 there.
    MakeQuads(2, 24, 2, true, verticesA, indicesA);
    MakeQuads(2, 44, 2, false, verticesB, indicesB);
    // B's second quad is drawn from the first one's indices with base vertex 4.
    indicesB.resize(6);
    VertexStreamSource streamA, streamB;
    streamA.buffer = MakeBuffer(kGfxBufferTargetVertex, verticesA.data(), verticesA.size() * sizeof(BatchVertex), sizeof(BatchVertex));
    streamA.stride = sizeof(BatchVertex);
    streamB.buffer = MakeBuffer(kGfxBufferTargetVertex, verticesB.data(), verticesB.size() * sizeof(BatchVertex), sizeof(BatchVertex));
    streamB.stride = sizeof(BatchVertex);
    GfxBuffer* indexA = MakeBuffer(kGfxBufferTargetIndex, indicesA.data(), indicesA.size() * 2, 2);
    GfxBuffer* indexB = MakeBuffer(kGfxBufferTargetIndex, indicesB.data(), indicesB.size() * 2, 2);
    // The green parts 0.5, 1 and 0.25 tell the three items apart in the check of the plain image
    // below.
    const float colors[3][4] = { { 1, 0.5f, 0.25f, 1 }, { 0.25f, 1, 0.5f, 1 }, { 0.5f, 0.25f, 1, 1 } };
    // Two records per item in item order, which is how the batch's range cursor consumes them. The
    // last record reaches B's second quad through base vertex 4.
    const DrawBuffersRange ranges[6] = { QuadRange(0), QuadRange(1), QuadRange(2), QuadRange(3), QuadRange(0), QuadRange(0, 4) };
    GfxBuffer* const itemIndices[3] = { indexA, indexA, indexB };
    const VertexStreamSource* itemStreams[3] = { &streamA, &streamA, &streamB };

    // The plain draws.
    BeginFrame();
    Values values;
    for (int item = 0; item < 3; ++item)
    {
        std::memcpy(values.color, colors[item], sizeof(values.color));
        SetProgram(values);
        m_Device->SetInvertCulling(item == 1);
        for (int draw = 0; draw < 2; ++draw)
            m_Device->DrawBuffers(itemIndices[item], 2, itemStreams[item], 1, &ranges[item * 2 + draw], 1, m_Declaration);
    }
    const std::vector<uint8_t> plain = ReadPixels();
    // Six calls of one record each. The batch has to reach the same count.
    EXPECT_EQ(6u, m_Device->GetFrameStats().drawCalls);
    // Every quad is drawn: its centre is lit with its item's tint (green stays full under the
    // second tint only).
    for (int row = 0; row < 3; ++row)
        for (int quad = 0; quad < 2; ++quad)
        {
            // Quads start at 2 + 10 * quad and 4 + 20 * row, and 4 more pixels each way lead to
            // the centre.
            const uint8_t* centre = Pixel(plain, 6 + 10 * quad, 8 + 20 * row);
            // Full green times the tint: 255 * 0.5 is 127.5 and 255 * 0.25 is 63.75, so a
            // tolerance of 1 allows for rounding.
            EXPECT_NEAR(row == 1 ? 255 : row == 0 ? 128 : 64, int(centre[1]), 1) << row << ", " << quad;
        }

    // The constant data is 16 bytes per item. An alignment that divides 16 leaves the slices
    // packed, while 256 spreads them to 0, 256 and 512, so the padded copy is covered whatever the
    // driver reports.
    for (const int alignment : { m_Alignment, 256 })
    {
        SCOPED_TRACE(alignment);
        GetGraphicsCaps().gles.uniformBufferOffsetAlignment = alignment;
        BeginFrame();
        // White by default, so any tint in the batch's image must come from the constant data
        // bound per item.
        SetProgram(Values());
        DrawBatchGeometry geometries[2];
        geometries[0] = { indexA, 2, 1, &streamA, m_Declaration };
        geometries[1] = { indexB, 2, 1, &streamB, m_Declaration };
        DrawBatchRecord batch;
        batch.itemCount = 3;
        batch.geometryCount = 2;
        // Allocated anew in each round, because the draw frees them.
        batch.items = AllocateDrawBatchItems(3);
        // The second item lacks the geometry flag and so stays on A. The third one moves on to B.
        const uint8_t flags[3] = { kDrawBatchItemNextGeometry, kDrawBatchItemInvertCulling, kDrawBatchItemNextGeometry };
        for (int item = 0; item < 3; ++item)
        {
            batch.items[item].flags = flags[item];
            batch.items[item].drawCount = 2;
        }
        batch.ranges = ranges;
        batch.geometries = geometries;
        // Packed without gaps. The device spreads the slices to the alignment itself.
        batch.constantData = colors;
        batch.constantDataSize = sizeof(colors[0]);
        batch.bindings[kDrawBatchConstantData] = MakeDrawBatchBinding(BlockBinding("PerItem"));
        m_Device->DrawBuffersWithState(batch);
        // Compared byte for byte with no tolerance, since the same shader runs on the same
        // vertices and tints.
        EXPECT_TRUE(plain == ReadPixels()) << "the batch draws what the plain draws drew";
        EXPECT_EQ(6u, m_Device->GetFrameStats().drawCalls);
        // The batch counter goes up per item, not per draw record.
        EXPECT_EQ(3u, m_Device->GetFrameStats().batches);
    }

    // Without the second item's flag its reversed quads are culled.
    BeginFrame();
    SetProgram(Values());
    DrawBatchGeometry geometry = { indexA, 2, 1, &streamA, m_Declaration };
    DrawBatchRecord batch;
    batch.itemCount = 1;
    batch.geometryCount = 1;
    batch.items = AllocateDrawBatchItems(1);
    batch.items[0].flags = kDrawBatchItemNextGeometry;
    batch.items[0].drawCount = 2;
    // Skips the first item's two records, which leaves A's quads 2 and 3, the reversed ones.
    batch.ranges = ranges + 2;
    batch.geometries = &geometry;
    m_Device->DrawBuffersWithState(batch);
    // The centre of the first reversed quad. If it were drawn, green would be 255, as the default
    // colour adds no tint.
    EXPECT_EQ(0, int(Pixel(ReadPixels(), 6, 28)[1]));
}

// Five instances of one quad with a uniform block of two offsets: three chunks (2, 2, 1) drawn
// with the chunk's offsets bound, as five plain draws moved by their own offsets.
TEST_F(DrawBatchGLESTests, InstanceArraysAreDrawnInChunksTheirBlockHolds)
{
    std::vector<BatchVertex> vertices;
    std::vector<uint16_t> indices;
    // One quad from (2, 2) to (10, 10), with its centre at (6, 6).
    MakeQuads(2, 2, 1, false, vertices, indices);
    VertexStreamSource stream;
    stream.buffer = MakeBuffer(kGfxBufferTargetVertex, vertices.data(), vertices.size() * sizeof(BatchVertex), sizeof(BatchVertex));
    stream.stride = sizeof(BatchVertex);
    GfxBuffer* index = MakeBuffer(kGfxBufferTargetIndex, indices.data(), indices.size() * 2, 2);
    // Steps of 12 exceed the quad's 8 pixels, so no two copies overlap and each can be checked at
    // its own centre.
    const float offsets[5][4] = { { 0, 0, 0, 0 }, { 12, 0, 0, 0 }, { 24, 0, 0, 0 }, { 0, 12, 0, 0 }, { 12, 24, 0, 0 } };
    const DrawBuffersRange range = QuadRange(0);

    BeginFrame();
    Values values;
    for (const auto& offset : offsets)
    {
        // Only the first entry is set, because a plain draw has a single instance and
        // gl_InstanceID is 0.
        std::memcpy(values.offsets[0], offset, sizeof(offset));
        SetProgram(values);
        m_Device->DrawBuffers(index, 2, &stream, 1, &range, 1, m_Declaration);
    }
    const std::vector<uint8_t> plain = ReadPixels();
    for (const auto& offset : offsets)
        EXPECT_EQ(255, int(Pixel(plain, 6 + int(offset[0]), 6 + int(offset[1]))[1])) << offset[0] << ", " << offset[1];

    // Room for two 16-byte elements, matching the shader's array of two offsets. The batch reads
    // the limit when it is drawn, so it has to be set before that.
    GetGraphicsCaps().gles.maxUniformBlockSize = 2 * 16;
    BeginFrame();
    // The offsets in the properties are zero here, so the copies can move only through the chunks
    // bound by the batch.
    SetProgram(Values());
    DrawBatchGeometry geometry = { index, 2, 1, &stream, m_Declaration };
    // Five elements of 16 bytes, one vec4 each, as in the std140 block.
    DrawBatchInstances* instances = DrawBatchInstances::Create(5, 16, offsets);
    ASSERT_NE(nullptr, instances);
    // A second hold. The draw releases one, and without this the array could not be examined
    // afterwards.
    instances->AddHolder();
    DrawBatchRecord batch;
    batch.itemCount = 1;
    batch.geometryCount = 1;
    batch.items = AllocateDrawBatchItems(1);
    batch.items[0].flags = kDrawBatchItemNextGeometry;
    batch.items[0].drawCount = 1;
    batch.ranges = &range;
    batch.geometries = &geometry;
    // One pointer per item, so the address of a single pointer serves a batch of one.
    batch.instances = &instances;
    batch.bindings[kDrawBatchInstanceData] = MakeDrawBatchBinding(BlockBinding("PerInstance"));
    m_Device->DrawBuffersWithState(batch);
    EXPECT_TRUE(plain == ReadPixels()) << "the chunks draw what the plain draws drew";
    // One draw call per chunk, for 2, 2 and 1 instances.
    EXPECT_EQ(3u, m_Device->GetFrameStats().drawCalls);
    EXPECT_EQ(1, instances->holders.load()) << "the device released the item's hold";
    // Gives up the test's own hold, the last one left.
    instances->Release();
}
