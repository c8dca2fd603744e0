#pragma once
// Engine textures for a GI system's images: an empty texture of the right format and sampling
// for each image kind, used for the realtime lightmap atlases and single-system views.

#include "Runtime/GI/GITextureType.h"

class Texture2D;

// Whether the device samples RGB9e5: the realtime irradiance is stored so, else RGBM in RGBA32.
bool IsRealtimeIrradianceRGB9e5();

// A new zero-filled texture named "Trelm GI (<w>x<h>)" plus the kind's suffix, hide flags 61,
// clamped on every axis; null when the size or format is refused. A value that is no kind is
// logged and gets a plain 8-bit texture.
Texture2D* BuildSystemTexture(int width, int height, int type);
