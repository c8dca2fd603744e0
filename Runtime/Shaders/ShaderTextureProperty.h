#pragma once
// Binding a texture into a texture property's value record, with the dimension check, and a
// texture record into a program's texture unit, with the multisample check.

#include <cstdint>

struct SerializedTextureProperty;
struct ShaderTextureRecord;
struct ShaderTextureValue;

struct ShaderTextureBinding
{
    int32_t textureUnit;
    int32_t sampler;
    int32_t multisampled;
    int32_t textureID;
};

namespace ShaderTextureProperty
{
    // Writes id, dimension, XR usage and the multisampled flag (value 1 means yes). A bound
    // texture whose dimension the declared one (other than "any") rejects is logged and kept.
    void Assign(ShaderTextureValue& record, int32_t textureID, int32_t dimension, int32_t xrUsage, int32_t multisampled, int32_t propertyID);
    // No texture, the declared dimension and default texture name of the declaration.
    void InitFromDefault(ShaderTextureRecord& record, const SerializedTextureProperty& declaration);
    // The record's texture for the unit; a texture whose multisampling is not the sampler's is
    // logged and the default texture of its dimension bound instead (undefined on the GPU).
    ShaderTextureBinding ResolveBinding(const ShaderTextureRecord& record, int32_t textureUnit, int32_t sampler, bool samplerMultisampled);
}

// The four floats of a texture's "_HDR" vector for its usage mode and colour-space value.
void GetTextureDecodeValues(int32_t usage, int32_t colorSpaceValue, float out[4]);
