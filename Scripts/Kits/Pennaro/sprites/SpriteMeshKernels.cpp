/*
 * Turns one sprite entry into the numbers a mesh needs: positions, texture coordinates and
 * indices, with bounds for the shapes that are cut or resized. Vertex writers and index writers
 * are separate calls that agree only through vertex order, so changing the order in one means
 * changing its partner. A tiled shape starts with TileGrid, whose counts drive the loops of
 * WriteTiled and, multiplied, the tile count for WriteTiledIndices. InterpolateNormals reads
 * finished positions and so comes after a shape writer. Apart from constant tables nothing is
 * shared between calls.
 */
#include "Scripts/Kits/Pennaro/sprites/SpriteMeshKernels.h"

#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Kits/Pennaro/core/KitSizeBounds.h"
#include "Scripts/Kits/Pennaro/core/pnroPin.h"

#include <cmath>
#include <limits>

namespace Pennaro
{
namespace SpriteMesh
{
using TE::Mathf;
using TE::Vector2;
using TE::Vector3;
using TE::Vector4;

// Vertex numbers are 4 * row + column, as WriteSliced lays them out. The first cell has corners 0,
// 1, 4 and 5 and gives triangles 0, 5, 1 and 4, 5, 0. The centre has to stay last, because a
// border-only shape is cut off by count.
const int32_t kSlicedIndices[kSlicedIndexCount] = {
    0, 5, 1, 4, 5, 0, 1, 6, 2, 5, 6, 1, 2, 7, 3, 6, 7, 2,
    4, 9, 5, 8, 9, 4, 6, 11, 7, 10, 11, 6,
    8, 13, 9, 12, 13, 8, 9, 14, 10, 13, 14, 9, 10, 15, 11, 14, 15, 10,
    5, 10, 6, 9, 10, 5, // the centre cell
};

// The corner number encodes the signs: bit 0 is z, bit 1 is x and bit 2 is y, a set bit meaning
// +1. Corner 6 is binary 110, so it is (1, 1, -1). Both index tables below depend on this
// numbering.
const Vector3 kUnitBoxCorners[kBoxVertexCount] = {
    {-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, -1}, {1, 1, 1},
};

// Six indices per face, in the order -x, +x, -y, +y, -z, +z.
const int32_t kBoxIndicesUpright[kBoxIndexCount] = {
    0, 1, 5, 0, 5, 4, 2, 7, 3, 2, 6, 7, 0, 3, 1, 0, 2, 3, 4, 5, 7, 4, 7, 6, 0, 6, 2, 0, 4, 6, 1, 3, 7, 1, 7, 5,
};

// Each upright triangle with its last two indices exchanged, so 0, 1, 5 becomes 0, 5, 1. An edit
// to one table needs the same edit in the other.
const int32_t kBoxIndicesMirrored[kBoxIndexCount] = {
    0, 5, 1, 0, 4, 5, 2, 3, 7, 2, 7, 6, 0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7, 0, 2, 6, 0, 6, 4, 1, 7, 3, 1, 5, 7,
};

namespace
{
// The pin's shift as a fraction of the size: 0, 0.5 or 1 (to be negated).
float PinShare(int32_t place)
{
    // Places other than 1 and 2, negative ones included, give 0 and therefore no shift.
    return place == 1 ? 0.5f : place == 2 ? 1.0f : 0.0f;
}

float HorizontalPinShare(int32_t anchor)
{
    return PinShare(PinColumn(anchor));
}

float VerticalPinShare(int32_t anchor)
{
    return PinShare(PinRow(anchor));
}

// Minus the pin's shift of a length: -0.5 length, -length or 0 (no truncation).
float PinShift(float share, float length)
{
    // Comparing floats exactly works here because share is one of the three literals PinShare
    // returns.
    if (share == 0.5f)
        return -0.5f * length;
    return share == 1.0f ? -length : 0.0f;
}

// The same in whole texels, truncated toward zero.
float PinShiftInTexels(float share, float texels)
{
    // Truncation keeps the edges of a whole-texel shape on whole texels: 5 texels centred shift by
    // -2, not -2.5, and the shape runs from -2 to 3.
    if (share == 0.5f)
        return -std::trunc(texels * 0.5f);
    return share == 1.0f ? -std::trunc(texels) : 0.0f;
}

// The entry's coordinates of the fraction rectangle (fx0, fy0)-(fx1, fy1) of its quad, in
// corner order; a turned region swaps the u and v roles.
void SubRectangleUvs(Vector2* uvs, const EntryView& entry, float fx0, float fy0, float fx1, float fy1)
{
    // Corners 0 and 3 are diagonal, so these two points span the whole region. It may run
    // backwards on either axis, since the values are only interpolated.
    const Vector2 a = entry.uvs.data[0];
    const Vector2 b = entry.uvs.data[3];
    if (entry.uvTurn == 1 || entry.uvTurn == 2)
    {
        // In a turned region u follows the height and v the width. With a region from (0, 0) to
        // (1, 1), keeping the left half (fx1 = 0.5) gives corner 1 the coordinate (0, 0.5) rather
        // than (0.5, 0).
        const float uLo = Mathf::Lerp(a.x, b.x, fy0);
        const float uHi = Mathf::Lerp(a.x, b.x, fy1);
        const float vLo = Mathf::Lerp(a.y, b.y, fx0);
        const float vHi = Mathf::Lerp(a.y, b.y, fx1);
        uvs[0] = {uLo, vLo};
        uvs[1] = {uLo, vHi};
        uvs[2] = {uHi, vLo};
        uvs[3] = {uHi, vHi};
        return;
    }
    const float uLo = Mathf::Lerp(a.x, b.x, fx0);
    const float uHi = Mathf::Lerp(a.x, b.x, fx1);
    const float vLo = Mathf::Lerp(a.y, b.y, fy0);
    const float vHi = Mathf::Lerp(a.y, b.y, fy1);
    uvs[0] = {uLo, vLo};
    uvs[1] = {uHi, vLo};
    uvs[2] = {uLo, vHi};
    uvs[3] = {uHi, vHi};
}

void WriteQuadPositions(Vector3* positions, Vector3 base, Vector3 lo, Vector3 hi, float z)
{
    positions[0] = base + Vector3{lo.x, lo.y, z};
    positions[1] = base + Vector3{hi.x, lo.y, z};
    positions[2] = base + Vector3{lo.x, hi.y, z};
    positions[3] = base + Vector3{hi.x, hi.y, z};
}

// A tile count: the next whole number of tiles; false when it is not finite.
bool TileCount(float length, float tile, int64_t& count)
{
    // Rounding up makes room for a cut tile: a length of 250 over tiles of 100 gives 3.
    const float tiles = std::ceil(length / tile);
    if (!std::isfinite(tiles))
        return false;
    // The limits are applied while the value is still a float, because converting one too large
    // for the integer type is undefined. The cap also keeps the product of two counts at 2^62 or
    // less, which fits in 64 bits.
    count = tiles <= 0.0f ? 0 : tiles >= 2147483648.0f ? int64_t(2147483648) : int64_t(tiles);
    return true;
}
} // namespace

void FillColors(TE::Color32* colors, int32_t count, TE::Color color, bool premultiply)
{
    if (premultiply)
    {
        // Multiplied before the conversion, so rounding to bytes happens once. The colour is a
        // by-value copy and the caller's stays as it was.
        color.r *= color.a;
        color.g *= color.a;
        color.b *= color.a;
    }
    const TE::Color32 bytes = TE::ToColor32(color);
    for (int32_t i = 0; i < count; ++i)
        colors[i] = bytes;
}

void WritePlain(Vector3* positions, Vector2* uvs, const EntryView& entry, Vector3 scale)
{
    // The position count drives both copies, so the entry needs at least as many coordinates as
    // positions.
    for (int32_t i = 0; i < entry.positions.length; ++i)
    {
        positions[i] = Vector3::Scale(entry.positions.data[i], scale);
        uvs[i] = entry.uvs.data[i];
    }
}

void WriteIndices(int32_t* out, const int32_t* indices, int32_t count, int32_t firstVertex)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = firstVertex + indices[i];
}

void WriteQuadIndices(int32_t* out, int32_t firstVertex)
{
    // The same diagonal and turning direction as a sliced cell. With firstVertex 8 the output is
    // 8, 11, 9, 10, 11, 8.
    static const int32_t kQuad[6] = {0, 3, 1, 2, 3, 0};
    WriteIndices(out, kQuad, 6, firstVertex);
}

ShapeBounds WriteClipped(Vector3* positions, Vector2* uvs, const EntryView& entry, Vector3 scale, Vector2 clipMin, Vector2 clipMax,
                         float depthOffset, float depthHalfSize)
{
    // The clip fractions refer to the untrimmed rectangle but only the trimmed quad is drawn, so
    // the cut is first found as entry-space coordinates and then expressed as fractions of the
    // trimmed rectangle.
    const Vector3 fullCentre = entry.fullBounds.data[0];
    const Vector3 fullSize = entry.fullBounds.data[1];
    const Vector3 umin = fullCentre - fullSize * 0.5f;
    const Vector3 umax = fullCentre + fullSize * 0.5f;
    const float x0 = Mathf::Lerp(umin.x, umax.x, clipMin.x);
    const float y0 = Mathf::Lerp(umin.y, umax.y, clipMin.y);
    const float x1 = Mathf::Lerp(umin.x, umax.x, clipMax.x);
    const float y1 = Mathf::Lerp(umin.y, umax.y, clipMax.y);

    const Vector3 tmin = entry.trimmedBounds.data[0] - entry.trimmedBounds.data[1] * 0.5f;
    const Vector3 ts = entry.trimmedBounds.data[1];
    // Take an untrimmed width of 100 and a trimmed one of 50, both centred on 0. A clipMin.x of
    // 0.4 lies at -10, which is 15 past the trimmed edge at -25, so fx0 is 0.3. A clipMin.x of 0.1
    // lies at -40, outside the trimmed part, and clamps to 0. A clip that misses the trimmed part
    // on one side makes both fractions equal and the quad flat.
    const float fx0 = Mathf::Clamp01((x0 - tmin.x) / ts.x);
    const float fy0 = Mathf::Clamp01((y0 - tmin.y) / ts.y);
    const float fx1 = Mathf::Clamp01((x1 - tmin.x) / ts.x);
    const float fy1 = Mathf::Clamp01((y1 - tmin.y) / ts.y);

    const Vector3 p0 = entry.positions.data[0];
    const Vector3 p3 = entry.positions.data[3];
    const float z = scale.z * p0.z;
    const Vector3 lo = {scale.x * Mathf::Lerp(p0.x, p3.x, fx0), scale.y * Mathf::Lerp(p0.y, p3.y, fy0), z};
    const Vector3 hi = {scale.x * Mathf::Lerp(p0.x, p3.x, fx1), scale.y * Mathf::Lerp(p0.y, p3.y, fy1), z};

    ShapeBounds bounds;
    // Taken from the scaled corners, so a negative scale on an axis leaves that half size
    // negative.
    bounds.centre = {lo.x + (hi.x - lo.x) * 0.5f, lo.y + (hi.y - lo.y) * 0.5f, depthOffset};
    bounds.halfSize = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, depthHalfSize};
    WriteQuadPositions(positions, Vector3{0.0f, 0.0f, 0.0f}, lo, hi, z);
    SubRectangleUvs(uvs, entry, fx0, fy0, fx1, fy1);
    return bounds;
}

ShapeBounds WriteSliced(Vector3* positions, Vector2* uvs, const EntryView& entry, int32_t anchor, Vector3 scale, Vector2 size, Vector2 borderMin,
                        Vector2 borderMax, float depthOffset, float depthHalfSize)
{
    const Vector2 texel = entry.texelScale;
    const float width = size.x * texel.x;
    const float height = size.y * texel.y;
    // The shift is truncated while still counted in texels and only then turned into units; the
    // other order would round units instead.
    const float ax = texel.x * PinShiftInTexels(HorizontalPinShare(anchor), size.x);
    const float ay = texel.y * PinShiftInTexels(VerticalPinShare(anchor), size.y);

    ShapeBounds bounds;
    bounds.centre = {scale.x * (width * 0.5f + ax), scale.y * (height * 0.5f + ay), depthOffset};
    bounds.halfSize = {scale.x * width * 0.5f, scale.y * height * 0.5f, depthHalfSize};

    const Vector3* p = entry.positions.data;
    // Borders are fractions of the entry's own quad, not of the requested size, so they keep their
    // width while the middle stretches.
    const float gw = p[1].x - p[0].x;
    const float gh = p[2].y - p[0].y;
    // With a texel scale of 1, size 100, a centred pin, a quad 40 wide and borders of 0.25, the
    // columns are -50, -40, 40 and 50.
    const float columns[4] = {ax, ax + borderMin.x * gw, ax + width - borderMax.x * gw, ax + width};
    const float rows[4] = {ay, ay + borderMin.y * gh, ay + height - borderMax.y * gh, ay + height};

    const Vector2 uv0 = entry.uvs.data[0];
    // The steps along the quad's bottom and left edges already point the right way in the texture,
    // so turned regions need no test of uvTurn here.
    const Vector2 du = entry.uvs.data[1] - uv0;
    const Vector2 dv = entry.uvs.data[2] - uv0;
    const Vector2 rowStart[4] = {uv0, uv0 + dv * borderMin.y, uv0 + dv * (1.0f - borderMax.y), uv0 + dv};
    const float columnShare[4] = {0.0f, borderMin.x, 1.0f - borderMax.x, 1.0f};

    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
        {
            positions[4 * r + c] = Vector3::Scale(Vector3{columns[c], rows[r], 0.0f}, scale);
            uvs[4 * r + c] = rowStart[r] + du * columnShare[c];
        }
    return bounds;
}

bool TileSpan(const EntryView& entry, Vector2 size, int64_t& across, int64_t& up)
{
    across = 0;
    up = 0;
    const Vector3 tile = entry.fullBounds.data[1];
    // Written as negated comparisons so that NaN is refused as well.
    if (!(tile.x > 0.0f) || !(tile.y > 0.0f) || !std::isfinite(tile.x) || !std::isfinite(tile.y))
        return false;
    // When only the second count fails, across has already been set, so the outputs mean something
    // only on true.
    return TileCount(size.x * entry.texelScale.x, tile.x, across) && TileCount(size.y * entry.texelScale.y, tile.y, up);
}

bool TileGrid(const EntryView& entry, Vector2 size, int32_t& columns, int32_t& rows)
{
    columns = 0;
    rows = 0;
    int64_t across = 0;
    int64_t up = 0;
    // Counting into locals keeps columns and rows at zero on each refusal, even if TileSpan had
    // set one of its counts.
    if (!TileSpan(entry, size, across, up) || across * up > kMaxMeshVertices / 4)
        return false;
    columns = int32_t(across);
    rows = int32_t(up);
    return true;
}

ShapeBounds WriteTiled(Vector3* positions, Vector2* uvs, const EntryView& entry, int32_t anchor, Vector3 scale, Vector2 size, int32_t columns,
                       int32_t rows, float depthOffset, float depthHalfSize)
{
    const Vector2 texel = entry.texelScale;
    const float w = scale.x * (size.x * texel.x);
    const float h = scale.y * (size.y * texel.y);
    // A tenth of a scaled texel absorbs the rounding that builds up in x and y. Without it a width
    // of exactly three tiles could count as overrun, and the remainder of 0 would collapse the
    // last column.
    const Vector2 tolerance = 0.1f * Vector2{texel.x * scale.x, texel.y * scale.y};
    // Unlike the sliced shape, this shift is not truncated to whole texels.
    const float sx = PinShift(HorizontalPinShare(anchor), w);
    const float sy = PinShift(VerticalPinShare(anchor), h);
    const Vector3 p0 = entry.positions.data[0];
    // Subtracting the first corner puts the lower-left vertex of the first tile exactly on the pin
    // shift. It also cancels that corner's z, so a flat entry is drawn at z 0.
    const Vector3 origin = Vector3{sx, sy, 0.0f} - Vector3::Scale(p0, scale);

    ShapeBounds bounds;
    bounds.centre = {sx + w * 0.5f, sy + h * 0.5f, depthOffset};
    bounds.halfSize = {w * 0.5f, h * 0.5f, depthHalfSize};

    const Vector3 tile = Vector3::Scale(entry.fullBounds.data[1], scale);
    const float z = scale.z * p0.z;
    int32_t v = 0;
    float y = 0.0f;
    for (int32_t row = 0; row < rows; ++row)
    {
        // A row reaching past the height keeps only the remainder. With height 250 and tiles of
        // 100, the third row would end at 300, so fy is 50 / 100 = 0.5. Under a negative scale
        // both operands of fmod are negative and the fraction is still positive.
        const float fy = tolerance.y + std::fabs(h) < std::fabs(y + tile.y) ? std::fmod(h, tile.y) / tile.y : 1.0f;
        float x = 0.0f;
        for (int32_t column = 0; column < columns; ++column, v += 4)
        {
            const float fx = tolerance.x + std::fabs(w) < std::fabs(x + tile.x) ? std::fmod(w, tile.x) / tile.x : 1.0f;
            const Vector3 base = Vector3{x, y, 0.0f} + origin;
            // Exact comparison is fine, as 1.0f is assigned literally above for tiles that are not
            // cut.
            if (fx == 1.0f && fy == 1.0f)
            {
                for (int32_t k = 0; k < 4; ++k)
                {
                    positions[v + k] = base + Vector3::Scale(entry.positions.data[k], scale);
                    uvs[v + k] = entry.uvs.data[k];
                }
            }
            else
            {
                // A cut tile keeps the lower-left part of the sprite.
                const Vector3 p3 = entry.positions.data[3];
                const Vector3 lo = {scale.x * p0.x, scale.y * p0.y, z};
                const Vector3 hi = {scale.x * Mathf::Lerp(p0.x, p3.x, fx), scale.y * Mathf::Lerp(p0.y, p3.y, fy), z};
                WriteQuadPositions(positions + v, base, lo, hi, z);
                SubRectangleUvs(uvs + v, entry, 0.0f, 0.0f, fx, fy);
            }
            x += tile.x;
        }
        y += tile.y;
    }
    return bounds;
}

void WriteTiledIndices(int32_t* out, const EntryView& entry, int32_t tiles, int32_t firstVertex)
{
    // Uses the entry's stored indices rather than the fixed quad pattern; they have to refer to
    // vertices 0 to 3, since each tile owns just four.
    for (int32_t t = 0; t < tiles; ++t)
        WriteIndices(out + 6 * t, entry.indices.data, 6, firstVertex + 4 * t);
}

void InterpolateNormals(Span<const Vector3> meshPositions, const Vector3* entryNormals, const Vector4* entryTangents, Span<Vector3> normals,
                        Span<Vector4> tangents, Vector3 cornerMin, Vector3 cornerMax)
{
    for (int32_t i = 0; i < meshPositions.length; ++i)
    {
        const Vector3 p = meshPositions.data[i];
        // Not clamped: a vertex outside the corners extrapolates.
        const float m = (p.x - cornerMin.x) / (cornerMax.x - cornerMin.x);
        const float t = (p.y - cornerMin.y) / (cornerMax.y - cornerMin.y);
        // Bilinear weights in corner order, adding up to 1. For m = 0.25 and t = 0.5 they are
        // 0.375, 0.125, 0.375 and 0.125. The blended vectors are not normalised afterwards.
        const float w[4] = {(1.0f - m) * (1.0f - t), m * (1.0f - t), (1.0f - m) * t, m * t};
        if (entryNormals != nullptr && i < normals.length)
            normals.data[i] = entryNormals[0] * w[0] + entryNormals[1] * w[1] + entryNormals[2] * w[2] + entryNormals[3] * w[3];
        if (entryTangents != nullptr && i < tangents.length)
            tangents.data[i] = entryTangents[0] * w[0] + entryTangents[1] * w[1] + entryTangents[2] * w[2] + entryTangents[3] * w[3];
    }
}

void WriteBoxCollider(Vector3* positions, int32_t* indices, int32_t firstVertex, const TE::Matrix4x4& transform, Vector3 centre, Vector3 halfSize,
                      Vector3 scale)
{
    // Maps the unit box straight to the scaled one: with centre 2, half size 3 and scale 2 on an
    // axis, -1 goes to -2 and 1 goes to 10.
    TE::Matrix4x4 box = TE::Matrix4x4::GetIdentity();
    box.m00 = halfSize.x * scale.x;
    box.m11 = halfSize.y * scale.y;
    box.m22 = halfSize.z * scale.z;
    box.m03 = centre.x * scale.x;
    box.m13 = centre.y * scale.y;
    box.m23 = centre.z * scale.z;
    // The box matrix is on the right, so it acts before the transform.
    const TE::Matrix4x4 placed = transform * box;
    for (int32_t i = 0; i < kBoxVertexCount; ++i)
        positions[i] = placed.MultiplyPoint(kUnitBoxCorners[i]);
    // An even number of negative factors cancels out: a half turn about z negates m00 and m11 and
    // stays upright. A product of 0 also counts as upright.
    const float mirror = scale.x * scale.y * scale.z * transform.m00 * transform.m11 * transform.m22;
    WriteIndices(indices, mirror >= 0.0f ? kBoxIndicesUpright : kBoxIndicesMirrored, kBoxIndexCount, firstVertex);
}

bool MeshColliderMirrored(const TE::Matrix4x4& transform)
{
    // The negated test treats NaN as mirrored, matching the choice made in WriteBoxCollider.
    return !(transform.m00 * transform.m11 * transform.m22 >= 0.0f);
}

void WriteMeshColliderPoints(Vector3* positions, Span<const Vector3> points, const TE::Matrix4x4& transform, Vector3 scale)
{
    // Scale is applied in the entry's space, before the transform.
    for (int32_t i = 0; i < points.length; ++i)
        positions[i] = transform.MultiplyPoint(Vector3::Scale(points.data[i], scale));
}
} // namespace SpriteMesh
} // namespace Pennaro
