#pragma once
// TrelmEngine.Texture and the textures script code makes (Texture2D, Texture2DArray, Texture3D).
// Constructors check the format before anything native exists: a compressed texture format the
// device cannot sample is accepted with a warning, any other unsupported format is logged and
// leaves the wrapper without a native texture (it compares equal to null); a refused native
// creation raises TrelmException. Pixel methods and Apply need a readable texture. Members reach
// the engine through internal calls, which raise NullReferenceException for a null or destroyed
// texture. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/GraphicsFormats.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
    Mirror = 2,
    MirrorOnce = 3,
};
TARNIX_ENUM(TextureWrapMode)

enum class FilterMode : int32_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};
TARNIX_ENUM(FilterMode)

class Texture : public Object
{
    TARNIX_CLASS(Texture, Object)
public:
    void Ctor() {}

    // Slots 1-5 after the engine object's four.
    virtual int32_t GetWidth() { return GetDataWidth(); }
    // NotImplementedException unless overridden.
    virtual void SetWidth(int32_t value);
    virtual int32_t GetHeight() { return GetDataHeight(); }
    virtual void SetHeight(int32_t value);
    virtual bool GetIsReadable();

    int32_t GetDataWidth();
    int32_t GetDataHeight();
    TextureWrapMode GetWrapMode();
    // All three axes.
    void SetWrapMode(TextureWrapMode mode);
    void SetFilterMode(FilterMode mode);
    Vector2 GetTexelSize();

    // Whether construction goes on; logs with this texture as context. The texture-format form
    // raises ArgumentException for a number outside TextureFormat.
    bool ValidateFormat(TextureFormat format);
    bool ValidateFormat(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage);
    // A TrelmException naming the texture.
    static TrelmException* CreateNonReadableException(Texture* texture);

protected:
    // Raises CreateNonReadableException(this) when the texture is not readable.
    void CheckReadable();
};

class Texture2D : public Texture
{
    TARNIX_CLASS(Texture2D, Texture)
public:
    // Format 4 (RGBA32) with a mip chain, sRGB.
    void Ctor(int32_t width, int32_t height);
    void Ctor(int32_t width, int32_t height, TextureFormat format, bool mipChain);
    void Ctor(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear, void* nativeTex);
    static Texture2D* New(int32_t width, int32_t height);
    static Texture2D* New(int32_t width, int32_t height, TextureFormat format, bool mipChain);

    // TrelmException when the engine refuses the texture.
    static void Internal_Create(Texture2D* texture, int32_t width, int32_t height, Experimental::Rendering::GraphicsFormat format,
                                Experimental::Rendering::TextureCreationFlags flags, void* nativeTex);
    static Texture2D* GetWhiteTexture();
    TextureFormat GetFormat();
    bool GetIsReadable() override;
    Tarnix::ArrayOf<uint8_t>* GetRawTextureData();

    void SetPixel(int32_t x, int32_t y, Color color);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Tarnix::ArrayOf<Color>* colors, int32_t miplevel);
    // The block (0, 0, width, height) at level 0.
    void SetPixels(Tarnix::ArrayOf<Color>* colors);
    Color GetPixelBilinear(float u, float v);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Apply() { Apply(true, false); }
    void ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps);
    void ReadPixels(Rect source, int32_t destX, int32_t destY) { ReadPixels(source, destX, destY, true); }
};

class Texture2DArray : public Texture
{
    TARNIX_CLASS(Texture2DArray, Texture)
public:
    void Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::DefaultFormat format, Experimental::Rendering::TextureCreationFlags flags);
    void Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags);
    void Ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain, bool linear);
    void Ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain) { Ctor(width, height, depth, format, mipChain, false); }
    static void Internal_Create(Texture2DArray* texture, int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                                Experimental::Rendering::TextureCreationFlags flags);
    bool GetIsReadable() override;
};

class Texture3D : public Texture
{
    TARNIX_CLASS(Texture3D, Texture)
public:
    void Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::DefaultFormat format, Experimental::Rendering::TextureCreationFlags flags);
    void Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags);
    // Always linear data.
    void Ctor(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain);
    static void Internal_Create(Texture3D* texture, int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                                Experimental::Rendering::TextureCreationFlags flags);
    bool GetIsReadable() override;
};

void RegisterTexture(Tarnix::Image* coreModule);
} // namespace TrelmEngine
