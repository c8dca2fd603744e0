/*
 * Checks which GL calls the ES function table sends and which it withholds, by comparing recorded
 * call text. The fixture fills the global capability record, installs the recording entry points
 * into a fresh table and makes one context handle current. A test then drives the table, compares
 * the recorded calls, mostly as whole lists in order, and clears them before its next step. Cached
 * state carries over between the steps of one test, and later expectations rely on it.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/GfxDevice/RecordingGLES.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Calls = std::vector<std::string>;

    // A recording table over an ES 3.0 record with two texture units and two attributes.
    class ApiGLESStateTests : public ::testing::Test
    {
    protected:
        // The capability record is global, so it is reset before the few values the expected calls
        // depend on are set. The limits of two texture units and two attributes keep the call list
        // of the reset test short.
        void SetUp() override
        {
            GraphicsCaps& caps = GetGraphicsCaps();
            caps = GraphicsCaps();
            caps.gles.level = kContextLevelES30;
            caps.gles.hasReadDrawFramebuffers = true;
            caps.maxTextureUnits = 2;
            caps.gles.maxVertexAttributes = 2;
            m_GL.Install(m_Api);
            m_Api.InitTranslation(caps, kContextLevelES30);
            m_Api.SetContext(kContextA);
        }

        // Other tests in the process read the same global record, so the defaults go back.
        void TearDown() override { GetGraphicsCaps() = GraphicsCaps(); }

        static constexpr GLContextHandle kContextA = 0xA;
        // Never made current: it marks framebuffer names that belong to another context.
        static constexpr GLContextHandle kContextB = 0xB;
        RecordingGLES m_GL;
        ApiGLES m_Api;
    };
}

TEST_F(ApiGLESStateTests, CacheSwitchDecidesWhetherRepeatsAreSent)
{
    m_Api.BindTexture(1, 5, GL_TEXTURE_2D);
    m_Api.BindTexture(1, 5, GL_TEXTURE_2D);
    // Only binds are counted here, because selecting the unit is recorded as a call of its own.
    EXPECT_EQ(2u, m_GL.CallsStartingWith("glBindTexture(").size());
    m_GL.Clear();
    m_Api.SetCachesEnabled(true);
    // Unit 1 was active, so the first bind has to select unit 0 (0x84C0) before binding. The
    // repeat matches the cache in both unit and texture and sends nothing.
    m_Api.BindTexture(0, 6, GL_TEXTURE_2D);
    m_Api.BindTexture(0, 6, GL_TEXTURE_2D);
    EXPECT_EQ((Calls{"glActiveTexture(0x84C0)", "glBindTexture(0xDE1, 0x6)"}), m_GL.calls);
}

TEST_F(ApiGLESStateTests, FramebufferBindingsAreAlwaysFiltered)
{
    // The cached draw name starts at 0: binding 0 sends nothing, even with the switch off.
    m_Api.BindFramebuffer(kFramebufferDraw, 0, kContextB);
    EXPECT_TRUE(m_GL.calls.empty());

    // Name 5 belongs to a context that is not current, so GL receives 0xFFFFFFFF in its place,
    // while the cache keeps the real name and its owner. The repeat below is therefore recognised
    // and filtered.
    m_Api.BindFramebuffer(kFramebufferDraw, 5, kContextB);
    EXPECT_EQ((Calls{"glBindFramebuffer(0x8CA9, 0xFFFFFFFF)"}), m_GL.calls);
    EXPECT_EQ((GLObjectRef{5, kContextB}), m_Api.GetFramebufferBinding(kFramebufferDraw));
    m_GL.Clear();
    m_Api.BindFramebuffer(kFramebufferDraw, 5, kContextB);
    EXPECT_TRUE(m_GL.calls.empty());

    // Without separate targets, a draw bind is a read bind too.
    GetGraphicsCaps().gles.hasReadDrawFramebuffers = false;
    m_Api.InitTranslation(GetGraphicsCaps(), kContextLevelES30);
    m_Api.BindFramebuffer(kFramebufferDraw, 7, kContextA);
    // With a single target, 0x8D40 replaces the separate draw target 0x8CA9, and the read binding
    // has to follow in the cache although only a draw bind was asked for.
    EXPECT_EQ((Calls{"glBindFramebuffer(0x8D40, 0x7)"}), m_GL.calls);
    EXPECT_EQ((GLObjectRef{7, kContextA}), m_Api.GetFramebufferBinding(kFramebufferRead));
}

TEST_F(ApiGLESStateTests, DeletingABoundFramebufferRebindsTheFallback)
{
    m_Api.BindFramebuffer(kFramebufferDraw, 3, kContextA);
    m_Api.BindFramebuffer(kFramebufferRead, 3, kContextA);
    m_GL.Clear();
    GLObjectRef framebuffer = {3, kContextA};
    // The name is bound for drawing and reading, so both targets move to fallback 9 before the
    // deletion is sent. The reference is then overwritten with the deleted marker.
    m_Api.DeleteFramebuffer(framebuffer, 9, kContextA);
    EXPECT_EQ((Calls{"glBindFramebuffer(0x8CA9, 0x9)", "glBindFramebuffer(0x8CA8, 0x9)", "glDeleteFramebuffers(1, ptr)"}), m_GL.calls);
    EXPECT_EQ((GLObjectRef{kDeletedGLName, kNoGLContext}), framebuffer);

    m_GL.Clear();
    GLObjectRef fallback = {9, kContextA};
    // Here the fallback is itself the framebuffer being deleted. Rebinding 9 would select the
    // dying object, so both targets go to 0.
    m_Api.DeleteFramebuffer(fallback, 9, kContextA);
    EXPECT_EQ((Calls{"glBindFramebuffer(0x8CA9, 0x0)", "glBindFramebuffer(0x8CA8, 0x0)", "glDeleteFramebuffers(1, ptr)"}), m_GL.calls);

    m_GL.Clear();
    // The previous call left the deleted marker in this reference, so a second deletion sends
    // nothing. Name 0, the default framebuffer, is skipped as well.
    m_Api.DeleteFramebuffer(fallback, 9, kContextA);
    GLObjectRef empty = {0, kContextA};
    m_Api.DeleteFramebuffer(empty, 9, kContextA);
    EXPECT_TRUE(m_GL.calls.empty());
}

TEST_F(ApiGLESStateTests, VertexAttributesWithoutStrideSendAConstant)
{
    m_Api.SetCachesEnabled(true);
    // The buffer must be bound before the pointer call, since GL stores the current array buffer
    // with the attribute. The recorder prints a non-null pointer as ptr, so offset 8 is only seen
    // to be non-zero.
    m_Api.SetVertexAttrib(0, 4, 2, 4, 16, 8);
    EXPECT_EQ((Calls{"glEnableVertexAttribArray(0x0)", "glBindBuffer(0x8892, 0x4)", "glVertexAttribPointer(0x0, 4, 0x1401, 0x1, 16, ptr)"}),
        m_GL.calls);
    m_GL.Clear();
    m_Api.SetVertexAttrib(0, 4, 2, 4, 16, 8);
    EXPECT_TRUE(m_GL.calls.empty());

    // Stride 0 means there is no array to read: the attribute is disabled and a constant is sent,
    // and the bit of attribute 0 leaves the enabled mask.
    m_Api.SetVertexAttrib(0, 0, 0, 3, 0, 0);
    EXPECT_EQ((Calls{"glDisableVertexAttribArray(0x0)", "glBindBuffer(0x8892, 0x0)", "glVertexAttrib4fv(0x0, ptr)"}), m_GL.calls);
    EXPECT_EQ(0u, m_Api.GetCaches().enabledAttributes);

    m_GL.Clear();
    // Format 6 goes through the integer pointer call, which has no normalise argument; format 2
    // above used the normalised float path with the same component type 0x1401. Offset 0 prints as
    // null.
    m_Api.SetVertexAttrib(1, 4, 6, 1, 4, 0);
    EXPECT_EQ((Calls{"glEnableVertexAttribArray(0x1)", "glBindBuffer(0x8892, 0x4)", "glVertexAttribIPointer(0x1, 1, 0x1401, 4, null)"}),
        m_GL.calls);
}

TEST_F(ApiGLESStateTests, ClipDistancesChangeOnlyTheirDifferingBits)
{
    GetGraphicsCaps().gles.hasClipDistance = true;
    m_Api.SetCachesEnabled(true);
    m_Api.SetClipDistances(0b001);
    m_GL.Clear();
    // From 0b001 to 0b101 only bit 2 differs, so the one call is an enable of 0x3000 + 2.
    m_Api.SetClipDistances(0b101);
    EXPECT_EQ((Calls{"glEnable(0x3002)"}), m_GL.calls);
    m_GL.Clear();
    // From 0b101 to 0b100 only bit 0 differs, giving a disable of 0x3000; bit 2 stays on without a
    // call.
    m_Api.SetClipDistances(0b100);
    EXPECT_EQ((Calls{"glDisable(0x3000)"}), m_GL.calls);
}

TEST_F(ApiGLESStateTests, DeletingABufferUnbindsItEverywhere)
{
    GetGraphicsCaps().gles.hasCopyBuffer = true;
    m_Api.SetCachesEnabled(true);
    m_Api.BindBuffer(8, kBufferTargetArray);
    m_Api.BindElementArrayBuffer(8);
    m_Api.BindBuffer(8, kBufferTargetCopyRead);
    // The indexed binds take the binding first and the buffer second, the reverse of BindBuffer
    // above.
    m_Api.BindUniformBuffer(3, 8);
    m_Api.BindShaderStorageBuffer(2, 8);
    // The change raised by the binds is taken before the deletion, so that the second take
    // concerns the deletion alone.
    EXPECT_TRUE(m_Api.TakeVertexInputChanged());
    m_GL.Clear();
    GLuint buffer = 8;
    // Each place that holds the name is set to 0 before the delete call. A cache still holding 8
    // would filter the bind of a new buffer that GL gives the same name.
    m_Api.DeleteBuffer(buffer);
    EXPECT_EQ((Calls{"glBindBuffer(0x8892, 0x0)", "glBindBuffer(0x8893, 0x0)", "glBindBuffer(0x8F36, 0x0)",
                  "glBindBufferBase(0x8A11, 0x3, 0x0)", "glBindBufferBase(0x90D2, 0x2, 0x0)", "glDeleteBuffers(1, ptr)"}),
        m_GL.calls);
    EXPECT_EQ(kDeletedGLName, buffer);
    EXPECT_TRUE(m_Api.TakeVertexInputChanged());
    m_GL.Clear();
    // The variable now holds the deleted marker, which makes a repeated deletion silent.
    m_Api.DeleteBuffer(buffer);
    EXPECT_TRUE(m_GL.calls.empty());
}

TEST_F(ApiGLESStateTests, StencilStateIsComparedByRecord)
{
    // The record's order is not GL's argument order: the back face's 6 stands last here, but its
    // 0x8507 is the middle operation of the call.
    const StencilStateGLES state = {1, 0xF0, 0x0F, 0, 3, 2, 1, 0, 8, 0, 0, 6};
    // The switch is off: the record still filters.
    m_Api.SetStencilState(&state, 2);
    EXPECT_EQ((Calls{"glEnable(0xB90)", "glStencilFuncSeparate(0x404, 0x202, 2, 0xF0)", "glStencilOpSeparate(0x404, 0x0, 0x1E00, 0x1E01)",
                  "glStencilFuncSeparate(0x405, 0x207, 2, 0xF0)", "glStencilOpSeparate(0x405, 0x1E00, 0x8507, 0x1E00)", "glStencilMask(0xF)"}),
        m_GL.calls);
    m_GL.Clear();
    m_Api.SetStencilState(&state, 2);
    EXPECT_TRUE(m_GL.calls.empty());
    // The reference value is part of the comparison: going from 2 to 3 resends the whole group of
    // six calls, not just the two that carry it.
    m_Api.SetStencilState(&state, 3);
    EXPECT_EQ(6u, m_GL.calls.size());
}

TEST_F(ApiGLESStateTests, ResetStatePutsGLIntoItsDefaultState)
{
    GetGraphicsCaps().gles.hasSamplerObjects = true;
    GetGraphicsCaps().gles.hasUniformBuffers = true;
    // One uniform binding and one transform feedback binding give exactly one indexed unbind of
    // each kind in the list below.
    GetGraphicsCaps().gles.maxUniformBufferBindings = 1;
    GetGraphicsCaps().gles.maxTransformFeedbackBuffers = 1;
    m_Api.ResetState(nullptr);
    const Calls expected = {
        // 2-3: switches
        "glDisable(0xB71)", "glDisable(0xBE2)", "glDisable(0x809E)", "glDisable(0xB90)", "glDisable(0x8037)", "glDisable(0xC11)",
        "glEnable(0xBD0)",
        // 4-5: depth, colour, blend and stencil defaults
        "glDepthMask(0x0)", "glEnable(0xB71)", "glDepthFunc(0x207)", "glColorMask(0x1, 0x1, 0x1, 0x1)",
        "glBlendFuncSeparate(0x1, 0x0, 0x1, 0x0)", "glBlendEquationSeparate(0x8006, 0x8006)",
        "glStencilFuncSeparate(0x404, 0x207, 0, 0xFF)", "glStencilOpSeparate(0x404, 0x1E00, 0x1E00, 0x1E00)",
        "glStencilFuncSeparate(0x405, 0x207, 0, 0xFF)", "glStencilOpSeparate(0x405, 0x1E00, 0x1E00, 0x1E00)", "glStencilMask(0xFF)",
        // 6: back faces culled, clockwise front
        "glCullFace(0x405)", "glEnable(0xB44)", "glFrontFace(0x900)",
        // 7: samplers
        "glBindSampler(0x0, 0x0)", "glBindSampler(0x1, 0x0)",
        // 9-11: buffers
        "glBindBuffer(0x8892, 0x0)", "glBindBuffer(0x8893, 0x0)", "glBindBufferBase(0x8A11, 0x0, 0x0)",
        "glBindBufferBase(0x8C8E, 0x0, 0x0)",
        // 12-13: program and textures, unit 0 left active
        "glUseProgram(0x0)", "glActiveTexture(0x84C1)", "glBindTexture(0xDE1, 0x0)", "glActiveTexture(0x84C0)", "glBindTexture(0xDE1, 0x0)",
        // 14: pixel storage
        "glPixelStorei(0xCF2, 0)", "glPixelStorei(0xD05, 1)", "glPixelStorei(0xCF5, 1)",
        // 15-16: default framebuffer and vertex array
        "glBindFramebuffer(0x8CA9, 0x0)", "glBindFramebuffer(0x8CA8, 0x0)", "glBindVertexArray(0x0)",
        // 17: attributes
        "glDisableVertexAttribArray(0x0)", "glDisableVertexAttribArray(0x1)",
    };
    EXPECT_EQ(expected, m_GL.calls);
    // The fixture never turned the caches on; the reset does, once the state they describe is
    // known.
    EXPECT_TRUE(m_Api.AreCachesEnabled());

    // The reset enabled depth testing: the first disable is sent.
    m_GL.Clear();
    m_Api.Disable(kEnableDepthTest);
    EXPECT_EQ((Calls{"glDisable(0xB71)"}), m_GL.calls);
    m_GL.Clear();
    m_Api.Disable(kEnableDepthTest);
    EXPECT_TRUE(m_GL.calls.empty());
}
