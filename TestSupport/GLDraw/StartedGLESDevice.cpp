/*
 * Boots a GLES device directly or behind the render thread, gives it an offscreen framebuffer as
 * its back buffer, and takes all of that down again. Start writes the boot options before it asks
 * for the threading mode and creates the device, then makes the GL objects between Hold and
 * Unhold. ReadBack uses the same hand-over around its pixel read. Stop works backwards, deleting
 * the GL names while the device still exists, and then resets the process-wide options,
 * capabilities and threading mode.
 */
#include "TestSupport/GLDraw/StartedGLESDevice.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

void StartedGLESDevice::Start(bool threaded, int targetWidth, int targetHeight, bool depthStencil, EAGLContext* mainContext)
{
    width = targetWidth;
    height = targetHeight;
    m_MainContext = mainContext;
    GetBootConfigData().Clear();
    GetBootConfigData().Set(threaded ? "gfx-threaded-gles" : "force-gfx-direct", nullptr);
    if (threaded)
        GetBootConfigData().Set("force-gfx-mt", nullptr);
    SetGfxThreadingMode(GetDesiredGfxThreadingMode(true, 8));
    device = CreateGfxDevice(GfxDeviceRenderer::kOpenGLES3x, 0);
    // A failed ASSERT returns from Start alone, leaving device or gles null; Stop checks both, so
    // it can follow a partial start.
    ASSERT_NE(nullptr, device);
    SetGfxDevice(device);
    ASSERT_EQ(threaded, Threaded());
    gles = GetGfxDeviceGLES();
    ASSERT_NE(nullptr, gles);

    Hold();
    ApiGLES& api = gles->GetApi();
    api.glGenRenderbuffers(1, &m_Renderbuffer);
    api.glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    api.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    api.glGenFramebuffers(1, &m_Framebuffer);
    // The attachment calls below act on whatever is bound to GL_FRAMEBUFFER, so this bind has to
    // precede them.
    gles->BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
    if (depthStencil)
    {
        api.glGenRenderbuffers(1, &m_DepthStencil);
        api.glBindRenderbuffer(GL_RENDERBUFFER, m_DepthStencil);
        api.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        // One packed renderbuffer serves depth and stencil through the combined attachment point.
        api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
    }
    m_Color.width = m_Depth.width = width;
    m_Color.height = m_Depth.height = height;
    m_Color.graphicsFormat = kFormatRGBA8_UNorm;
    m_Depth.colorSurface = false;
    m_Depth.flags = kSurfaceNoNativeStorage;
    // The surfaces are passed by address, which is why they are members and not locals of Start.
    gles->MakeFramebuffer(&m_Color, &m_Depth, m_Framebuffer);
    // Through the client when there is one: its back-buffer records then stand for these.
    device->SetBackBufferSurfaces(&m_Color, &m_Depth);
    Unhold();
}

bool StartedGLESDevice::Threaded() const
{
    return dynamic_cast<GfxDeviceClient*>(device) != nullptr;
}

void StartedGLESDevice::Hold()
{
    if (Threaded())
        device->AcquireThreadOwnership();
}

void StartedGLESDevice::Unhold()
{
    if (Threaded())
        device->ReleaseThreadOwnership();
}

std::vector<uint8_t> StartedGLESDevice::ReadBack()
{
    Image image(width, height, kTexFormatRGBA8);
    Hold();
    EXPECT_TRUE(gles->ReadPixels(&image, 0, 0, width, height, 0, 0));
    Unhold();
    // Four bytes per pixel, copied out because image is local: 64 x 32 gives 8192 bytes.
    return std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + size_t(width) * size_t(height) * 4);
}

void StartedGLESDevice::Stop()
{
    if (device != nullptr)
    {
        if (gles != nullptr)
        {
            Hold();
            device->SetBackBufferSurfaces(nullptr, nullptr);
            gles->GetApi().glDeleteFramebuffers(1, &m_Framebuffer);
            gles->GetApi().glDeleteRenderbuffers(1, &m_Renderbuffer);
            if (m_DepthStencil != 0)
                gles->GetApi().glDeleteRenderbuffers(1, &m_DepthStencil);
            // Zero marks "no depth buffer", so a later Start without one does not make Stop delete
            // a stale name.
            m_DepthStencil = 0;
            Unhold();
        }
        StopGfxDeviceWorkerThread();
        DestroyGfxDevice();
        SetRealGfxDevice(nullptr);
    }
    // With both pointers null, a second Stop, such as the destructor's after an explicit call,
    // skips the GL and device teardown.
    device = nullptr;
    gles = nullptr;
    GetGraphicsCaps() = GraphicsCaps();
    GetBootConfigData().Clear();
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    // Once: the context may be gone by the time this object is.
    if (m_MainContext != nullptr)
        EAGLContext::setCurrentContext(m_MainContext);
    m_MainContext = nullptr;
}
