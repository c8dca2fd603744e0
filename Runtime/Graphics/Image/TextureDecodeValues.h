#pragma once
// The shader decode values ("_HDR" vector) of HDR-encoded textures, by the texture's lightmap
// format. linearEncoded is the texture's colour-space value when the player renders in linear
// colour space, else 0. Pure functions: any thread.

#include "Runtime/Math/Vector4.h"

Vector4f GetTextureDecodeValues(int lightmapFormat, bool linearEncoded);
// colorSpace 1 (linear) converts the intensity from gamma to linear where the format asks.
Vector4f GetTextureDecodeValuesWithIntensity(int lightmapFormat, bool linearEncoded, int colorSpace, float intensity);
