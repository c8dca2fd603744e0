#pragma once
// The OpenGL ES names behind engine texture identifiers: pages of 1,024 entries made on first
// store; identifiers below 1,048,576. An identifier out of range is logged and skipped.
// Thread of the device.

#include <cstdint>

struct TextureGLES
{
    uint32_t name = 0;       // GL texture name
    uint32_t target = 0x0DE1; // GL_TEXTURE_2D
};

class TextureIdMapGLES
{
public:
    static constexpr uint32_t kPageSize = 1024;
    static constexpr uint32_t kMaxID = 1u << 20;

    TextureIdMapGLES();
    ~TextureIdMapGLES();
    TextureIdMapGLES(const TextureIdMapGLES&) = delete;
    TextureIdMapGLES& operator=(const TextureIdMapGLES&) = delete;

    // False (logged) when the identifier is out of range.
    bool SetResource(uint32_t textureID, const TextureGLES& texture);
    // Null for an unset or out-of-range (logged) identifier.
    const TextureGLES* GetResource(uint32_t textureID) const;
    void RemoveResource(uint32_t textureID);

private:
    TextureGLES* m_Pages[kMaxID / kPageSize] = {}; // zeroed pages, label of the graphics device
};
