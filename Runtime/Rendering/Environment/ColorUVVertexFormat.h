#pragma once
// The vertex layout of the camera's screen- and camera-space sprites (halos, lens flares, GUI
// textures): position (3 floats), colour (4 bytes) and first texture coordinate (2 floats) in
// one 24-byte stream, channel mask 25. One static vertex format, resolved with the others at
// graphics start-up. The device's thread.

#include <cstdint>

class GfxDevice;
class VertexDeclaration;

constexpr uint32_t kColorUVChannelMask = 25;

// The layout's declaration on the device; null when no format could be registered.
VertexDeclaration* GetColorUVVertexDeclaration(GfxDevice& device);
