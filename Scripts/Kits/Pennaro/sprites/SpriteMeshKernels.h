#pragma once
// The sprite geometry kernels under pnroSpriteMeshBuilder: plain, clipped, sliced and tiled
// shapes and collider boxes and meshes written into caller-owned memory at an element offset,
// without allocating. They read an entry through EntryView (checked by the builder: every
// element they read is there) and write into Out spans the builder has checked are long enough.
// The arithmetic is in 32-bit floats in the order written; the sources compile with
// -ffp-contract=off. Any thread (pure).
//
// Every quad is written in corner order 0 (min x, min y), 1 (max x, min y), 2 (min x, max y),
// 3 (max x, max y).
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>

namespace Pennaro
{
namespace TE = TrelmEngine;

namespace SpriteMesh
{
template<class T>
struct Span
{
    T* data = nullptr;
    int32_t length = 0;
};

// What the kernels read of an entry.
struct EntryView
{
    Span<const TE::Vector3> positions;
    Span<const TE::Vector2> uvs;
    Span<const int32_t> indices;
    // [0] centre, [1] size.
    Span<const TE::Vector3> trimmedBounds;
    Span<const TE::Vector3> fullBounds;
    TE::Vector2 texelScale{};
    // Upright 0; both quarter turns swap the u and v roles.
    int32_t uvTurn = 0;
    bool IsQuad() const { return positions.length == 4; }
};

// The written bounds of a shape (z from the caller's depth values).
struct ShapeBounds
{
    TE::Vector3 centre{};
    TE::Vector3 halfSize{};
};

struct Counts
{
    int32_t vertices = 0;
    int32_t indices = 0;
};

// The nine-cell grid's 54 indices over its 16 vertices, the centre cell last (the border alone
// is the first 48); the box's twelve triangles over the unit box corners, front faces outward
// for an upright box and the same triangles turned for a mirrored one.
inline constexpr int32_t kSlicedIndexCount = 54;
inline constexpr int32_t kSlicedBorderIndexCount = 48;
inline constexpr int32_t kBoxVertexCount = 8;
inline constexpr int32_t kBoxIndexCount = 36;
extern const int32_t kSlicedIndices[kSlicedIndexCount];
extern const TE::Vector3 kUnitBoxCorners[kBoxVertexCount];
extern const int32_t kBoxIndicesUpright[kBoxIndexCount];
extern const int32_t kBoxIndicesMirrored[kBoxIndexCount];

// The colour (its r, g, b times a when premultiplied) as bytes into colors[0 .. count-1].
void FillColors(TE::Color32* colors, int32_t count, TE::Color color, bool premultiply);

// Plain: the entry's own vertices scaled, its coordinates, and its indices + firstVertex.
void WritePlain(TE::Vector3* positions, TE::Vector2* uvs, const EntryView& entry, TE::Vector3 scale);
void WriteIndices(int32_t* out, const int32_t* indices, int32_t count, int32_t firstVertex);

// Clipped: the quad cut to the fraction rectangle clipMin-clipMax of the untrimmed rectangle.
ShapeBounds WriteClipped(TE::Vector3* positions, TE::Vector2* uvs, const EntryView& entry, TE::Vector3 scale, TE::Vector2 clipMin,
                         TE::Vector2 clipMax, float depthOffset, float depthHalfSize);
void WriteQuadIndices(int32_t* out, int32_t firstVertex);

// Sliced: the 4 x 4 grid (rows bottom to top, columns left to right) of a size in texels with
// borders in fractions of the entry's geometry; borders wider than the shape cross.
ShapeBounds WriteSliced(TE::Vector3* positions, TE::Vector2* uvs, const EntryView& entry, int32_t anchor, TE::Vector3 scale, TE::Vector2 size,
                        TE::Vector2 borderMin, TE::Vector2 borderMax, float depthOffset, float depthHalfSize);

// The whole tiles across and up that cover size (each at most 2^31); false when the untrimmed
// size is not a positive finite tile or a count is not finite.
bool TileSpan(const EntryView& entry, TE::Vector2 size, int64_t& across, int64_t& up);
// Tiled: whole tiles from the anchor corner rightwards and upwards, the last column and row cut.
// False (tiles zero) when TileSpan is, or when the tiles' four vertices each are more than one
// mesh holds (kMaxMeshVertices).
bool TileGrid(const EntryView& entry, TE::Vector2 size, int32_t& columns, int32_t& rows);
ShapeBounds WriteTiled(TE::Vector3* positions, TE::Vector2* uvs, const EntryView& entry, int32_t anchor, TE::Vector3 scale, TE::Vector2 size,
                       int32_t columns, int32_t rows, float depthOffset, float depthHalfSize);
// The entry's first six indices per tile, + firstVertex + 4 × tile.
void WriteTiledIndices(int32_t* out, const EntryView& entry, int32_t tiles, int32_t firstVertex);

// Each vertex's normal and tangent blended from the entry's four corner values by its place
// between cornerMin and cornerMax; a missing source (null) skips its part.
void InterpolateNormals(Span<const TE::Vector3> meshPositions, const TE::Vector3* entryNormals, const TE::Vector4* entryTangents,
                        Span<TE::Vector3> normals, Span<TE::Vector4> tangents, TE::Vector3 cornerMin, TE::Vector3 cornerMax);

// The unit box placed at centre with halfSize (both scaled), under transform; the indices turned
// when scale and the transform's diagonal mirror it.
void WriteBoxCollider(TE::Vector3* positions, int32_t* indices, int32_t firstVertex, const TE::Matrix4x4& transform, TE::Vector3 centre,
                      TE::Vector3 halfSize, TE::Vector3 scale);
// True when the transform's diagonal mirrors: the mesh collider then takes its back indices.
bool MeshColliderMirrored(const TE::Matrix4x4& transform);
void WriteMeshColliderPoints(TE::Vector3* positions, Span<const TE::Vector3> points, const TE::Matrix4x4& transform, TE::Vector3 scale);
} // namespace SpriteMesh
} // namespace Pennaro
