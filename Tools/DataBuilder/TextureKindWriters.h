#pragma once
// The data builder's cube maps, 3-D textures, 2-D texture arrays and cube-map arrays: pixels
// inline in the object or in the resource file of a Texture2DWriter ("<file>.resS"), as the 2-D
// textures keep theirs. Uncompressed formats only (the kinds' own mip rebuilds and the player's
// software decoders take no others). Each returns a new texture for the caller to add to its
// file and destroy, or null with *error naming the texture when the layout is refused or the
// pixels do not fill it.

#include <cstdint>
#include <string>
#include <vector>

class Cubemap;
class CubemapArray;
class Texture2DArray;
class Texture2DWriter;
class Texture3D;

struct TextureKindDef
{
    const char* name = "";
    int32_t width = 0;  // a cube's face edge
    int32_t height = 0; // ignored by cube maps and cube-map arrays
    int32_t depth = 1;  // 3-D depth, slice count or cube count; ignored by cube maps
    uint32_t graphicsFormat = 8; // RGBA8 UNorm
    bool mips = false;  // the full chain in the pixels
    bool readable = false; // inline textures only
    bool streamed = false;
    int32_t filterMode = 1;
    int32_t wrapMode = 1;
};

// Six faces (+x, -x, +y, -y, +z, -z), each with its chain, back to back.
Cubemap* AddCubemap(Texture2DWriter& resources, const TextureKindDef& def, const std::vector<uint8_t>& pixels, std::string* error);
// Every level of the volume, from the largest.
Texture3D* AddTexture3D(Texture2DWriter& resources, const TextureKindDef& def, const std::vector<uint8_t>& pixels, std::string* error);
// Each slice with its chain, slice 0 first.
Texture2DArray* AddTexture2DArray(Texture2DWriter& resources, const TextureKindDef& def, const std::vector<uint8_t>& pixels, std::string* error);
// Each cube's six faces with their chains, cube 0 first.
CubemapArray* AddCubemapArray(Texture2DWriter& resources, const TextureKindDef& def, const std::vector<uint8_t>& pixels, std::string* error);
