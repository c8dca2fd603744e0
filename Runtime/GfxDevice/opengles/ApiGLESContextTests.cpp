// ApiGLES on the host's real driver (Mesa's llvmpipe through the EGL stand-in).

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    using ApiGLESContextTests = GLESContextFixture;

    // Gives the names of the empty slots rather than a yes or no, so a failed comparison prints
    // which entry points were not found. An empty result means all is well.
    std::vector<std::string> MissingCoreSlots(const ApiGLES& api)
    {
        std::vector<std::string> missing;
// The included list expands this once per entry, using the name both as the member and, through
// #name, as the string. ApiGLES::Load expands the same list, so an entry added there is checked
// here without further work.
#define GLES_ENTRY(name) if (api.name == nullptr && !IsDesktopOnlyGLEntryPoint(#name)) missing.push_back(#name);
#define GLES_ENTRY_TYPED(name, type) GLES_ENTRY(name)
#define GLES_UNCONDITIONAL_ONLY
#include "Runtime/GfxDevice/opengles/ApiGLESEntryPoints.h"
#undef GLES_UNCONDITIONAL_ONLY
#undef GLES_ENTRY
#undef GLES_ENTRY_TYPED
        return missing;
    }
}

TEST_F(ApiGLESContextTests, InitOnTheHostDriverKeepsTheLevelAndFillsTheRecord)
{
    struct Row
    {
        ContextLevelGLES level;
        std::vector<int32_t> programTypes;
    };
    // Program types are compared as whole vectors, so their order counts as well as their values.
    const Row rows[] = {
        {kContextLevelES30, {4}},
        {kContextLevelES32, {4, 3, 2}},
    };
    for (const Row& row : rows)
    {
        // A new object for each row, so slots filled for the first level cannot hide a load that
        // fails at the second.
        ApiGLES api;
        api.LoadQueryEntryPoints();
        // LoadQueryEntryPoints covers only the three query functions, and CheckErrors is called
        // before Init has loaded the rest, so this slot is filled by hand.
        api.glGetError = reinterpret_cast<decltype(api.glGetError)>(GetGLProcAddress("glGetError"));
        // Checked before Init, so that an error found at the end of the row can be put down to
        // what happened in between.
        const bool cleanBefore = api.CheckErrors(nullptr, __FILE__, __LINE__);
        ConsoleCapture console;
        api.Init(row.level);
        EXPECT_TRUE(cleanBefore);
        const GraphicsCaps& caps = GetGraphicsCaps();
        const std::string log = console.Text();
        EXPECT_NE(std::string::npos, log.find("llvmpipe")) << log;
        EXPECT_NE(std::string::npos, log.find("GLES:     3\n")) << log;
        EXPECT_EQ(row.level, caps.gles.level);
        EXPECT_EQ(&api, GetCurrentApiGLES());
        EXPECT_EQ(reinterpret_cast<GLContextHandle>(m_Context), api.GetContext());
        EXPECT_EQ(4, caps.gles.maxAASamples);
        EXPECT_EQ(15, caps.gles.maxVertexAttributes);
        EXPECT_EQ(32, caps.maxTextureUnits);
        EXPECT_EQ(row.programTypes, std::vector<int32_t>(caps.supportedProgramTypes, caps.supportedProgramTypes + caps.supportedProgramTypeCount));
        EXPECT_EQ(std::vector<std::string>{}, MissingCoreSlots(api)) << row.level;

        // Optional entry points: a flag is on only with its slots.
        if (caps.gles.hasDebugLabel)
        {
            // The label function depends on which extension supplies it: glObjectLabel with
            // KHR_debug, otherwise glLabelObjectEXT. The other slot may be null.
            EXPECT_TRUE(caps.gles.hasKHRDebug ? api.glObjectLabel != nullptr : api.glLabelObjectEXT != nullptr);
        }
        // llvmpipe lists GL_KHR_debug and GL_EXT_debug_label; their suffixed entry points come
        // from the platform's lookup, not from the program's symbols.
        EXPECT_TRUE(caps.gles.hasKHRDebug);
        EXPECT_TRUE(caps.gles.hasDebugLabel);
        EXPECT_EQ(nullptr, GetGLProcAddress("glLabelObjectEXT"));
        if (caps.gles.hasMultisampledRenderToTexture)
        {
            EXPECT_NE(nullptr, api.glFramebufferTexture2DMultisample);
        }
        if (caps.gles.hasTextureBuffer)
        {
            EXPECT_NE(nullptr, api.glTexBuffer);
        }
        // Either bit of the mask is enough to require the patch entry point.
        if ((caps.shaderCaps & 0x30000u) != 0)
        {
            EXPECT_NE(nullptr, api.glPatchParameteri);
        }
        if (caps.copyTextureSupport != 0)
        {
            EXPECT_NE(nullptr, api.glCopyImageSubData);
        }
        // The core multisample storage stays: llvmpipe does not list the EXT extension.
        EXPECT_FALSE(HasExtension(kGL_EXT_multisampled_render_to_texture));
        // Equal addresses show that Replace left the slot alone, since a function taken from the
        // extension would have its own address.
        EXPECT_EQ(GetGLProcAddress("glRenderbufferStorageMultisample"), reinterpret_cast<void*>(api.glRenderbufferStorageMultisample));
        EXPECT_TRUE(api.CheckErrors(nullptr, __FILE__, __LINE__));
    }
}

TEST_F(ApiGLESContextTests, TextureRoundTripsAndShaderLogsOnTheHostDriver)
{
    ApiGLES api;
    ConsoleCapture console;
    api.Init(kContextLevelES30);
    api.ResetState(nullptr);

    // A 4x4 RGBA8 texture uploaded and read back through a framebuffer, bit for bit.
    constexpr uint32_t kRGBA8 = 8;
    uint8_t texels[4 * 4 * 4];
    // 37 is odd, so the 64 bytes are all different modulo 256: 11, 48, 85 and so on, with index 7
    // wrapping from 270 to 14. A swapped channel, row or texel therefore shows up in the
    // comparison.
    for (size_t i = 0; i < sizeof(texels); ++i)
        texels[i] = uint8_t(i * 37 + 11);
    GLuint texture = api.GenTexture();
    EXPECT_EQ(1, api.CreateTexture(texture, GL_TEXTURE_2D, kRGBA8, 1, 1, 4, 4, 1));
    api.UploadTextureLevel(texture, GL_TEXTURE_2D, 0, kRGBA8, 0, 4, 4, 1, sizeof(texels), texels);
    GLObjectRef framebuffer = api.GenFramebuffer();
    api.BindFramebuffer(kFramebufferDraw, framebuffer.name, framebuffer.context);
    // The attachment, the completeness check and glReadPixels below all go through the read
    // target, so this binding is the one the round trip depends on.
    api.BindFramebuffer(kFramebufferRead, framebuffer.name, framebuffer.context);
    api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Fatal on failure, because reading from an incomplete framebuffer is a GL error and the
    // comparison below would mean nothing.
    ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), api.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER));
    uint8_t readBack[sizeof(texels)] = {};
    // A row is 4 * 4 = 16 bytes, a multiple of GL's default pack alignment of 4, so no padding is
    // written and 64 bytes are enough.
    api.glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, readBack);
    EXPECT_EQ(0, std::memcmp(texels, readBack, sizeof(texels)));
    api.DeleteFramebuffer(framebuffer, 0, api.GetContext());
    api.DeleteTexture(texture);
    // DeleteTexture overwrites the caller's variable, so a later use cannot reach a name that GL
    // may hand out again.
    EXPECT_EQ(kDeletedGLName, texture);

    // A shader that does not compile: its info log reaches the console.
    console.Clear();
    // The source calls a function it never declares, which GLSL ES rejects. The odd name doubles
    // as the text to look for in the log.
    GLuint shader = api.CreateShader(4, "#version 300 es\nvoid main() { undefinedCall(); }\n");
    EXPECT_FALSE(api.CheckShader(shader));
    EXPECT_EQ(kDeletedGLName, shader);
    EXPECT_NE(std::string::npos, console.Text().find("undefinedCall")) << console.Text();
    // A failed compile is reported through the shader's status and not through glGetError, so the
    // error state must still be clear.
    EXPECT_TRUE(api.CheckErrors(nullptr, __FILE__, __LINE__));
}
