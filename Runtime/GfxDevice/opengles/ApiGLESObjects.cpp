// The operations of ApiGLES that create, fill, use and delete GL objects.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
    constexpr GLenum kGLCoverageBuffersNV = 0x8ED3;
    constexpr GLenum kGLCoverageSamplesNV = 0x8ED4;
}

GLint ApiGLES::GetInteger(GLenum name) const
{
    GLint value = 0;
    if (glGetIntegerv != nullptr)
        glGetIntegerv(name, &value);
    return value;
}

FramebufferBitsGLES ApiGLES::GetFramebufferBits() const
{
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    FramebufferBitsGLES bits = {};
    bits.red = GetInteger(GL_RED_BITS);
    bits.green = GetInteger(GL_GREEN_BITS);
    bits.blue = GetInteger(GL_BLUE_BITS);
    bits.alpha = GetInteger(GL_ALPHA_BITS);
    bits.depth = GetInteger(GL_DEPTH_BITS);
    bits.stencil = GetInteger(GL_STENCIL_BITS);
    if (caps.hasMultisampleRenderbuffer || caps.hasMultisampledRenderToTexture)
    {
        bits.samples = GetInteger(GL_SAMPLES);
        bits.sampleBuffers = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (caps.hasNVCoverageSample)
    {
        bits.coverageSamples = GetInteger(kGLCoverageSamplesNV);
        bits.coverageBuffers = GetInteger(kGLCoverageBuffersNV);
    }
    return bits;
}

int ApiGLES::GetMaxSamples(GLenum target, GLenum internalFormat) const
{
    GLint samples = 0;
    if (glGetInternalformativ != nullptr && internalFormat != 0)
        glGetInternalformativ(target, internalFormat, GL_SAMPLES, 1, &samples);
    return samples;
}
