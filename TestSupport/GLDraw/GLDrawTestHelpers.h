#pragma once
// What the GL draw tests share: triangles drawn through a device from plain vertices, a texel
// pattern that differs in every channel, and the read-back of the bound framebuffer compared with
// what a test expects.

#include <cstdint>
#include <vector>

class GfxBuffer;
class GfxDevice;

struct PositionVertex
{
    float x, y, z;
};

struct PositionUVVertex
{
    float x, y, z, u, v;
};

// The rectangle [x0, x1] x [-1, 1] at depth z as two triangles; clockwise when flipped.
std::vector<PositionVertex> RectangleTriangles(float x0, float x1, float z = 0, bool flipped = false);
// The quad over the whole clip space, uv 0..1 from the bottom left.
std::vector<PositionUVVertex> ClipSpaceQuad();

// The vertices as a triangle list through device: position in channel 0 and, with uv, the uv
// in channel 4. The vertex buffer goes to buffers, which the caller deletes through the device.
void DrawTriangles(GfxDevice& device, const std::vector<PositionVertex>& vertices, std::vector<GfxBuffer*>& buffers);
void DrawTriangles(GfxDevice& device, const std::vector<PositionUVVertex>& vertices, std::vector<GfxBuffer*>& buffers);

// RGBA texels, bottom row first, that differ from each other in red (by column), green (by
// row) and blue; alpha 255. Up to 64 columns and 64 rows.
std::vector<uint8_t> GradientTexels(int width, int height);

// The RGBA bytes of the bound framebuffer's [0, width) x [0, height), bottom row first; a test
// failure when GL reports an error. With png, also written to the test temp folder under it.
std::vector<uint8_t> ReadBackRGBA(int width, int height, const char* png = nullptr);

// A test failure naming the first five pixels (width per row) whose channels differ from
// expected by more than tolerance.
void ExpectPixels(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& expected, int width, const char* what, int tolerance = 0);
