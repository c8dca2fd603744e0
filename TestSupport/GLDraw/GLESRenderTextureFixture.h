#pragma once
// What the OpenGL ES render-texture tests share (the cameras', the GI meta pass's): the device
// over the host's driver with a back buffer of the test's size and the global pass context,
// one-pass shaders from GLSL, render textures of that size, their read-back, and the clean-up of
// what a test made.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <cstdint>
#include <string>
#include <vector>

class GfxBuffer;
class Object;
class RenderTexture;
class Shader;
class ShaderPass;

class GLESRenderTextureFixture : public GLESDeviceFixture
{
protected:
    explicit GLESRenderTextureFixture(int size) : m_Size(size) {}
    void SetUp() override;
    void TearDown() override;

    // The one pass ("Invert", no depth test or write) of a shader whose vertex and fragment
    // programs are glsl; null with a test failure when it does not build.
    ShaderPass* MakeOnePassShader(const char* name, const char* glsl);
    // The shader itself, its pass tagged with the light mode when one is given ("META").
    Shader* MakeOnePassShaderObject(const char* name, const char* glsl, const char* lightMode = nullptr);
    // One pass per program, each as above.
    Shader* MakeShaderObject(const char* name, const std::vector<std::string>& glslPerPass, const char* lightMode = nullptr);
    // An RGBA8 render texture of the size, without depth, created.
    RenderTexture* MakeTarget();
    // Its RGBA bytes, bottom row first; with png, also written to the test temp folder.
    std::vector<uint8_t> ReadBack(const RenderTexture& target, const char* png = nullptr);

    const int m_Size;
    std::vector<Object*> m_Objects;
    std::vector<GfxBuffer*> m_Buffers;

private:
    RenderSurfaceGLES m_BackColor;
    RenderSurfaceGLES m_BackDepth;
};
