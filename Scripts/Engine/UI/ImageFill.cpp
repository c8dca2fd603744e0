// The image's filled mesh: a linear cut along one axis, or a radial one around a corner (90
// degrees), the middle of a side (180) or the centre (360), each radial quarter one quad whose
// corners the cut moves.
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/ImageQuads.h"

#include <cmath>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using TE::Mathf;
using TE::Vector2;
using TE::Vector3;
using TE::Vector4;
using Corners = Vector3[4];

namespace
{
// A quarter turn in radians: CutRadial multiplies its 0..1 share of one quarter by it to get the
// angle of the cut.
constexpr float kHalfPi = 1.5707964f;

// Moves the corners of the quad for a cut through `corner` at the angle whose cosine and sine
// are given; `invert` cuts from the other edge.
void CutQuadCorners(Corners& p, float cs, float sn, bool invert, int32_t corner)
{
    // Corner numbers are array indices, in the order Box fills them. Radial90 passes the fill
    // origin through unchanged, so an origin of 4 raises here once CutRadial gets as far as
    // cutting.
    if (corner < 0 || corner > 3)
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), nullptr);
    // i0 is the pivot of the cut and never moves; i2 lies diagonally opposite and supplies the far
    // x and y for each Lerp.
    const int32_t i0 = corner, i1 = (corner + 1) % 4, i2 = (corner + 2) % 4, i3 = (corner + 3) % 4;
    // The angle is measured from the horizontal side at the pivot. Without `invert` the part
    // between that side and the ray stays, with it the part between the ray and the vertical side.
    // Odd corners have their horizontal neighbour at i1 and even ones at i3, hence the two
    // mirrored branches.
    if ((corner & 1) == 1)
    {
        if (sn > cs)
        {
            // Dividing by the larger of the two moves the ray's end from the unit circle to the
            // box's edge. At 60 degrees the cosine 0.5 over the sine 0.866 gives 0.577, so the ray
            // meets the far horizontal side 57.7% of the way along.
            cs /= sn;
            sn = 1.0f;
            if (invert)
            {
                p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, cs);
                p[i2].x = p[i1].x;
            }
        }
        else if (cs > sn)
        {
            sn /= cs;
            cs = 1.0f;
            if (!invert)
            {
                p[i2].y = Mathf::Lerp(p[i0].y, p[i2].y, sn);
                p[i3].y = p[i2].y;
            }
        }
        else
            cs = sn = 1.0f;
        if (!invert)
            p[i3].x = Mathf::Lerp(p[i0].x, p[i2].x, cs);
        else
            p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, sn);
        return;
    }
    if (cs > sn)
    {
        sn /= cs;
        cs = 1.0f;
        if (!invert)
        {
            // For corner 0 at 30 degrees, i1 and i2 both drop to 57.7% of the height, and the last
            // step moves i1 to the far side, onto i2. The quad folds into a triangle but keeps its
            // four vertices.
            p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, sn);
            p[i2].y = p[i1].y;
        }
    }
    else if (sn > cs)
    {
        cs /= sn;
        sn = 1.0f;
        if (invert)
        {
            p[i2].x = Mathf::Lerp(p[i0].x, p[i2].x, cs);
            p[i3].x = p[i2].x;
        }
    }
    else
        cs = sn = 1.0f;
    if (invert)
        p[i3].y = Mathf::Lerp(p[i0].y, p[i2].y, sn);
    else
        p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, cs);
}

// Whether anything of the quad stays; cuts its positions and UVs alike.
bool CutRadial(Corners& positions, Corners& uvs, float amount, bool invert, int32_t corner)
{
    if (amount < 0.001f)
        return false;
    // Neighbouring corners are mirror images, so the same direction of rotation starts from the
    // horizontal side at one and from the vertical side at the next. Flipping here lets the
    // callers pass plain clockwise for every corner.
    if (corner % 2 != 0)
        invert = !invert;
    if (!invert && amount > 0.999f)
        return true;
    float angle = Mathf::Clamp01(amount);
    // The inverted cut keeps what lies beyond the ray, so the angle is the share left out: an
    // amount of 0.25 cuts at 67.5 degrees and keeps the 22.5 up to the vertical side.
    if (invert)
        angle = 1.0f - angle;
    angle *= kHalfPi;
    const float cs = std::cos(angle), sn = std::sin(angle);
    // The cosine and sine go in by value, so both calls start from the same pair and the texture
    // is cut at the same fractions as the shape.
    CutQuadCorners(positions, cs, sn, invert, corner);
    CutQuadCorners(uvs, cs, sn, invert, corner);
    return true;
}

// The origin plus a small step, wrapping as script arithmetic does: the origin is not range checked.
int32_t Offset(int32_t origin, int32_t step)
{
    return static_cast<int32_t>(static_cast<uint32_t>(origin) + static_cast<uint32_t>(step));
}

// The whole box, corners exact.
void Box(Corners& corners, Vector4 box)
{
    corners[0] = {box.x, box.y, 0.0f};
    corners[1] = {box.x, box.w, 0.0f};
    corners[2] = {box.z, box.w, 0.0f};
    corners[3] = {box.z, box.y, 0.0f};
}

// The part of the box (x0, y0)-(x1, y1) between the fractions fx and fy of each axis.
void SubBox(Corners& corners, Vector4 box, Vector2 fx, Vector2 fy)
{
    const float left = Mathf::Lerp(box.x, box.z, fx.x), right = Mathf::Lerp(box.x, box.z, fx.y);
    const float bottom = Mathf::Lerp(box.y, box.w, fy.x), top = Mathf::Lerp(box.y, box.w, fy.y);
    corners[0] = {left, bottom, 0.0f};
    corners[1] = {left, top, 0.0f};
    corners[2] = {right, top, 0.0f};
    corners[3] = {right, bottom, 0.0f};
}
} // namespace

void Image::BuildFilledMesh(VertexHelper* vertices, bool fit)
{
    // Clearing comes before the early return, so an image with nothing filled ends with an empty
    // mesh, not its previous one.
    vertices->Clear();
    if (m_FillAmount < 0.001f)
        return;
    Vector4 v = DrawingCorners(fit);
    TE::Sprite* sprite = GetActiveSprite();
    Vector4 t = IsAlive(sprite) ? TE::Sprites::SpriteDataUtility::GetOuterUV(sprite) : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    const TE::Color32 color = TE::ToColor32(GetColor());

    if (m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
    {
        // The axis's low and high ends: x for horizontal, y for vertical.
        const bool horizontal = m_FillMethod == FillMethod::Horizontal;
        // These are references into v and t, so the writes below change the boxes that Box reads
        // afterwards.
        float& low = horizontal ? v.x : v.y;
        float& high = horizontal ? v.z : v.w;
        float& uvLow = horizontal ? t.x : t.y;
        float& uvHigh = horizontal ? t.z : t.w;
        const float uvSpan = (uvHigh - uvLow) * m_FillAmount, span = (high - low) * m_FillAmount;
        // Origin 1 keeps the high end, any other value the low end. With x from 10 to 110 and an
        // amount of 0.25, origin 0 draws 10 to 35 and origin 1 draws 85 to 110.
        if (m_FillOrigin == 1)
        {
            uvLow = uvHigh - uvSpan;
            low = high - span;
        }
        else
        {
            uvHigh = uvLow + uvSpan;
            high = low + span;
        }
    }
    Corners positions, uvs;
    Box(positions, v);
    Box(uvs, t);
    if (m_FillAmount >= 1.0f || m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
    {
        ImageQuads::Add(vertices, positions, color, uvs);
        return;
    }
    switch (m_FillMethod)
    {
    case FillMethod::Radial90:
        if (CutRadial(positions, uvs, m_FillAmount, m_FillClockwise, m_FillOrigin))
            ImageQuads::Add(vertices, positions, color, uvs);
        break;
    case FillMethod::Radial180:
        for (int32_t side = 0; side < 2; ++side)
        {
            // Origins 0 to 3 put the pivot in the middle of the bottom, left, top and right side.
            // `odd` swaps the halves for the last two, so that side 0 is the half a clockwise
            // sweep enters first.
            const int32_t odd = m_FillOrigin > 1 ? 1 : 0;
            Vector2 fx, fy;
            if (m_FillOrigin == 0 || m_FillOrigin == 2)
            {
                fy = {0.0f, 1.0f};
                fx = side == odd ? Vector2{0.0f, 0.5f} : Vector2{0.5f, 1.0f};
            }
            else
            {
                fx = {0.0f, 1.0f};
                fy = side == odd ? Vector2{0.5f, 1.0f} : Vector2{0.0f, 0.5f};
            }
            SubBox(positions, v, fx, fy);
            SubBox(uvs, t, fx, fy);
            // The first half fills completely before the second starts. Clockwise at 0.75, side 0
            // gets 1.5 clamped to 1 and side 1 gets 0.5; counterclockwise the two trade places.
            const float amount = Mathf::Clamp01(2.0f * m_FillAmount - static_cast<float>(m_FillClockwise ? side : 1 - side));
            // The corner is the one of this half that touches the pivot: for origin 0 it is 3
            // (lower right) of the left half and 0 (lower left) of the right half, both the middle
            // of the bottom side.
            if (CutRadial(positions, uvs, amount, m_FillClockwise, Offset(m_FillOrigin, side + 3) % 4))
                ImageQuads::Add(vertices, positions, color, uvs);
        }
        break;
    case FillMethod::Radial360:
        for (int32_t quarter = 0; quarter < 4; ++quarter)
        {
            // Quarters run clockwise from the lower left: lower left, upper left, upper right,
            // lower right.
            const Vector2 fx = quarter < 2 ? Vector2{0.0f, 0.5f} : Vector2{0.5f, 1.0f};
            const Vector2 fy = quarter == 0 || quarter == 3 ? Vector2{0.0f, 0.5f} : Vector2{0.5f, 1.0f};
            SubBox(positions, v, fx, fy);
            SubBox(uvs, t, fx, fy);
            // k is the quarter's place in the clockwise sweep. With origin 0 and an amount of 0.6,
            // 4 * 0.6 = 2.4 gives the quarters 1, 1, 0.4 and 0, and CutRadial drops the last.
            const int32_t k = Offset(m_FillOrigin, quarter) % 4;
            const float amount = Mathf::Clamp01(4.0f * m_FillAmount - static_cast<float>(m_FillClockwise ? k : 3 - k));
            // The corner opposite the quarter's own number is the one at the centre of the box,
            // such as the upper right of the lower-left quarter.
            if (CutRadial(positions, uvs, amount, m_FillClockwise, (quarter + 2) % 4))
                ImageQuads::Add(vertices, positions, color, uvs);
        }
        break;
    default:
        break;
    }
}
} // namespace CanvasUI
