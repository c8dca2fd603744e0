// GLSL programs on the host's driver (Mesa's llvmpipe): creation and patching, reflection,
// vertex input, and a triangle drawn through the device at each context level and into render
// surfaces.

#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Platform/EAGL/EAGLCapture.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/Argv.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
    // The vertex stage reads each matrix as four vec4 columns. WorldToObject is scaled by 1e-20,
    // so it moves nothing, yet the uniform stays in use; with no use the linker could drop it, and
    // LaterFramesSendOnlyWhatChanged expects its upload. DrawsReadTheStorageBuffersTheirBlocksName
    // and AnotherProgramOrVariantGetsTheBuiltinMatrices edit this text by searching for exact
    // pieces of it (the version lines, the in_POSITION0 declaration, the colour assignment, the
    // first uniform), so rewording those pieces breaks both tests.
    const char* const kTriangleES3 =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_WorldToObject[4];\n"
        "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "in mediump vec4 in_COLOR0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main()\n"
        "{\n"
        "    vec4 world = hlslcc_mtx4x4trelm_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1] * in_POSITION0.y +\n"
        "        hlslcc_mtx4x4trelm_ObjectToWorld[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_ObjectToWorld[3] * in_POSITION0.w;\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * world.x + hlslcc_mtx4x4trelm_MatrixVP[1] * world.y +\n"
        "        hlslcc_mtx4x4trelm_MatrixVP[2] * world.z + hlslcc_mtx4x4trelm_MatrixVP[3] * world.w;\n"
        "    gl_Position.z += 1e-20 * hlslcc_mtx4x4trelm_WorldToObject[3].x;\n"
        "    vs_COLOR0 = in_COLOR0;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision mediump float;\n"
        "in mediump vec4 vs_COLOR0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vs_COLOR0; }\n"
        "#endif\n";

    // The same triangle in GLSL ES 1.00: attribute, varying and gl_FragColor take the place of in,
    // out and a declared output. It is passed to creation as type 5, the text above as type 4.
    // WorldToObject is not declared here, so this program has two built-in matrices instead of
    // three.
    const char* const kTriangleES2 =
        "#ifdef VERTEX\n"
        "#version 100\n"
        "uniform highp vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
        "uniform highp vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "attribute highp vec4 in_POSITION0;\n"
        "attribute mediump vec4 in_COLOR0;\n"
        "varying mediump vec4 vs_COLOR0;\n"
        "void main()\n"
        "{\n"
        "    vec4 world = hlslcc_mtx4x4trelm_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1] * in_POSITION0.y +\n"
        "        hlslcc_mtx4x4trelm_ObjectToWorld[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_ObjectToWorld[3] * in_POSITION0.w;\n"
        "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * world.x + hlslcc_mtx4x4trelm_MatrixVP[1] * world.y +\n"
        "        hlslcc_mtx4x4trelm_MatrixVP[2] * world.z + hlslcc_mtx4x4trelm_MatrixVP[3] * world.w;\n"
        "    vs_COLOR0 = in_COLOR0;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 100\n"
        "precision mediump float;\n"
        "varying mediump vec4 vs_COLOR0;\n"
        "void main() { gl_FragColor = vs_COLOR0; }\n"
        "#endif\n";

    // Height of the targets and width of the single-eye ones, in pixels. SetMatrices uses the same
    // number as the extent of the projection, which makes one world unit one pixel; the expected
    // coverage in CheckPixels rests on that.
    constexpr int kSize = 64;

    // The vertex layout of the test buffers, 16 bytes without padding. Declaration() repeats the
    // offsets 0 and 12 as plain numbers, so a change here has to be made there too.
    struct Vertex
    {
        float x, y, z;
        // Bytes that the shader receives scaled to 0..1: the triangle's {255, 128, 0, 255} must
        // come back from the target as the same four bytes, up to the tolerance of CheckPixels.
        uint8_t color[4];
    };

    // Object-space corners, counter-clockwise; with the translation no pixel centre lies on an edge.
    const float kCorners[3][2] = {{2.31f, 3.77f}, {50.13f, 10.29f}, {20.61f, 55.93f}};
    // Applied on the GPU by the world matrix and added again on the CPU in CheckPixels. A world
    // matrix that does not reach the shader therefore leaves the triangle 5 pixels too far left
    // and 2 too low, and the comparison fails.
    const float kTranslation[2] = {5.0f, 2.0f};

    // Twice the signed area of (a, b, p): positive on the inner side of a counter-clockwise edge.
    double Edge(const double a[2], const double b[2], double px, double py)
    {
        // With a = (0, 0) and b = (4, 0), the point (1, 2) gives 4 * 2 - 0 * 1 = 8, left of the
        // edge and so inside; (1, -2) gives -8. Dividing the result by the length of the edge
        // gives the distance to its line, which PixelAwayFromEdges uses.
        return (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
    }

    // Holds one device with the program, buffers and target made on it. A drawing test calls
    // CreateDevice, then Create, MakeTarget, BeginFrame, SetMatrices, Draw and CheckPixels;
    // BeginFrame and SetMatrices may swap, but the device comes first because the other helpers go
    // through m_Device. Whatever is left in the members is released by TearDown; a program kept in
    // a local variable is the test's own to delete.
    class GlslProgramTests : public GLESContextFixture
    {
    protected:
        // The API picks the context level: the tests here use kOpenGLES2 for the ES 2.0 level,
        // kOpenGLES3 for ES 3.0, and kNone where they need what ES 3.1 or 3.2 adds. The device is
        // registered both as the current and as the real one, and TearDown has to undo both.
        void CreateDevice(GfxRenderingAPI api, GfxDeviceRenderer renderer = GfxDeviceRenderer::kOpenGLES3x)
        {
            // The creation call takes no API argument, so the wanted one has to be in place before
            // it runs.
            s_RenderingAPI = api;
            m_Device = GfxDeviceCreateGLES(renderer);
            ASSERT_NE(nullptr, m_Device);
            SetGfxDevice(m_Device);
            SetRealGfxDevice(m_Device);
        }

        // Releases in order of dependence: program and buffers through the device, then the raw GL
        // names, then the device itself. A test that was skipped or failed before CreateDevice has
        // a null m_Device and passes straight to the arguments and the base class. The members are
        // not reset here, so a test that calls this by hand must clear them before the next round,
        // or the second call would delete everything twice.
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                if (m_Program != nullptr)
                    m_Device->DeleteGpuProgram(m_Program);
                for (GfxBuffer* buffer : m_Buffers)
                    m_Device->DeleteBuffer(buffer);
                // Zero means that MakeTarget was not called. Framebuffer and renderbuffer are made
                // together, so one test covers both names.
                if (m_Target != 0)
                {
                    glDeleteFramebuffers(1, &m_Target);
                    glDeleteRenderbuffers(1, &m_Color);
                }
                // Both registrations are cleared before the deletion, so that neither is left
                // pointing at a destroyed device.
                SetGfxDevice(nullptr);
                SetRealGfxDevice(nullptr);
                TRELM_DELETE(m_Device, kMemGfxDevice);
            }
            // Puts the process arguments back to the bare program name. Without this the
            // -force-clamped of one row of the triangle test would still be set for the devices
            // created after it.
            static const char* none[] = {"test"};
            InitializeArguments(1, none);
            GLESContextFixture::TearDown();
        }

        // Besides returning the program, this overwrites m_Creation with its reflected parameters
        // and input mask. Draw reads the parameters from there, so the program being drawn must be
        // the last one created. The cast relies on the GLES types 4 and 5 giving this class; a
        // null result passes through it unchanged.
        GlslGpuProgramGLES* Create(int type, const std::string& text)
        {
            GpuProgram* program = m_Device->CreateGpuProgram(type, text.c_str(), text.size(), m_Creation);
            return static_cast<GlslGpuProgramGLES*>(program);
        }

        // Makes the colour target with direct GL calls and leaves it bound without the device
        // knowing. BeginFrame is what makes the device's idea of the bindings right again, so it
        // has to follow before a draw into this target.
        void MakeTarget(int width = kSize)
        {
            glGenRenderbuffers(1, &m_Color);
            glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
            // ES 2.0 has no 8-bit RGBA renderbuffer in its core, so that level draws into 4 bits
            // per channel. A value of 128 is about 7.5 steps of 17 and is stored as 7 or 8, which
            // reads back as 119 or 136; the tolerance of 9 in CheckPixels is just wide enough for
            // both.
            glRenderbufferStorage(GL_RENDERBUFFER, m_Device->GetContextLevel() == kContextLevelES20 ? GL_RGBA4 : GL_RGBA8, width, kSize);
            glGenFramebuffers(1, &m_Target);
            glBindFramebuffer(GL_FRAMEBUFFER, m_Target);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
            ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        }

        // The target bound with the device's state known again, cleared to (0, 0, 0, 255).
        void BeginFrame(int width = kSize)
        {
            // The raw GL calls made since the last draw changed bindings that the device caches.
            // Without forgetting that cache the device could skip a state change it believes is
            // already in force.
            m_Device->InvalidateState();
            if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
                frameBuffer->BeginPass(false);
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Target);
            glViewport(0, 0, width, kSize);
            // glClear obeys the colour mask, so the mask is opened first; otherwise a channel
            // masked off earlier would keep its old contents.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            GfxBlendState blend;
            m_Device->SetBlendState(m_Device->CreateBlendState(blend));
            GfxRasterState raster;
            // With culling off the winding does not decide whether the triangle appears, so a
            // missing triangle points to the matrices, the vertex input or the base vertex.
            raster.cullMode = CullMode::Off;
            m_Device->SetRasterState(m_Device->CreateRasterState(raster));
            GfxDepthState depth;
            // The target has no depth attachment, and the test is about coverage and colour alone;
            // neither a depth write nor a comparison should take part.
            depth.depthWrite = false;
            depth.depthFunc = kCompareDisabled;
            m_Device->SetDepthState(m_Device->CreateDepthState(depth));
        }

        // Maps x and y from 0..64 to the whole 64-pixel viewport, with an identity view. The first
        // corner, 2.31 + 5 = 7.31, thus lands at 7.31 pixels from the left, which lets CheckPixels
        // compare in pixel coordinates without any projection of its own.
        void SetMatrices()
        {
            Matrix4x4f view;
            view.SetIdentity();
            m_Device->SetViewMatrix(view);
            Matrix4x4f projection;
            projection.SetOrtho(0, float(kSize), 0, float(kSize), -1, 1);
            m_Device->SetProjectionMatrix(projection);
            // View and projection are set separately and combined here, so this call has to come
            // after both setters; the shader reads the product, MatrixVP.
            m_Device->UpdateViewProjectionMatrix();
            Matrix4x4f world;
            world.SetTranslate(Vector3f(kTranslation[0], kTranslation[1], 0));
            m_Device->SetWorldMatrix(world);
        }

        // Three far-away vertices, then the triangle's (base vertex 3), in one buffer.
        GfxBuffer* MakeVertices()
        {
            std::vector<Vertex> vertices;
            // Decoys: green and some 500 units off the target. A draw that loses its base vertex
            // or first vertex reads these three instead and leaves the target black, which
            // CheckPixels reports as missing coverage.
            for (int i = 0; i < 3; ++i)
                vertices.push_back({-500.0f, -500.0f + float(i), 0, {0, 255, 0, 255}});
            for (const auto& corner : kCorners)
                vertices.push_back({corner[0], corner[1], 0, {255, 128, 0, 255}});
            GfxBufferDesc desc;
            desc.size = uint32_t(vertices.size() * sizeof(Vertex));
            desc.target = kGfxBufferTargetVertex;
            desc.stride = sizeof(Vertex);
            GfxBuffer* buffer = m_Device->CreateBuffer(desc);
            m_Device->UpdateBuffer(buffer, vertices.data(), 0);
            // The list owns the buffer from here on; TearDown deletes it through the device, and
            // the returned pointer is for use during the test only.
            m_Buffers.push_back(buffer);
            return buffer;
        }

        // first 3 draws the triangle without a base vertex, 0 with base vertex 3.
        GfxBuffer* MakeIndices(uint16_t first = 0)
        {
            // Both ways end at vertices 3, 4 and 5: first = 3 writes {3, 4, 5} for a draw without
            // a base vertex, and first = 0 writes {0, 1, 2}, to which the draw adds its base
            // vertex of 3.
            const uint16_t indices[3] = {first, uint16_t(first + 1), uint16_t(first + 2)};
            GfxBufferDesc desc;
            desc.size = sizeof(indices);
            desc.target = kGfxBufferTargetIndex;
            desc.stride = 2;
            GfxBuffer* buffer = m_Device->CreateBuffer(desc);
            m_Device->UpdateBuffer(buffer, indices, 0);
            m_Buffers.push_back(buffer);
            return buffer;
        }

        // Each channel is given as stream, byte offset, format and component count. Channel 0 is
        // the position, three floats at 0, and channel 3 the colour, four bytes at 12, as struct
        // Vertex lays them out. Both come from stream 0, the single source that Draw passes.
        VertexDeclaration* Declaration()
        {
            VertexChannelsInfo channels = {};
            channels.channels[0] = {0, 0, 0, 3};
            channels.channels[3] = {0, 12, 2, 4};
            return m_Device->GetVertexDeclaration(channels);
        }

        // Nothing of the program's own comes from a property but the buffers named here.
        class BufferValues : public GpuProgramValueSource
        {
        public:
            // Property id of a storage block's name to the handle of the buffer it should read. A
            // default-made object is empty and answers false to every question, which is what the
            // ordinary draws use.
            std::map<int32_t, int32_t> buffers;
            bool GetValues(int32_t, Kind, const uint8_t*&, int&) const override { return false; }
            bool GetTexture(const GpuTextureParameter&, int32_t&) const override { return false; }
            bool GetBuffer(int32_t nameID, int32_t& handle) const override
            {
                auto found = buffers.find(nameID);
                if (found == buffers.end())
                    return false;
                handle = found->second;
                return true;
            }
            bool GetConstantBuffer(int32_t, int32_t[3]) const override { return false; }
        };

        // Runs one whole pass: it writes the value stream from m_Creation's parameters, sets the
        // shaders with it and draws three vertices. One GL program holds both the vertex and the
        // fragment stage, so the same object, its parameters and its stream go into slots 0 and 1
        // and the other four stay null. baseVertex counts only for an indexed draw; otherwise the
        // draw starts at vertex 3, past the decoys.
        void Draw(GfxBuffer* vertices, GfxBuffer* indices, bool indexed, int baseVertex, const BufferValues& values = BufferValues())
        {
            GpuProgram* programs[6] = {m_Program, m_Program};
            const void* params[6] = {m_Creation.parameters.Get(), m_Creation.parameters.Get()};
            dynamic_array<uint8_t> stream;
            // The stream is laid out for exactly these parameters, so it is filled from the same
            // object that is handed to SetShadersThreadable below. It is a local and stays alive
            // until after the draw.
            FillParameterBuffer(*m_Creation.parameters.Get(), values, stream);
            const void* prepared[6] = {&stream, &stream};
            m_Device->SetShadersThreadable(programs, params, prepared);
            VertexStreamSource source;
            source.buffer = vertices;
            source.stride = sizeof(Vertex);
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            range.vertexCount = 3;
            if (indexed)
            {
                range.indexCount = 3;
                range.baseVertex = baseVertex;
            }
            else
                range.firstVertex = 3;
            m_Device->DrawBuffers(indexed ? indices : nullptr, 2, &source, 1, &range, 1, Declaration());
        }

        // Every pixel against the edge equations of the translated triangle.
        void CheckPixels(const std::string& pngName)
        {
            // Reads whatever framebuffer is bound at the call, so the caller decides what is
            // checked. TheTriangleDrawnIntoRenderSurfacesMatchesTheDirectDraw uses this to check
            // the pixels of a texture by attaching it first.
            std::vector<uint8_t> pixels(kSize * kSize * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // GL keeps an error until it is asked for, so this catches not just a failed read but
            // also an error left by the draw or the setup before it.
            ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
            const std::string path = ::testing::TempDir() + pngName;
            // Written before the comparison, so a failing run leaves its picture behind.
            EXPECT_TRUE(WriteCapturePNG(path.c_str(), pixels.data(), kSize, kSize, true)) << path;
            // The corners as the GPU should see them, moved by kTranslation but computed in
            // double, so that the CPU side adds no rounding worth mentioning to the edge tests.
            double corners[3][2];
            for (int i = 0; i < 3; ++i)
            {
                corners[i][0] = double(kCorners[i][0]) + kTranslation[0];
                corners[i][1] = double(kCorners[i][1]) + kTranslation[1];
            }
            const bool lowBits = m_Device->GetContextLevel() == kContextLevelES20;
            int inside = 0, wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    const double px = x + 0.5, py = y + 0.5;
                    double e[3];
                    for (int i = 0; i < 3; ++i)
                        e[i] = Edge(corners[i], corners[(i + 1) % 3], px, py);
                    // A pixel centre exactly on an edge belongs to the triangle or not by the
                    // rasterizer's tie rule, which the test below does not model. This stops the
                    // test if someone moves a corner to such a place, instead of letting it fail
                    // on a single odd pixel.
                    for (double value : e)
                        ASSERT_GT(std::fabs(value), 1e-3) << "a pixel centre lies on an edge: " << x << ", " << y;
                    // The corners run counter-clockwise, so a point is inside when all three edge
                    // values are positive. Reversing the order of kCorners would turn every sign
                    // and make the whole target count as uncovered.
                    const bool covered = e[0] > 0 && e[1] > 0 && e[2] > 0;
                    inside += covered ? 1 : 0;
                    const uint8_t* p = &pixels[size_t(y * kSize + x) * 4];
                    const int expected[4] = {covered ? 255 : 0, covered ? 128 : 0, 0, 255};
                    // One step for 8-bit channels, for the rounding of 128 / 255 on its way
                    // through the shader; nine for the 4-bit target of the ES 2.0 level.
                    const int tolerance = lowBits ? 9 : 1;
                    bool ok = true;
                    for (int c = 0; c < 4; ++c)
                        ok = ok && std::abs(int(p[c]) - expected[c]) <= tolerance;
                    // The counter goes up for each wrong pixel, but only the first five are
                    // printed; the total is checked after the loop.
                    if (!ok && wrong++ < 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
                }
            EXPECT_EQ(0, wrong);
            // Guards against a comparison of nothing with nothing. The triangle's area is about
            // 1187 pixels, so 800 leaves room for other corners while still proving that a real
            // triangle was expected.
            EXPECT_GT(inside, 800);
        }

        GfxDeviceGLES* m_Device = nullptr;
        // Filled by the last Create. Draw, and the tests that set shaders themselves, take the
        // parameters from here, so it has to belong to the program in use.
        GpuProgramCreation m_Creation;
        // The one program that TearDown deletes. A test with several programs deletes the others
        // itself.
        GpuProgram* m_Program = nullptr;
        std::vector<GfxBuffer*> m_Buffers;
        GLuint m_Target = 0;
        GLuint m_Color = 0;
    };
}

// Draws the same triangle by each path a base vertex can take: no indices, indices that point
// straight at the corners, a base vertex, and a base vertex on a device that reports no such draw
// call. Every row must give the same pixels, and each row gets a device of its own because the
// context level is fixed at creation.
TEST_F(GlslProgramTests, TriangleAtEachLevelCoversExactlyThePixelsInsideItsEdges)
{
    struct Row
    {
        const char* name;
        GfxRenderingAPI api;
        // Adds -force-clamped to the arguments, which must leave the device without
        // hasDrawBaseVertex; the row then shows that base vertex 3 still reaches the right
        // corners.
        bool clamped;
        bool indexed;
        int baseVertex;
        // The GPU program type handed to creation: 4 with the ES 3 text, 5 with the ES 2 text. The
        // two must match the context, as a type 5 program is refused on ES 3.0 (see
        // ProgramTypeSupportFollowsTheRenderer).
        int type;
        const char* text;
    };
    const Row rows[] = {
        {"es30-arrays", GfxRenderingAPI::kOpenGLES3, false, false, 0, 4, kTriangleES3},
        {"es30-indexed", GfxRenderingAPI::kOpenGLES3, false, true, 0, 4, kTriangleES3},
        {"es30-indexed-base-vertex", GfxRenderingAPI::kOpenGLES3, false, true, 3, 4, kTriangleES3},
        {"es30-clamped-base-vertex", GfxRenderingAPI::kOpenGLES3, true, true, 3, 4, kTriangleES3},
        {"es32-base-vertex", GfxRenderingAPI::kNone, false, true, 3, 4, kTriangleES3},
        {"es20-arrays", GfxRenderingAPI::kOpenGLES2, false, false, 0, 5, kTriangleES2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // One array serves both cases: the count passed below is 2 or 1, so the second entry is
        // seen only by the clamped row. The arguments are set before CreateDevice because the
        // capabilities tested after it depend on them.
        static const char* clamped[] = {"test", "-force-clamped"};
        InitializeArguments(row.clamped ? 2 : 1, clamped);
        CreateDevice(row.api);
        if (row.clamped)
        {
            EXPECT_FALSE(GetGraphicsCaps().gles.hasDrawBaseVertex);
        }
        m_Program = Create(row.type, row.text);
        ASSERT_NE(nullptr, m_Program);
        ASSERT_TRUE(m_Program->IsSupported());
        MakeTarget();
        BeginFrame();
        SetMatrices();
        GfxBuffer* vertices = MakeVertices();
        // The rows without a base vertex need the indices 3, 4, 5, those with base vertex 3 need
        // 0, 1, 2. The row value doubles as the switch.
        GfxBuffer* indices = MakeIndices(row.baseVertex == 0 ? 3 : 0);
        Draw(vertices, indices, row.indexed, row.baseVertex);
        CheckPixels(std::string("triangle-") + row.name + ".png");
        // However the base vertex is realised, it may not cost a second draw call or count the
        // triangle twice. The device is new for each row, so the counts start from nothing.
        EXPECT_EQ(1u, m_Device->GetFrameStats().drawCalls);
        EXPECT_EQ(1u, m_Device->GetFrameStats().triangles);
        // Ends the row as the framework would end a test. The members are then cleared by hand,
        // since TearDown leaves them pointing at deleted objects, and SetUp prepares the next row.
        // It also runs after the last one, because the framework calls TearDown once more when the
        // test returns.
        TearDown();
        m_Device = nullptr;
        m_Program = nullptr;
        m_Buffers.clear();
        m_Target = m_Color = 0;
        m_Creation.parameters.Reset();
        SetUp();
        // SetUp may decide to skip, and a skip does not leave the calling function by itself. With
        // m_Device already null, the final TearDown has no device to release.
        if (IsSkipped())
            return;
    }
}

namespace
{
    // The upload calls of a frame, recorded on their way to the driver.
    std::vector<std::string>* s_Uploads = nullptr;
    // The driver's own entry points, kept while UploadRecorder has its hooks installed. The hooks
    // are plain functions with the driver's signatures and can carry no object, so the state they
    // need lives in these statics, and one recorder at a time can be active.
    decltype(ApiGLES::glUniform4fv) s_RealUniform4fv = nullptr;
    decltype(ApiGLES::glUniformMatrix4fv) s_RealUniformMatrix4fv = nullptr;
    decltype(ApiGLES::glBufferSubData) s_RealBufferSubData = nullptr;
    decltype(ApiGLES::glBufferData) s_RealBufferData = nullptr;

    // Notes location and count but not the values, which lets a test compare whole strings and
    // still know which uniform was sent. The call then goes on to the driver, so later reads of
    // the uniform and the drawn picture stay true.
    void RecordUniform4fv(GLint location, GLsizei count, const GLfloat* value)
    {
        s_Uploads->push_back("glUniform4fv(" + std::to_string(location) + ", " + std::to_string(count) + ")");
        s_RealUniform4fv(location, count, value);
    }
    void RecordUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
    {
        s_Uploads->push_back("glUniformMatrix4fv(" + std::to_string(location) + ")");
        s_RealUniformMatrix4fv(location, count, transpose, value);
    }
    void RecordBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
    {
        s_Uploads->push_back("glBufferSubData");
        s_RealBufferSubData(target, offset, size, data);
    }
    void RecordBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
    {
        s_Uploads->push_back("glBufferData");
        s_RealBufferData(target, size, data, usage);
    }

    // Records the device's upload calls while it lives; the driver's calls come back on every
    // way out of a test, a failed assertion's too.
    class UploadRecorder
    {
    public:
        // Saves the current entry points before replacing them. A second recorder made while the
        // first lives would save the hooks as the real functions, and each hook would then call
        // itself without end.
        explicit UploadRecorder(ApiGLES& api)
            : m_Api(api)
        {
            s_Uploads = &uploads;
            s_RealUniform4fv = api.glUniform4fv;
            s_RealUniformMatrix4fv = api.glUniformMatrix4fv;
            s_RealBufferSubData = api.glBufferSubData;
            s_RealBufferData = api.glBufferData;
            api.glUniform4fv = &RecordUniform4fv;
            api.glUniformMatrix4fv = &RecordUniformMatrix4fv;
            api.glBufferSubData = &RecordBufferSubData;
            api.glBufferData = &RecordBufferData;
        }
        // Restores the table through the reference, so the device that owns it must still exist. A
        // recorder local to a test is destroyed when the test body returns, before TearDown
        // deletes the device.
        ~UploadRecorder()
        {
            m_Api.glUniform4fv = s_RealUniform4fv;
            m_Api.glUniformMatrix4fv = s_RealUniformMatrix4fv;
            m_Api.glBufferSubData = s_RealBufferSubData;
            m_Api.glBufferData = s_RealBufferData;
            s_Uploads = nullptr;
        }
        // A copy would run the destructor too, and so take the hooks out while the original still
        // records.
        UploadRecorder(const UploadRecorder&) = delete;
        UploadRecorder& operator=(const UploadRecorder&) = delete;

        std::vector<std::string> uploads;

    private:
        ApiGLES& m_Api;
    };
}

// The first draw sends all matrices and is made before the recorder exists, so the list starts
// with the second. Moving the object then has to send the world matrix and its inverse and nothing
// else, and repeating the draw has to send nothing.
TEST_F(GlslProgramTests, LaterFramesSendOnlyWhatChanged)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    m_Program = Create(4, kTriangleES3);
    ASSERT_NE(nullptr, m_Program);
    MakeTarget();
    BeginFrame();
    SetMatrices();
    GfxBuffer* vertices = MakeVertices();
    GfxBuffer* indices = MakeIndices();
    Draw(vertices, indices, true, 3);

    UploadRecorder recorder(m_Device->GetApi());
    std::vector<std::string>& uploads = recorder.uploads;

    const GlslGpuProgramGLES& program = *static_cast<GlslGpuProgramGLES*>(m_Program);
    // Points into the program's active variant, so it holds as long as no further variant is
    // built; these draws stay with one array size.
    const int32_t* locations = program.GetActiveVariant().builtinLocations;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(kTranslation[0] + 1, kTranslation[1], 0));
    m_Device->SetWorldMatrix(world);
    Draw(vertices, indices, true, 3);
    // The comparison covers the whole list, in order. MatrixVP is absent because view and
    // projection did not change, and a stray glBufferData or a repeated upload would fail here as
    // well.
    EXPECT_EQ((std::vector<std::string>{"glUniform4fv(" + std::to_string(locations[kGpuBuiltinObjectToWorld]) + ", 4)",
        "glUniform4fv(" + std::to_string(locations[kGpuBuiltinWorldToObject]) + ", 4)"}), uploads);

    uploads.clear();
    Draw(vertices, indices, true, 3);
    // The message is evaluated only when the expectation fails, that is when the list has at least
    // one entry, so the index is never used on an empty list.
    EXPECT_TRUE(uploads.empty()) << uploads[0];

    EXPECT_EQ(3u, m_Device->GetFrameStats().drawCalls);
}

// Three programs' worth of creation rules, each in its own block with its own program: a text that
// cannot link, a text with runtime instancing, and one with more vertex inputs than the device
// takes.
TEST_F(GlslProgramTests, CreationSplitsPatchesAndBindsByName)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    {
        // No vertex block: nothing links.
        ConsoleCapture console;
        m_Creation.shaderName = "Hidden/NoVertex";
        // Creation still returns an object when linking fails, without a GL program and marked
        // unsupported. So the test is on HasProgram and IsSupported and not on null, and the
        // object has to be deleted like any other. No parameters are stored in the creation
        // either.
        GlslGpuProgramGLES* program = Create(4, "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n");
        ASSERT_NE(nullptr, program);
        EXPECT_FALSE(program->HasProgram());
        EXPECT_FALSE(program->IsSupported());
        EXPECT_EQ(nullptr, m_Creation.parameters.Get());
        EXPECT_NE(std::string::npos, console.Text().find("Note: Creation of internal variant of shader 'Hidden/NoVertex' failed.\n")) << console.Text();
        m_Device->DeleteGpuProgram(program);
        // m_Creation is shared by the blocks of this test, so the name is taken out again before
        // the next program is made.
        m_Creation.shaderName = nullptr;
    }
    {
        // The definition and the test keep the name; the third use holds the size.
        const std::string text = std::string("#ifdef VERTEX\n#version 300 es\n#define TRELM_RUNTIME_INSTANCING_ARRAY_SIZE 2\n") +
            "#if TRELM_RUNTIME_INSTANCING_ARRAY_SIZE\n#endif\nuniform vec4 data[TRELM_RUNTIME_INSTANCING_ARRAY_SIZE];\n" +
            "in vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0 + data[1]; }\n#endif\n" +
            "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
        GlslGpuProgramGLES* program = Create(4, text);
        ASSERT_NE(nullptr, program);
        EXPECT_TRUE(program->HasProgram());
        const std::string& kept = program->GetKeptStageText(kStageVertex);
        EXPECT_NE(std::string::npos, kept.find("#define TRELM_RUNTIME_INSTANCING_ARRAY_SIZE 2"));
        EXPECT_NE(std::string::npos, kept.find("#if TRELM_RUNTIME_INSTANCING_ARRAY_SIZE\n"));
        // The size is written padded to the 35 characters of the name it replaces, here \"2\" and
        // 34 spaces. Because the text keeps its length, the remembered positions stay right when a
        // later variant writes another size over it.
        EXPECT_NE(std::string::npos, kept.find("data[" + InstancingSizeField(2) + "]"));
        // A later size builds its own variant.
        program->ApplyForInstancing(*m_Device, 5, 8);
        // The first variant made at creation has size 0, so asking for 8 adds a second one next to
        // it and makes it the active one.
        EXPECT_EQ(2u, program->GetVariantCount());
        EXPECT_EQ(8, program->GetActiveVariant().instancingArraySize);
        m_Device->DeleteGpuProgram(program);
    }
    {
        // Fourteen inputs, one for each bit of the mask 0x3FFF. All are added into gl_Position
        // below, because the linker may drop an input that nothing reads and the mask would then
        // come out shorter.
        const char* const inputs[14] = {"in_POSITION0", "in_NORMAL0", "in_TANGENT0", "in_COLOR0", "in_TEXCOORD0", "in_TEXCOORD1", "in_TEXCOORD2",
            "in_TEXCOORD3", "in_TEXCOORD4", "in_TEXCOORD5", "in_TEXCOORD6", "in_TEXCOORD7", "in_BLENDWEIGHTS0", "in_BLENDINDICES0"};
        std::string declarations, sum = "vec4(0.0)";
        for (const char* input : inputs)
        {
            declarations += std::string("in vec4 ") + input + ";\n";
            sum += std::string(" + ") + input;
        }
        const std::string text = "#ifdef VERTEX\n#version 300 es\n" + declarations + "void main() { gl_Position = " + sum + "; }\n#endif\n" +
            "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
        // Above the fourteen inputs, so nothing may be cut. The capabilities are a shared object
        // that the tests overwrite directly; the value is set back to 16 at the end of the block.
        GetGraphicsCaps().gles.maxVertexAttributes = 15;
        GlslGpuProgramGLES* all = Create(4, text);
        ASSERT_NE(nullptr, all);
        EXPECT_EQ(0x3FFFu, all->GetVertexInputMask());
        EXPECT_EQ(0x3FFFu, m_Creation.vertexInputMask);
        m_Device->DeleteGpuProgram(all);

        GetGraphicsCaps().gles.maxVertexAttributes = 13;
        TestLogCapture log;
        GlslGpuProgramGLES* clipped = Create(4, text);
        ASSERT_NE(nullptr, clipped);
        EXPECT_TRUE(clipped->HasProgram());
        // Thirteen bits remain: the channel past the maximum is left out and a message logged,
        // while the program still links and stays in use.
        EXPECT_EQ(0x1FFFu, clipped->GetVertexInputMask());
        EXPECT_NE(log.Messages().end(), std::find(log.Messages().begin(), log.Messages().end(), "Shader uses too many vertex attributes for this platform (max is 13)"));
        m_Device->DeleteGpuProgram(clipped);
        GetGraphicsCaps().gles.maxVertexAttributes = 16;
    }
}

// A vec4[4] whose name starts with the hlslcc_mtx marker is one matrix, with the size read from
// the name. The test takes a 4x4 one, and one whose name claims 5x4, which must be logged and left
// out of the parameters.
TEST_F(GlslProgramTests, ReflectionTakesVectorizedMatricesAndRefusesOtherShapes)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    const std::string text = std::string("#ifdef VERTEX\n#version 300 es\nuniform vec4 hlslcc_mtx4x4_Custom[4];\nuniform vec4 hlslcc_mtx5x4_Wrong[4];\n") +
        "uniform vec4 _Tint;\nin vec4 in_POSITION0;\n" +
        "void main() { gl_Position = hlslcc_mtx4x4_Custom[0] * in_POSITION0.x + hlslcc_mtx5x4_Wrong[1] + _Tint; }\n#endif\n" +
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    TestLogCapture log;
    m_Program = Create(4, text);
    ASSERT_NE(nullptr, m_Program);
    const GpuProgramParameters& params = *m_Creation.parameters.Get();
    FastPropertyName custom;
    // The parameter is known by the name without its hlslcc_mtx4x4 marker, which is the name a
    // property would be set under.
    custom.Init("_Custom");
    const GpuValueParameter* matrix = nullptr;
    for (const GpuValueParameter& value : params.GetValues())
        if (value.nameID == custom.index)
            matrix = &value;
    ASSERT_NE(nullptr, matrix);
    EXPECT_EQ(4, matrix->rows);
    EXPECT_EQ(4, matrix->columns);
    // The uniform is an array of four vectors to GL, but it is one matrix here, hence array size 0
    // and the flag for a matrix stored as vectors. Reported as an array of 4 it would be filled
    // with the wrong amount of data.
    EXPECT_EQ(0, matrix->arraySize);
    EXPECT_EQ(kGpuValueVectorizedMatrix, matrix->matrixFlag);
    EXPECT_EQ(2u, params.GetValues().size()); // _Tint and _Custom
    EXPECT_NE(log.Messages().end(), std::find(log.Messages().begin(), log.Messages().end(), "GLSL: Invalid matrix dimensions in shader!"));
}

// Level 5 (ES 3.2): explicit bindings that differ are kept; one at or past the block count is
// moved to the next free index instead of indexing past the program's constant-buffer list.
TEST_F(GlslProgramTests, UniformBlockBindingsStayInsideTheBufferList)
{
    CreateDevice(GfxRenderingAPI::kNone);
    ASSERT_TRUE(GetGraphicsCaps().gles.isES31OrGL43);
    struct Row
    {
        const char* firstLayout;
        int firstBinding;
        bool logged;
    };
    // The block without a binding has binding 0, so the moved one takes 1.
    const Row rows[] = {{"layout(std140, binding = 1)", 1, false}, {"layout(std140, binding = 5)", 1, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.firstLayout);
        // GLSL ES 3.00 has no binding qualifier for uniform blocks. The text compiles because
        // creation raises the version line to that of the context, as PatchesFollowTheCapabilities
        // shows for ES 3.2.
        const std::string text = std::string("#ifdef VERTEX\n#version 300 es\n") + row.firstLayout + " uniform First { vec4 a; };\n" +
            "layout(std140) uniform Second { vec4 b; };\nin vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0 + a + b; }\n#endif\n" +
            "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
        TestLogCapture log;
        GlslGpuProgramGLES* program = Create(4, text);
        ASSERT_NE(nullptr, program);
        ASSERT_TRUE(program->HasProgram());
        const dynamic_array<GpuConstantBuffer>& buffers = m_Creation.parameters.Get()->GetConstantBuffers();
        ASSERT_EQ(2u, buffers.size());
        FastPropertyName first;
        first.Init("First");
        // The list is addressed by binding: the block with binding 1 sits at index 1. This is why
        // a binding of 5 with two blocks cannot be kept: 0 belongs to Second, so First moves to 1
        // and the move is logged.
        EXPECT_EQ(row.firstBinding, buffers[size_t(row.firstBinding)].binding);
        EXPECT_EQ(first.index, buffers[size_t(row.firstBinding)].nameID);
        // The other block takes the other index, 1 - 1 = 0, so the two blocks never share a
        // binding.
        EXPECT_EQ(1 - row.firstBinding, buffers[size_t(1 - row.firstBinding)].binding);
        const bool logged = std::find(log.Messages().begin(), log.Messages().end(),
            "GLSL: uniform block 'First' has binding 5, outside the program's 2 blocks; bound to 1 instead") != log.Messages().end();
        EXPECT_EQ(row.logged, logged);
        m_Device->DeleteGpuProgram(program);
    }
}

TEST_F(GlslProgramTests, StatisticsCountPrimitivesPerTopologyAndAtLeastOneInstance)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    m_Program = Create(4, kTriangleES3);
    ASSERT_NE(nullptr, m_Program);
    MakeTarget();
    BeginFrame();
    SetMatrices();
    GfxBuffer* vertices = MakeVertices();
    VertexStreamSource source;
    source.buffer = vertices;
    source.stride = sizeof(Vertex);
    struct Row
    {
        int topology;
        uint32_t vertexCount;
        uint32_t instances;
        uint64_t primitives;
        uint64_t vertexTotal;
    };
    // Lines: 7 / 2 = 3, the odd vertex making none. A line strip of 0 vertices gives 0 and must
    // not wrap below zero. Zero instances count as one. The strip of 5 has 5 - 2 = 3 triangles,
    // times 2 instances 6, and 5 * 2 = 10 vertices. Points count one each.
    const Row rows[] = {{kPrimitiveLines, 7, 1, 3, 7}, {kPrimitiveLineStrip, 0, 1, 0, 0}, {kPrimitiveTriangles, 3, 0, 1, 3}, {kPrimitiveTriangleStrip, 5, 2, 6, 10}, {kPrimitivePoints, 4, 1, 4, 4}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.topology);
        // Resets between rows, since the counters add up over a frame and the expected numbers are
        // for one draw.
        m_Device->ResetFrameStats();
        DrawBuffersRange range;
        range.topology = row.topology;
        range.vertexCount = row.vertexCount;
        range.instanceCount = row.instances;
        m_Device->DrawBuffers(nullptr, 2, &source, 1, &range, 1, Declaration());
        // The triangles counter follows the primitives for each topology here, lines and points
        // too, so it is not a count of triangles in the strict sense.
        EXPECT_EQ(row.primitives, m_Device->GetFrameStats().triangles);
        EXPECT_EQ(row.primitives, m_Device->GetFrameStats().primitives);
        EXPECT_EQ(row.vertexTotal, m_Device->GetFrameStats().vertices);
        EXPECT_EQ(1u, m_Device->GetFrameStats().batches);
    }
}

TEST_F(GlslProgramTests, AttributesFollowTheProgramsChannelOrderNotTheDeclarations)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    const std::string text = std::string("#ifdef VERTEX\n#version 300 es\nin vec4 in_TEXCOORD0;\nin vec4 in_POSITION0;\nin vec4 in_NORMAL0;\n") +
        "void main() { gl_Position = in_POSITION0 + in_NORMAL0 + in_TEXCOORD0; }\n#endif\n" +
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    m_Program = Create(4, text);
    ASSERT_NE(nullptr, m_Program);
    GlslGpuProgramGLES& program = *static_cast<GlslGpuProgramGLES*>(m_Program);
    // Bits 0, 1 and 4: position, normal and first texture coordinate. The locations below are the
    // ranks of these bits, so channel 4 gets location 2, although the shader declares it first.
    EXPECT_EQ(0x13u, program.GetVertexInputMask());
    const GLuint glProgram = program.GetActiveVariant().glProgram;
    EXPECT_EQ(0, glGetAttribLocation(glProgram, "in_POSITION0"));
    EXPECT_EQ(1, glGetAttribLocation(glProgram, "in_NORMAL0"));
    EXPECT_EQ(2, glGetAttribLocation(glProgram, "in_TEXCOORD0"));

    // The declaration stores the texture coordinate before the normal.
    VertexChannelsInfo channels = {};
    channels.channels[0] = {0, 0, 0, 3};
    channels.channels[4] = {0, 12, 0, 2};
    channels.channels[1] = {0, 20, 0, 3};
    VertexDeclaration* declaration = m_Device->GetVertexDeclaration(channels);
    // An equal layout gives the same object back, so declarations can be compared by pointer.
    EXPECT_EQ(declaration, m_Device->GetVertexDeclaration(channels));
    GfxBuffer* vertices = MakeVertices();
    VertexStreamSource source;
    source.buffer = vertices;
    // 12 bytes of position, 8 of texture coordinate and 12 of normal. The buffer itself holds
    // other data, which does not matter because nothing is drawn; only the pointers given to GL
    // are read back.
    source.stride = 32;
    BindVertexAttributes(*m_Device, program.GetVertexInputMask(), static_cast<VertexDeclarationGLES*>(declaration)->channels, &source, 1, 2, 0);
    // In order of location: position, normal, texture coordinate. Each is the channel's offset
    // plus the start vertex of 2 times the stride of 32, so the normal is at 20 + 64 = 84 and the
    // texture coordinate at 12 + 64 = 76.
    const uintptr_t expected[3] = {0 + 64, 20 + 64, 12 + 64};
    for (GLuint attribute = 0; attribute < 3; ++attribute)
    {
        void* pointer = nullptr;
        glGetVertexAttribPointerv(attribute, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(expected[attribute], reinterpret_cast<uintptr_t>(pointer)) << attribute;
    }

    // A channel of a stream the draw does not have keeps its number; past the device's maximum
    // a channel is left unbound with a warning.
    VertexChannelsInfo missingNormal = channels;
    missingNormal.channels[1].stream = 3;
    // Stream 3 does not exist in a draw with one source. The normal's attribute must be switched
    // off, and the texture coordinate must stay at location 2: closing the gap would feed it to
    // the shader as the normal. With start vertex 0 its pointer is the bare offset, 12.
    BindVertexAttributes(*m_Device, program.GetVertexInputMask(), missingNormal, &source, 1, 0, 0);
    void* uv = nullptr;
    glGetVertexAttribPointerv(2, GL_VERTEX_ATTRIB_ARRAY_POINTER, &uv);
    EXPECT_EQ(uintptr_t(12), reinterpret_cast<uintptr_t>(uv));
    // Starts at 1, so a query that writes nothing cannot pass for a disabled attribute.
    GLint normalEnabled = 1;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &normalEnabled);
    EXPECT_EQ(0, normalEnabled);
    // With room for two attributes the third channel has location 2, which is the first one past
    // the end; the warning prints that location as the number it got.
    GetGraphicsCaps().gles.maxVertexAttributes = 2;
    {
        ConsoleCapture console;
        BindVertexAttributes(*m_Device, program.GetVertexInputMask(), channels, &source, 1, 0, 0);
        EXPECT_NE(std::string::npos, console.Text().find("OpenGL warning: Trying to bind too many vertex attributes (got 2 max is 2).\n")) << console.Text();
    }
    GetGraphicsCaps().gles.maxVertexAttributes = 16;

    // The cached declaration keeps its own copy of the layout.
    channels.channels[1].offset = 40;
    EXPECT_EQ(20, static_cast<VertexDeclarationGLES*>(declaration)->channels.channels[1].offset);
    // The changed layout is a different key and gets its own declaration, while the one handed out
    // earlier keeps offset 20. A program or mesh holding the old pointer thus keeps the layout it
    // asked for.
    EXPECT_NE(declaration, m_Device->GetVertexDeclaration(channels));
}

namespace
{
    std::vector<GLbitfield>* s_Barriers = nullptr;
    // Unlike the upload hooks, this one does not call the driver. The test looks at which barriers
    // would be issued and when, and nothing in it reads data a GPU write produced.
    void RecordMemoryBarrier(GLbitfield bits)
    {
        s_Barriers->push_back(bits);
    }
}

// Uses only add pending bits; a flush issues what its mask allows, once, and the mask returns
// to the draws' one.
TEST_F(GlslProgramTests, MemoryBarriersAreBatchedByMask)
{
    CreateDevice(GfxRenderingAPI::kNone);
    std::vector<GLbitfield> barriers;
    s_Barriers = &barriers;
    ApiGLES& api = m_Device->GetApi();
    const auto real = api.glMemoryBarrier;
    api.glMemoryBarrier = &RecordMemoryBarrier;

    m_Device->AddPendingBarriers(0x8 | 0x40); // texture fetch, command
    // The first draw issues 0x8 and leaves 0x40 pending, since the mask for draws does not let the
    // command bit through. The second draw finds nothing it may issue, so the list still has one
    // entry.
    m_Device->DrawNullGeometry(kPrimitivePoints, 0, 1);
    m_Device->DrawNullGeometry(kPrimitivePoints, 0, 1);
    EXPECT_EQ((std::vector<GLbitfield>{0x8}), barriers);
    EXPECT_EQ(0x40u, m_Device->GetPendingBarriers());

    // The wider mask lets the command bit out and holds for one flush: afterwards the mask is the
    // draws' one again, so a caller has to set it before each flush that needs it.
    m_Device->SetBarrierMask(GfxDeviceGLES::kBarrierMaskIndirect);
    m_Device->FlushMemoryBarriers();
    EXPECT_EQ((std::vector<GLbitfield>{0x8, 0x40}), barriers);
    EXPECT_EQ(0u, m_Device->GetPendingBarriers());
    EXPECT_EQ(GfxDeviceGLES::kBarrierMaskDraw, m_Device->GetBarrierMask());

    // A write after the kind's last barrier needs one of its own; an older write does not.
    const uint64_t clock = m_Device->GetBarrierClock();
    // Kind 3 stands for the bit 1 << 3 = 0x8. A write stamped after the last barrier of that kind
    // makes a new one necessary; one stamped before it, as in the second call, is already covered.
    m_Device->IssueMemoryBarrierIfWritten(clock + 1, 3);
    EXPECT_EQ(0x8u, barriers.back());
    const size_t issued = barriers.size();
    m_Device->IssueMemoryBarrierIfWritten(clock - 1, 3);
    EXPECT_EQ(issued, barriers.size());

    // A texture a GPU program wrote, then sampled: one texture-fetch barrier at the next draw.
    barriers.clear();
    GLuint name = 0;
    glGenTextures(1, &name);
    TextureGLES texture;
    texture.name = name;
    // Stamped with the current clock, so the write counts as newer than the last texture-fetch
    // barrier and sampling the texture has to ask for one.
    texture.lastWriteClock = m_Device->GetBarrierClock();
    const uint32_t textureID = 0x1234;
    ASSERT_TRUE(m_Device->GetTextureIdMap().SetResource(textureID, texture));
    const GpuTextureBinding binding = {0, 0, 2, int32_t(textureID)};
    m_Device->SetTextures(1, 1, &binding);
    // Binding the texture only marks the bit as pending; the barrier itself is issued by the draw.
    // The second binding adds nothing, because by then a barrier has come after the write.
    EXPECT_EQ(0x8u, m_Device->GetPendingBarriers());
    m_Device->DrawNullGeometry(kPrimitivePoints, 0, 1);
    m_Device->SetTextures(1, 1, &binding);
    m_Device->DrawNullGeometry(kPrimitivePoints, 0, 1);
    EXPECT_EQ((std::vector<GLbitfield>{0x8}), barriers);
    m_Device->GetTextureIdMap().RemoveResource(textureID);
    glDeleteTextures(1, &name);

    api.glMemoryBarrier = real;
    s_Barriers = nullptr;
}

namespace
{
    // Values by property id, as a sheet would hold them.
    class TestValues : public GpuProgramValueSource
    {
    public:
        // Property id to floats, four for each vector. A shorter vector is padded to four, as for
        // _Steps below.
        std::map<int32_t, std::vector<float>> vectors;
        // Answers for vectors only and gives the number of vectors, not of floats: 4 floats are a
        // count of 1. The pointer goes into the map's own storage and holds until that entry is
        // changed, so the values must stay put while a stream is filled.
        bool GetValues(int32_t nameID, Kind kind, const uint8_t*& data, int& count) const override
        {
            auto found = vectors.find(nameID);
            if (kind != kVector || found == vectors.end())
                return false;
            data = reinterpret_cast<const uint8_t*>(found->second.data());
            count = int(found->second.size() / 4);
            return true;
        }
        bool GetTexture(const GpuTextureParameter&, int32_t&) const override { return false; }
        bool GetBuffer(int32_t, int32_t&) const override { return false; }
        bool GetConstantBuffer(int32_t, int32_t[3]) const override { return false; }
    };

}

// A loose vector is sent when its value changed since the program's last use, integers as
// integers; a value in a uniform block goes to the device's constant buffer of that block.
TEST_F(GlslProgramTests, ParameterUploadSendsChangedLooseValuesAndFillsBlocks)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    const std::string text = std::string("#ifdef VERTEX\n#version 300 es\nuniform vec4 _Tint;\nuniform ivec2 _Steps;\n") +
        "layout(std140) uniform PerMaterial { vec4 _Offset; };\nin vec4 in_POSITION0;\n" +
        "void main() { gl_Position = in_POSITION0 + _Tint + _Offset + vec4(_Steps, 0, 0); }\n#endif\n" +
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    m_Program = Create(4, text);
    ASSERT_NE(nullptr, m_Program);
    GlslGpuProgramGLES& program = *static_cast<GlslGpuProgramGLES*>(m_Program);
    const GpuProgramParameters& params = *m_Creation.parameters.Get();
    // _Tint and _Steps are loose uniforms and _Offset is in the block, so the one stream filled
    // below has to feed both kinds of destination.
    ASSERT_EQ(1u, params.GetConstantBuffers().size());

    TestValues values;
    values.vectors[GetPropertyId("_Tint")] = {0.5f, 0.25f, 1, 2};
    // The source hands out floats even for the ivec2. They must reach GL as the integers 3 and -4;
    // float bits copied unchanged would read back as huge numbers.
    values.vectors[GetPropertyId("_Steps")] = {3.0f, -4.0f, 0, 0};
    values.vectors[GetPropertyId("_Offset")] = {7, 8, 9, 10};
    dynamic_array<uint8_t> stream;
    FillParameterBuffer(params, values, stream);

    UploadRecorder recorder(m_Device->GetApi());
    std::vector<std::string>& uploads = recorder.uploads;
    GpuProgram* programs[6] = {m_Program, m_Program};
    const void* blocks[6] = {&params, &params};
    const void* prepared[6] = {&stream, &stream};
    m_Device->SetShadersThreadable(programs, blocks, prepared);
    // Does the work a draw does before its GL call, which includes sending the changed uniforms,
    // so the values can be read back from the program without drawing.
    m_Device->BeforeDrawCall();
    const GLint tint = glGetUniformLocation(program.GetActiveVariant().glProgram, "_Tint");
    EXPECT_EQ(1, std::count(uploads.begin(), uploads.end(), "glUniform4fv(" + std::to_string(tint) + ", 1)"));
    GLfloat tintValue[4] = {};
    glGetUniformfv(program.GetActiveVariant().glProgram, tint, tintValue);
    EXPECT_EQ(0.25f, tintValue[1]);
    GLint steps[2] = {};
    glGetUniformiv(program.GetActiveVariant().glProgram, glGetUniformLocation(program.GetActiveVariant().glProgram, "_Steps"), steps);
    EXPECT_EQ(3, steps[0]);
    EXPECT_EQ(-4, steps[1]);

    const ConstantBuffersGLES& buffers = m_Device->GetConstantBuffers();
    // A record is found by the id of the block's name together with its size in bytes, 16 for a
    // single vec4. Two blocks of one name but different sizes are therefore separate records.
    const uint32_t record = buffers.Find(ConstantBuffersGLES::Key(uint32_t(GetPropertyId("PerMaterial")), 16));
    ASSERT_NE(ConstantBuffersGLES::kNotFound, record);
    const float expected[4] = {7, 8, 9, 10};
    EXPECT_EQ(0, std::memcmp(expected, buffers.GetRecord(record).contents, sizeof(expected)));
    EXPECT_EQ(0, buffers.GetRecord(record).binding);

    // The same values again: nothing is sent.
    uploads.clear();
    // The same stream is applied anew and stored again, but a value equal to the stored one gives
    // no new stamp, so the flush leaves _Tint alone.
    m_Device->SetShadersThreadable(programs, blocks, prepared);
    m_Device->BeforeDrawCall();
    EXPECT_EQ(0, std::count(uploads.begin(), uploads.end(), "glUniform4fv(" + std::to_string(tint) + ", 1)"));
}

// Built-in values the device holds (SetBuiltinMatrix, SetBuiltinVector) reach every program that
// declares them at each draw, with no value stream: a plain and a vectorized matrix and a vector
// read back as set; unchanged values are not sent again, a changed one is.
TEST_F(GlslProgramTests, DeclaredBuiltinValuesTakeTheDevicesCurrentValuesAtEachDraw)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    const std::string text = std::string("#ifdef VERTEX\n#version 300 es\nuniform mat4 trelm_Projector;\n") +
        "uniform vec4 hlslcc_mtx4x4trelm_ProjectorClip[4];\nuniform vec4 _LightColor0;\nin vec4 in_POSITION0;\n" +
        "void main() { gl_Position = trelm_Projector * in_POSITION0 + hlslcc_mtx4x4trelm_ProjectorClip[1] + _LightColor0; }\n#endif\n" +
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    m_Program = Create(4, text);
    ASSERT_NE(nullptr, m_Program);
    GlslGpuProgramGLES& program = *static_cast<GlslGpuProgramGLES*>(m_Program);
    const GpuProgramParameters& params = *m_Creation.parameters.Get();
    int projector = -1, clip = -1, light = -1;
    // The shader's names lead to positions in the device's built-in tables, and those positions
    // are what the setters take. The lookup uses the plain matrix name, without the hlslcc_mtx4x4
    // marker that the shader's uniform carries.
    ASSERT_TRUE(FindBuiltinMatrixParam("trelm_Projector", &projector));
    ASSERT_TRUE(FindBuiltinMatrixParam("trelm_ProjectorClip", &clip));
    ASSERT_TRUE(FindBuiltinVectorParam("_LightColor0", &light));
    Matrix4x4f projectorValue, clipValue;
    for (int i = 0; i < 16; ++i)
    {
        // A different number in each element, so a transposed, shifted or swapped matrix cannot
        // read back as equal.
        projectorValue.m_Data[i] = float(i + 1);
        clipValue.m_Data[i] = float(100 + i);
    }
    m_Device->SetBuiltinMatrix(projector, projectorValue);
    m_Device->SetBuiltinMatrix(clip, clipValue);
    m_Device->SetBuiltinVector(light, Vector4f(0.5f, 0.25f, 0.125f, 1.0f));

    UploadRecorder recorder(m_Device->GetApi());
    std::vector<std::string>& uploads = recorder.uploads;
    GpuProgram* programs[6] = {m_Program, m_Program};
    const void* blocks[6] = {&params, &params};
    // All null: no slot has a value stream. What arrives in the uniforms can come only from the
    // values set on the device.
    const void* prepared[6] = {};
    m_Device->SetShadersThreadable(programs, blocks, prepared);
    m_Device->BeforeDrawCall();

    const GLuint gl = program.GetActiveVariant().glProgram;
    GLfloat read[16] = {};
    glGetUniformfv(gl, glGetUniformLocation(gl, "trelm_Projector"), read);
    EXPECT_EQ(0, std::memcmp(projectorValue.m_Data, read, sizeof(read)));
    const GLint clipLocation = glGetUniformLocation(gl, "hlslcc_mtx4x4trelm_ProjectorClip");
    // Each element of the vector array is one column, so element 1 holds the matrix data from
    // index 4 to 7. The location without an index is the one uploads are made to, with all four
    // columns in one call.
    glGetUniformfv(gl, glGetUniformLocation(gl, "hlslcc_mtx4x4trelm_ProjectorClip[1]"), read);
    EXPECT_EQ(0, std::memcmp(clipValue.m_Data + 4, read, 4 * sizeof(float)));
    const GLint lightLocation = glGetUniformLocation(gl, "_LightColor0");
    glGetUniformfv(gl, lightLocation, read);
    EXPECT_EQ(0.25f, read[1]);
    const std::string clipUpload = "glUniform4fv(" + std::to_string(clipLocation) + ", 4)";
    const std::string lightUpload = "glUniform4fv(" + std::to_string(lightLocation) + ", 1)";
    EXPECT_EQ(1, std::count(uploads.begin(), uploads.end(), clipUpload));
    EXPECT_EQ(1, std::count(uploads.begin(), uploads.end(), lightUpload));

    // The next covered node: the clip matrix changes, the light does not.
    uploads.clear();
    // Index 5 is the second entry of column 1, which is why the new value is read back as read[1]
    // of array element 1. No new SetShadersThreadable call is made: the change must be picked up
    // by the draw alone, and the whole matrix is sent again while the untouched light is not.
    clipValue.m_Data[5] = -7.0f;
    m_Device->SetBuiltinMatrix(clip, clipValue);
    m_Device->BeforeDrawCall();
    EXPECT_EQ(1, std::count(uploads.begin(), uploads.end(), clipUpload));
    EXPECT_EQ(0, std::count(uploads.begin(), uploads.end(), lightUpload));
    glGetUniformfv(gl, glGetUniformLocation(gl, "hlslcc_mtx4x4trelm_ProjectorClip[1]"), read);
    EXPECT_EQ(-7.0f, read[1]);
}

// A pass whose value stream carries a built-in's name (a global property of the GUI's clip
// matrix, say) keeps the stream's value at every draw of the pass, whatever the device holds;
// the device's value returns with the next pass whose stream does not carry it.
TEST_F(GlslProgramTests, AStreamCarryingABuiltinsNameHoldsOverTheDevicesValueForItsPass)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    const std::string text = std::string("#ifdef VERTEX\n#version 300 es\nuniform vec4 _LightColor0;\nuniform vec4 _Tint;\nin vec4 in_POSITION0;\n") +
        "void main() { gl_Position = in_POSITION0 + _LightColor0 + _Tint; }\n#endif\n" +
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    m_Program = Create(4, text);
    ASSERT_NE(nullptr, m_Program);
    GlslGpuProgramGLES& program = *static_cast<GlslGpuProgramGLES*>(m_Program);
    const GpuProgramParameters& params = *m_Creation.parameters.Get();
    int light = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_LightColor0", &light));
    m_Device->SetBuiltinVector(light, Vector4f(1, 2, 3, 4));

    TestValues carried, without;
    carried.vectors[GetPropertyId("_LightColor0")] = {0.5f, 0.25f, 0.125f, 1};
    without.vectors[GetPropertyId("_Tint")] = {9, 9, 9, 9};
    dynamic_array<uint8_t> carriedStream, withoutStream;
    FillParameterBuffer(params, carried, carriedStream);
    FillParameterBuffer(params, without, withoutStream);
    GpuProgram* programs[6] = {m_Program, m_Program};
    const void* blocks[6] = {&params, &params};
    // Reads the value from GL and not from the shadow store, so a value that was stored but never
    // sent would show. It asks for the active variant at each call.
    auto lightRead = [&] {
        const GLuint gl = program.GetActiveVariant().glProgram;
        GLfloat read[4] = {};
        glGetUniformfv(gl, glGetUniformLocation(gl, "_LightColor0"), read);
        return Vector4f(read[0], read[1], read[2], read[3]);
    };

    const void* carriedPass[6] = {&carriedStream, &carriedStream};
    m_Device->SetShadersThreadable(programs, blocks, carriedPass);
    m_Device->BeforeDrawCall();
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.125f, 1), lightRead()) << "the stream's value, not the device's";
    // The pass goes on, with a new value on the device. The draw's refresh of the built-ins has to
    // leave out a uniform that the stream carried.
    m_Device->SetBuiltinVector(light, Vector4f(5, 6, 7, 8));
    m_Device->BeforeDrawCall();
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.125f, 1), lightRead()) << "a later draw of the same pass";

    const void* withoutPass[6] = {&withoutStream, &withoutStream};
    m_Device->SetShadersThreadable(programs, blocks, withoutPass);
    m_Device->BeforeDrawCall();
    // The stream of this pass carries only _Tint. The light must become the value the device holds
    // now, 5 to 8, and neither the earlier stream's value nor the 1 to 4 set at the start.
    EXPECT_EQ(Vector4f(5, 6, 7, 8), lightRead()) << "a pass whose stream lacks the name takes the device's value";
}

TEST(GlslStageTextTests, StagesAreTheSharedTextAndTheirBlockTrimmed)
{
    const std::string text = "\n  // shared\n#ifdef VERTEX\nvoid v();\n#endif\n#ifdef FRAGMENT\n\n#endif\n#ifdef HULL\nh\n#endif\n";
    std::string stages[kGlslStageCount];
    // The shared text is the input with its blocks cut out: the comment line, its line end and one
    // more line end left behind by each of the three blocks, four in all. The vertex block starts
    // with a line end of its own, which makes the five in the expected text. The outer blanks and
    // line ends are trimmed.
    SplitGlslStages(text.c_str(), text.size(), stages);
    // The shared text keeps the line ends the blocks leave behind.
    EXPECT_EQ("// shared\n\n\n\n\nvoid v();", stages[kStageVertex]);
    EXPECT_EQ("", stages[kStageFragment]); // a block of 2 characters is no stage
    EXPECT_EQ("// shared\n\n\n\n\nh", stages[kStageHull]);
    // A stage without a block is empty, although there is shared text; otherwise each program
    // would seem to have all the stages.
    EXPECT_EQ("", stages[kStageGeometry]);
}

TEST(GlslStageTextTests, PatchesFollowTheCapabilities)
{
    GraphicsCapsGLES es30;
    GraphicsCapsGLES es32;
    es32.isES31OrGL43 = true;
    es32.glMajor = 3;
    es32.glMinor = 2;
    es32.hasUniformBuffers = true;
    es32.defineAdrenoES3 = true;
    const std::string source = "#version 300 es\n// note\n#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1\n#define TRELM_SUPPORTS_UNIFORM_LOCATION 1\nvoid main() {}\n";

    std::string old = source;
    // A device without these features gets both defines turned from 1 to 0 and keeps its version
    // line, so the shader takes the branches it can compile.
    ApplyCommonPatchesGLES(old, kStageVertex, es30);
    EXPECT_EQ("#version 300 es\n// note\n#define HLSLCC_ENABLE_UNIFORM_BUFFERS 0\n#define TRELM_SUPPORTS_UNIFORM_LOCATION 0\nvoid main() {}\n", old);

    std::string current = source;
    // The version line follows the context, 3.2 giving 320, and the defines stay at 1. The extra
    // define is placed behind the ones already there and not at the top, since #version has to
    // stay the first line. The geometry stage checked next does not get it.
    ApplyCommonPatchesGLES(current, kStageVertex, es32);
    EXPECT_EQ("#version 320 es\n// note\n#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1\n#define TRELM_SUPPORTS_UNIFORM_LOCATION 1\n#define TRELM_ADRENO_ES3 1\nvoid main() {}\n", current);
    std::string geometry = source;
    ApplyCommonPatchesGLES(geometry, kStageGeometry, es32);
    EXPECT_EQ(std::string::npos, geometry.find("TRELM_ADRENO_ES3"));

    std::string es2 = "#version 100\nvoid main() {}\n";
    // A version 100 text keeps its version even on an ES 3.2 device: attribute and varying do not
    // exist in the later language, so raising the line would break the shader.
    ApplyCommonPatchesGLES(es2, kStageVertex, GraphicsCapsGLES(es32));
    EXPECT_EQ(0u, es2.find("#version 100\n"));

    const std::string fragment = "#version 300 es\n#ifdef GL_FRAGMENT_PRECISION_HIGH\n#endif\nvec4 c = textureCubeLodEXT(s, d, 0.0);\n#define TRELM_DYNAMIC_INDEX_ES2 0\n";
    GraphicsCapsGLES dynamicIndex = es30;
    dynamicIndex.hasDynamicIndexES2 = true;
    ConsoleCapture console;
    const std::string patched = PatchFragmentGLES(fragment, true, true, dynamicIndex);
    // Each replacement is filled with spaces to the length of what it replaces: \"#if 1\" and 28
    // spaces for the 33 characters of the #ifdef, and three spaces for the lost EXT. The equal
    // sizes checked at the end confirm that nothing behind a patch has moved.
    EXPECT_EQ("#version 300 es\n#if 1                            \n#endif\nvec4 c = textureCubeLod   (s, d, 0.0);\n#define TRELM_DYNAMIC_INDEX_ES2 1\n", patched);
    EXPECT_NE(std::string::npos, console.Text().find("textureCubeLodEXT or textureCubeGradEXT usage detected.\n"));
    EXPECT_EQ(fragment.size(), patched.size());
}

TEST(GlslStageTextTests, InstancingSizesAreWrittenPastTheFirstTwoUses)
{
    const std::string text = "#define TRELM_RUNTIME_INSTANCING_ARRAY_SIZE 2\n#if TRELM_RUNTIME_INSTANCING_ARRAY_SIZE\nx[TRELM_RUNTIME_INSTANCING_ARRAY_SIZE] y[TRELM_RUNTIME_INSTANCING_ARRAY_SIZE]";
    const std::vector<size_t> positions = FindInstancingSizePositions(text);
    // Four uses, of which the first two, the #define and the #if, must keep the name because the
    // preprocessor needs it there. The positions are those of the name itself, two characters
    // behind the start of \"x[\" and \"y[\".
    ASSERT_EQ(2u, positions.size());
    EXPECT_EQ(text.find("x[") + 2, positions[0]);
    EXPECT_EQ(text.find("y[") + 2, positions[1]);
    EXPECT_TRUE(FindInstancingSizePositions("TRELM_RUNTIME_INSTANCING_ARRAY_SIZE TRELM_RUNTIME_INSTANCING_ARRAY_SIZE").empty());
    // The name has 35 characters: three digits and 32 spaces. A field of any other length would
    // shift the rest of the text and spoil the positions found above.
    EXPECT_EQ(std::string("128") + std::string(32, ' '), InstancingSizeField(128));
}

// Level 5 (ES 3.2, compute-capable): a storage block is a buffer parameter with the binding the
// shader gave it and the atomic counter of its name.
TEST_F(GlslProgramTests, StorageBlocksTakeTheirCounters)
{
    CreateDevice(GfxRenderingAPI::kNone);
    ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & 0x4000u);
    const std::string text = std::string("#ifdef VERTEX\n#version 310 es\nin vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n") +
        "#ifdef FRAGMENT\n#version 310 es\nprecision highp float;\n" +
        "layout(std430, binding = 2) buffer Particles { vec4 p[]; };\n" +
        "layout(binding = 1, offset = 4) uniform atomic_uint Particles_counter;\n" +
        "layout(binding = 0, offset = 0) uniform atomic_uint Lonely_counter;\n" +
        "out vec4 c;\nvoid main() { uint i = atomicCounterIncrement(Particles_counter) + atomicCounterIncrement(Lonely_counter); c = p[i]; }\n#endif\n";
    m_Program = Create(4, text);
    ASSERT_NE(nullptr, m_Program);
    ASSERT_TRUE(static_cast<GlslGpuProgramGLES*>(m_Program)->HasProgram());
    const dynamic_array<GpuBufferParameter>& buffers = m_Creation.parameters.Get()->GetBuffers();
    // Three declarations make two parameters: the Particles block and Particles_counter are joined
    // by name, while Lonely_counter has no block and becomes an entry of its own.
    ASSERT_EQ(2u, buffers.size());
    EXPECT_EQ(GetPropertyId("Particles"), buffers[0].nameID);
    EXPECT_EQ(2, buffers[0].index);
    EXPECT_EQ(1, buffers[0].counterIndex);
    EXPECT_EQ(4, buffers[0].counterOffset);
    EXPECT_EQ(GetPropertyId("Lonely"), buffers[1].nameID);
    // No storage block to bind, so the index is -1 while the counter's binding is still recorded.
    // Code that walks this list has to test the index before using it as a binding.
    EXPECT_EQ(-1, buffers[1].index);
    EXPECT_EQ(0, buffers[1].counterIndex);
}

// A draw reads the storage buffers its program's blocks name from the pass's values: the
// triangle takes its colour from the second element of one buffer, bound at the block's binding.
TEST_F(GlslProgramTests, DrawsReadTheStorageBuffersTheirBlocksName)
{
    CreateDevice(GfxRenderingAPI::kNone);
    if ((GetGraphicsCaps().shaderCaps & 0x4000u) == 0)
        GTEST_SKIP() << "the driver gives no OpenGL ES 3.1 context";
    std::string text = kTriangleES3;
    // Each call replaces the first line that still says 300, so the two calls reach the vertex and
    // then the fragment stage. Storage blocks need 310, and the stages of a program have to be of
    // one version.
    text.replace(text.find("#version 300 es"), 15, "#version 310 es");
    text.replace(text.find("#version 300 es"), 15, "#version 310 es");
    text.insert(text.find("in highp vec4 in_POSITION0;"), "layout(std430, binding = 3) readonly buffer Tints { vec4 tints[]; };\n");
    const size_t colour = text.find("vs_COLOR0 = in_COLOR0;");
    ASSERT_NE(std::string::npos, colour);
    // The 22 characters are the length of the assignment searched for above. After this the vertex
    // colour no longer reaches the fragment stage, so the picture can come only from the buffer.
    text.replace(colour, 22, "vs_COLOR0 = tints[1];");
    m_Program = Create(4, text);
    ASSERT_NE(nullptr, m_Program);
    ASSERT_EQ(1u, m_Creation.parameters.Get()->GetBuffers().size());
    EXPECT_EQ(3, m_Creation.parameters.Get()->GetBuffers()[0].index);

    GfxBufferDesc desc;
    // Two vec4 of 16 bytes each.
    desc.size = 32;
    desc.stride = 16;
    desc.target = 0x20; // structured
    // The id is the handle by which the pass's values name this buffer; it is given to
    // BufferValues below and has to be unique among the compute buffers.
    desc.id = GfxDevice::CreateComputeBufferID();
    GfxBuffer* tints = m_Device->CreateBuffer(desc);
    ASSERT_NE(nullptr, tints);
    m_Buffers.push_back(tints);
    // Element 1 is the orange of the ordinary vertices, so CheckPixels works unchanged. Element 0
    // is blue: reading the wrong element, or a buffer that was never bound, gives other colours.
    const float values[8] = {0, 0, 1, 1, 1, 128.0f / 255.0f, 0, 1};
    m_Device->SetComputeBufferData(tints, values, sizeof(values), 0);

    MakeTarget();
    SetMatrices();
    GfxBuffer* vertices = MakeVertices();
    GfxBuffer* indices = MakeIndices();
    BeginFrame();
    BufferValues bound;
    bound.buffers[GetPropertyId("Tints")] = int32_t(desc.id);
    Draw(vertices, indices, true, 3, bound);
    CheckPixels("triangle-storage-buffer.png");
}

// A part written while the GPU may still read the buffer keeps the bytes around it.
TEST_F(GlslProgramTests, PartialBufferWriteKeepsTheRestOfTheContents)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    GfxBuffer* buffer = m_Device->CreateBuffer(desc);
    m_Buffers.push_back(buffer);
    const uint8_t initial[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const GfxDeviceStats before = m_Device->GetFrameStats();
    m_Device->UpdateBuffer(buffer, initial, 0);
    DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer();
    data->MarkBound(); // a draw of this frame reads it
    ASSERT_TRUE(data->IsInFlight());

    // Asks for the 4 bytes from offset 4 while the buffer counts as in use by the GPU. However the
    // device avoids waiting, the 12 other bytes must still be there afterwards.
    uint8_t* bytes = static_cast<uint8_t*>(m_Device->BeginBufferWrite(buffer, 4, 4));
    ASSERT_NE(nullptr, bytes);
    std::memset(bytes, 0xAA, 4);
    m_Device->EndBufferWrite(buffer, 4);

    // Asked for again instead of using data from above, because the write may have put another GL
    // buffer behind the same GfxBuffer.
    DataBufferGLES* after = static_cast<BufferGLES*>(buffer)->GetDataBuffer();
    glBindBuffer(GL_ARRAY_BUFFER, after->GetName());
    const uint8_t* mapped = static_cast<const uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, 16, GL_MAP_READ_BIT));
    ASSERT_NE(nullptr, mapped);
    const uint8_t expected[16] = {1, 2, 3, 4, 0xAA, 0xAA, 0xAA, 0xAA, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(0, std::memcmp(expected, mapped, 16));
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The raw binding calls went past the device's cache, so it is told to forget what it believes
    // is bound.
    m_Device->InvalidateState();
    EXPECT_EQ(before.vertexBufferUploads + 2, m_Device->GetFrameStats().vertexBufferUploads);
    // The full upload counts 16 bytes and the partial write 4, so the bytes kept from before are
    // not counted as uploaded.
    EXPECT_EQ(before.vertexBufferBytes + 20, m_Device->GetFrameStats().vertexBufferBytes);
    EXPECT_EQ(before.indexBufferUploads, m_Device->GetFrameStats().indexBufferUploads);
}

// Every GL program drawn with gets the built-in matrices: a second program, and the variant a
// runtime-instancing size builds, draw the same triangle as the first.
TEST_F(GlslProgramTests, AnotherProgramOrVariantGetsTheBuiltinMatrices)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    std::string instanced = kTriangleES3;
    // Put in front of the first uniform, which is behind the version line. The name is used in the
    // #define and the #if before the array, since only uses after the first two receive the size.
    instanced.insert(instanced.find("uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld"),
        "#define TRELM_RUNTIME_INSTANCING_ARRAY_SIZE 2\n#if TRELM_RUNTIME_INSTANCING_ARRAY_SIZE\n#endif\n"
        "uniform vec4 instanceData[TRELM_RUNTIME_INSTANCING_ARRAY_SIZE];\n");
    GpuProgram* first = Create(4, kTriangleES3);
    ASSERT_NE(nullptr, first);
    MakeTarget();
    SetMatrices();
    GfxBuffer* vertices = MakeVertices();
    GfxBuffer* indices = MakeIndices();
    m_Program = first;
    BeginFrame();
    Draw(vertices, indices, true, 3);

    m_Program = Create(4, instanced);
    ASSERT_NE(nullptr, m_Program);
    // No buffer is resized; the call only sets the instancing array size to 8. The program was
    // created with a variant of size 0, so the next draw has to build a second one, and that new
    // GL program starts without any matrix values.
    m_Device->ResizeConstantBuffers(nullptr, nullptr, 0, 8);
    // BeginFrame would invalidate the device's state and so force everything to be sent again,
    // which would hide a program that is not given its matrices.
    glClear(GL_COLOR_BUFFER_BIT); // the device's state stays as the first draw left it
    Draw(vertices, indices, true, 3);
    EXPECT_EQ(2u, static_cast<GlslGpuProgramGLES*>(m_Program)->GetVariantCount());
    CheckPixels("triangle-instancing-variant.png");
    // m_Program now names the second program, so TearDown will not delete this one.
    m_Device->DeleteGpuProgram(first);
}

TEST_F(GlslProgramTests, ProgramsTheDeviceCannotRunAreRefused)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    const std::string fragment = "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nuniform sampler2D _A;\nuniform sampler2D _B;\nout vec4 c;\n"
                                 "void main() { c = texture(_A, vec2(0.5)) + texture(_B, vec2(0.5)); }\n#endif\n";
    const std::string vertex = "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n";
    {
        // More textures than units: built, then marked unsupported.
        GetGraphicsCaps().maxTextureUnits = 1;
        ConsoleCapture console;
        m_Creation.shaderName = "Two/Textures";
        GlslGpuProgramGLES* program = Create(4, vertex + fragment);
        ASSERT_NE(nullptr, program);
        // Linking succeeds, because the limit lowered here is the engine's own number and not the
        // driver's. The refusal shows in IsSupported alone, and the parameters still list both
        // textures.
        EXPECT_TRUE(program->HasProgram());
        EXPECT_FALSE(program->IsSupported());
        EXPECT_NE(std::string::npos, console.Text().find("Warning: Shader 'Two/Textures' exceeds the number of texture image units, marking as unsupported.\n"));
        EXPECT_EQ(2u, m_Creation.parameters.Get()->GetTextures().size());
        m_Device->DeleteGpuProgram(program);
        // The capabilities outlive this block, and the next program has two textures as well.
        GetGraphicsCaps().maxTextureUnits = 16;
        m_Creation.shaderName = nullptr;
    }
    {
        // Textures in the vertex stage of a device without vertex textures: no vertex shader.
        GetGraphicsCaps().gles.hasVertexTextures = false;
        TestLogCapture log;
        const std::string sampling = "#ifdef VERTEX\n#version 300 es\nuniform sampler2D _H;\nin vec4 in_POSITION0;\n"
                                     "void main() { gl_Position = in_POSITION0 + texture2D(_H, vec2(0.0)); }\n#endif\n";
        GlslGpuProgramGLES* program = Create(4, sampling + fragment);
        ASSERT_NE(nullptr, program);
        // Here the refusal comes earlier: there is no GL program at all, and the reason is in the
        // log.
        EXPECT_FALSE(program->HasProgram());
        EXPECT_NE(log.Messages().end(), std::find(log.Messages().begin(), log.Messages().end(), "GLES20: vprog textures are used, but not supported.\n"));
        m_Device->DeleteGpuProgram(program);
        GetGraphicsCaps().gles.hasVertexTextures = true;
    }
}

// A geometry stage's input topology is read back; a draw of another topology is reported once
// (and still made).
TEST_F(GlslProgramTests, GeometryStageTopologyMismatchIsReportedOnce)
{
    CreateDevice(GfxRenderingAPI::kNone);
    ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & 0x1000u);
    // The geometry stage says 320 es and the other two 300 es. They link into one program because
    // creation brings the version lines to that of the context.
    const std::string text = std::string("#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n") +
        "#ifdef GEOMETRY\n#version 320 es\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n" +
        "void main() { for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); } EndPrimitive(); }\n#endif\n" +
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    m_Program = Create(4, text);
    ASSERT_NE(nullptr, m_Program);
    GlslGpuProgramGLES& program = *static_cast<GlslGpuProgramGLES*>(m_Program);
    ASSERT_TRUE(program.HasProgram());
    EXPECT_TRUE(program.HasStage(kStageGeometry));
    // Read back from the linked program's layout(triangles) as an engine topology, so that a
    // draw's topology can be compared with it directly.
    EXPECT_EQ(kPrimitiveTriangles, program.GetGeometryInputTopology());

    GfxBuffer* vertices = MakeVertices();
    GpuProgram* programs[6] = {m_Program, m_Program};
    const void* params[6] = {m_Creation.parameters.Get(), m_Creation.parameters.Get()};
    m_Device->SetShadersThreadable(programs, params, nullptr);
    VertexStreamSource source;
    source.buffer = vertices;
    source.stride = sizeof(Vertex);
    TestLogCapture log;
    const char* const message = "The given primitive topology does not match with the topology expected by the geometry shader";
    // The first points draw is reported and its repetition is not; triangles match; lines are a
    // new mismatch and reported again. That makes two messages for four draws.
    for (int topology : {kPrimitivePoints, kPrimitivePoints, kPrimitiveTriangles, kPrimitiveLines})
    {
        DrawBuffersRange range;
        range.topology = topology;
        range.vertexCount = 3;
        m_Device->DrawBuffers(nullptr, 2, &source, 1, &range, 1, Declaration());
    }
    EXPECT_EQ(2, std::count(log.Messages().begin(), log.Messages().end(), message));
    EXPECT_EQ(4u, m_Device->GetFrameStats().drawCalls);
    // GL hands out one recorded error per call, so the loop runs until none is left; a single call
    // could leave one behind for a later check.
    while (glGetError() != GL_NO_ERROR) {} // the mismatched draws' own GL errors
}

// The loader skips the sub-programs the running renderer cannot make: on ES 3.0 only type 4 of
// the GLES types; Metal and other renderers' types always; unknown types are left to creation.
TEST_F(GlslProgramTests, ProgramTypeSupportFollowsTheRenderer)
{
    struct Row
    {
        int type;
        bool unusable;
    };
    // Types 0 and 30 are not known to the check and so count as usable here, which leaves the
    // decision to creation. Type 5, the ES 2 one, is unusable because the device below runs ES
    // 3.0.
    const Row rows[] = {{4, false}, {5, true}, {3, true}, {2, true}, {23, true}, {24, true}, {1, true}, {9, true}, {22, true}, {25, true}, {0, false}, {30, false}};
    // No back end: nothing is skipped.
    for (const Row& row : rows)
        EXPECT_FALSE(IsGpuProgramTypeUnusable(row.type)) << row.type;
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(row.unusable, IsGpuProgramTypeUnusable(row.type));
        // The function answers 1 for a type the renderer cannot make and 0 for the rest, so a true
        // result means unusable.
        EXPECT_EQ(row.unusable ? 1 : 0, GetGpuProgramTypeSupport(row.type));
    }
    GpuProgramCreation creation;
    // Creation agrees with the check and returns null, not an unsupported object. It uses a
    // creation of its own, so m_Creation stays untouched.
    EXPECT_EQ(nullptr, m_Device->CreateGpuProgram(5, kTriangleES2, std::strlen(kTriangleES2), creation));
}

namespace
{
    // The texture of a device colour surface read back through a framebuffer of the test's own.
    std::vector<uint8_t> ReadSurfaceTexture(GfxDeviceGLES& device, const RenderSurfaceBase& surface)
    {
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        // The surface knows its texture by id and GL by name. An unknown id returns the buffer as
        // it was made, all zero, and the comparison of the covered pixels then fails instead of
        // the helper crashing.
        const TextureGLES* entry = device.GetTextureIdMap().GetResource(surface.textureID);
        if (entry == nullptr)
            return pixels;
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry->name, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        // The framebuffer was bound and unbound behind the device's back, so the device must not
        // rely on its cached binding afterwards.
        device.InvalidateState();
        return pixels;
    }

    // A pixel wholly inside or outside the translated triangle (no edge crosses it).
    bool PixelAwayFromEdges(int x, int y)
    {
        for (int i = 0; i < 3; ++i)
        {
            const double a[2] = {double(kCorners[i][0]) + kTranslation[0], double(kCorners[i][1]) + kTranslation[1]};
            const int j = (i + 1) % 3;
            const double b[2] = {double(kCorners[j][0]) + kTranslation[0], double(kCorners[j][1]) + kTranslation[1]};
            const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
            // Edge over the length is the distance of the pixel's centre from the line. Half the
            // diagonal of a pixel is about 0.707, so from 0.75 on the line cannot touch the pixel.
            // An edge value of 30 on an edge 60 long is a distance of 0.5, and that pixel is left
            // out. The lines are taken as endless, which also drops a few pixels beyond the
            // corners.
            if (std::fabs(Edge(a, b, x + 0.5, y + 0.5)) / length < 0.75)
                return false;
        }
        return true;
    }
}

// The triangle drawn into a device render surface (a render texture's colour) through the frame
// buffer's own framebuffer has the direct draw's pixels; drawn into a 4-sample surface and
// resolved, every pixel no edge crosses is the same again.
TEST_F(GlslProgramTests, TheTriangleDrawnIntoRenderSurfacesMatchesTheDirectDraw)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    m_Program = Create(4, kTriangleES3);
    ASSERT_NE(nullptr, m_Program);
    std::vector<uint8_t> single;
    // The order matters: the single-sample round stores its pixels in single, and the 4-sample
    // round compares with them.
    for (int samples : {1, 4})
    {
        // The single-sample surface gets a texture id because it is read back directly. The
        // 4-sample one gets 0 and is never read; its contents go through the resolve into a second
        // surface, which has the id.
        RenderSurfaceBase* color = m_Device->CreateRenderSurfaceColor(samples == 1 ? m_Device->AllocateTextureIDValue() : 0, kSize, kSize, samples, 1, 2, 8, 0);
        RenderSurfaceBase* resolved = samples == 1 ? nullptr : m_Device->CreateRenderSurfaceColor(m_Device->AllocateTextureIDValue(), kSize, kSize, 1, 1, 2, 8, 0);
        RenderSurfaceBase* depth = m_Device->CreateRenderSurfaceDepth(0, kSize, kSize, samples, 1, 2, 0, kSurfaceNoNativeStorage | kSurfaceNoDepthScaling);
        ASSERT_EQ(samples, color->samples);
        m_Device->InvalidateState();
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        m_Device->SetRenderTargets(setup);
        m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        GfxBlendState blend;
        m_Device->SetBlendState(m_Device->CreateBlendState(blend));
        GfxRasterState raster;
        raster.cullMode = CullMode::Off;
        m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        GfxDepthState noDepth;
        noDepth.depthWrite = false;
        noDepth.depthFunc = kCompareDisabled;
        m_Device->SetDepthState(m_Device->CreateDepthState(noDepth));
        SetMatrices();
        Draw(MakeVertices(), nullptr, false, 0);
        if (resolved != nullptr)
            m_Device->ResolveColorSurface(color, resolved);
        // Reads the surface that has a texture, the resolved one when there is one.
        const std::vector<uint8_t> pixels = ReadSurfaceTexture(*m_Device, resolved != nullptr ? *resolved : *color);
        const std::string path = ::testing::TempDir() + "triangle-render-surface-" + std::to_string(samples) + ".png";
        EXPECT_TRUE(WriteCapturePNG(path.c_str(), pixels.data(), kSize, kSize, true)) << path;
        if (samples == 1)
        {
            // The direct draw's check, on the surface's pixels.
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            // CheckPixels reads the bound framebuffer, so the surface's texture is attached to a
            // temporary one. The state is invalidated after it is gone, as in ReadSurfaceTexture.
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Device->GetTextureIdMap().GetResource(color->textureID)->name, 0);
            CheckPixels("triangle-render-surface-checked.png");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            m_Device->InvalidateState();
            single = pixels;
        }
        else
        {
            int compared = 0, different = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    if (!PixelAwayFromEdges(x, y))
                        continue;
                    ++compared;
                    // An exact comparison is right here: in a pixel that no edge crosses all four
                    // samples have the same colour, and their average is that colour.
                    different += std::memcmp(&pixels[size_t(y * kSize + x) * 4], &single[size_t(y * kSize + x) * 4], 4) != 0;
                }
            EXPECT_GT(compared, 3500);
            EXPECT_EQ(0, different);
        }
        // The default targets are set first, so that no surface is released while it is still the
        // render target.
        m_Device->SetRenderTargets(m_Device->GetFrameBuffer()->GetDefaultSet());
        for (RenderSurfaceBase* surface : {color, resolved, depth})
            if (surface != nullptr)
            {
                // The release call takes the address of a pointer, so it is given a copy and the
                // loop variable stays as it was.
                RenderSurfaceBase* released = surface;
                m_Device->ReleaseRenderSurfaceData(&released);
            }
    }
}

// An instanced draw's packed chunk lands in the record of the key the resize made, which the
// next draw uploads; the block is freed.
TEST_F(GlslProgramTests, SubmittedInstancingDataFillsTheResizedBuffer)
{
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    const uint32_t name = uint32_t(GetPropertyId("TrelmInstancing_PerDraw0"));
    // The same name with two sizes gives two keys. The resized one has 32 elements of 64 bytes,
    // 2048 in all.
    const uint64_t declared = ConstantBuffersGLES::Key(name, 128);
    const uint64_t resized = ConstantBuffersGLES::Key(name, 2048);
    m_Device->GetConstantBuffers().AddOrUpdate(declared, nullptr, 0);
    m_Device->ResizeConstantBuffers(&declared, &resized, 1, 32);
    void* blocks[1] = {};
    const size_t sizes[1] = {64};
    m_Device->AllocateConstantBufferData(blocks, sizes, 1);
    std::memset(blocks[0], 0x5A, 64);
    JobFence none;
    // The fence is a default one, as no job fills the block. The data is addressed to the resized
    // key and not to the declared one, and the block's pointer is set to null once the device has
    // taken the data.
    m_Device->SubmitConstantBufferData(&none, blocks, &resized, sizes, 1);
    EXPECT_EQ(nullptr, blocks[0]);
    const ConstantBuffersGLES& buffers = m_Device->GetConstantBuffers();
    const uint32_t record = buffers.Find(resized);
    ASSERT_NE(ConstantBuffersGLES::kNotFound, record);
    // The chunk ends at byte 63. Byte 64 has to be 0 still, which shows that just the 64 submitted
    // bytes were copied into the 2048 of the record; the dirty mark is what makes the next draw
    // upload it.
    EXPECT_EQ(0x5A, buffers.GetRecord(record).contents[63]);
    EXPECT_EQ(0, buffers.GetRecord(record).contents[64]);
    EXPECT_TRUE(buffers.GetRecord(record).dirty);
}

// Both eyes in one double-wide target: each draw goes once per eye, into the eye's half, with the
// eye's matrices and eye index from the stereo constant blocks the device binds per eye.
TEST_F(GlslProgramTests, DoubleWideStereoDrawsEachEyeIntoItsHalfWithItsMatrices)
{
    const std::string text = std::string("#ifdef VERTEX\n#version 300 es\n") +
        "layout(std140) uniform TrelmStereoGlobals { mat4 trelm_StereoMatrixP[2]; mat4 trelm_StereoMatrixV[2]; mat4 trelm_StereoMatrixInvV[2];\n"
        "    mat4 trelm_StereoMatrixVP[2]; mat4 trelm_StereoKinds[8]; vec4 trelm_StereoWorldSpaceCameraPos[2]; vec4 trelm_StereoScaleOffset[2]; };\n"
        "layout(std140) uniform TrelmStereoEyeIndex { int trelm_StereoEyeIndex; };\n"
        "in highp vec4 in_POSITION0;\nout mediump vec4 vs_COLOR0;\n"
        "void main() { gl_Position = trelm_StereoMatrixVP[trelm_StereoEyeIndex] * in_POSITION0;\n"
        "    vs_COLOR0 = trelm_StereoEyeIndex == 0 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 1.0, 1.0); }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nin mediump vec4 vs_COLOR0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\nvoid main() { SV_Target0 = vs_COLOR0; }\n#endif\n";
    CreateDevice(GfxRenderingAPI::kOpenGLES3);
    m_Program = Create(4, text);
    ASSERT_NE(nullptr, m_Program);
    ASSERT_TRUE(m_Program->IsSupported());
    // Two eyes of kSize pixels side by side; the height stays kSize.
    constexpr int kWide = 2 * kSize;
    MakeTarget(kWide);
    BeginFrame(kWide);

    // A square of 64 x 64 units. Eye 0 sees 64 units across its half, eye 1 128: the square
    // fills the left half and the left half of the right one.
    StereoSupport& stereo = m_Device->GetStereoSupport();
    stereo.SetEyeRect(0, RectInt{0, 0, kSize, kSize}, 0);
    stereo.SetEyeRect(1, RectInt{kSize, 0, kSize, kSize}, 0);
    for (int eye = 0; eye < 2; ++eye)
    {
        Matrix4x4f projection;
        // Eye 0 spans 64 units and eye 1 128. The square's right edge at 64 is the end of eye 0's
        // half, but only the middle of eye 1's, pixel 64 + 32 = 96. The different widths make a
        // swapped or shared matrix visible.
        projection.SetOrtho(0, float(kSize * (eye + 1)), 0, float(kSize), -1, 1);
        m_Device->SetStereoMatrix(eye, kStereoMatrixProjection, projection);
        m_Device->SetStereoMatrix(eye, kStereoMatrixView, Matrix4x4f::identity);
    }
    m_Device->SetStereoMode(1);
    // Two triangles, six vertices. The vertex colour is black and the shader does not read it: red
    // and blue come from the eye index alone, so the index and the matrices are checked apart from
    // each other.
    std::vector<Vertex> square;
    for (const auto& corner : {std::pair{0, 0}, std::pair{kSize, 0}, std::pair{kSize, kSize}, std::pair{0, 0}, std::pair{kSize, kSize}, std::pair{0, kSize}})
        square.push_back({float(corner.first), float(corner.second), 0, {0, 0, 0, 255}});
    GfxBufferDesc desc;
    desc.size = uint32_t(square.size() * sizeof(Vertex));
    desc.target = kGfxBufferTargetVertex;
    desc.stride = sizeof(Vertex);
    GfxBuffer* vertices = m_Device->CreateBuffer(desc);
    m_Buffers.push_back(vertices);
    m_Device->UpdateBuffer(vertices, square.data(), 0);
    m_Device->ResetFrameStats();

    GpuProgram* programs[6] = {m_Program, m_Program};
    const void* params[6] = {m_Creation.parameters.Get(), m_Creation.parameters.Get()};
    dynamic_array<uint8_t> stream;
    FillParameterBuffer(*m_Creation.parameters.Get(), BufferValues(), stream);
    const void* prepared[6] = {&stream, &stream};
    m_Device->SetShadersThreadable(programs, params, prepared);
    VertexStreamSource source;
    source.buffer = vertices;
    source.stride = sizeof(Vertex);
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.vertexCount = 6;
    m_Device->DrawBuffers(nullptr, 2, &source, 1, &range, 1, Declaration());
    // One DrawBuffers call with one range counts as two draw calls, one for each eye.
    EXPECT_EQ(2u, m_Device->GetFrameStats().drawCalls);
    // Back to mono before the pixels are read, so nothing later is drawn twice.
    m_Device->SetStereoMode(0);

    std::vector<uint8_t> pixels(size_t(kWide) * kSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWide, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
    const std::string path = ::testing::TempDir() + "double-wide.png";
    EXPECT_TRUE(WriteCapturePNG(path.c_str(), pixels.data(), kWide, kSize, true)) << path;
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kWide; ++x)
        {
            const uint8_t* p = &pixels[size_t(y * kWide + x) * 4];
            const int red = x < kSize ? 255 : 0;
            // Blue covers x from 64 to 95, and the quarter from 96 to 127 stays black. The colours
            // are full or zero, so they are compared exactly, and alpha is left out of the check.
            const int blue = x >= kSize && x < kSize + kSize / 2 ? 255 : 0;
            if ((p[0] != red || p[1] != 0 || p[2] != blue) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        }
    EXPECT_EQ(0, wrong);
}
