#pragma once
// Binding a texture into a texture property's value record, with the dimension check.

#include <cstdint>

struct ShaderTextureValue;

namespace ShaderTextureProperty
{
    // Writes id, dimension, XR usage and the multisampled flag (value 1 means yes). A bound
    // texture whose dimension the declared one (other than "any") rejects is logged and kept.
    void Assign(ShaderTextureValue& record, int32_t textureID, int32_t dimension, int32_t xrUsage, int32_t multisampled, int32_t propertyID);
}

// The four floats of a texture's "_HDR" vector for its usage mode and colour-space value.
void GetTextureDecodeValues(int32_t usage, int32_t colorSpaceValue, float out[4]);
