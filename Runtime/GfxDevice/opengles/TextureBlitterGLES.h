#pragma once
// The texture blitter of the OpenGL ES device: copies a texture into the bound framebuffer by
// drawing one screen-covering triangle with a minimal program, converting linear colour to
// sRGB on the way when asked and the hardware cannot skip sRGB decoding on sampling. It serves
// the present copy, copies into the default framebuffer and drawn grabs. Built lazily by its
// owner; thread of the device, with its context current.

#include <cstdint>

class DeviceBlendState;
class DeviceDepthState;
class DeviceRasterState;
class DeviceStencilState;
class GfxDeviceGLES;
struct RectInt;

class TextureBlitterGLES
{
public:
    // Fragment outputs: 0 opaque (alpha 1), 1 the texture's alpha.
    static constexpr int kVariantOpaque = 0;
    static constexpr int kVariantKeepAlpha = 1;

    // Builds the program, the triangle's buffers, the sampler (sRGB with decode control) and
    // the render states once; a second call with a program present returns true at once.
    // Compile and link results are not checked: a failed program draws nothing. False when no
    // program name was made.
    bool Create(GfxDeviceGLES& device, int variant, bool srgb);
    void Release(GfxDeviceGLES& device);

    void Blit(GfxDeviceGLES& device, uint32_t textureID);
    // Texture coordinates: uv x uvOffsetAndScale.zw + uvOffsetAndScale.xy.
    void BlitWithTransform(GfxDeviceGLES& device, uint32_t textureID, const float uvOffsetAndScale[4]);
    // The source rectangle (pixels of a texture of that size) into the destination rectangle of
    // the bound framebuffer; the viewport and scissor are put back afterwards.
    void BlitRegion(GfxDeviceGLES& device, int textureWidth, int textureHeight, uint32_t textureID, int srcX, int srcY, int srcWidth,
        int srcHeight, const RectInt& destination);

    uint32_t GetProgram() const { return m_Program; }
    uint32_t GetSampler() const { return m_Sampler; }

    // The program's sources for a context level (exposed for their tests).
    static void BuildSources(uint32_t contextLevel, int variant, bool srgbConversion, char* vertex, int vertexSize, char* fragment, int fragmentSize);

private:
    uint32_t m_Program = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    uint32_t m_Sampler = 0;
    int32_t m_TexLocation = -1;
    int32_t m_UVOffsetAndScaleLocation = -1;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
};
