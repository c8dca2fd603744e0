#pragma once
// Start-up's OpenGL ES device for the GL draw tests, alone on the main thread or behind the
// render thread (the boot options "gfx-threaded-gles" and "force-gfx-mt"), current while it
// lives, drawing into an RGBA8 back buffer (with depth and stencil when asked) made on the
// device's own context. Under the
// render thread the main thread has no current context: GL work of the test runs between Hold
// and Unhold, which hand the device over (nothing for a direct device, whose context is the main
// thread's already).

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cstdint>
#include <vector>

class EAGLContext;
class GfxDevice;

struct StartedGLESDevice
{
    // A failure of the running test when the device is not made. mainContext is made current
    // again on this thread by Stop, for the fixture's own clean-up.
    void Start(bool threaded, int size, EAGLContext* mainContext) { Start(threaded, size, size, false, mainContext); }
    void Start(bool threaded, int width, int height, bool depthStencil, EAGLContext* mainContext);
    // The back buffer's RGBA bytes, bottom row first, read under a hand-over.
    std::vector<uint8_t> ReadBack();
    void Hold();
    void Unhold();
    // The worker stopped, the device destroyed, the options and capabilities put back; at the
    // latest when this goes, so that a failed assertion leaves no render thread behind.
    void Stop();
    ~StartedGLESDevice() { Stop(); }
    bool Threaded() const;
    // The back buffer's GL framebuffer, for GL of the test's own between Hold and Unhold.
    uint32_t Framebuffer() const { return m_Framebuffer; }

    GfxDevice* device = nullptr;
    GfxDeviceGLES* gles = nullptr;
    int width = 0;
    int height = 0;

private:
    EAGLContext* m_MainContext = nullptr;
    RenderSurfaceGLES m_Color;
    RenderSurfaceGLES m_Depth;
    uint32_t m_Renderbuffer = 0;
    uint32_t m_DepthStencil = 0;
    uint32_t m_Framebuffer = 0;
};
