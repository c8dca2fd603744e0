#pragma once
// Test helper: a current OpenGL ES context of the host's driver (Mesa's llvmpipe through the
// EGL stand-in) for each test, with the platform calls the GL layer and the device read: the
// current context, the extension lookup, the rendering API (renderingAPI, 3 unless a test sets
// it), the main context made current and cleared. Skips the test when EGL makes no context.
// TearDown puts back no platform calls, an empty capability record and no extensions.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <gtest/gtest.h>

class EAGLContext;

class GLESContextFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // What the platform's rendering-API call answers.
    static GfxRenderingAPI s_RenderingAPI;
    EAGLContext* m_Context = nullptr;
};
