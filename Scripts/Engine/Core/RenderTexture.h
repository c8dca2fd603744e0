#pragma once
// TrelmEngine.RenderTexture, a texture the graphics device renders into, and its descriptor.
// A descriptor is checked field by field (ArgumentException) before anything native exists; a
// size-and-format constructor logs a format the device cannot render to and leaves the wrapper
// without a native object. Size, format and sRGB mode change only before the device surfaces
// exist (the engine logs the refusal). Main thread.
#include "Scripts/Engine/Core/Texture.h"

#include <cstddef>

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
// 44 bytes, exchanged with the engine byte for byte.
struct RenderTextureDescriptor
{
    TARNIX_VALUE_TYPE(RenderTextureDescriptor)

    int32_t width;
    int32_t height;
    // 1, 2, 4 or 8.
    int32_t msaaSamples;
    int32_t volumeDepth;
    Experimental::Rendering::GraphicsFormat graphicsFormat;
    // Into the depth-bit table {0, 16, 24}.
    int32_t depthBufferBitsIndex;
    // Read and written by the engine; passed on unchanged.
    int32_t dimension;
    int32_t shadowSamplingMode;
    int32_t vrUsage;
    int32_t flags;
    int32_t memoryless;

    // IndexOutOfRangeException for an index outside 0-2.
    int32_t GetDepthBufferBits() const;

    // Built by the type initialiser: 0, 16, 24.
    static inline Tarnix::ArrayOf<int32_t>* depthFormatBits = nullptr;
};
static_assert(sizeof(RenderTextureDescriptor) == 44);
static_assert(offsetof(RenderTextureDescriptor, width) == 0);
static_assert(offsetof(RenderTextureDescriptor, height) == 4);
static_assert(offsetof(RenderTextureDescriptor, msaaSamples) == 8);
static_assert(offsetof(RenderTextureDescriptor, volumeDepth) == 12);
static_assert(offsetof(RenderTextureDescriptor, graphicsFormat) == 16);
static_assert(offsetof(RenderTextureDescriptor, depthBufferBitsIndex) == 20);
static_assert(offsetof(RenderTextureDescriptor, memoryless) == 40);

class RenderTexture : public Texture
{
    TARNIX_CLASS(RenderTexture, Texture)
public:
    void Ctor() { Texture::Ctor(); }
    void Ctor(RenderTextureDescriptor descriptor);
    // ArgumentNullException when the texture compares equal to null.
    void Ctor(RenderTexture* textureToCopy);
    void Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::DefaultFormat format);
    void Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format);
    void Ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format, RenderTextureReadWrite readWrite);
    void Ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format) { Ctor(width, height, depth, format, RenderTextureReadWrite::Default); }
    void Ctor(int32_t width, int32_t height, int32_t depth) { Ctor(width, height, depth, RenderTextureFormat::Default, RenderTextureReadWrite::Default); }

    static void Internal_Create(RenderTexture* texture);
    int32_t GetWidth() override;
    void SetWidth(int32_t value) override;
    int32_t GetHeight() override;
    void SetHeight(int32_t value) override;
    void SetDepth(int32_t bits);
    void SetGraphicsFormat(Experimental::Rendering::GraphicsFormat format);
    void SetSRGBReadWrite(bool sRGB);
    void SetRenderTextureDescriptor(RenderTextureDescriptor descriptor);
    RenderTextureDescriptor GetDescriptor();

    // The first failing check raises ArgumentException: format renderable, width, height,
    // volume depth above 0, samples 1, 2, 4 or 8, depth bits 0, 16 or 24.
    static void ValidateRenderTextureDesc(RenderTextureDescriptor descriptor);
};

void RegisterRenderTexture(Tarnix::Image* coreModule);
} // namespace TrelmEngine
