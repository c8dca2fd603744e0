#pragma once
// What Game.GLLines draws after its camera rendered, in world units: a line strip of four
// vertices (two red, two blue: the middle segment blends them) and a quadrilateral whose left
// edge is kQuadLeftColour and right edge kQuadRightColour. Shared by the behaviour and the
// probes of the scene that shows it, so that both agree on every vertex.
namespace GameNames
{
struct GLLinesVertex
{
    float x, y;
    float r, g, b, a;
};

inline constexpr int kGLStripVertexCount = 4;
// Horizontal runs at y = 16.5 and 4.5: under a camera of a pixel a unit with its origin on a
// pixel corner they pass through pixel centres.
inline constexpr GLLinesVertex kGLStrip[kGLStripVertexCount] = {
    {-28.0f, 16.5f, 1.0f, 0.0f, 0.0f, 1.0f},
    {-4.0f, 16.5f, 1.0f, 0.0f, 0.0f, 1.0f},
    {-4.0f, 4.5f, 0.0f, 0.0f, 1.0f, 1.0f},
    {-28.0f, 4.5f, 0.0f, 0.0f, 1.0f, 1.0f},
};

inline constexpr float kGLQuadX0 = 4.0f, kGLQuadY0 = -20.0f, kGLQuadX1 = 28.0f, kGLQuadY1 = 0.0f;
inline constexpr float kGLQuadLeftColour[4] = {0.0f, 0.8f, 0.2f, 1.0f};
inline constexpr float kGLQuadRightColour[4] = {1.0f, 0.2f, 0.6f, 1.0f};
}
