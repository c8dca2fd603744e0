#pragma once
// The screen quad: the unit square at depth 0.1 with texture coordinates over a rectangle, in
// the device's dynamic vertex buffer, drawn through an orthographic 0..1 projection by blits
// and texture conversion. Vertices are 20 bytes (position x, y, z, texture coordinate u, v);
// their layout (position and first texture coordinate, channel mask 17) is a static vertex
// format, resolved with the others at graphics start-up. The device's thread.

#include "Runtime/Math/Rect.h"

#include <cstdint>

class GfxDevice;

struct ScreenQuadVertex
{
    float x, y, z, u, v;
};
static_assert(sizeof(ScreenQuadVertex) == 20, "screen quad vertices are 20 bytes");

constexpr uint32_t kScreenQuadChannelMask = 17;

// Corners (0, 0), (0, 1), (1, 1), (1, 0) with the rectangle's corners in the same order, v
// reversed when flipV; written as two triangles. False when the buffer gives no space (or the
// device has none).
bool FillScreenQuad(GfxDevice& device, bool flipV, const Rectf& uv);
// Draws the quad the last FillScreenQuad wrote; again after each pass if needed.
void DrawScreenQuad(GfxDevice& device);
