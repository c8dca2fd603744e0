/*
 * These tests drive ApiGLES against a set of recording GL entry points and compare the calls it
 * makes, written as text, with the expected sequence. The fixture fills the global graphics caps,
 * installs the recorder into the API object and then starts translation and context. The API code
 * reads the global caps again when it runs, so a test can change a cap halfway and see another
 * path taken. Answers that GL would give, such as sample counts, page sizes or info logs, are
 * planted in the recorder's maps before the call. Failure paths are checked through captured log
 * or console text.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGLES.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Calls = std::vector<std::string>;

    // The recorder is declared before the API object, so it is destroyed after it and outlives the
    // object whose entry points it filled.
    class ApiGLESObjectTests : public ::testing::Test
    {
    protected:
        // The caps are global, so they are reset to defaults before the needed ones are set.
        // InitTranslation takes them as input and therefore runs after they are complete.
        void SetUp() override
        {
            GraphicsCaps& caps = GetGraphicsCaps();
            caps = GraphicsCaps();
            caps.gles.level = kContextLevelES30;
            caps.gles.isESLevel = true;
            caps.gles.isNotES2 = true;
            caps.gles.hasReadDrawFramebuffers = true;
            caps.gles.hasMipMaxLevel = true;
            caps.maxTextureUnits = 2;
            // DrawArrays and DrawElements test this bit before they choose an instanced call.
            // Without it the instanced rows below would record the plain calls.
            caps.shaderCaps = 0x800;
            caps.has32BitIndexBuffer = true;
            m_GL.Install(m_Api);
            m_Api.InitTranslation(caps, kContextLevelES30);
            m_Api.SetContext(kContext);
            m_Api.SetCachesEnabled(true);
        }

        // Puts the global caps back to defaults, so settings from one test do not leak into
        // another in the same process.
        void TearDown() override { GetGraphicsCaps() = GraphicsCaps(); }

        // The same handle is given to SetContext and to the framebuffer references in the blit
        // test, so those objects belong to the current context.
        static constexpr GLContextHandle kContext = 0xC;
        RecordingGLES m_GL;
        ApiGLES m_Api;
    };
}

// Each row sets one capability and one kind of program, runs one draw and checks the final GL
// call. The end of the test covers a draw that is refused.
TEST_F(ApiGLESObjectTests, DrawsPickTheirCallFromCapabilitiesAndProgram)
{
    struct Row
    {
        const char* what;
        bool baseVertexSupport;
        bool tessellation;
        // The lambdas in the table capture nothing, which lets them convert to this plain function
        // pointer.
        void (*draw)(ApiGLES&);
        const char* call;
    };
    // The first row reads as topology 0, byte offset 6, 3 indices, base vertex 10, 1 instance and
    // 2-byte indices. That gives mode 0x4 and type 0x1403, with the offset recorded as ptr because
    // it is not zero.
    const Row rows[] = {
        {"base vertex dropped without support", false, false, [](ApiGLES& api) { api.DrawElements(0, 6, 3, 10, 1, 2); },
            "glDrawElements(0x4, 3, 0x1403, ptr)"},
        {"base vertex kept with support", true, false, [](ApiGLES& api) { api.DrawElements(0, 6, 3, 10, 1, 2); },
            "glDrawElementsBaseVertex(0x4, 3, 0x1403, ptr, 10)"},
        {"instanced 32-bit", false, false, [](ApiGLES& api) { api.DrawElements(1, 0, 3, 0, 4, 4); },
            "glDrawElementsInstanced(0x5, 3, 0x1405, null, 4)"},
        {"tessellation draws patches", false, true, [](ApiGLES& api) { api.DrawArrays(0, 0, 3, 1); }, "glDrawArrays(0xE, 0, 3)"},
        {"indirect keeps its topology", false, true, [](ApiGLES& api) { api.DrawArraysIndirect(0, 0, 0); },
            "glDrawArraysIndirect(0x4, null)"},
        {"instanced arrays", false, false, [](ApiGLES& api) { api.DrawArrays(5, 2, 3, 2); }, "glDrawArraysInstanced(0x0, 2, 3, 2)"},
    };
    for (const Row& row : rows)
    {
        GetGraphicsCaps().gles.hasDrawBaseVertex = row.baseVertexSupport;
        // The second argument decides whether the following draw uses patches (0xE) instead of the
        // topology it was given.
        m_Api.UseProgram(row.tessellation ? 9 : 8, row.tessellation);
        // Drops what UseProgram recorded, so the calls left belong to the draw.
        m_GL.Clear();
        row.draw(m_Api);
        ASSERT_FALSE(m_GL.calls.empty()) << row.what;
        // The last call is compared because an indirect draw binds its buffer before it draws.
        EXPECT_EQ(row.call, m_GL.calls.back()) << row.what;
    }

    // Four-byte indices without the capability must end in one warning and no GL call at all, not
    // even a bind.
    GetGraphicsCaps().has32BitIndexBuffer = false;
    m_GL.Clear();
    TestLogCapture logs;
    m_Api.DrawElements(0, 0, 3, 0, 1, 4);
    EXPECT_TRUE(m_GL.calls.empty());
    ASSERT_EQ(1u, logs.Count());
    EXPECT_EQ("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call", logs.Messages()[0]);
    EXPECT_EQ(LogMode::kWarning, logs.Modes()[0]);
}

// An empty mask must return before the colour mask is touched. With colour and depth (0x4100) the
// stencil value is not sent, and the alpha-only mask is set before the clear and opened again
// after it.
TEST_F(ApiGLESObjectTests, ClearSendsOnlyWhatTheMaskAsks)
{
    const float color[4] = {0.5f, 0, 0, 1};
    m_Api.Clear(0, color, true, 1, 0);
    EXPECT_TRUE(m_GL.calls.empty());
    m_Api.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, color, true, 1, 0);
    EXPECT_EQ((Calls{"glColorMask(0x0, 0x0, 0x0, 0x1)", "glClearColor(0.5, 0, 0, 1)", "glClearDepthf(1)", "glClear(0x4100)",
                  "glColorMask(0x1, 0x1, 0x1, 0x1)"}),
        m_GL.calls);
}

// Covers mutable allocation, immutable allocation, and a texture whose storage is already
// immutable.
TEST_F(ApiGLESObjectTests, TextureAllocationClampsTheMipChain)
{
    GLuint texture = m_Api.GenTexture();
    m_GL.Clear();
    // Five levels are asked for, but a 4x4 texture has sizes 4, 2 and 1. The result is therefore 3
    // and the maximum level sent is 2.
    EXPECT_EQ(3, m_Api.CreateTexture(texture, GL_TEXTURE_2D, 8, 5, 1, 4, 4, 1));
    EXPECT_EQ((Calls{"glBindTexture(0xDE1, 0x1)", "glTexParameteri(0xDE1, 0x2801, 9984)", "glTexParameteri(0xDE1, 0x2800, 9728)",
                  "glTexParameteri(0xDE1, 0x813C, 0)", "glTexParameteri(0xDE1, 0x813D, 2)",
                  "glTexImage2D(0xDE1, 0, 32856, 4, 4, 0, 0x1908, 0x1401, null)", "glGenerateMipmap(0xDE1)", "glBindTexture(0xDE1, 0x0)"}),
        m_GL.calls);

    // With immutable storage the texture gets every level at once.
    GetGraphicsCaps().gles.hasTextureStorage = true;
    // CreateTexture picks the storage path from a flag in the format row, not from the cap itself,
    // so the translation is set up again after the cap changes.
    m_Api.InitTranslation(GetGraphicsCaps(), kContextLevelES30);
    m_GL.Clear();
    m_Api.CreateTexture(texture, GL_TEXTURE_2D_ARRAY, 8, 1, 1, 8, 8, 3);
    // The allocation is second to last because the last call puts the unit's previous texture
    // back.
    EXPECT_EQ("glTexStorage3D(0x8C1A, 1, 0x8058, 8, 8, 3)", m_GL.calls[m_GL.calls.size() - 2]);
    // The texture now reports immutable storage, so CreateTexture must return before it allocates
    // a second time.
    m_GL.textureParameters[GL_TEXTURE_IMMUTABLE_FORMAT] = 1;
    m_GL.Clear();
    m_Api.CreateTexture(texture, GL_TEXTURE_2D, 8, 1, 1, 8, 8, 1);
    EXPECT_TRUE(m_GL.CallsStartingWith("glTexStorage").empty());
}

// The count itself is the first value past the table and 0xFFFFFFFF the largest possible one. Both
// must give internal format 0, while format 8 shows a normal lookup.
TEST_F(ApiGLESObjectTests, FormatsPastTheTableReadAsNoFormat)
{
    struct Row
    {
        uint32_t format;
        const char* storage;
    };
    const Row rows[] = {
        {8, "glRenderbufferStorage(0x8D41, 0x8058, 4, 4)"},
        {uint32_t(kGraphicsFormatCount), "glRenderbufferStorage(0x8D41, 0x0, 4, 4)"},
        {0xFFFFFFFFu, "glRenderbufferStorage(0x8D41, 0x0, 4, 4)"},
    };
    for (const Row& row : rows)
    {
        m_GL.Clear();
        m_Api.CreateRenderbuffer(1, row.format, 4, 4);
        EXPECT_EQ((Calls{row.storage}), m_GL.CallsStartingWith("glRenderbufferStorage(")) << row.format;
    }
}

// The first creation fits its tiles and commits the small levels; the second has a width that does
// not divide and must fail early.
TEST_F(ApiGLESObjectTests, SparseTexturesMustFitWholeTiles)
{
    // These keys are the page width and height queries that CreateSparseTexture sends, and 0x91AA
    // below is its query for the number of sparse levels.
    m_GL.internalFormatAnswers[0x9195] = 128;
    m_GL.internalFormatAnswers[0x9196] = 128;
    m_GL.textureParameters[0x91AA] = 2;
    int tileWidth = 0, tileHeight = 0, levels = 0;
    EXPECT_TRUE(m_Api.CreateSparseTexture(GL_TEXTURE_2D, 9, 8, 256, 256, &tileWidth, &tileHeight, &levels));
    EXPECT_EQ(128, tileWidth);
    EXPECT_EQ(2, levels);
    // With 2 sparse levels out of 9, the commitment starts at level 2, where 256 >> 2 gives 64x64.
    EXPECT_EQ("glTexPageCommitment(0xDE1, 2, 0, 0, 0, 64, 64, 1, 0x1)", m_GL.calls.back());

    TestLogCapture logs;
    m_GL.Clear();
    // 200 leaves a remainder of 72 when divided by 128, so the width does not fit whole tiles.
    EXPECT_FALSE(m_Api.CreateSparseTexture(GL_TEXTURE_2D, 9, 8, 200, 256, &tileWidth, &tileHeight, &levels));
    ASSERT_EQ(1u, logs.Count());
    EXPECT_EQ("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 128x128; trying to create texture of size 200x256",
        logs.Messages()[0]);
    // The refusal must come before storage is allocated, since immutable storage could not be
    // taken back.
    EXPECT_TRUE(m_GL.CallsStartingWith("glTexStorage2D").empty());
}

// Going from 100x100 to 50x50 with 4 samples needs two blits without the scaled-resolve capability
// and one with it.
TEST_F(ApiGLESObjectTests, ScaledMultisampleBlitResolvesFirst)
{
    m_GL.integers[GL_SAMPLES] = 4;
    m_GL.integers[GL_READ_BUFFER] = GL_BACK;
    const GLObjectRef src = {1, kContext}, dst = {2, kContext}, intermediate = {3, kContext};
    m_Api.Blit(src, 3, dst, intermediate, {0, 0, 100, 100}, {0, 0, 50, 50}, 0);
    const Calls blits = m_GL.CallsStartingWith("glBlitFramebuffer(");
    // The first blit resolves at equal size with nearest filtering (0x2600), and the second scales
    // the resolved copy with linear filtering (0x2601).
    EXPECT_EQ((Calls{"glBlitFramebuffer(0, 0, 100, 100, 0, 0, 100, 100, 0x4000, 0x2600)",
                  "glBlitFramebuffer(0, 0, 100, 100, 0, 0, 50, 50, 0x4000, 0x2601)"}),
        blits);
    // Read buffer index 3 selects colour attachment 0 (0x8CE0). Afterwards the value reported
    // before the blit, GL_BACK (0x405), is written back.
    EXPECT_EQ((Calls{"glReadBuffer(0x8CE0)", "glReadBuffer(0x405)"}), m_GL.CallsStartingWith("glReadBuffer("));
    EXPECT_EQ((GLObjectRef{0, kAnyGLContext}), m_Api.GetFramebufferBinding(kFramebufferDraw));

    GetGraphicsCaps().gles.hasMultisampleBlitScaled = true;
    m_GL.Clear();
    // Index 1 leaves the read buffer alone, which is why no glReadBuffer call is expected.
    m_Api.Blit(src, 1, dst, intermediate, {0, 0, 100, 100}, {0, 0, 50, 50}, 0);
    EXPECT_EQ((Calls{"glBlitFramebuffer(0, 0, 100, 100, 0, 0, 50, 50, 0x4000, 0x90BB)"}), m_GL.CallsStartingWith("glBlitFramebuffer("));
    EXPECT_TRUE(m_GL.CallsStartingWith("glReadBuffer(").empty());
}

TEST_F(ApiGLESObjectTests, SamplerFiltersFollowTheMipmaps)
{
    // Filter 2 without mipmaps gives linear for both filters. Wrap mode 3 on T falls back to
    // mirrored repeat (33648) because the mirror-once cap is off. Compare mode 2 and decode value
    // 2 send nothing.
    ApiGLES::SamplerSettingsGLES settings = {2, 0, 3, 1, 0, 0.0f, false, 2};
    m_Api.ApplySamplerToTexture(8, GL_TEXTURE_2D, settings, 2);
    EXPECT_EQ((Calls{"glTexParameteri(0xDE1, 0x2802, 10497)", "glTexParameteri(0xDE1, 0x2803, 33648)", "glTexParameteri(0xDE1, 0x2800, 9729)",
                  "glTexParameteri(0xDE1, 0x2801, 9729)"}),
        m_GL.calls);
    m_GL.Clear();
    settings.hasMipmaps = true;
    m_Api.ApplySamplerToTexture(8, GL_TEXTURE_2D, settings, 2);
    // With mipmaps the same filter value becomes GL_LINEAR_MIPMAP_LINEAR (9987) for minification.
    EXPECT_EQ("glTexParameteri(0xDE1, 0x2801, 9987)", m_GL.calls.back());
    m_GL.Clear();
    m_Api.ApplySamplerToTexture(8, GL_TEXTURE_2D_MULTISAMPLE, settings, 2);
    EXPECT_TRUE(m_GL.calls.empty());
}

// No success status is planted in the recorder, so the checks fail. The info log length then
// decides which message appears.
TEST_F(ApiGLESObjectTests, FailedCompileAndLinkDeleteTheirObjects)
{
    m_GL.shaderParameters[GL_INFO_LOG_LENGTH] = 12;
    m_GL.infoLog = "0:1: oops";
    GLuint shader = m_Api.CreateShader(4, "void main() {}");
    // A shader's info log goes to the console, while the message for a missing log goes to the
    // error log, hence the two kinds of capture.
    ConsoleCapture console;
    EXPECT_FALSE(m_Api.CheckShader(shader));
    EXPECT_EQ(kDeletedGLName, shader);
    EXPECT_NE(std::string::npos, console.Text().find("0:1: oops\n"));

    m_GL.shaderParameters[GL_INFO_LOG_LENGTH] = 0;
    shader = m_Api.CreateShader(0, "x");
    TestLogCapture logs;
    EXPECT_FALSE(m_Api.CheckShader(shader));
    ASSERT_EQ(1u, logs.Count());
    EXPECT_EQ("GLSL compilation failed, no infolog provided", logs.Messages()[0]);

    GLuint program = m_Api.CreateProgram(5, 0, 0, 0, 6);
    // Two of the five stages are non-zero, so two attachments are expected.
    EXPECT_EQ(2u, m_GL.CallsStartingWith("glAttachShader(").size());
    // Makes the program current, so that deleting it has to switch to program 0 first.
    m_Api.UseProgram(program, false);
    m_GL.programParameters[GL_INFO_LOG_LENGTH] = 5;
    m_GL.infoLog = "bad";
    m_GL.Clear();
    EXPECT_FALSE(m_Api.CheckProgram(program));
    ASSERT_EQ(2u, logs.Count());
    EXPECT_EQ("-------- GLSL link error: bad\n\n", logs.Messages()[1]);
    EXPECT_EQ(kDeletedGLName, program);
    EXPECT_EQ(1u, m_GL.CallsStartingWith("glUseProgram(0x0)").size());
}

// The texture sits on two units under different targets. Deleting it must clear both, return to
// the unit that was active and then delete the name.
TEST_F(ApiGLESObjectTests, DeletingATextureUnbindsItFromEveryUnit)
{
    m_Api.BindTexture(0, 4, GL_TEXTURE_2D);
    m_Api.BindTexture(1, 4, GL_TEXTURE_CUBE_MAP);
    m_Api.ActiveTexture(0);
    m_GL.Clear();
    GLuint texture = 4;
    m_Api.DeleteTexture(texture);
    EXPECT_EQ((Calls{"glBindTexture(0xDE1, 0x0)", "glActiveTexture(0x84C1)", "glBindTexture(0x8513, 0x0)", "glActiveTexture(0x84C0)",
                  "glDeleteTextures(1, ptr)"}),
        m_GL.calls);
    EXPECT_EQ(kDeletedGLName, texture);
}

// A vertex format from data past the table reads row 0 (float) instead of past the table.
TEST_F(ApiGLESObjectTests, AVertexFormatPastTheTableReadsRowZero)
{
    const TranslateGLES& translation = m_Api.GetTranslation();
    // 12 is the first value past the table; the others cover large and negative input.
    for (int format : {12, 13, 255, -1, 1 << 30})
        EXPECT_EQ(&translation.GetVertexFormat(0), &translation.GetVertexFormat(format)) << format;
    // The last valid entry must keep its own row, which shows that the fallback does not start one
    // too early.
    EXPECT_NE(&translation.GetVertexFormat(0), &translation.GetVertexFormat(11));
    m_GL.Clear();
    m_Api.SetVertexAttrib(0, 3, 12, 3, 12, 0);
    const std::vector<std::string> pointers = m_GL.CallsStartingWith("glVertexAttribPointer(");
    ASSERT_EQ(1u, pointers.size());
    EXPECT_NE(std::string::npos, pointers[0].find(", 0x1406, ")) << pointers[0]; // GL_FLOAT
}

// 3-D and array uploads at ES 2 without the 3-D extension are refused before any GL call, and a
// 3-D entry point that is missing is not called.
TEST_F(ApiGLESObjectTests, VolumeUploadsNeedTheirLevelAndTheirEntryPoints)
{
    constexpr uint32_t kRGBA8 = 8;
    // Holds 2 x 2 x 2 texels of 4 bytes, which is 32 bytes.
    const uint8_t texels[4 * 8] = {};
    GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    struct Row
    {
        const char* name;
        GLenum target;
        bool has3D, hasArrays, nullSlots;
        const char* error; // null: none
        // Counts glTexImage3D and glTexSubImage3D together. A supported 3-D row expects 2, one
        // from the level upload and one from the region upload.
        size_t volumeCalls;
    };
    const Row rows[] = {
        {"ES 2 without the 3-D extension", GL_TEXTURE_3D, false, false, false, "OpenGL ES: 3D textures are not supported at this context level", 0},
        {"ES 2: no array textures", GL_TEXTURE_2D_ARRAY, true, false, false, "OpenGL ES: array textures are not supported at this context level", 0},
        {"3-D with its entry points", GL_TEXTURE_3D, true, true, false, nullptr, 2},
        {"3-D without its entry points", GL_TEXTURE_3D, true, true, true, nullptr, 0},
        {"array without its entry points", GL_TEXTURE_2D_ARRAY, true, true, true, nullptr, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        caps.has3DTextures = row.has3D;
        caps.hasArrayTextures = row.hasArrays;
        // Fills the entry points again, because an earlier row may have set some to null.
        m_GL.Install(m_Api);
        if (row.nullSlots)
            m_Api.glTexImage3D = nullptr, m_Api.glTexSubImage3D = nullptr, m_Api.glCompressedTexSubImage3D = nullptr;
        m_GL.Clear();
        TestLogCapture log;
        m_Api.UploadTextureLevel(5, row.target, 0, kRGBA8, 0, 2, 2, 2, sizeof(texels), texels);
        m_Api.UploadTextureRegion(5, row.target, kRGBA8, 0, 0, 0, 0, 2, 2, 2, sizeof(texels), texels);
        if (row.error != nullptr)
        {
            // Both uploads are refused and each logs once.
            ASSERT_EQ(2u, log.Count());
            EXPECT_EQ(row.error, log.Messages()[0]);
            EXPECT_TRUE(m_GL.calls.empty());
        }
        EXPECT_EQ(row.volumeCalls, m_GL.CallsStartingWith("glTexImage3D(").size() + m_GL.CallsStartingWith("glTexSubImage3D(").size());
    }
}
