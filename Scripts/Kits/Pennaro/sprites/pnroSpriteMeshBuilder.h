#pragma once
// pnroSpriteMeshBuilder: class-wide operations that turn one sprite entry and a few shape values
// into vertex data in caller-owned arrays, starting at an element offset (so a batcher writes
// many shapes into one set of arrays). Each kind is a triple: counts, geometry (positions and
// texture coordinates; the shape's bounds out), indices (firstVertex added to each). Callers
// size the arrays from the counts; a writer given an array too short for offset + counts (or a
// negative offset) writes nothing and reports it (an assertion record in debug builds, else an
// error). Geometry is in the sprite's local space. Entry data a kind reads but the entry lacks
// raises IndexOutOfRangeException before anything is written. Anchors are pnroPin values as
// int32 (any other value: no shift). Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>
#include <string>

namespace Tarnix
{
class Image;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroSpriteEntry;

class pnroSpriteMeshBuilder : public Tarnix::Object
{
    TARNIX_CLASS(pnroSpriteMeshBuilder, Tarnix::Object)
public:
    using Vector3Array = Tarnix::ArrayOf<TE::Vector3>;
    using Vector2Array = Tarnix::ArrayOf<TE::Vector2>;
    using Vector4Array = Tarnix::ArrayOf<TE::Vector4>;
    using Color32Array = Tarnix::ArrayOf<TE::Color32>;
    using IndexArray = Tarnix::ArrayOf<int32_t>;

    // colors[offset .. offset + count - 1] = the colour (r, g, b times a when premultiplied) as bytes.
    static void FillColors(Color32Array* colors, int32_t offset, int32_t count, TE::Color color, bool premultiply);

    // Any entry: its vertices scaled, its coordinates, its normals and tangents where both the
    // argument and the entry have them.
    static void PlainCounts(int32_t& vertexCount, int32_t& indexCount, pnroSpriteEntry* entry);
    static void WritePlainGeometry(Vector3Array* positions, Vector2Array* uvs, Vector3Array* normals, Vector4Array* tangents, int32_t offset,
                                   pnroSpriteEntry* entry, TE::Vector3 scale);
    static void WritePlainIndices(IndexArray* indices, int32_t offset, int32_t firstVertex, pnroSpriteEntry* entry);

    // Four-corner entries only (else zero counts and zero bounds): the quad cut to clipMin-clipMax,
    // fractions of the untrimmed rectangle; clipMin beyond clipMax mirrors it.
    static void ClippedCounts(int32_t& vertexCount, int32_t& indexCount, pnroSpriteEntry* entry);
    static void WriteClippedGeometry(Vector3Array* positions, Vector2Array* uvs, int32_t offset, TE::Vector3& boundsCentre,
                                     TE::Vector3& boundsHalfSize, pnroSpriteEntry* entry, TE::Vector3 scale, TE::Vector2 clipMin,
                                     TE::Vector2 clipMax, float depthOffset, float depthHalfSize);
    static void WriteClippedIndices(IndexArray* indices, int32_t offset, int32_t firstVertex, pnroSpriteEntry* entry);

    // Four-corner entries only: nine cells over a 4 x 4 grid, size in texels, borders in fractions
    // of the entry's geometry; borderOnly leaves the centre cell out (48 indices instead of 54).
    static void SlicedCounts(int32_t& vertexCount, int32_t& indexCount, pnroSpriteEntry* entry, bool borderOnly);
    static void WriteSlicedGeometry(Vector3Array* positions, Vector2Array* uvs, int32_t offset, TE::Vector3& boundsCentre,
                                    TE::Vector3& boundsHalfSize, pnroSpriteEntry* entry, int32_t anchor, TE::Vector3 scale, TE::Vector2 size,
                                    TE::Vector2 borderMin, TE::Vector2 borderMax, float depthOffset, float depthHalfSize);
    static void WriteSlicedIndices(IndexArray* indices, int32_t offset, int32_t firstVertex, pnroSpriteEntry* entry, bool borderOnly);

    // Whole tiles of the untrimmed size from the anchor corner, the last column and row cut. An
    // entry whose untrimmed size is no positive finite tile, or a size whose tiles need more
    // vertices than one mesh holds (kMaxMeshVertices), gives zero tiles with one error naming the
    // entry.
    static void TiledCounts(int32_t& vertexCount, int32_t& indexCount, pnroSpriteEntry* entry, TE::Vector2 size);
    static void WriteTiledGeometry(Vector3Array* positions, Vector2Array* uvs, int32_t offset, TE::Vector3& boundsCentre,
                                   TE::Vector3& boundsHalfSize, pnroSpriteEntry* entry, int32_t anchor, TE::Vector3 scale, TE::Vector2 size,
                                   float depthOffset, float depthHalfSize);
    // Not script API: false, with the tiles across and up, when the size's tiles would need more
    // vertices than one mesh holds (no error logged; TooManyTiles says why).
    static bool TilesFit(pnroSpriteEntry* entry, TE::Vector2 size, int64_t& across, int64_t& up);
    static std::string TooManyTiles(int64_t across, int64_t up);
    static void WriteTiledIndices(IndexArray* indices, int32_t offset, int32_t firstVertex, pnroSpriteEntry* entry, TE::Vector2 size);

    // Normals and tangents of a generated mesh blended from the entry's four corner values (each
    // part skipped when its source lacks four values or its destination is null).
    static void InterpolateNormals(Vector3Array* meshPositions, Vector3Array* entryNormals, Vector4Array* entryTangents, Vector3Array* normals,
                                   Vector4Array* tangents, TE::Vector3 cornerMin, TE::Vector3 cornerMax);

    // 8 corners and 36 indices; the mirrored triangles when scale and the transform's diagonal mirror.
    static void WriteBoxColliderGeometry(Vector3Array* positions, IndexArray* indices, int32_t vertexOffset, int32_t indexOffset,
                                         int32_t firstVertex, TE::Matrix4x4 transform, TE::Vector3 centre, TE::Vector3 halfSize,
                                         TE::Vector3 scale);
    // The entry's collider points and its front indices, or its back ones under a mirroring transform.
    static void MeshColliderCounts(int32_t& vertexCount, int32_t& indexCount, pnroSpriteEntry* entry, TE::Matrix4x4 transform);
    static void WriteMeshColliderGeometry(Vector3Array* positions, IndexArray* indices, int32_t vertexOffset, int32_t indexOffset,
                                          int32_t firstVertex, pnroSpriteEntry* entry, TE::Matrix4x4 transform, TE::Vector3 scale);
};

void RegisterSpriteMeshBuilder(Tarnix::Image* game);
} // namespace Pennaro
