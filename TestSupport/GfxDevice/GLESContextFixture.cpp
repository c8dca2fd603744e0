/*
 * Gives each test a current GLES context with platform hooks that lead to it, optionally a device
 * on top, and helpers to draw into and read from GL objects. The hooks reach the context and the
 * rendering API through statics, which SetUp fills and TearDown clears. The device fixture wraps
 * the context fixture: context first on the way up, last on the way down.
 */
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include "Platform/EAGL/EAGLCapture.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensions.h"

#include <GLES3/gl3.h>

#include <string>

GfxRenderingAPI GLESContextFixture::s_RenderingAPI = GfxRenderingAPI::kOpenGLES3;

namespace
{
    // The hook lambdas capture nothing, so they find the context here and not through the fixture
    // object.
    EAGLContext* s_MainContext = nullptr;
}

void GLESContextFixture::SetUp()
{
    // Static, so a value set by the previous test would otherwise carry over.
    s_RenderingAPI = GfxRenderingAPI::kOpenGLES3;
    m_Context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (m_Context == nullptr)
        GTEST_SKIP() << "EGL makes no OpenGL ES context on this machine";
    ASSERT_TRUE(EAGLContext::setCurrentContext(m_Context));
    s_MainContext = m_Context;
    GfxDevicePlatformHooks calls;
    // Read at call time, so a test may change s_RenderingAPI after SetUp and the hook answers the
    // new value.
    calls.renderingAPI = [] { return s_RenderingAPI; };
    calls.currentContext = [] { return static_cast<void*>(EAGLContext::currentContext()); };
    calls.makeMainContextCurrent = [] { return EAGLContext::setCurrentContext(s_MainContext); };
    calls.clearCurrentContext = [] { EAGLContext::setCurrentContext(nullptr); };
    calls.glProcAddress = &EAGLContext::getProcAddress;
    SetGfxDevicePlatformHooks(calls);
}

void GLESContextFixture::TearDown()
{
    // The hooks go before the context is released, so none of them can hand out a released one.
    SetGfxDevicePlatformHooks(GfxDevicePlatformHooks());
    GetGraphicsCaps() = GraphicsCaps();
    ClearExtensions();
    s_MainContext = nullptr;
    if (m_Context != nullptr)
    {
        EAGLContext::setCurrentContext(nullptr);
        m_Context->release();
        m_Context = nullptr;
    }
}

void GLESDeviceFixture::SetUp()
{
    GLESContextFixture::SetUp();
    // GTEST_SKIP returns only from the base SetUp, so the skip has to be checked again here.
    if (IsSkipped())
        return;
    m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, m_Device);
    SetGfxDevice(m_Device);
    SetRealGfxDevice(m_Device);
}

void GLESDeviceFixture::TearDown()
{
    if (m_Device != nullptr)
    {
        // Both registrations are cleared before the delete, so neither is left pointing at a
        // destroyed device.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        TRELM_DELETE(m_Device, kMemGfxDevice);
        m_Device = nullptr;
    }
    GLESContextFixture::TearDown();
}

bool GLESColorTarget::Create(int width, int height)
{
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GLESColorTarget::Destroy()
{
    if (framebuffer != 0)
        glDeleteFramebuffers(1, &framebuffer);
    if (color != 0)
        glDeleteRenderbuffers(1, &color);
    framebuffer = color = 0;
}

std::vector<uint8_t> ReadBackTextureRGBA(GfxDeviceGLES& device, TextureID texture, int width, int height, const char* png)
{
    const TextureGLES* entry = device.GetTextureIdMap().GetResource(texture);
    if (entry == nullptr)
        return {};
    // Zero-filled, so an incomplete framebuffer yields all-zero pixels of full size, unlike the
    // empty result for an unknown texture.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry->name, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        // No row padding, to match the tightly packed width * 4 rows of pixels.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // The raw GL calls above changed bindings without going through the device, so it must not
    // rely on the state it remembers.
    device.InvalidateState();
    if (png != nullptr)
    {
        const std::string path = ::testing::TempDir() + png;
        EXPECT_TRUE(WriteCapturePNG(path.c_str(), pixels.data(), width, height, true)) << path;
    }
    return pixels;
}
