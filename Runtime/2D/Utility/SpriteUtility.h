#pragma once
// Geometry services behind sprites that are not plain rectangles: the pixel bounds of a sprite
// rectangle, the outlines and tight mesh of its opaque pixels, the outline of an existing sprite mesh, texture coordinates for sprite mesh
// vertices and the resizing of a sprite mesh record.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class SharedMeshData;
struct Vector4f;

namespace SpriteUtility
{
    // Integer pixel bounds, x1 and y1 exclusive.
    struct PixelRect
    {
        int32_t x0, y0, x1, y1;
        bool invalid;
    };

    // A rectangle may overrun the texture by one pixel (then clamped to it); one reaching
    // further, starting before 0 or empty after clamping is invalid.
    PixelRect GetClampedPixelRect(int32_t textureWidth, int32_t textureHeight, const Rectf& rect);

    struct OutlineRequest
    {
        int32_t textureInstanceID;
        Rectf rect;                 // texture pixels
        Vector2f pivot;             // pixels from the rectangle's centre
        uint8_t alphaTolerance;
        bool holeDetection;
        int32_t extrude;            // traced as 1..32
        int32_t simplificationMode;
        bool tessellate;            // false snaps the mesh vertices to whole pixels
        float pixelsPerUnit;
        float detail;               // 0..1, negative for automatic
    };

    // Traces the outlines of the opaque pixels of the rectangle (or takes the given ones,
    // pivot-relative pixels, without reading pixels), then optionally builds the tight mesh
    // into mesh (left untouched without triangles), the outlines' bounds in crop pixels and
    // the transform from mesh positions to texture pixels. A missing texture or an invalid
    // rectangle gives nothing; an unreadable texture logs an error and gives nothing.
    void GenerateOutline(const OutlineRequest& request, dynamic_array<dynamic_array<Vector2f> >& outlines, SharedMeshData* mesh, Rectf* bounds, Vector4f* uvTransform);

    // One outline through the start points of the boundary edges of a 16-bit triangle list;
    // all boundary loops end up in it. positions: x and y floats every positionStride bytes.
    // Indices at or past vertexCount are skipped with their triangle.
    void GenerateOutlineFromMesh(const uint16_t* indices, uint32_t indexCount, const uint8_t* positions, uint32_t positionStride, uint32_t vertexCount, dynamic_array<Vector2f>& outline);

    struct UVInput
    {
        int32_t textureWidth, textureHeight;
        Vector2f pivot;             // normalised, of the sprite rectangle
        const Rectf* spriteRect;
        const Vector4f* uvTransform; // pixels per unit, pivot x, pixels per unit, pivot y
        const Rectf* textureRect;
        float uvScale;
        Vector2f offset;            // of the texture rectangle
        uint32_t flipMode;          // 0 none, 1 u, 2 v, 3 both; more writes nothing
    };

    // Texture coordinates (two floats at uvs every uvStride bytes, up to uvsEnd) for the
    // positions (x and y floats every positionStride bytes).
    void GenerateUVs(uint8_t* uvs, uint32_t uvStride, const uint8_t* uvsEnd, const uint8_t* positions, uint32_t positionStride, const UVInput& input);

    // count vertices with exactly the position and first texture-coordinate channels.
    void SetMeshVertexCount(SharedMeshData& mesh, uint32_t count);
    // count 16-bit indices.
    void SetMeshIndexCount(SharedMeshData& mesh, uint32_t count);
}
