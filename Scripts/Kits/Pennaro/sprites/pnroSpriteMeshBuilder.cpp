/*
 * Sizes and writes the mesh data of one sprite entry: plain, clipped, sliced or tiled shapes,
 * colours, normals and colliders. A caller asks a Counts method, sizes its arrays, then calls the
 * matching geometry and index writers with offsets, so several sprites can share the arrays. These
 * methods view the entry as spans, check its data and the target ranges, and leave the arithmetic
 * to the SpriteMesh kernels, which get bare pointers. Missing entry data raises an index error; a
 * target that is too small is reported and left unwritten. No state is kept between calls.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteMeshBuilder.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/KitSizeBounds.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteMeshKernels.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <string>

namespace Pennaro
{
namespace SM = SpriteMesh;
using TE::Vector2;
using TE::Vector3;
using TE::Vector4;
using Self = pnroSpriteMeshBuilder;

namespace
{
// A null array becomes an empty span, so the checks see missing data as length 0. The span borrows
// the array's memory and is meant for use within one call.
template<class T>
SM::Span<const T> Read(Tarnix::ArrayOf<T>* array)
{
    return {array != nullptr ? array->Data() : nullptr, LengthOf(array)};
}

// Raises on a null entry; the collider methods call it for that alone and drop the view.
SM::EntryView ViewOf(pnroSpriteEntry* entry)
{
    if (entry == nullptr)
        RaiseNullReference();
    SM::EntryView view;
    view.positions = Read(entry->vertexPositions);
    view.uvs = Read(entry->vertexUvs);
    view.indices = Read(entry->triangleIndices);
    view.trimmedBounds = Read(entry->trimmedBounds);
    view.fullBounds = Read(entry->fullBounds);
    view.texelScale = entry->texelScale;
    view.uvTurn = static_cast<int32_t>(entry->uvTurn);
    return view;
}

// Entry data a kind reads must be there: its absence is the index error the reads would raise.
template<class T>
void Require(SM::Span<const T> span, int32_t count)
{
    // Only a shortage fails; extra elements are ignored, and a count of 0 asks for nothing.
    if (span.length < count)
        Tarnix::Array::RaiseIndexOutOfRange();
}

// A programmer's error of the caller: an assertion record in debug builds, else an error.
void ReportMisuse(const std::string& message)
{
#ifndef NDEBUG
    // Both branches only log, so the calling method has to stop by itself.
    TE::Debug::LogAssertion(Text(message));
#else
    LogError(message);
#endif
}

// The array holds offset + count elements (a negative offset or count never fits); else the
// misuse is reported, naming the operation and the array.
template<class T>
bool Fits(Tarnix::ArrayOf<T>* array, int32_t offset, int32_t count, const char* operation, const char* what)
{
    // The sum is taken in 64 bits because two large int32 values could overflow and seem to fit.
    // An array of 8 takes 4 elements at offset 4 but not at offset 5. A null array fails even for
    // 0 elements.
    const int64_t end = int64_t(offset) + int64_t(count);
    if (array != nullptr && offset >= 0 && count >= 0 && end <= int64_t(array->GetLength()))
        return true;
    ReportMisuse(std::string("pnroSpriteMeshBuilder.") + operation + ": the " + what + " array " +
                 (array != nullptr ? "holds " + std::to_string(array->GetLength()) + " elements, too few for" : "is null, with") + " offset " +
                 std::to_string(offset) + " and " + std::to_string(count) + " elements; nothing was written");
    return false;
}

// The tile grid, or none with one error naming the entry.
bool Tiles(pnroSpriteEntry* entry, const SM::EntryView& view, Vector2 size, int32_t& tiles)
{
    // The untrimmed size is element 1, so both elements must exist before the grid is worked out.
    Require(view.fullBounds, 2);
    int32_t columns = 0;
    int32_t rows = 0;
    const bool counted = SM::TileGrid(view, size, columns, rows);
    // Set before the result is looked at: TiledCounts and WriteTiledIndices ignore the return
    // value and go by this number, so a refused grid has to leave it at 0.
    tiles = columns * rows;
    if (counted)
        return true;
    int64_t across = 0;
    int64_t up = 0;
    // Tells the two refusals apart: when the span can be counted, the grid was refused for having
    // too many tiles; otherwise this size gives no count at all. The counts are 64-bit because a
    // refused grid can be very large.
    if (SM::TileSpan(view, size, across, up))
        LogError("pnroSpriteMeshBuilder: sprite '" + Utf8(entry->spriteName) + "' " + Self::TooManyTiles(across, up) + "; it gets no tiles");
    else
        LogError("pnroSpriteMeshBuilder: sprite '" + Utf8(entry->spriteName) + "' cannot be tiled at this size (its untrimmed size is " +
                 std::to_string(view.fullBounds.data[1].x) + " x " + std::to_string(view.fullBounds.data[1].y) + "); it gets no tiles");
    return false;
}
} // namespace

void Self::FillColors(Color32Array* colors, int32_t offset, int32_t count, TE::Color color, bool premultiply)
{
    // A negative offset or count is reported here and never reaches the pointer arithmetic.
    if (Fits(colors, offset, count, "FillColors", "colour"))
        SM::FillColors(colors->Data() + offset, count, color, premultiply);
}

// --- plain ---------------------------------------------------------------------------------------

void Self::PlainCounts(int32_t& vertexCount, int32_t& indexCount, pnroSpriteEntry* entry)
{
    const SM::EntryView view = ViewOf(entry);
    // A plain sprite is the entry's own mesh, so the counts are the lengths of its arrays,
    // whatever its shape.
    vertexCount = view.positions.length;
    indexCount = view.indices.length;
}

void Self::WritePlainGeometry(Vector3Array* positions, Vector2Array* uvs, Vector3Array* normals, Vector4Array* tangents, int32_t offset,
                              pnroSpriteEntry* entry, Vector3 scale)
{
    const SM::EntryView view = ViewOf(entry);
    const int32_t count = view.positions.length;
    Require(view.uvs, count);
    // Normals and tangents are optional on both sides: they are written only when the caller
    // passes an array and the entry has data. Otherwise a passed array keeps its old contents.
    const bool withNormals = normals != nullptr && LengthOf(entry->vertexNormals) > 0;
    const bool withTangents = tangents != nullptr && LengthOf(entry->vertexTangents) > 0;
    if (withNormals)
        Require(Read(entry->vertexNormals), count);
    if (withTangents)
        Require(Read(entry->vertexTangents), count);
    const char* op = "WritePlainGeometry";
    // All targets are checked before the first write, so a failure leaves every array untouched.
    // The chain stops at the first array that does not fit, so one call gives one report.
    if (!Fits(positions, offset, count, op, "position") || !Fits(uvs, offset, count, op, "texture coordinate") ||
        (withNormals && !Fits(normals, offset, count, op, "normal")) || (withTangents && !Fits(tangents, offset, count, op, "tangent")))
        return;
    SM::WritePlain(positions->Data() + offset, uvs->Data() + offset, view, scale);
    // Normals and tangents are copied as stored; the scale goes to the positions only.
    for (int32_t i = 0; withNormals && i < count; ++i)
        normals->Data()[offset + i] = entry->vertexNormals->Data()[i];
    for (int32_t i = 0; withTangents && i < count; ++i)
        tangents->Data()[offset + i] = entry->vertexTangents->Data()[i];
}

// offset counts elements of the index array, while firstVertex is a vertex number, and in a shared
// mesh they differ: behind one quad, the next sprite writes at index 6 with first vertex 4.
void Self::WritePlainIndices(IndexArray* indices, int32_t offset, int32_t firstVertex, pnroSpriteEntry* entry)
{
    const SM::EntryView view = ViewOf(entry);
    if (Fits(indices, offset, view.indices.length, "WritePlainIndices", "index"))
        SM::WriteIndices(indices->Data() + offset, view.indices.data, view.indices.length, firstVertex);
}

// --- clipped -------------------------------------------------------------------------------------

void Self::ClippedCounts(int32_t& vertexCount, int32_t& indexCount, pnroSpriteEntry* entry)
{
    // Clipping works on quads only. Another shape counts as 0 and 0, and the two clipped writers
    // write nothing for it, so counts and writers agree.
    const bool quad = ViewOf(entry).IsQuad();
    vertexCount = quad ? 4 : 0;
    indexCount = quad ? 6 : 0;
}

void Self::WriteClippedGeometry(Vector3Array* positions, Vector2Array* uvs, int32_t offset, Vector3& boundsCentre, Vector3& boundsHalfSize,
                                pnroSpriteEntry* entry, Vector3 scale, Vector2 clipMin, Vector2 clipMax, float depthOffset, float depthHalfSize)
{
    // Cleared first, so that a non-quad entry or a refused write returns zero bounds and not the
    // caller's old values.
    boundsCentre = {};
    boundsHalfSize = {};
    const SM::EntryView view = ViewOf(entry);
    if (!view.IsQuad())
        return;
    // Entry data is checked before the targets, so a faulty entry raises even when the arrays are
    // too small as well.
    Require(view.uvs, 4);
    Require(view.fullBounds, 2);
    Require(view.trimmedBounds, 2);
    const char* op = "WriteClippedGeometry";
    if (!Fits(positions, offset, 4, op, "position") || !Fits(uvs, offset, 4, op, "texture coordinate"))
        return;
    const SM::ShapeBounds bounds =
        SM::WriteClipped(positions->Data() + offset, uvs->Data() + offset, view, scale, clipMin, clipMax, depthOffset, depthHalfSize);
    boundsCentre = bounds.centre;
    boundsHalfSize = bounds.halfSize;
}

void Self::WriteClippedIndices(IndexArray* indices, int32_t offset, int32_t firstVertex, pnroSpriteEntry* entry)
{
    // The quad test comes first: a caller that sized its arrays from the zero counts of another
    // shape must not be reported for misuse.
    if (ViewOf(entry).IsQuad() && Fits(indices, offset, 6, "WriteClippedIndices", "index"))
        SM::WriteQuadIndices(indices->Data() + offset, firstVertex);
}

// --- sliced --------------------------------------------------------------------------------------

void Self::SlicedCounts(int32_t& vertexCount, int32_t& indexCount, pnroSpriteEntry* entry, bool borderOnly)
{
    const bool quad = ViewOf(entry).IsQuad();
    // borderOnly changes the index count alone; the sixteen vertices are written either way, so
    // geometry needs no such flag.
    vertexCount = quad ? 16 : 0;
    indexCount = quad ? (borderOnly ? SM::kSlicedBorderIndexCount : SM::kSlicedIndexCount) : 0;
}

void Self::WriteSlicedGeometry(Vector3Array* positions, Vector2Array* uvs, int32_t offset, Vector3& boundsCentre, Vector3& boundsHalfSize,
                               pnroSpriteEntry* entry, int32_t anchor, Vector3 scale, Vector2 size, Vector2 borderMin, Vector2 borderMax,
                               float depthOffset, float depthHalfSize)
{
    boundsCentre = {};
    boundsHalfSize = {};
    const SM::EntryView view = ViewOf(entry);
    if (!view.IsQuad())
        return;
    // Slicing asks for three texture coordinates where clipping asks for four, and for neither of
    // the stored bounds.
    Require(view.uvs, 3);
    const char* op = "WriteSlicedGeometry";
    if (!Fits(positions, offset, 16, op, "position") || !Fits(uvs, offset, 16, op, "texture coordinate"))
        return;
    const SM::ShapeBounds bounds = SM::WriteSliced(positions->Data() + offset, uvs->Data() + offset, view, anchor, scale, size, borderMin, borderMax,
                                                   depthOffset, depthHalfSize);
    boundsCentre = bounds.centre;
    boundsHalfSize = bounds.halfSize;
}

void Self::WriteSlicedIndices(IndexArray* indices, int32_t offset, int32_t firstVertex, pnroSpriteEntry* entry, bool borderOnly)
{
    // The border-only form takes the leading part of the same table, so the triangles it leaves
    // out must stay at the table's end. Pass the flag given to SlicedCounts, or the reserved space
    // and the written count differ.
    const int32_t count = borderOnly ? SM::kSlicedBorderIndexCount : SM::kSlicedIndexCount;
    if (ViewOf(entry).IsQuad() && Fits(indices, offset, count, "WriteSlicedIndices", "index"))
        SM::WriteIndices(indices->Data() + offset, SM::kSlicedIndices, count, firstVertex);
}

// --- tiled ---------------------------------------------------------------------------------------

void Self::TiledCounts(int32_t& vertexCount, int32_t& indexCount, pnroSpriteEntry* entry, Vector2 size)
{
    const SM::EntryView view = ViewOf(entry);
    int32_t tiles = 0;
    Tiles(entry, view, size, tiles);
    // Tiles share no vertices: a grid of 3 by 2 needs 24 vertices and 36 indices. A refused size
    // gives 0 and 0 after its error is logged.
    vertexCount = 4 * tiles;
    indexCount = 6 * tiles;
}

bool Self::TilesFit(pnroSpriteEntry* entry, Vector2 size, int64_t& across, int64_t& up)
{
    const SM::EntryView view = ViewOf(entry);
    Require(view.fullBounds, 2);
    // Four vertices a tile make the limit a quarter of the vertex limit, and the product is taken
    // in 64 bits. A size that cannot be counted also returns true, so true does not promise tiles.
    // Nothing is logged, unlike in TiledCounts.
    return !SM::TileSpan(view, size, across, up) || across * up <= kMaxMeshVertices / 4;
}

// The text has no subject; the caller puts the sprite's name in front, as Tiles does.
std::string Self::TooManyTiles(int64_t across, int64_t up)
{
    return "is " + std::to_string(across) + " x " + std::to_string(up) + " tiles at this size, more than the " + std::to_string(kMaxMeshVertices / 4) +
           " (" + std::to_string(kMaxMeshVertices) + " vertices) one mesh holds";
}

void Self::WriteTiledGeometry(Vector3Array* positions, Vector2Array* uvs, int32_t offset, Vector3& boundsCentre, Vector3& boundsHalfSize,
                              pnroSpriteEntry* entry, int32_t anchor, Vector3 scale, Vector2 size, float depthOffset, float depthHalfSize)
{
    boundsCentre = {};
    boundsHalfSize = {};
    const SM::EntryView view = ViewOf(entry);
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t tiles = 0;
    // Tiles hands back only the product, so the grid is worked out again for the separate columns
    // and rows. After a refusal both stay 0.
    if (Tiles(entry, view, size, tiles))
        SM::TileGrid(view, size, columns, rows);
    // The origin reads the first corner; the tiles read all four and their coordinates.
    Require(view.positions, tiles > 0 ? 4 : 1);
    Require(view.uvs, tiles > 0 ? 4 : 0);
    const char* op = "WriteTiledGeometry";
    // With no tiles the count is 0, so any non-null array with a valid offset passes, and the
    // kernel still runs to give the bounds.
    if (!Fits(positions, offset, 4 * tiles, op, "position") || !Fits(uvs, offset, 4 * tiles, op, "texture coordinate"))
        return;
    const SM::ShapeBounds bounds =
        SM::WriteTiled(positions->Data() + offset, uvs->Data() + offset, view, anchor, scale, size, columns, rows, depthOffset, depthHalfSize);
    boundsCentre = bounds.centre;
    boundsHalfSize = bounds.halfSize;
}

void Self::WriteTiledIndices(IndexArray* indices, int32_t offset, int32_t firstVertex, pnroSpriteEntry* entry, Vector2 size)
{
    const SM::EntryView view = ViewOf(entry);
    int32_t tiles = 0;
    // The grid is counted anew, so the size must be the one given to TiledCounts and
    // WriteTiledGeometry; another size could give another tile count. For a refused size each of
    // these calls logs its own error.
    Tiles(entry, view, size, tiles);
    // A tile takes six indices from the entry; without tiles the entry needs none.
    Require(view.indices, tiles > 0 ? 6 : 0);
    if (Fits(indices, offset, 6 * tiles, "WriteTiledIndices", "index"))
        SM::WriteTiledIndices(indices->Data() + offset, view, tiles, firstVertex);
}

// --- normals and colliders -----------------------------------------------------------------------

void Self::InterpolateNormals(Vector3Array* meshPositions, Vector3Array* entryNormals, Vector4Array* entryTangents, Vector3Array* normals,
                              Vector4Array* tangents, Vector3 cornerMin, Vector3 cornerMax)
{
    // Interpolation starts from one value at each of four corners. Any other number in the entry,
    // or no target array, passes null and leaves that part out; normals and tangents are decided
    // separately.
    const Vector3* fromNormals = LengthOf(entryNormals) == 4 && normals != nullptr ? entryNormals->Data() : nullptr;
    const Vector4* fromTangents = LengthOf(entryTangents) == 4 && tangents != nullptr ? entryTangents->Data() : nullptr;
    // There is no Fits check here: the spans carry the arrays' lengths to the kernel.
    SM::InterpolateNormals(Read(meshPositions), fromNormals, fromTangents, {normals != nullptr ? normals->Data() : nullptr, LengthOf(normals)},
                           {tangents != nullptr ? tangents->Data() : nullptr, LengthOf(tangents)}, cornerMin, cornerMax);
}

void Self::WriteBoxColliderGeometry(Vector3Array* positions, IndexArray* indices, int32_t vertexOffset, int32_t indexOffset, int32_t firstVertex,
                                    TE::Matrix4x4 transform, Vector3 centre, Vector3 halfSize, Vector3 scale)
{
    const char* op = "WriteBoxColliderGeometry";
    // A box has fixed counts, so it needs no Counts method. Vertices and indices have separate
    // offsets because a box adds a different number of each.
    if (!Fits(positions, vertexOffset, SM::kBoxVertexCount, op, "position") || !Fits(indices, indexOffset, SM::kBoxIndexCount, op, "index"))
        return;
    SM::WriteBoxCollider(positions->Data() + vertexOffset, indices->Data() + indexOffset, firstVertex, transform, centre, halfSize, scale);
}

void Self::MeshColliderCounts(int32_t& vertexCount, int32_t& indexCount, pnroSpriteEntry* entry, TE::Matrix4x4 transform)
{
    ViewOf(entry);
    vertexCount = LengthOf(entry->colliderVertices);
    // A mirroring transform reverses the winding of triangles, so the entry keeps two index lists
    // and the transform picks one. The lists can differ in length, so WriteMeshColliderGeometry
    // must get the same transform as this call.
    indexCount = LengthOf(SM::MeshColliderMirrored(transform) ? entry->colliderBackIndices : entry->colliderFrontIndices);
}

void Self::WriteMeshColliderGeometry(Vector3Array* positions, IndexArray* indices, int32_t vertexOffset, int32_t indexOffset, int32_t firstVertex,
                                     pnroSpriteEntry* entry, TE::Matrix4x4 transform, Vector3 scale)
{
    ViewOf(entry);
    const SM::Span<const Vector3> points = Read(entry->colliderVertices);
    const SM::Span<const int32_t> list = Read(SM::MeshColliderMirrored(transform) ? entry->colliderBackIndices : entry->colliderFrontIndices);
    const char* op = "WriteMeshColliderGeometry";
    // Both arrays are checked before either is written, so points never go in without their
    // triangles. An entry without collider data still needs non-null targets.
    if (!Fits(positions, vertexOffset, points.length, op, "position") || !Fits(indices, indexOffset, list.length, op, "index"))
        return;
    SM::WriteMeshColliderPoints(positions->Data() + vertexOffset, points, transform, scale);
    SM::WriteIndices(indices->Data() + indexOffset, list.data, list.length, firstVertex);
}

void RegisterSpriteMeshBuilder(Tarnix::Image* game)
{
    using namespace Tarnix;
    // Out takes a parameter's position, counted from 0, and has to follow the signatures: the
    // counts are 0 and 1, the bounds 3 and 4. TilesFit and TooManyTiles are not registered, so
    // they can be called from C++ only.
    ClassBuilder<Self>(game, "", "pnroSpriteMeshBuilder", TE::RegistrationHelpers::kStaticClass)
        .Method("FillColors", &Self::FillColors)
        .Method("PlainCounts", &Self::PlainCounts).Out(0).Out(1)
        .Method("WritePlainGeometry", &Self::WritePlainGeometry)
        .Method("WritePlainIndices", &Self::WritePlainIndices)
        .Method("ClippedCounts", &Self::ClippedCounts).Out(0).Out(1)
        .Method("WriteClippedGeometry", &Self::WriteClippedGeometry).Out(3).Out(4)
        .Method("WriteClippedIndices", &Self::WriteClippedIndices)
        .Method("SlicedCounts", &Self::SlicedCounts).Out(0).Out(1)
        .Method("WriteSlicedGeometry", &Self::WriteSlicedGeometry).Out(3).Out(4)
        .Method("WriteSlicedIndices", &Self::WriteSlicedIndices)
        .Method("TiledCounts", &Self::TiledCounts).Out(0).Out(1)
        .Method("WriteTiledGeometry", &Self::WriteTiledGeometry).Out(3).Out(4)
        .Method("WriteTiledIndices", &Self::WriteTiledIndices)
        .Method("InterpolateNormals", &Self::InterpolateNormals)
        .Method("WriteBoxColliderGeometry", &Self::WriteBoxColliderGeometry)
        .Method("MeshColliderCounts", &Self::MeshColliderCounts).Out(0).Out(1)
        .Method("WriteMeshColliderGeometry", &Self::WriteMeshColliderGeometry);
}
} // namespace Pennaro
