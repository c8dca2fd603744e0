#pragma once
// TrelmEngine.Cubemap and TrelmEngine.CubemapArray, the six-faced textures, and the kernel lookup
// of TrelmEngine.ComputeShader. A cube texture's constructor validates the format first: an
// invalid one leaves the wrapper without a native texture (the validation logged why); a refused
// native creation raises TrelmException with the class's own message. The reflection probe's
// default-reflection notice hands a Cubemap on.
#include "Scripts/Engine/Core/Texture.h"

namespace TrelmEngine
{
class Cubemap : public Texture
{
    TARNIX_CLASS(Cubemap, Texture)
public:
    void Ctor(int32_t width, Experimental::Rendering::DefaultFormat format, Experimental::Rendering::TextureCreationFlags flags);
    void Ctor(int32_t width, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags);
    // Always the linear graphics format of the texture format.
    void Ctor(int32_t width, TextureFormat format, bool mipChain, void* nativeTex);
    void Ctor(int32_t width, TextureFormat format, bool mipChain) { Ctor(width, format, mipChain, nullptr); }
    static void Internal_Create(Cubemap* cubemap, int32_t width, Experimental::Rendering::GraphicsFormat format,
                                Experimental::Rendering::TextureCreationFlags flags, void* nativeTex);
    bool GetIsReadable() override;
};

class CubemapArray : public Texture
{
    TARNIX_CLASS(CubemapArray, Texture)
public:
    void Ctor(int32_t width, int32_t cubemapCount, Experimental::Rendering::DefaultFormat format, Experimental::Rendering::TextureCreationFlags flags);
    void Ctor(int32_t width, int32_t cubemapCount, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags);
    // The sRGB graphics format of the texture format unless linear.
    void Ctor(int32_t width, int32_t cubemapCount, TextureFormat format, bool mipChain, bool linear);
    void Ctor(int32_t width, int32_t cubemapCount, TextureFormat format, bool mipChain) { Ctor(width, cubemapCount, format, mipChain, false); }
    static void Internal_Create(CubemapArray* array, int32_t width, int32_t cubemapCount, Experimental::Rendering::GraphicsFormat format,
                                Experimental::Rendering::TextureCreationFlags flags);
    bool GetIsReadable() override;
};

class ComputeShader : public Object
{
    TARNIX_CLASS(ComputeShader, Object)
public:
    // The kernel's index; the engine raises ArgumentException "Kernel '<name>' not found." for a
    // name no kernel has.
    int32_t FindKernel(Tarnix::String* name);
};

void RegisterCubemap(Tarnix::Image* coreModule);
} // namespace TrelmEngine
