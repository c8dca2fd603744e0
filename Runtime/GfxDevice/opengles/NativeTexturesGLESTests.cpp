// Textures made outside the engine on the OpenGL ES device (the host's driver): a registered
// name is the texture the device samples and renders into, its registration goes without
// deleting it, names the context does not know are refused, and a surface to be allocated with
// the VR device is built around the texture the VR layer hands over.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceLifetimeHooks.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/Math/Color.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace NativeTexturesGLESTest
{
    constexpr int kSize = 4;
    // Differs from the blue used for clearing later, so one texel tells whether a texture was
    // drawn into.
    constexpr uint8_t kRed[4] = {255, 0, 0, 255};

    // The VR layer's answer: the name to hand over, and how often it was asked; or, with a
    // framebuffer of the plug-in's, that framebuffer bound instead (a device plug-in's hand-over
    // through the context) and the flag byte's 1 in the answer's place.
    uintptr_t s_HandedName = 0;
    // Lets the test see that creating a surface asks once, or not at all.
    int s_HandCalls = 0;
    // The hook is a plain function pointer and receives only the surface, so everything else it
    // needs sits in these variables, which must be set before a surface is created.
    ApiGLES* s_Api = nullptr;
    GLuint s_PluginFramebuffer = 0;
    void* HandOver(const RenderSurfaceBase*)
    {
        ++s_HandCalls;
        if (s_PluginFramebuffer != 0)
        {
            // Leaves the framebuffer bound on purpose: the device has to find the texture through
            // that binding, and then put its own framebuffers back.
            s_Api->glBindFramebuffer(GL_FRAMEBUFFER, s_PluginFramebuffer);
            return reinterpret_cast<void*>(uintptr_t(1));
        }
        return reinterpret_cast<void*>(s_HandedName);
    }

    class NativeTexturesGLESTests : public GLESDeviceFixture
    {
    protected:
        // The hook goes first, even when there is no device, so that no later test reaches
        // HandOver. The textures are deleted before the base class tears down, while the device's
        // API can still be used.
        void TearDown() override
        {
            SetGfxDeviceLifetimeHooks({});
            if (m_Device != nullptr)
            {
                ApiGLES& api = m_Device->GetApi();
                // Registration never passes ownership to the device, so the test deletes the names
                // it made.
                for (GLuint name : m_Names)
                    api.glDeleteTextures(1, &name);
            }
            GLESDeviceFixture::TearDown();
        }
        // A kSize x kSize RGBA8 texture of one colour, made the way a plug-in makes its own.
        GLuint MakeOutsideTexture(const uint8_t (&rgba)[4])
        {
            ApiGLES& api = m_Device->GetApi();
            std::vector<uint8_t> texels;
            // 16 texels of 4 bytes each, 64 bytes in all.
            for (int i = 0; i < kSize * kSize; ++i)
                texels.insert(texels.end(), rgba, rgba + 4);
            GLuint name = 0;
            api.glGenTextures(1, &name);
            api.glBindTexture(GL_TEXTURE_2D, name);
            api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            api.glBindTexture(GL_TEXTURE_2D, 0);
            // The raw GL calls above change bindings behind the device's back; without this it
            // could go on trusting what it remembers as bound.
            m_Device->InvalidateState();
            m_Names.push_back(name);
            return name;
        }
        // GL reports a name as a texture only once it has been bound, and no longer after
        // deletion, so this shows whether the object still exists.
        bool IsTexture(GLuint name) { return m_Device->GetApi().glIsTexture(name) == GL_TRUE; }
        // The first texel of the GL texture, read through a frame buffer of the test's own.
        std::vector<uint8_t> FirstTexel(GLuint name)
        {
            ApiGLES& api = m_Device->GetApi();
            GLuint framebuffer = 0;
            api.glGenFramebuffers(1, &framebuffer);
            api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
            std::vector<uint8_t> texel(4);
            api.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
            // The previous binding is not restored but set to 0; invalidating the device's state
            // below makes up for that.
            api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            api.glDeleteFramebuffers(1, &framebuffer);
            m_Device->InvalidateState();
            return texel;
        }
        void* Native(TextureID texture) { return m_Device->GetNativeTexturePointer(texture); }

        std::vector<GLuint> m_Names;
    };

    std::vector<uint8_t> Texel(const uint8_t (&rgba)[4]) { return {rgba[0], rgba[1], rgba[2], rgba[3]}; }


TEST_F(NativeTexturesGLESTests, ARegisteredNameIsTheTextureAndStaysWhenItsRegistrationGoes)
{
    // With no device the test ends here without checking anything.
    if (m_Device == nullptr)
        return;
    const GLuint name = MakeOutsideTexture(kRed);
    const TextureID texture = m_Device->AllocateTextureIDValue();
    TestLogCapture log;
    // The GL name travels as the value of the pointer; nothing is pointed to.
    m_Device->RegisterNativeTexture(texture, reinterpret_cast<void*>(uintptr_t(name)), 2);
    EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(name)), Native(texture));
    const std::vector<uint8_t> pixels = ReadBackTextureRGBA(*m_Device, texture, kSize, kSize);
    // Stops the test on a failed read-back, since the next line takes the first four bytes.
    ASSERT_EQ(size_t(kSize * kSize * 4), pixels.size());
    EXPECT_EQ(Texel(kRed), std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4));

    // Ends the registration but not the identifier, which is registered again further down.
    m_Device->UnregisterNativeTexture(texture);
    EXPECT_EQ(nullptr, Native(texture));
    EXPECT_TRUE(IsTexture(name)) << "the texture is its maker's";

    // Deleting the identifier's texture leaves a handed-over name alone too.
    m_Device->RegisterNativeTexture(texture, reinterpret_cast<void*>(uintptr_t(name)), 2);
    m_Device->DeleteTexture(texture);
    EXPECT_EQ(nullptr, Native(texture));
    EXPECT_TRUE(IsTexture(name));
    EXPECT_TRUE(log.Errors().empty());
    m_Device->FreeTextureIDValue(texture);
}

TEST_F(NativeTexturesGLESTests, RegisteringOverTheEnginesOwnTextureDeletesThatOne)
{
    if (m_Device == nullptr)
        return;
    const TextureID texture = m_Device->AllocateTextureIDValue();
    const std::vector<uint8_t> texels(kSize * kSize * 4, 7);
    m_Device->UploadTexture2D(texture, 2, texels.data(), texels.size(), kSize, kSize, 8, 1, 0, 0);
    // Read before the registration replaces it, because afterwards the identifier leads to the
    // outside texture and the engine's name could not be found.
    const GLuint engines = GLuint(uintptr_t(Native(texture)));
    // Name 0 is never a texture, so without this the later check that the old texture is gone
    // would pass for nothing.
    ASSERT_NE(0u, engines);
    const GLuint name = MakeOutsideTexture(kRed);
    m_Device->RegisterNativeTexture(texture, reinterpret_cast<void*>(uintptr_t(name)), 2);
    EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(name)), Native(texture));
    EXPECT_FALSE(IsTexture(engines));
    m_Device->UnregisterNativeTexture(texture);
    m_Device->FreeTextureIDValue(texture);
}

TEST_F(NativeTexturesGLESTests, NamesTheContextDoesNotKnowAreRefused)
{
    if (m_Device == nullptr)
        return;
    const GLuint known = MakeOutsideTexture(kRed);
    // Generated and deleted straight away, which gives a number that was valid once but has no
    // object behind it now.
    GLuint deleted = 0;
    m_Device->GetApi().glGenTextures(1, &deleted);
    m_Device->GetApi().glDeleteTextures(1, &deleted);
    struct Row
    {
        const char* what;
        uintptr_t name;
        int dimension;
    };
    // Each row breaks one thing. The wide pointer has a live name in its low 32 bits, so with
    // known = 5 it is 0x100000005 and cutting it down to a GLuint would wrongly accept it as 5.
    // The last row uses a good name, leaving the dimension as the only reason to refuse.
    const Row rows[] = {
        {"no name", 0, 2},
        {"a deleted name", deleted, 2},
        {"a pointer wider than a GL name", (uintptr_t(1) << 32) | known, 2},
        {"no texture dimension", known, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const TextureID texture = m_Device->AllocateTextureIDValue();
        TestLogCapture log;
        m_Device->RegisterNativeTexture(texture, reinterpret_cast<void*>(row.name), row.dimension);
        EXPECT_EQ(nullptr, Native(texture));
        // A refusal logs exactly one error and leaves the identifier without a texture.
        EXPECT_EQ(1u, log.Errors().size());
        m_Device->FreeTextureIDValue(texture);
    }
}

TEST_F(NativeTexturesGLESTests, ASurfaceForTheVRDeviceIsBuiltAroundTheTextureItHandsOver)
{
    if (m_Device == nullptr)
        return;
    enum Handed
    {
        kContextTexture,
        kNothing,
        kUnknownName,
        kBoundFramebuffer,
    };
    struct Row
    {
        const char* what;
        Handed handed;
        // Only a name the context does not know is an error; being handed nothing is a normal
        // answer, and the engine makes its own texture.
        size_t errors;
    };
    const Row rows[] = {
        {"a texture of the context", kContextTexture, 0},
        {"nothing handed over", kNothing, 0},
        {"a name the context does not know", kUnknownName, 1},
        {"the plug-in's framebuffer bound around the texture", kBoundFramebuffer, 0},
    };
    ApiGLES& api = m_Device->GetApi();
    s_Api = &api;
    GfxDeviceLifetimeHooks hooks;
    hooks.vrSurfaceTexture = &HandOver;
    SetGfxDeviceLifetimeHooks(hooks);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const GLuint name = MakeOutsideTexture(kRed);
        // The framebuffer row also gets 0 here, but HandOver does not look at it while
        // s_PluginFramebuffer is set.
        s_HandedName = row.handed == kContextTexture ? name : row.handed == kUnknownName ? 0xBEEF : 0;
        s_HandCalls = 0;
        s_PluginFramebuffer = 0;
        if (row.handed == kBoundFramebuffer)
        {
            GLint bound = 0;
            // Attaches the texture and then restores the earlier binding, so that the plug-in's
            // framebuffer becomes current only when HandOver binds it.
            api.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
            api.glGenFramebuffers(1, &s_PluginFramebuffer);
            api.glBindFramebuffer(GL_FRAMEBUFFER, s_PluginFramebuffer);
            api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
            api.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        }
        GLint drawBefore = 0, readBefore = 0, drawAfter = 0, readAfter = 0;
        // Taken right before the surface is created, to show that whatever the hook binds does not
        // stay bound.
        api.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBefore);
        api.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
        TestLogCapture log;
        const TextureID texture = m_Device->AllocateTextureIDValue();
        RenderSurfaceBase* surface = m_Device->CreateRenderSurfaceColor(texture, kSize, kSize, 1, 1, 2, 8, kSurfaceSuppliedByVRDevice);
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(1, s_HandCalls);
        api.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawAfter);
        api.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readAfter);
        EXPECT_EQ(drawBefore, drawAfter) << "the engine's framebuffers are bound again";
        EXPECT_EQ(readBefore, readAfter);
        const GLuint used = GLuint(uintptr_t(Native(texture)));
        const bool adopted = row.handed == kContextTexture || row.handed == kBoundFramebuffer;
        // In the framebuffer row the hook returns 1 instead of the name, so a match here means the
        // texture was found through the attachment.
        EXPECT_EQ(adopted, used == name);
        ASSERT_NE(0u, used) << "a surface not handed a texture makes its own";

        RenderTargetSetup set;
        set.color[0] = surface;
        set.colorCount = 1;
        m_Device->SetRenderTargets(set);
        // Clears through the engine's own path to prove that the surface renders into this very
        // texture. The default targets are set again and the GPU finished before the texel is
        // read.
        m_Device->Clear(1, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        m_Device->SetRenderTargets(m_Device->GetFrameBuffer()->GetDefaultSet());
        m_Device->FinishGPU();
        const uint8_t blue[4] = {0, 0, 255, 255};
        EXPECT_EQ(Texel(blue), FirstTexel(used));
        if (!adopted)
            EXPECT_EQ(Texel(kRed), FirstTexel(name)) << "the plug-in's texture is not touched";

        m_Device->ReleaseRenderSurfaceData(&surface);
        EXPECT_TRUE(IsTexture(name));
        // Adopted: false equals !true, as the texture stays. Not adopted: true equals !false, as
        // the engine's texture is deleted with its surface.
        EXPECT_EQ(!adopted, !IsTexture(used)) << "only the engine's own texture goes with the surface";
        EXPECT_EQ(row.errors, log.Errors().size());
        m_Device->FreeTextureIDValue(texture);
        if (s_PluginFramebuffer != 0)
            api.glDeleteFramebuffers(1, &s_PluginFramebuffer);
        // Back to 0 so that HandOver returns s_HandedName again instead of binding a deleted
        // framebuffer.
        s_PluginFramebuffer = 0;
    }
    // A surface not to be allocated with the VR device never asks.
    s_HandCalls = 0;
    const TextureID texture = m_Device->AllocateTextureIDValue();
    // The hook is still installed, so the count of 0 comes from the missing flag.
    RenderSurfaceBase* surface = m_Device->CreateRenderSurfaceColor(texture, kSize, kSize, 1, 1, 2, 8, 0);
    EXPECT_EQ(0, s_HandCalls);
    m_Device->ReleaseRenderSurfaceData(&surface);
    m_Device->FreeTextureIDValue(texture);
}
}
