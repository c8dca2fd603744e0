#pragma once
// Test helper: a current OpenGL ES context of the host's driver (Mesa's llvmpipe through the
// EGL stand-in) for each test, with the platform calls the GL layer and the device read: the
// current context, the extension lookup, the rendering API (renderingAPI, 3 unless a test sets
// it), the main context made current and cleared. Skips the test when EGL makes no context.
// TearDown puts back no platform calls, an empty capability record and no extensions.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class EAGLContext;
class GfxDeviceGLES;

class GLESContextFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // What the platform's rendering-API call answers.
    static GfxRenderingAPI s_RenderingAPI;
    EAGLContext* m_Context = nullptr;
};

// With an ES 3 device over that context, the current and the real device while the test runs;
// m_Device stays null when the test is skipped or the device is not made. A derived TearDown
// destroys what it made on the device before calling this one.
class GLESDeviceFixture : public GLESContextFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    GfxDeviceGLES* m_Device = nullptr;
};

// An RGBA8 renderbuffer as the one colour attachment of a new frame buffer, left bound to
// GL_FRAMEBUFFER. Create answers whether the frame buffer is complete; Destroy deletes both
// (nothing when none was made).
struct GLESColorTarget
{
    bool Create(int width, int height);
    void Destroy();

    unsigned framebuffer = 0;
    unsigned color = 0;
};

// The RGBA bytes of level 0 of one of the device's textures (width x height, bottom row first),
// read through a frame buffer of its own; empty when the device has no such texture. With png,
// also written to the test temp folder under that name.
std::vector<uint8_t> ReadBackTextureRGBA(GfxDeviceGLES& device, TextureID texture, int width, int height, const char* png = nullptr);
