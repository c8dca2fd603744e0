/*
 * Turns a sprite's shape, rectangles and colour into quads appended to three parallel lists of
 * positions, texture points and colours. FillSprite wraps the lists in a Writer and passes it to
 * the routine for the shape's type; the sliced and advanced fills fall back to the simple one when
 * the scaled border is zero. The simple and filled fills take texture edges from the rectangle
 * passed in, while the sliced, tiled and advanced ones read the shape's own texture rectangles and
 * apply the flip themselves. Once the position list reaches the cap, the Writer adds no further
 * quads.
 */
#include "Scripts/Kits/Oxbel/widgets/SpriteGeometry.h"

#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"

#include <cmath>

namespace Oxbel
{
namespace
{
using TE::Mathf;
using TE::Vector2;

// A draw call takes fewer vertices than this: a run of tiles stops there rather than build what
// the panel refuses (and a tile too small against its rectangle's magnitude loops no further).
constexpr int32_t kVertexCap = 65000;

float Lerp(float a, float b, float t)
{
    return Mathf::Lerp(a, b, t);
}

TE::Color Times(TE::Color a, TE::Color b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

TE::Color LerpColor(TE::Color a, TE::Color b, float t)
{
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

bool HorizontallyFlipped(int32_t flip)
{
    return flip == int32_t(SpriteFlip::Horizontally) || flip == int32_t(SpriteFlip::Both);
}

bool VerticallyFlipped(int32_t flip)
{
    return flip == int32_t(SpriteFlip::Vertically) || flip == int32_t(SpriteFlip::Both);
}

TE::Vector4 Scaled(TE::Vector4 v, float s)
{
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}

bool IsZero(TE::Vector4 v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f;
}

// Keeps the three lists in step: a quad is four positions, then four texture points and four
// colours. Only Positions and Points test the cap themselves, so a caller of Positions must stop
// when it returns false; adding texture points or colours after that would leave the lists at
// different lengths. The shape is held by reference and must outlive the Writer.
class Writer
{
public:
    Writer(const SpriteShape& shape, SpriteBuffers out, TE::Color c) : m_Shape(shape), m_Out(out), m_Colour(c) {}

    // Counts the vertices that were in the list before this sprite too. The test precedes a whole
    // quad: at 64996 one more fits and brings the count to 65000, and the next is refused.
    bool Full() const { return m_Out.verts->Count() >= kVertexCap; }

    // Quad(x0..x1, y0..y1, s0..s1, t0..t1) in the plain colour; false once the cap is reached.
    bool Quad(float x0, float x1, float y0, float y1, float s0, float s1, float t0, float t1)
    {
        if (!Positions(x0, x1, y0, y1))
            return false;
        TexCoords(s0, s1, t0, t1);
        Colours();
        return true;
    }
    bool Positions(float x0, float x1, float y0, float y1)
    {
        if (Full())
            return false;
        m_Out.verts->Add({x0, y0, 0});
        m_Out.verts->Add({x0, y1, 0});
        m_Out.verts->Add({x1, y1, 0});
        m_Out.verts->Add({x1, y0, 0});
        return true;
    }
    void TexCoords(float s0, float s1, float t0, float t1)
    {
        m_Out.uvs->Add({s0, t0});
        m_Out.uvs->Add({s0, t1});
        m_Out.uvs->Add({s1, t1});
        m_Out.uvs->Add({s1, t0});
    }
    void Colours()
    {
        for (int i = 0; i < 4; ++i)
            m_Out.cols->Add(m_Colour);
    }
    // The gradient's colour of each vertex by its row of the sliced grid.
    void GradientColours(int32_t r0, int32_t r1, int32_t r2, int32_t r3)
    {
        // Rows come in vertex order, so a cell between rows y and y + 1 passes y, y + 1, y + 1, y.
        for (int32_t row : {r0, r1, r2, r3})
            m_Out.cols->Add(GradientColour(row));
    }
    void Points(const Vector2* p, const Vector2* t)
    {
        if (Full())
            return;
        for (int i = 0; i < 4; ++i)
        {
            m_Out.verts->Add({p[i].x, p[i].y, 0});
            m_Out.uvs->Add(t[i]);
        }
        Colours();
    }

private:
    TE::Color GradientColour(int32_t row) const
    {
        const TE::Vector4 br = Scaled(m_Shape.border, m_Shape.pixelSize);
        // The simple quad passes rows 1 and 2 for its bottom and top. Without this branch a simple
        // sprite that has a border would show the border lines' blended colours at its outer
        // edges.
        if (m_Shape.type == int32_t(SpriteType::Simple) || IsZero(br))
            return Times(m_Colour, row < 2 ? m_Shape.gradientBottom : m_Shape.gradientTop);
        // A widget of no height has no rows between the borders.
        const float height = m_Shape.height > 0 ? float(m_Shape.height) : 0.0f;
        // The blend follows the border's share of the height: a bottom border of 20 on a height of
        // 100 puts row 1 a fifth of the way from the bottom colour to the top one. Row 2 measures
        // down from the top, hence the swapped colours.
        switch (row)
        {
        case 0: return Times(m_Colour, m_Shape.gradientBottom);
        case 1: return Times(m_Colour, LerpColor(m_Shape.gradientBottom, m_Shape.gradientTop, height > 0 ? br.y / height : 0.0f));
        case 2: return Times(m_Colour, LerpColor(m_Shape.gradientTop, m_Shape.gradientBottom, height > 0 ? br.w / height : 0.0f));
        default: return Times(m_Colour, m_Shape.gradientTop);
        }
    }

    const SpriteShape& m_Shape;
    SpriteBuffers m_Out;
    TE::Color m_Colour;
};

void SimpleFill(const SpriteShape& shape, TE::Vector4 v, TE::Vector4 u, Writer& out)
{
    if (!out.Positions(v.x, v.z, v.y, v.w))
        return;
    out.TexCoords(u.x, u.z, u.y, u.w);
    if (shape.applyGradient)
        out.GradientColours(1, 2, 2, 1);
    else
        out.Colours();
}

// The sliced grid's four columns and rows, flips included.
void SliceGrid(const SpriteShape& shape, TE::Vector4 v, TE::Vector4 br, Vector2* P, Vector2* T)
{
    // The arrays hold grid lines, not corners: P[i].x is column line i and P[i].y is row line i,
    // with T alongside. From 0 to 100 with a left border of 10 and a right one of 20, the columns
    // are 0, 10, 80 and 100.
    P[0] = {v.x, v.y};
    P[3] = {v.z, v.w};
    const TE::Rect& o = shape.outerUV;
    const TE::Rect& i = shape.innerUV;
    if (!HorizontallyFlipped(shape.flip))
    {
        P[1].x = P[0].x + br.x;
        P[2].x = P[3].x - br.z;
        T[0].x = o.x, T[1].x = i.x, T[2].x = i.GetXMax(), T[3].x = o.GetXMax();
    }
    else
    {
        // Mirroring swaps the border widths along with the texture edges, so the example's columns
        // become 0, 20, 90 and 100. Swapping the texture alone would stretch one border's image
        // over the other's width.
        P[1].x = P[0].x + br.z;
        P[2].x = P[3].x - br.x;
        T[0].x = o.GetXMax(), T[1].x = i.GetXMax(), T[2].x = i.x, T[3].x = o.x;
    }
    if (!VerticallyFlipped(shape.flip))
    {
        P[1].y = P[0].y + br.y;
        P[2].y = P[3].y - br.w;
        T[0].y = o.y, T[1].y = i.y, T[2].y = i.GetYMax(), T[3].y = o.GetYMax();
    }
    else
    {
        P[1].y = P[0].y + br.w;
        P[2].y = P[3].y - br.y;
        T[0].y = o.GetYMax(), T[1].y = i.GetYMax(), T[2].y = i.y, T[3].y = o.y;
    }
}

void SlicedFill(const SpriteShape& shape, TE::Vector4 v, TE::Vector4 u, Writer& out, Vector2* P, Vector2* T)
{
    const TE::Vector4 br = Scaled(shape.border, shape.pixelSize);
    if (IsZero(br))
    {
        SimpleFill(shape, v, u, out);
        return;
    }
    SliceGrid(shape, v, br, P, T);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
        {
            if (x == 1 && y == 1 && shape.centerType == int32_t(AdvancedType::Invisible))
                continue;
            if (!out.Positions(P[x].x, P[x + 1].x, P[y].y, P[y + 1].y))
                return;
            out.TexCoords(T[x].x, T[x + 1].x, T[y].y, T[y + 1].y);
            if (shape.applyGradient)
                out.GradientColours(y, y + 1, y + 1, y);
            else
                out.Colours();
        }
}

void TiledFill(const SpriteShape& shape, TE::Vector4 v, Writer& out)
{
    if (!shape.hasTexture)
        return;
    // One tile is the inner rectangle at its image size: 0.25 of a texture 256 pixels wide, at
    // pixel size 1, gives tiles 64 wide.
    const Vector2 size{shape.innerUV.width * float(shape.textureWidth) * shape.pixelSize,
                       shape.innerUV.height * float(shape.textureHeight) * shape.pixelSize};
    // (NaN is no size either.)
    if (!(size.x >= 2.0f) || !(size.y >= 2.0f))
        return;
    const TE::Vector4 p = Scaled(shape.padding, shape.pixelSize);
    const TE::Rect& inner = shape.innerUV;
    const bool hFlip = HorizontallyFlipped(shape.flip), vFlip = VerticallyFlipped(shape.flip);
    // A flip mirrors each tile in place and swaps the padding on its two sides; the tiles
    // themselves still run left to right and bottom to top.
    const float s0 = hFlip ? inner.GetXMax() : inner.x, s1 = hFlip ? inner.x : inner.GetXMax();
    const float beforeTile = hFlip ? p.z : p.x, afterTile = hFlip ? p.x : p.z;
    const float t0 = vFlip ? inner.GetYMax() : inner.y, t1 = vFlip ? inner.y : inner.GetYMax();
    const float beforeRow = vFlip ? p.w : p.y, afterRow = vFlip ? p.y : p.w;
    // (A rectangle empty across draws no tile in any row: nothing to walk.)
    if (!(v.y < v.w) || !(v.x < v.z))
        return;
    float y = v.y;
    do
    {
        const float ty0 = y + beforeRow;
        float ty1 = ty0 + size.y, tt1 = t1;
        if (ty1 > v.w)
        {
            // The last row is cropped, not squeezed. With tiles 64 high, no padding and a top edge
            // of 100, the second row starts at 64 and shows 36 / 64 = 0.5625 of the image's
            // height.
            tt1 = Lerp(t0, t1, (v.w - ty0) / size.y);
            ty1 = v.w;
        }
        {
            float x = v.x;
            do
            {
                const float tx0 = x + beforeTile;
                float tx1 = tx0 + size.x, ts1 = s1;
                if (tx1 > v.z)
                {
                    ts1 = Lerp(s0, s1, (v.z - tx0) / size.x);
                    tx1 = v.z;
                }
                if (!out.Quad(tx0, tx1, ty0, ty1, s0, ts1, t0, tt1))
                    return;
                x = tx0 + size.x + afterTile;
            } while (x < v.z);
        }
        y = ty0 + size.y + afterRow;
    } while (y < v.w && !out.Full());
}

// The quad's four positions and texture points over the fractions (fx0..fx1, fy0..fy1).
void Part(TE::Vector4 v, TE::Vector4 u, float fx0, float fx1, float fy0, float fy1, Vector2* P, Vector2* T)
{
    // Positions and texture points are split at the same fractions, so the image does not shift.
    // The order written here is what RadialCut's corner numbers refer to: 0 bottom-left, 1
    // top-left, 2 top-right, 3 bottom-right.
    P[0].x = P[1].x = Lerp(v.x, v.z, fx0);
    P[2].x = P[3].x = Lerp(v.x, v.z, fx1);
    P[0].y = P[3].y = Lerp(v.y, v.w, fy0);
    P[1].y = P[2].y = Lerp(v.y, v.w, fy1);
    T[0].x = T[1].x = Lerp(u.x, u.z, fx0);
    T[2].x = T[3].x = Lerp(u.x, u.z, fx1);
    T[0].y = T[3].y = Lerp(u.y, u.w, fy0);
    T[1].y = T[2].y = Lerp(u.y, u.w, fy1);
}

void FilledFill(const SpriteShape& shape, TE::Vector4 v, TE::Vector4 u, Writer& out, Vector2* P, Vector2* T)
{
    const float f = shape.fillAmount;
    // The negated test makes a NaN amount draw nothing as well.
    if (!(f >= 0.001f))
        return;
    const int32_t direction = shape.fillDirection;
    if (direction == int32_t(FillDirection::Horizontal))
    {
        // Both rectangles shrink by the same share, which crops the image instead of squeezing it.
        // From 0 to 100 at 0.25, the plain fill keeps 0 to 25 and the inverted one 75 to 100.
        if (shape.invert)
        {
            v.x = v.z - f * (v.z - v.x);
            u.x = u.z - f * (u.z - u.x);
        }
        else
        {
            v.z = v.x + f * (v.z - v.x);
            u.z = u.x + f * (u.z - u.x);
        }
    }
    else if (direction == int32_t(FillDirection::Vertical))
    {
        if (shape.invert)
        {
            v.y = v.w - f * (v.w - v.y);
            u.y = u.w - f * (u.w - u.y);
        }
        else
        {
            v.w = v.y + f * (v.w - v.y);
            u.w = u.y + f * (u.w - u.y);
        }
    }
    P[0] = {v.x, v.y}, P[1] = {v.x, v.w}, P[2] = {v.z, v.w}, P[3] = {v.z, v.y};
    T[0] = {u.x, u.y}, T[1] = {u.x, u.w}, T[2] = {u.z, u.w}, T[3] = {u.z, u.y};
    const bool radial = direction == int32_t(FillDirection::Radial90) || direction == int32_t(FillDirection::Radial180) ||
                        direction == int32_t(FillDirection::Radial360);
    if (f >= 1.0f || !radial)
    {
        out.Points(P, T);
        return;
    }
    if (direction == int32_t(FillDirection::Radial90))
    {
        if (RadialCut(P, T, f, shape.invert, 0))
            out.Points(P, T);
        return;
    }
    if (direction == int32_t(FillDirection::Radial180))
    {
        for (int32_t side = 0; side < 2; ++side)
        {
            // Both halves pivot on the middle of the bottom edge, which is point 3 of the left
            // half and point 0 of the right. The points are rebuilt for each half because
            // RadialCut edits them in place.
            Part(v, u, side == 0 ? 0.0f : 0.5f, side == 0 ? 0.5f : 1.0f, 0.0f, 1.0f, P, T);
            // Each half covers half of the amount: at 0.25 the left gets 0.5 and the right -0.5,
            // which clamps to 0 and draws nothing. Inverting makes the right half fill first.
            const float amount = 2.0f * f - float(shape.invert ? 1 - side : side);
            if (RadialCut(P, T, Mathf::Clamp01(amount), !shape.invert, OxbelMath::RepeatIndex(side + 3, 4)))
                out.Points(P, T);
        }
        return;
    }
    for (int32_t corner = 0; corner < 4; ++corner)
    {
        const bool left = corner < 2, bottom = corner == 0 || corner == 3;
        Part(v, u, left ? 0.0f : 0.5f, left ? 0.5f : 1.0f, bottom ? 0.0f : 0.5f, bottom ? 0.5f : 1.0f, P, T);
        // The quarter's own point that lies at the centre of the whole rectangle: the bottom-left
        // quarter, corner 0, pivots on its top-right point, 2.
        const int32_t k = OxbelMath::RepeatIndex(corner + 2, 4);
        // k also sets the filling order. Inverted, the quarters fill clockwise from the top right:
        // at 0.3 that one gets 1.2, clamped to 1, the bottom-right one 0.2 and the other two
        // nothing. Otherwise they fill anticlockwise from the top left.
        const float amount = shape.invert ? 4.0f * f - float(k) : 4.0f * f - float(3 - k);
        if (RadialCut(P, T, Mathf::Clamp01(amount), shape.invert, k))
            out.Points(P, T);
    }
}

void AdvancedFill(const SpriteShape& shape, TE::Vector4 v, TE::Vector4 u, Writer& out, Vector2* P, Vector2* T)
{
    if (!shape.hasTexture)
        return;
    const TE::Vector4 br = Scaled(shape.border, shape.pixelSize);
    if (IsZero(br))
    {
        SimpleFill(shape, v, u, out);
        return;
    }
    // The tile size is also the step of the loops below and the divisor for a cropped tile, so the
    // floor of 1 keeps a zero step from stacking quads on one spot until the cap.
    Vector2 tile{shape.innerUV.width * float(shape.textureWidth) * shape.pixelSize,
                 shape.innerUV.height * float(shape.textureHeight) * shape.pixelSize};
    // (Below 1, or NaN, a tile is 1 unit.)
    if (!(tile.x >= 1.0f))
        tile.x = 1.0f;
    if (!(tile.y >= 1.0f))
        tile.y = 1.0f;
    SliceGrid(shape, v, br, P, T);
    auto cell = [&](int x, int y) { return out.Quad(P[x].x, P[x + 1].x, P[y].y, P[y + 1].y, T[x].x, T[x + 1].x, T[y].y, T[y + 1].y); };
    auto runAlongX = [&](int y) {
        // Repeats the inner texture columns between the borders while the row keeps its full
        // border height. When the borders meet or overlap, P[1].x is not below P[2].x and the run
        // draws nothing.
        for (float x0 = P[1].x; x0 < P[2].x; x0 += tile.x)
        {
            float x1 = x0 + tile.x, s1 = T[2].x;
            if (x1 > P[2].x)
            {
                s1 = Lerp(T[1].x, T[2].x, (P[2].x - x0) / tile.x);
                x1 = P[2].x;
            }
            if (!out.Quad(x0, x1, P[y].y, P[y + 1].y, T[1].x, s1, T[y].y, T[y + 1].y))
                return;
        }
    };
    auto runAlongY = [&](int x) {
        for (float y0 = P[1].y; y0 < P[2].y; y0 += tile.y)
        {
            float y1 = y0 + tile.y, t1 = T[2].y;
            if (y1 > P[2].y)
            {
                t1 = Lerp(T[1].y, T[2].y, (P[2].y - y0) / tile.y);
                y1 = P[2].y;
            }
            if (!out.Quad(P[x].x, P[x + 1].x, y0, y1, T[x].x, T[x + 1].x, T[1].y, t1))
                return;
        }
    };
    auto tiledCentre = [&] {
        // A centre without width would otherwise walk its rows without adding a quad, and the cap
        // could not end the loop.
        if (!(P[1].x < P[2].x))
            return;
        for (float y0 = P[1].y; y0 < P[2].y && !out.Full(); y0 += tile.y)
        {
            float y1 = y0 + tile.y, t1 = T[2].y;
            if (y1 > P[2].y)
            {
                t1 = Lerp(T[1].y, T[2].y, (P[2].y - y0) / tile.y);
                y1 = P[2].y;
            }
            for (float x0 = P[1].x; x0 < P[2].x; x0 += tile.x)
            {
                float x1 = x0 + tile.x, s1 = T[2].x;
                if (x1 > P[2].x)
                {
                    s1 = Lerp(T[1].x, T[2].x, (P[2].x - x0) / tile.x);
                    x1 = P[2].x;
                }
                if (!out.Quad(x0, x1, y0, y1, T[1].x, s1, T[1].y, t1))
                    return;
            }
        }
    };
    constexpr int32_t kInvisible = int32_t(AdvancedType::Invisible), kSliced = int32_t(AdvancedType::Sliced),
                      kTiled = int32_t(AdvancedType::Tiled);
    // Entry 1 of both tables is a filler and is not read: the middle row and column are handled by
    // the branches that consult the other table or centerType.
    const int32_t rowType[3] = {shape.bottomType, 0, shape.topType};
    const int32_t columnType[3] = {shape.leftType, 0, shape.rightType};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
        {
            // A corner cell belongs to two edges and is drawn only when neither is Invisible. It
            // is a single cell even where those edges are tiled.
            if (x == 1 && y == 1)
            {
                if (shape.centerType == kSliced)
                    cell(x, y);
                else if (shape.centerType == kTiled)
                    tiledCentre();
            }
            else if (x == 1)
            {
                if (rowType[y] == kTiled)
                    runAlongX(y);
                else if (rowType[y] != kInvisible)
                    cell(x, y);
            }
            else if (y == 1)
            {
                if (columnType[x] == kTiled)
                    runAlongY(x);
                else if (columnType[x] != kInvisible)
                    cell(x, y);
            }
            else if (rowType[y] != kInvisible && columnType[x] != kInvisible)
                cell(x, y);
        }
}
} // namespace

TE::Vector4 DrawingUVs(TE::Rect o, int32_t flip)
{
    // Swapped edges give a rectangle that runs backwards: x from 0.2 to 0.6 becomes 0.6 to 0.2.
    // Interpolating across it mirrors the image, so the simple and filled fills need no flip test
    // of their own.
    switch (flip)
    {
    case int32_t(SpriteFlip::Horizontally): return {o.GetXMax(), o.y, o.x, o.GetYMax()};
    case int32_t(SpriteFlip::Vertically): return {o.x, o.GetYMax(), o.GetXMax(), o.y};
    case int32_t(SpriteFlip::Both): return {o.GetXMax(), o.GetYMax(), o.x, o.y};
    default: return {o.x, o.y, o.GetXMax(), o.GetYMax()};
    }
}

void FillSprite(const SpriteShape& shape, TE::Vector4 v, TE::Vector4 u, TE::Color c, SpriteBuffers out, Vector2* P, Vector2* T)
{
    // The Writer copies the list pointers, so quads land after whatever the caller's lists already
    // hold. P and T carry no input: the fills that use them write them before reading.
    Writer writer(shape, out, c);
    switch (shape.type)
    {
    case int32_t(SpriteType::Simple): SimpleFill(shape, v, u, writer); break;
    case int32_t(SpriteType::Sliced): SlicedFill(shape, v, u, writer, P, T); break;
    case int32_t(SpriteType::Tiled): TiledFill(shape, v, writer); break;
    case int32_t(SpriteType::Filled): FilledFill(shape, v, u, writer, P, T); break;
    case int32_t(SpriteType::Advanced): AdvancedFill(shape, v, u, writer, P, T); break;
    default: break;
    }
}

bool RadialCut(Vector2* xy, Vector2* uv, float fill, bool invert, int32_t corner)
{
    // On false the points are left uncut, so the caller has to skip drawing them.
    if (!(fill >= 0.001f))
        return false;
    // Stepping to the next point is a vertical move from an even corner and a horizontal one from
    // an odd corner. Toggling here makes the caller's invert mean a clockwise sweep about
    // whichever corner is the pivot.
    if ((corner & 1) == 1)
        invert = !invert;
    // An inverted full sweep goes on instead: its angle becomes 0 and the cut leaves the points
    // where they were.
    if (!invert && fill > 0.999f)
        return true;
    // The angle is measured from the horizontal edge at the pivot. The inverted cut keeps the part
    // beyond the ray, so a fill of 0.25 puts the ray at 0.75 of a quarter turn, 67.5 degrees.
    float angle = Mathf::Clamp01(fill);
    if (invert)
        angle = 1.0f - angle;
    angle *= 1.5707964f;
    const float cos = std::cos(angle), sin = std::sin(angle);
    RadialCut(xy, cos, sin, invert, corner);
    RadialCut(uv, cos, sin, invert, corner);
    return true;
}

// Moves points so that the quad ends on a ray from the pivot point. Dividing by the larger of
// cosine and sine carries the ray to the quad's far edge, in fractions of width and height, so
// half a sweep meets the opposite corner whatever the quad's proportions.
void RadialCut(Vector2* a, float cos, float sin, bool invert, int32_t corner)
{
    const int32_t i0 = OxbelMath::RepeatIndex(corner, 4);
    const int32_t i1 = OxbelMath::RepeatIndex(corner + 1, 4);
    const int32_t i2 = OxbelMath::RepeatIndex(corner + 2, 4);
    const int32_t i3 = OxbelMath::RepeatIndex(corner + 3, 4);
    if ((corner & 1) == 1)
    {
        if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                a[i1].x = Lerp(a[i0].x, a[i2].x, cos);
                a[i2].x = a[i1].x;
            }
        }
        else if (cos > sin)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                a[i2].y = Lerp(a[i0].y, a[i2].y, sin);
                a[i3].y = a[i2].y;
            }
        }
        else
            cos = sin = 1.0f;
        // Reads the axis of a[i2] that the steps above left alone: they change its x only when
        // inverted and its y only when not. Mixing the two would measure from an edge that is
        // already cut.
        if (!invert)
            a[i3].x = Lerp(a[i0].x, a[i2].x, cos);
        else
            a[i1].y = Lerp(a[i0].y, a[i2].y, sin);
    }
    else
    {
        if (cos > sin)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                // On a unit square with corner 0 and a fill of 0.25, the sine becomes 0.383 /
                // 0.924 = 0.414. Points 1 and 2 both end at (1, 0.414), so the quad collapses to a
                // triangle along the bottom edge but still has four vertices.
                a[i1].y = Lerp(a[i0].y, a[i2].y, sin);
                a[i2].y = a[i1].y;
            }
        }
        else if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                // The inverted counterpart at 0.25 has a cosine of 0.414: points 2 and 3 meet at
                // (0.414, 1), leaving a triangle along the left edge.
                a[i2].x = Lerp(a[i0].x, a[i2].x, cos);
                a[i3].x = a[i2].x;
            }
        }
        else
            cos = sin = 1.0f;
        if (invert)
            a[i3].y = Lerp(a[i0].y, a[i2].y, sin);
        else
            a[i1].x = Lerp(a[i0].x, a[i2].x, cos);
    }
}
} // namespace Oxbel
