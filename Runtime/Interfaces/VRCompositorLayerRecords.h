#pragma once
// What script code hands the VR device for its compositor layers (IVRDevice slots 101 and 102):
// a registration entry per layer and the per-frame update of one layer.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class RenderTexture;

// One layer's render textures: size in pixels, the depth buffer's bits, an index into the
// device's colour-format list. 16 bytes, the layout the XR display's layer descriptions read.
struct VRLayerRegistration
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t colorFormatIndex;
};
static_assert(sizeof(VRLayerRegistration) == 16, "a registration entry is four int32");

// The pose and values a layer shows from this frame on; target is the texture the caller drew
// into (the one GetLayerTexture returned last).
struct VRLayerUpdateRequest
{
    RenderTexture* target = nullptr;
    Vector3f position = Vector3f(0.0f, 0.0f, -1.5f);
    Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f);
    Quaternionf rotation = Quaternionf::identity;
    int32_t layerValue = 1;
    uint8_t layerFlag = 0;
};
