#pragma once
// The data builder's 2-D textures: pixels inline in the object ("image data") or in the
// resource file next to the serialized file ("<file>.resS", textures back to back at 16-byte
// offsets, named by "m_StreamData"). Uncompressed, ETC, ETC2, EAC and ASTC data only: the
// player's device has software decoders for those where it cannot sample them; DXT, BC, PVRTC
// and Crunch data are refused with an error naming the texture. Half and float formats need a
// device's answer and are refused too.

#include <cstdint>
#include <string>
#include <vector>

class Texture2D;
struct StreamingInfo;

struct Texture2DDef
{
    const char* name = "";
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 4;    // TextureFormat
    int32_t mipCount = 1;  // levels in the pixels
    bool readable = false; // inline textures only
    bool streamed = false; // pixels in the resource file
    // "m_StreamingMipmaps": the texture streaming manager may drop its top levels (it then
    // needs streamed pixels and more than one level); "m_StreamingMipmapsPriority".
    bool streamingMipmaps = false;
    int32_t streamingPriority = 0;
    int32_t filterMode = 1;
    int32_t wrapMode = 0;
    int32_t colorSpace = 0;
};

// The pixels of one RGBA32 level, rows bottom first, from texelAt(x, y) (any value with r, g, b
// and a bytes).
template<class TexelAt>
std::vector<uint8_t> RGBA32Pixels(int32_t width, int32_t height, TexelAt texelAt)
{
    std::vector<uint8_t> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const auto texel = texelAt(x, y);
            pixels.insert(pixels.end(), { texel.r, texel.g, texel.b, texel.a });
        }
    return pixels;
}

class Texture2DWriter
{
public:
    // resourcePath: the player's (VFS) path of the resource file ("<file>.resS").
    explicit Texture2DWriter(const char* resourcePath);

    // A new Texture2D holding pixels (every level of the chain, level 0 first, rows bottom
    // first); the caller adds it to its file and destroys it. Null with *error naming the
    // texture when the layout or format is refused or the pixels do not fill the layout.
    Texture2D* AddTexture(const Texture2DDef& def, const std::vector<uint8_t>& pixels, std::string* error);

    // Appends pixels to the resource file at the next 16-byte offset and names them in stream;
    // false with *error naming the texture when the file would pass 4 GiB.
    bool AppendToResource(const char* textureName, const std::vector<uint8_t>& pixels, StreamingInfo& stream, std::string* error);

    const std::vector<uint8_t>& ResourceBytes() const { return m_Bytes; }
    bool HasResourceBytes() const { return !m_Bytes.empty(); }
    // The resource file at its path on disk; false when it cannot be written.
    bool WriteResourceFile(const char* diskPath) const;

    // A new Texture2D whose pixels are stored in the object itself (no resource file), as the
    // built-in resources keep theirs; null, with the refusal logged, when AddTexture refuses.
    static Texture2D* NewInlineTexture(const Texture2DDef& def, const std::vector<uint8_t>& pixels);

private:
    std::string m_ResourcePath;
    std::vector<uint8_t> m_Bytes;
};
