// The image's simple, sprite-shape, sliced and tiled meshes.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/ImageQuads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using TE::Vector2;
using TE::Vector4;
using TE::Sprites::SpriteDataUtility;

namespace
{
// A tile count above any a mesh could hold: keeps the quotients finite before they are capped.
constexpr double kCountCeiling = 1.0e9;
// Quad pieces a tiled mesh may hold: 65000 vertices, four a piece.
constexpr double kMaxPieces = 16250.0;

// Tiles of the size that cover the span; none when either is 0 or less (or NaN).
double TileCount(double span, double tile)
{
    // The tests are negated because NaN fails every comparison: `span <= 0.0` would let it
    // through.
    if (!(span > 0.0) || !(tile > 0.0))
        return 0.0;
    // A partly covered tile counts as one: a span of 250 with tiles of 100 gives 3, and TileEnd
    // cuts the last.
    return std::min(std::ceil(span / tile), kCountCeiling);
}

void LogTooManyTiles(Image* image)
{
    std::string text = kTooManyTilesBefore;
    text += Tarnix::Utf8Of(image->GetName());
    text += kTooManyTilesAfter;
    TE::Debug::LogError(Tarnix::String::New(text.c_str()), image);
}

// New tile counts within the vertex budget, keeping the counts' proportion so the tiles grow
// alike on both axes. `bordered` counts the border pieces as two more tiles an axis; `ring` is
// a mesh of the border pieces only.
void FitCounts(double& across, double& up, bool bordered, bool ring)
{
    if (across == 0.0 || up == 0.0)
    {
        // One row or column of border pieces: n + 2 a side, two sides, four vertices each, below
        // 65,000 vertices.
        const double budget = std::floor(64999.0 / 8.0) - 2.0;
        // An axis without tiles stays at 0 and the other gets 8122: two pieces for each tile and
        // four corners make 16,248 pieces, or 64,992 vertices.
        across = across == 0.0 ? 0.0 : budget;
        up = up == 0.0 ? 0.0 : budget;
        return;
    }
    if (ring)
    {
        // The ring has 2 * (across + up) + 4 pieces, and 16246 is the piece limit less the four
        // corners. Counts of 9000 by 3000 have a ratio of 3 and become 6090 by 2030, which is
        // 16,244 pieces.
        const double ratio = across / up;
        up = std::floor(16246.0 / (2.0 * (1.0 + ratio)));
        across = std::floor(up * ratio);
        return;
    }
    const double extra = bordered ? 2.0 : 0.0;
    const double ratio = (across + extra) / (up + extra);
    // Rows times columns must stay within the limit while columns / rows equals the ratio, hence
    // the square root. Without a border, 400 by 100 tiles have a ratio of 4 and 63.7 rows, which
    // gives 254 by 63, or 64,008 vertices.
    const double rows = std::sqrt(kMaxPieces / ratio);
    // The border rows and columns were counted in the ratio and the root, so they come off again
    // here, before rounding down.
    up = std::floor(rows - extra);
    across = std::floor(rows * ratio - extra);
}

int64_t ToCount(double count)
{
    // With a border and a very lopsided ratio FitCounts can return a count below 0, which means no
    // tiles here.
    return count > 0.0 ? static_cast<int64_t>(count) : 0;
}

// The far edge of tile k of the span and its UV there: a tile that passes the end is cut to it
// and its UV taken in proportion.
void TileEnd(float start, float tile, int64_t k, float end, float uvMin, float uvMax, float& low, float& high, float& uvHigh)
{
    // Both edges are computed from k, not by adding up tile after tile, so rounding errors do not
    // pile up and a tile ends where the next one begins.
    low = start + static_cast<float>(k) * tile;
    high = start + static_cast<float>(k + 1) * tile;
    uvHigh = uvMax;
    if (high > end)
    {
        // The UV is worked out before `high` is cut, since it divides by the full tile length.
        // Tile 2 of size 100 from 0 with the end at 250 runs 200 to 300: it keeps half its UV
        // range and stops at 250.
        uvHigh = uvMin + (uvMax - uvMin) * (end - low) / (high - low);
        high = end;
    }
}
} // namespace

Vector4 Image::DrawingCorners(bool fit)
{
    TE::Sprite* sprite = GetActiveSprite();
    const bool live = IsAlive(sprite);
    const Vector4 padding = live ? SpriteDataUtility::GetPadding(sprite) : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    const TE::Rect spriteRect = live ? sprite->GetRect() : TE::Rect{0.0f, 0.0f, 0.0f, 0.0f};
    const Vector2 size{spriteRect.width, spriteRect.height};
    TE::Rect r = GetSnappedRect();
    const float w = static_cast<float>(TE::Mathf::RoundToInt(size.x));
    const float h = static_cast<float>(TE::Mathf::RoundToInt(size.y));
    // Padding as fractions of the sprite's size, so that it scales with the rect. A sprite 100
    // wide with padding 10 left and 20 right gives 0.1 and 0.8; in a rect from 0 to 200 the drawn
    // part is 20 to 160.
    const Vector4 f{padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h};
    // The fit must come before the corners are taken, because the fractions apply to the fitted
    // rect. A sprite of size 0 by 0 has no aspect to fit.
    if (fit && size.GetSqrMagnitude() > 0.0f)
        FitToSpriteAspect(r, size);
    return {r.x + r.width * f.x, r.y + r.height * f.y, r.x + r.width * f.z, r.y + r.height * f.w};
}

void Image::FitToSpriteAspect(TE::Rect& rect, Vector2 size)
{
    const float spriteRatio = size.x / size.y;
    const float rectRatio = rect.width / rect.height;
    const Vector2 pivot = GetRectTransform()->GetPivot();
    // A sprite wider in proportion than the rect keeps the full width and loses height; otherwise
    // it keeps the height and loses width.
    if (spriteRatio > rectRatio)
    {
        const float old = rect.height;
        rect.height = rect.width * (1.0f / spriteRatio);
        // The freed space is shared out by the pivot, so the pivot point stays in place. A 100 by
        // 50 sprite in a 100 by 100 rect gets height 50; with pivot 0.5 its bottom rises by 25,
        // with pivot 0 it stays.
        rect.y += (old - rect.height) * pivot.y;
    }
    else
    {
        const float old = rect.width;
        rect.width = rect.height * spriteRatio;
        rect.x += (old - rect.width) * pivot.x;
    }
}

Vector4 Image::AdjustBorders(Vector4 border, TE::Rect rect)
{
    const TE::Rect own = GetRectTransform()->GetRect();
    // Pointers into the by-value `border`, so the loop can treat both axes alike and the caller's
    // vector stays untouched.
    float* leading[2] = {&border.x, &border.y};
    float* trailing[2] = {&border.z, &border.w};
    const float rectSize[2] = {rect.width, rect.height};
    const float ownSize[2] = {own.width, own.height};
    for (int axis = 0; axis < 2; ++axis)
    {
        if (ownSize[axis] != 0.0f)
        {
            const float scale = rectSize[axis] / ownSize[axis];
            *leading[axis] *= scale;
            *trailing[axis] *= scale;
        }
        // The sum is taken after the first scaling, so the test compares lengths in the snapped
        // rect. Borders of 60 and 40 in a width of 50 are halved to 30 and 20: they meet, and the
        // middle has no width.
        const float sum = *leading[axis] + *trailing[axis];
        if (sum != 0.0f && rectSize[axis] < sum)
        {
            const float scale = rectSize[axis] / sum;
            *leading[axis] *= scale;
            *trailing[axis] *= scale;
        }
    }
    return border;
}

// BuildSlicedMesh also ends up here, without fitting, when the sprite has no border.
void Image::BuildSimpleMesh(VertexHelper* vertices, bool fit)
{
    const Vector4 v = DrawingCorners(fit);
    TE::Sprite* sprite = GetActiveSprite();
    const Vector4 u = IsAlive(sprite) ? SpriteDataUtility::GetOuterUV(sprite) : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    vertices->Clear();
    ImageQuads::Add(vertices, {v.x, v.y}, {v.z, v.w}, TE::ToColor32(GetColor()), {u.x, u.y}, {u.z, u.w});
}

void Image::BuildSpriteShapeMesh(VertexHelper* vertices, bool fit)
{
    TE::Sprite* sprite = GetActiveSprite();
    const TE::Rect spriteRect = sprite->GetRect();
    const Vector2 size{spriteRect.width, spriteRect.height};
    // The sprite's pivot is divided by its size to get a fraction, the same form as the rect's
    // pivot.
    const Vector2 spritePivot = sprite->GetPivot() / size;
    const Vector2 rectPivot = GetRectTransform()->GetPivot();
    TE::Rect r = GetSnappedRect();
    if (fit && size.GetSqrMagnitude() > 0.0f)
        FitToSpriteAspect(r, size);
    const Vector2 drawn{r.width, r.height};
    const TE::Vector3 boundsSize = sprite->GetBounds().GetSize();
    // Vertices are relative to the sprite's pivot and the mesh to the rect's, so the difference is
    // taken off. With the sprite's pivot at 0.5, the rect's at 0 and a width of 200, the offset is
    // -100 and the sprite's pivot lands at 100.
    const Vector2 offset = (rectPivot - spritePivot) * drawn;
    const TE::Color32 color = TE::ToColor32(GetColor());

    Tarnix::ArrayOf<Vector2>* positions = sprite->GetVertices();
    Tarnix::ArrayOf<Vector2>* uvs = sprite->GetUV();
    Tarnix::ArrayOf<uint16_t>* triangles = sprite->GetTriangles();
    vertices->Clear();
    for (int32_t i = 0; i < positions->GetLength(); ++i)
    {
        const Vector2 p = positions->Data()[i];
        // Dividing by the bounds turns a vertex into a fraction of the sprite's extent, which the
        // drawn size scales up again. Only the rect's size is used here; its position follows from
        // the pivots.
        vertices->AddVertex({p.x / boundsSize.x * drawn.x - offset.x, p.y / boundsSize.y * drawn.y - offset.y, 0.0f}, color, uvs->Data()[i]);
    }
    // The sprite's indices can be used as they are because the builder was just cleared and its
    // vertices start at 0. The `i + 2` bound ignores an incomplete last triple.
    for (int32_t i = 0; i + 2 < triangles->GetLength(); i += 3)
        vertices->AddTriangle(triangles->Data()[i], triangles->Data()[i + 1], triangles->Data()[i + 2]);
}

void Image::BuildSlicedMesh(VertexHelper* vertices)
{
    if (!GetHasBorder())
    {
        BuildSimpleMesh(vertices, false);
        return;
    }
    TE::Sprite* sprite = GetActiveSprite();
    const Vector4 outer = SpriteDataUtility::GetOuterUV(sprite);
    const Vector4 inner = SpriteDataUtility::GetInnerUV(sprite);
    const float pixelsPerUnit = GetPixelsPerUnit();
    const Vector4 padding = SpriteDataUtility::GetPadding(sprite) / pixelsPerUnit;
    const TE::Rect r = GetSnappedRect();
    // Dividing by pixels per unit turns sprite pixels into canvas units before the border is
    // compared with the rect.
    const Vector4 a = AdjustBorders(sprite->GetBorder() / pixelsPerUnit, r);

    const Vector2 origin{r.x, r.y};
    // Entry n holds the nth vertical line in x and the nth horizontal line in y. A width of 200
    // with borders of 20 and no padding has lines at 0, 20, 180 and 200, so the outer pieces keep
    // their size and the middle stretches.
    const Vector2 edges[4] = {Vector2{padding.x, padding.y} + origin, Vector2{a.x, a.y} + origin,
                              Vector2{r.width - a.z, r.height - a.w} + origin, Vector2{r.width - padding.z, r.height - padding.w} + origin};
    const Vector2 uvs[4] = {{outer.x, outer.y}, {inner.x, inner.y}, {inner.z, inner.w}, {outer.z, outer.w}};
    const TE::Color32 color = TE::ToColor32(GetColor());
    vertices->Clear();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
        {
            // The piece between the inner lines on both axes is the centre; without it eight quads
            // remain.
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            ImageQuads::Add(vertices, {edges[x].x, edges[y].y}, {edges[x + 1].x, edges[y + 1].y}, color, {uvs[x].x, uvs[y].y},
                            {uvs[x + 1].x, uvs[y + 1].y});
        }
}

// Needs an active sprite. It tries one quad with a repeating texture first, and otherwise counts
// the tiles, enlarges them if the mesh would grow too big, and adds the centre tiles, the border
// strips and the corners.
void Image::BuildTiledMesh(VertexHelper* vertices)
{
    TE::Sprite* sprite = GetActiveSprite();
    const Vector4 outer = SpriteDataUtility::GetOuterUV(sprite);
    const Vector4 inner = SpriteDataUtility::GetInnerUV(sprite);
    const Vector4 border = sprite->GetBorder();
    const TE::Rect spriteRect = sprite->GetRect();
    const float pixelsPerUnit = GetPixelsPerUnit();
    // One tile is the part of the sprite inside its borders, in canvas units.
    float tileWidth = (spriteRect.width - border.x - border.z) / pixelsPerUnit;
    float tileHeight = (spriteRect.height - border.y - border.w) / pixelsPerUnit;

    const TE::Rect r = GetSnappedRect();
    const Vector4 a = AdjustBorders(border / pixelsPerUnit, r);
    const Vector2 uvMin{inner.x, inner.y}, uvMax{inner.z, inner.w};
    // These bounds are measured from the rect's lower-left corner; `origin` is added only when a
    // quad is placed.
    const float xMin = a.x, xMax = r.width - a.z, yMin = a.y, yMax = r.height - a.w;
    const Vector2 origin{r.x, r.y};
    const TE::Color32 color = TE::ToColor32(GetColor());

    vertices->Clear();
    // Borders that take up the whole sprite leave no tile size, so a single tile is stretched over
    // the span.
    if (tileWidth <= 0.0f)
        tileWidth = xMax - xMin;
    if (tileHeight <= 0.0f)
        tileHeight = yMax - yMin;

    const bool bordered = GetHasBorder();
    TE::Texture2D* texture = sprite->GetTexture();
    const bool textureRepeats = texture != nullptr && texture->GetWrapMode() == TE::TextureWrapMode::Repeat;
    // A repeating texture can tile by itself, but only if the sprite is not packed: wrapping would
    // otherwise run over the rest of the shared texture. A border rules it out too, as only the
    // inner part may repeat.
    if (!bordered && !sprite->GetPacked() && textureRepeats)
    {
        if (m_FillCenter)
        {
            // A span of 250 with tiles of 100 gives 2.5 repeats, so a UV range of 0 to 1 becomes 0
            // to 2.5 on one quad.
            const Vector2 repeats{(xMax - xMin) / tileWidth, (yMax - yMin) / tileHeight};
            ImageQuads::Add(vertices, Vector2{xMin, yMin} + origin, Vector2{xMax, yMax} + origin, color, uvMin * repeats, uvMax * repeats);
        }
        return;
    }
    if (!m_FillCenter && !bordered)
        return;

    // A span or tile of 0 or less (borders that fill the rect) makes no tiles on that axis.
    double across = TileCount(xMax - xMin, tileWidth);
    double up = TileCount(yMax - yMin, tileHeight);
    // Four vertices a piece, with the border as two more tiles on each axis. For 10 by 5 tiles a
    // bordered, filled mesh needs 12 * 7 * 4 = 336 and the border alone 17 * 2 * 4 = 136.
    const double estimate = m_FillCenter ? (bordered ? (across + 2.0) * (up + 2.0) * 4.0 : across * up * 4.0) : (across + up + 2.0) * 2.0 * 4.0;
    if (estimate > 65000.0)
    {
        LogTooManyTiles(this);
        FitCounts(across, up, bordered, !m_FillCenter);
        // Fewer tiles must still cover the span, so each one grows: 40,000 units cut from 400
        // tiles to 254 make tiles of about 157.5 instead of 100. The test also keeps a count of 0
        // out of the division.
        if (across > 0.0)
            tileWidth = static_cast<float>((xMax - xMin) / across);
        if (up > 0.0)
            tileHeight = static_cast<float>((yMax - yMin) / up);
    }
    const int64_t columns = ToCount(across), rows = ToCount(up);

    float x1, x2, y1, y2, rightUV, topUV;
    if (m_FillCenter)
        for (int64_t j = 0; j < rows; ++j)
        {
            // The row's edges and upper UV hold for all its columns, so they are computed once
            // outside the inner loop.
            TileEnd(yMin, tileHeight, j, yMax, uvMin.y, uvMax.y, y1, y2, topUV);
            for (int64_t i = 0; i < columns; ++i)
            {
                TileEnd(xMin, tileWidth, i, xMax, uvMin.x, uvMax.x, x1, x2, rightUV);
                ImageQuads::Add(vertices, Vector2{x1, y1} + origin, Vector2{x2, y2} + origin, color, uvMin, {rightUV, topUV});
            }
        }
    if (!bordered)
        return;
    for (int64_t j = 0; j < rows; ++j)
    {
        // The side strips use the same TileEnd values as the centre rows, so they line up with
        // them and the last one is cut at the same height. Across, they take the UV between the
        // outer and inner edge and do not repeat.
        TileEnd(yMin, tileHeight, j, yMax, uvMin.y, uvMax.y, y1, y2, topUV);
        ImageQuads::Add(vertices, Vector2{0.0f, y1} + origin, Vector2{xMin, y2} + origin, color, {outer.x, uvMin.y}, {uvMin.x, topUV});
        ImageQuads::Add(vertices, Vector2{xMax, y1} + origin, Vector2{r.width, y2} + origin, color, {uvMax.x, uvMin.y}, {outer.z, topUV});
    }
    for (int64_t i = 0; i < columns; ++i)
    {
        TileEnd(xMin, tileWidth, i, xMax, uvMin.x, uvMax.x, x1, x2, rightUV);
        ImageQuads::Add(vertices, Vector2{x1, 0.0f} + origin, Vector2{x2, yMin} + origin, color, {uvMin.x, outer.y}, {rightUV, uvMin.y});
        ImageQuads::Add(vertices, Vector2{x1, yMax} + origin, Vector2{x2, r.height} + origin, color, {uvMin.x, uvMax.y}, {rightUV, outer.w});
    }
    // The four corners are drawn once each and do not depend on the tile counts, so they remain
    // when the borders leave no room for tiles.
    ImageQuads::Add(vertices, Vector2{0.0f, 0.0f} + origin, Vector2{xMin, yMin} + origin, color, {outer.x, outer.y}, {uvMin.x, uvMin.y});
    ImageQuads::Add(vertices, Vector2{xMax, 0.0f} + origin, Vector2{r.width, yMin} + origin, color, {uvMax.x, outer.y}, {outer.z, uvMin.y});
    ImageQuads::Add(vertices, Vector2{0.0f, yMax} + origin, Vector2{xMin, r.height} + origin, color, {outer.x, uvMax.y}, {uvMin.x, outer.w});
    ImageQuads::Add(vertices, Vector2{xMax, yMax} + origin, Vector2{r.width, r.height} + origin, color, {uvMax.x, uvMax.y}, {outer.z, outer.w});
}
} // namespace CanvasUI
