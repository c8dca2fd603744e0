#pragma once
// Engine textures for a GI system's images: an empty texture of the right format and sampling
// for each image kind, used for the realtime lightmap atlases and single-system views.

#include "Runtime/GI/GITextureType.h"

#include <cstdint>

class Texture2D;
struct RadiosityData;

// Whether the device samples RGB9e5: the realtime irradiance is stored so, else RGBM in RGBA32.
bool IsRealtimeIrradianceRGB9e5();

// A new zero-filled texture named "Trelm GI (<w>x<h>)" plus the kind's suffix, hide flags 61,
// clamped on every axis; null when the size or format is refused. A value that is no kind is
// logged and gets a plain 8-bit texture.
Texture2D* BuildSystemTexture(int width, int height, int type);

// The size of one system's image of a kind, from its GI data: the kit's albedo size for albedo and
// emission (when their texture data can be had), the output size for charting, irradiance and
// directionality, and for the input workspace's n points the smallest near-square that holds
// them (width truncate(sqrt n), at least 1; height truncate(n / width + 1)). False for other kinds
// or without the data they need.
bool GetSystemTextureSize(RadiosityData& data, int type, int32_t& width, int32_t& height);
