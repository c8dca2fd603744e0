#pragma once
// The OpenGL ES texture entries behind engine texture identifiers, kept in the process-wide
// resource-ID map (one entry record per registered identifier, graphics-device label). The map
// is shared, so this one remembers the entries it made: it reads, replaces and frees only
// those (all of them when it is destroyed) and leaves another user's slot alone. An identifier
// out of range is logged and skipped. Thread of the device.

#include "Runtime/Core/Containers/hash_set.h"

#include <cstdint>

class ApiGLES;

// The GL name was made outside the engine (a plug-in's, a VR device's): the engine binds and
// renders into it but never deletes it.
constexpr uint32_t kTextureGLESHandedOver = 0x1;

struct TextureGLES
{
    uint32_t name = 0;       // GL texture name
    uint32_t target = 0x0DE1; // GL_TEXTURE_2D
    // The device's barrier clock at the last write by a GPU program (0: never written so).
    uint64_t lastWriteClock = 0;
    // What GL was given: the graphics format (the upload format when the data was converted),
    // size in pixels (depth 6 for cube maps), levels, and the GL internal format.
    uint32_t format = 8; // RGBA8 UNorm
    int32_t width = 1;
    int32_t height = 1;
    int32_t depth = 1;
    int32_t mipCount = 1;
    uint32_t internalFormat = 0;
    uint32_t flags = 0; // kTextureGLES* bits
    // The linear view an sRGB texture is written through as an image (0: none yet), and its level.
    uint32_t imageView = 0;
    int32_t imageViewLevel = 0;
};

class TextureIdMapGLES
{
public:
    static constexpr uint32_t kMaxID = 1u << 20;

    TextureIdMapGLES() = default;
    ~TextureIdMapGLES();
    TextureIdMapGLES(const TextureIdMapGLES&) = delete;
    TextureIdMapGLES& operator=(const TextureIdMapGLES&) = delete;

    // False (logged) when the identifier is out of range or its slot holds another user's entry.
    bool SetResource(uint32_t textureID, const TextureGLES& texture);
    // Null for an identifier out of range (logged), unset, or not set here.
    const TextureGLES* GetResource(uint32_t textureID) const;
    // Frees the entry when this map made it.
    void RemoveResource(uint32_t textureID);

    // The entry of the identifier, made with the defaults when missing; whenever it has no GL
    // name yet, one is generated and its target set to target. Null for an identifier out of
    // range (logged) or another user's slot.
    TextureGLES* GetOrCreateEntry(ApiGLES& api, uint32_t target, uint32_t textureID);
    // This map's entry, also one without a GL name yet; null when it made none.
    TextureGLES* GetEntry(uint32_t textureID) const { return OwnEntry(textureID); }
    // A copy of from's entry (defaults when it has none) stored under to.
    bool CloneEntry(uint32_t fromID, uint32_t toID);

private:
    struct Owned
    {
        uint32_t textureID;
        TextureGLES* entry;
    };
    // MurmurHash3's 32-bit finaliser: texture identifiers are consecutive, and the set's home
    // bucket comes from the middle bits of the hash.
    struct OwnedHash
    {
        uint32_t operator()(uint32_t id) const
        {
            id ^= id >> 16;
            id *= 0x85EBCA6Bu;
            id ^= id >> 13;
            id *= 0xC2B2AE35u;
            return id ^ (id >> 16);
        }
        uint32_t operator()(const Owned& owned) const { return (*this)(owned.textureID); }
    };
    struct OwnedEqual
    {
        bool operator()(const Owned& owned, uint32_t id) const { return owned.textureID == id; }
        bool operator()(const Owned& a, const Owned& b) const { return a.textureID == b.textureID; }
    };
    // This map's entry for the identifier, null when it made none.
    TextureGLES* OwnEntry(uint32_t textureID) const;
    // Frees an entry this map made, clearing its slot unless another user has put its own there.
    static void FreeEntry(const Owned& owned);

    core::hash_set<Owned, OwnedHash, OwnedEqual> m_Owned{kMemGfxDevice};
};
