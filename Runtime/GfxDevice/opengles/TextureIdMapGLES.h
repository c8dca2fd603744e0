#pragma once
// The OpenGL ES texture entries behind engine texture identifiers, kept in the process-wide
// resource-ID map (one entry record per registered identifier, graphics-device label). While
// an OpenGL ES device lives every map slot is one of its entries; the device's map frees them
// all when it is destroyed. An identifier out of range is logged and skipped.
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
    static constexpr uint32_t kMaxID = 1u << 20;

    TextureIdMapGLES() = default;
    ~TextureIdMapGLES();
    TextureIdMapGLES(const TextureIdMapGLES&) = delete;
    TextureIdMapGLES& operator=(const TextureIdMapGLES&) = delete;

    // False (logged) when the identifier is out of range.
    bool SetResource(uint32_t textureID, const TextureGLES& texture);
    // Null for an unset or out-of-range (logged) identifier.
    const TextureGLES* GetResource(uint32_t textureID) const;
    void RemoveResource(uint32_t textureID);
};
