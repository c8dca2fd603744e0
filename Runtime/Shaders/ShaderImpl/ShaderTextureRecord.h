#pragma once
// The texture record every texture binding starts with: a material's texture property, a
// default texture of a dimension, and the device's built-in textures ("white", "bump", ...).

#include <cstdint>

struct ShaderTextureRecord
{
    int32_t textureID = 0;
    int32_t dimension = 0;
    int32_t declaredDimension = 1; // 1: any dimension serves
    int32_t xrUsage = 0;
    int32_t multisampled = 0;
    int32_t defaultTextureName = -1; // a built-in texture id, or -1
};
static_assert(sizeof(ShaderTextureRecord) == 24, "a texture record is six 32-bit fields");
