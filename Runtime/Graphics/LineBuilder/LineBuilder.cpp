/*
 * Turns a polyline into a triangle strip in two stages. PreparePoints transforms the positions
 * into working space and derives lengths, side directions and miters; Build then walks the points
 * once, works out width, colour and u for each, and emits pairs, corner fans and caps through
 * BuildContext. The writers at the end copy one vertex and advance the caller's cursor without a
 * bounds check, so the buffer must be sized with GetVertexCount, whose arithmetic has to change
 * together with what Build emits. The scratch arrays live in one LineBuilderPoints block that is
 * allocated and freed within a Build call.
 */
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/Float4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    using math4::float4;

    constexpr float kPi = 3.14159265358979f;

    // sin(2 pi x) for x in turns, by the one-period polynomial on [-1/4, 1/4].
    float SinTurns(float x)
    {
        // Leaves x in [-1/2, 1/2]; the branches then mirror the outer quarters inwards, as sin(pi
        // - a) = sin(a). For example 0.4 turns becomes 0.1.
        x -= std::nearbyint(x);
        if (x > 0.25f)
            x = 0.5f - x;
        else if (x < -0.25f)
            x = -0.5f - x;
        const float x2 = x * x;
        return x * (6.283185f + x2 * (-41.34166f + x2 * (81.60182f + x2 * (-76.56862f + x2 * 39.657032f))));
    }

    void SinCos(float radians, float& s, float& c)
    {
        // Radians times 1 / (2 pi) gives turns; the cosine is the sine a quarter turn further on.
        const float turns = radians * 0.15915494f;
        s = SinTurns(turns);
        c = SinTurns(turns + 0.25f);
    }

    // atan2 by the odd polynomial on [0, 1], reduced by pi/2 and pi.
    float Atan2(float y, float x)
    {
        const float ax = std::fabs(x), ay = std::fabs(y);
        const float big = std::max(ax, ay), small = std::min(ax, ay);
        // Avoids 0 / 0 below: a zero vector gets the angle 0.
        if (big == 0.0f)
            return 0.0f;
        const float z = small / big, z2 = z * z;
        float a = 0.007862508f;
        a = a * z2 - 0.037013143f;
        a = a * z2 + 0.08387136f;
        a = a * z2 - 0.13487266f;
        a = a * z2 + 0.19881524f;
        a = a * z2 - 0.3332646f;
        a = a * z2 + 0.99999946f;
        a *= z;
        // Undoes the reductions in reverse order. For y = 1, x = -1 the ratio is 1 and a is pi/4;
        // x < 0 turns it into 3 pi/4, and a negative y would flip the sign.
        if (ay > ax)
            a = kPi * 0.5f - a;
        if (x < 0.0f)
            a = kPi - a;
        return y < 0.0f ? -a : a;
    }

    float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

    // Zero and vectors too short to turn into a direction stay as they are.
    Vector2f Normalize2(Vector2f v)
    {
        const float sq = v.x * v.x + v.y * v.y;
        // Written as a negated comparison so that a NaN length also takes the early return.
        if (!(sq > 1e-30f))
            return v;
        const float r = math4::Lane(math4::Rsqrt(math4::Splat(sq)), 0);
        return Vector2f(v.x * r, v.y * r);
    }

    Vector2f Rotate(Vector2f v, float radians)
    {
        float s, c;
        SinCos(radians, s, c);
        return Vector2f(v.x * c - v.y * s, v.x * s + v.y * c);
    }

    float4 Load4(const Vector4f& v) { return math4::LoadUnaligned(&v.x); }

    // Hands back the square too, so callers can test for a degenerate segment. With an affine
    // matrix the w of a difference is 0 and this is the plain 3-D length.
    float Length4(float4 d, float& squared)
    {
        const float x = math4::Lane(d, 0), y = math4::Lane(d, 1), z = math4::Lane(d, 2), w = math4::Lane(d, 3);
        squared = x * x + y * y + z * z + w * w;
        return std::sqrt(squared);
    }

    // Keeps the sign of v (0 counting as positive) and raises its magnitude to at least 0.01.
    float AtLeastHundredth(float v)
    {
        return v < 0.0f ? std::min(v, -0.01f) : std::max(v, 0.01f);
    }

    // The values shared by the vertices of one point. Build makes a new one per point, but cursor
    // refers to the caller's own pointer, so writing through a const context still advances it.
    struct BuildContext
    {
        uint8_t*& cursor;
        const Matrix4x4f& toOutput;
        bool lit;
        ColorRGBA32 color;
        float u;

        // The direction matters just for the lit layout, where it yields the tangent.
        void Vertex(const Vector2f& xy, float z, float v, const Vector2f& direction) const
        {
            const Vector3f p(xy.x, xy.y, z);
            if (lit)
                WriteLineVertexLit(cursor, toOutput, p, color, u, direction, v);
            else
                WriteLineVertex(cursor, toOutput, p, color, u, v);
        }
    };

    Vector2f Offset(const Vector4f& p, float scale, const Vector2f& d) { return Vector2f(p.x + scale * d.x, p.y + scale * d.y); }

    // Writes c + 2 pairs of a rim and a centre vertex, 2 x c + 4 in total, which GetVertexCount
    // counts per end.
    void EmitCap(const BuildContext& out, const LineBuilderPoints& points, const Vector4f& p, const Vector2f& side, float half, bool endCap)
    {
        const int32_t c = points.capCount;
        // The two ends turn opposite ways, and the view-facing side direction flips with the sign
        // of z, so both decide the turn. A start cap at z = -5 with side (0, 1) turns by +pi
        // through (-1, 0), backwards, and stops at (0, -1), where the body's first vertex lies.
        const bool positive = endCap == (p.z > 0.0f);
        const float step = (positive ? kPi : -kPi) / float(c + 1);
        const Vector2f centre(p.x, p.y);
        for (int32_t k = 0; k <= c + 1; ++k)
        {
            const Vector2f direction = Rotate(side, float(k) * step);
            const Vector2f rim = Offset(p, half, direction);
            const float v = float(k) / float(c + 1);
            if (!positive)
                out.Vertex(centre, p.z, 0.5f, direction);
            out.Vertex(rim, p.z, v, direction);
            if (positive)
                out.Vertex(centre, p.z, 0.5f, direction);
        }
    }

    // Draws a fan of n + 1 pairs around a fixed inner vertex while the outer one swings from the
    // incoming side s1 to the outgoing s2. The caller guarantees n > 0, which the division by n
    // needs, and i between 1 and the slot before the last.
    void EmitCorners(const BuildContext& out, const LineBuilderPoints& points, int32_t i, const Vector4f& p, float width, float half)
    {
        const int32_t n = points.cornerCount;
        const Vector2f s1 = points.sides[i], s2 = points.sides[i + 1];
        float delta = Atan2(s2.y, s2.x) - Atan2(s1.y, s1.x);
        // Takes the short way round: from 170 to -170 degrees the raw difference is -340, which
        // becomes +20.
        if (delta > kPi)
            delta -= 2.0f * kPi;
        else if (delta < -kPi)
            delta += 2.0f * kPi;
        // Chooses the inside of the turn. At z = -5, going along +x and then +y, the sides are (0,
        // 1) and (-1, 0), delta is +90 degrees and the miter about (1, -1); sigma = -1 puts the
        // pivot at (-half, +half), inside the left turn.
        float sigma = delta >= 0.0f ? -1.0f : 1.0f;
        if (p.z > 0.0f)
            sigma = -sigma;
        const Vector2f inner = Offset(p, sigma * half, points.miters[i - 1]);
        // Keeps v = 1 on the edge opposite the side direction, whichever edge is the pivot and
        // even if the width is negative.
        const bool swapped = sigma * width < 0.0f;
        // The first point of a loop only closes the strip: the closing point draws its fan.
        const int32_t first = points.loop && i == 1 ? n : 0;
        for (int32_t k = first; k <= n; ++k)
        {
            const Vector2f direction = Rotate(s1, float(k) * delta / float(n));
            const Vector2f outer(inner.x + sigma * width * direction.x, inner.y + sigma * width * direction.y);
            out.Vertex(swapped ? outer : inner, p.z, 1.0f, direction);
            out.Vertex(swapped ? inner : outer, p.z, 0.0f, direction);
        }
    }
}

// Resets the whole struct first, counts and flags included, so callers have to set count, loop and
// alignment after this call and not before.
bool LineBuilderPoints::Allocate(int32_t capacity, bool loopCapacity, MemLabelId label)
{
    *this = LineBuilderPoints();
    // A negative capacity counts as zero. A loop capacity of 5 needs 7 slots, because the ring is
    // extended by one neighbour on either side.
    const size_t slots = size_t(std::max(capacity, 0)) + (loopCapacity ? 2 : 0);
    // An upper bound on the joints, which number two fewer than the slots.
    const size_t joints = std::max<size_t>(slots, 1);
    BatchAllocator batch;
    batch.Add(reinterpret_cast<void**>(&positions), -1, sizeof(Vector4f), slots, 16);
    batch.Add(reinterpret_cast<void**>(&distances), -1, sizeof(float), slots, 16);
    batch.Add(reinterpret_cast<void**>(&shortLengths), -1, sizeof(float), slots, 16);
    batch.Add(reinterpret_cast<void**>(&sides), -1, sizeof(Vector2f), slots, 16);
    batch.Add(reinterpret_cast<void**>(&miters), -1, sizeof(Vector2f), joints, 16);
    if (batch.Commit(label) != nullptr)
        return true;
    *this = LineBuilderPoints();
    return false;
}

// Needs the label given to Allocate. The pointers are cleared afterwards, so a second call does
// nothing.
void LineBuilderPoints::Free(MemLabelId label)
{
    // The block starts with the first member.
    if (positions != nullptr)
        TRELM_FREE(label, positions);
    *this = LineBuilderPoints();
}

// Expects arrays allocated for at least points.count with the same loop flag. One pass over the
// slots fills lengths and sides, a second one joins neighbouring sides into miters; the second
// must wait because short segments still alter the previous slot's side.
float LineBuilder::PreparePoints(LineBuilderPoints& points, const Matrix4x4f& toWorking, const Vector3f* positions, float widthMultiplier)
{
    const int32_t count = points.count;
    const bool loop = points.loop;
    const int32_t slots = loop ? count + 2 : count;
    points.pointCount = slots;
    if (count <= 0)
        return 1e-06f;

    const float4 c0 = math4::Set(toWorking[0], toWorking[1], toWorking[2], toWorking[3]);
    const float4 c1 = math4::Set(toWorking[4], toWorking[5], toWorking[6], toWorking[7]);
    const float4 c2 = math4::Set(toWorking[8], toWorking[9], toWorking[10], toWorking[11]);
    const float4 c3 = math4::Set(toWorking[12], toWorking[13], toWorking[14], toWorking[15]);
    auto transform = [&](const Vector3f& p, Vector4f& out) {
        const float4 r = c0 * math4::Splat(p.x) + c1 * math4::Splat(p.y) + c2 * math4::Splat(p.z) + c3;
        math4::StoreUnaligned(&out.x, r);
    };
    Vector4f* const q = points.positions;
    if (loop)
    {
        // Lays the ring out with its neighbours: for count 5, positions 0 to 3 go to slots 1 to 4,
        // slot 0 repeats slot 4, slot 5 repeats slot 1 to close the ring, and slot 6 repeats slot
        // 2. The interior slots can then look both ways without wrapping.
        for (int32_t i = 0; i < count - 1; ++i)
            transform(positions[i], q[i + 1]);
        q[0] = q[count - 1];
        q[count] = q[1];
        q[count + 1] = q[std::min(2, count - 1)];
    }
    else
        for (int32_t i = 0; i < count; ++i)
            transform(positions[i], q[i]);

    const float twiceWidth = 2.0f * widthMultiplier;
    float total = 0.0f;
    float4 lastDirection = math4::Set(1.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < slots; ++i)
    {
        // Slot 0 has no predecessor and borrows the first segment; a single point compares with
        // itself and ends up with the default direction.
        const int32_t j = i < 2 ? std::min(1, slots - 1) : i;
        const int32_t previous = std::max(j - 1, 0);
        // Points backwards, from this slot to the one before; the side formulas below count on
        // that.
        float4 d = Load4(q[previous]) - Load4(q[j]);
        float squared;
        const float length = Length4(d, squared);

        // The wrap-around slots of a loop would count segments twice. For count 5, slots 2 to 5
        // contribute, which are the four edges of the ring.
        const bool counted = loop ? (i > 1 && i < slots - 1) : i > 0;
        points.distances[i] = counted ? length : 0.0f;
        total += points.distances[i];
        const float dx = math4::Lane(d, 0), dy = math4::Lane(d, 1);
        points.shortLengths[i] = std::sqrt(dx * dx + dy * dy) / twiceWidth;

        // Segments shorter than 0.001 have no usable direction. The following segment is tried
        // first, then the last direction used, which starts as +x.
        if (squared < 1e-06f)
        {
            bool found = false;
            if (j + 1 < slots)
            {
                const float4 next = Load4(q[j]) - Load4(q[j + 1]);
                float nextSquared;
                Length4(next, nextSquared);
                if (!(nextSquared < 1e-06f))
                {
                    d = next;
                    found = true;
                }
            }
            if (!found)
                d = lastDirection;
        }
        lastDirection = d;

        Vector2f side;
        const float ex = math4::Lane(d, 0), ey = math4::Lane(d, 1), ez = math4::Lane(d, 2);
        if (points.alignment == 0)
        {
            // Keeps the components away from zero, so that a point at the origin still gives a
            // cross product. For d = (-4, 0, 0) at z = -5 the result is (0, 20), normalized to (0,
            // 1).
            const float px = AtLeastHundredth(q[i].x), py = AtLeastHundredth(q[i].y), pz = AtLeastHundredth(q[i].z);
            // The position crossed with d: left of the travel direction for points in front of
            // the camera, which the corners' pivot and the caps' turn expect.
            side = Vector2f(py * ez - pz * ey, pz * ex - px * ez);
        }
        else
            side = Vector2f(ey, -ex);
        points.sides[i] = Normalize2(side);

        const bool pulled = loop ? i < slots - 2 : true;
        // Bends the sides at both ends of a short segment towards their mean, so they do not
        // differ sharply within less than two widths. With multiplier 1 and a flat segment of 1.5,
        // the short length is 0.75 and t is 0.5, halfway to the mean; at length 1 or less both
        // take the mean, and towards 2 the effect fades out.
        if (i > 0 && length < twiceWidth && pulled)
        {
            const Vector2f a = points.sides[i - 1], b = points.sides[i];
            const Vector2f m((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
            const float t = 2.0f * std::max(points.shortLengths[i] - 0.5f, 0.0f);
            auto pull = [&](Vector2f own) {
                const Vector2f r(m.x + t * (own.x - m.x), m.y + t * (own.y - m.y));
                // Opposite sides can cancel out in the mean; the original side is kept then.
                if (!(r.x * r.x + r.y * r.y > 1e-30f))
                    return own;
                return Normalize2(r);
            };
            points.sides[i - 1] = pull(a);
            points.sides[i] = pull(b);
        }
    }

    if (slots != 2)
        for (int32_t k = 0; k + 2 < slots; ++k)
        {
            const Vector2f s1 = points.sides[k + 1], s2 = points.sides[k + 2];
            // The slope of the edge perpendicular to a side, limited so that a vertical edge stays
            // finite.
            auto slope = [](Vector2f s) { return std::max(-100000.0f, std::min(-s.x / s.y, 100000.0f)); };
            const float m1 = slope(s1), m2 = slope(s2);
            // Parallel edges have no meeting point, so a straight joint uses the plain offset.
            Vector2f miter(-s1.x, -s1.y);
            if (std::fabs(m1 - m2) >= 1e-05f)
            {
                // The offset edges through -s1 and -s2 meet at p.
                const float x = (s1.y - s2.y + m2 * s2.x - m1 * s1.x) / (m1 - m2);
                const Vector2f p(x, -s1.y + m1 * (x + s1.x));
                const float sumX = s1.x + s2.x, sumY = s1.y + s2.y, diffX = s2.x - s1.x, diffY = s2.y - s1.y;
                // Near-equal or near-opposite sides make the intersection unstable, so the miter
                // fades back to -s1 there. The weight reaches 1 once both the sum and the
                // difference are about 0.14 long.
                const float w = std::min(Clamp01(50.0f * (sumX * sumX + sumY * sumY)), Clamp01(50.0f * (diffX * diffX + diffY * diffY)));
                miter = Vector2f((1.0f - w) * -s1.x + w * p.x, (1.0f - w) * -s1.y + w * p.y);
            }
            // The miter may be 1 to 3 half widths long, less for short segments: a short length of
            // 0.5 allows 1.5. This stops spikes at sharp turns.
            const float limit = std::max(3.0f * Clamp01(points.shortLengths[k]), 1.0f);
            const float lengthSquared = miter.x * miter.x + miter.y * miter.y;
            if (lengthSquared > limit * limit)
            {
                const float scale = limit / std::sqrt(lengthSquared);
                miter = Vector2f(miter.x * scale, miter.y * scale);
            }
            points.miters[k] = miter;
        }
    // Build divides by this total, so it must not be zero.
    return std::max(total, 1e-06f);
}

// Computed in 64 bits so that large counts do not overflow. An open line of 4 points with 2
// corners and 1 cap gives 8 + 2 x 2 x 2 + 2 x (2 + 4) = 28.
int64_t LineBuilder::GetVertexCount(int32_t count, bool loop, int32_t cornerCount, int32_t capCount)
{
    if (count <= 0)
        return 0;
    const int64_t corners = std::max(cornerCount, 0);
    int64_t vertices = 2 * int64_t(count);
    if (loop)
        vertices += 2 * corners * int64_t(std::max(count - 1, 0));
    else
    {
        vertices += 2 * corners * int64_t(std::max(count - 2, 0));
        if (capCount > 0)
            vertices += 2 * (2 * int64_t(capCount) + 4);
    }
    return vertices;
}

void LineBuilder::Build(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& toWorking, const Matrix4x4f& toOutput,
                        const Vector3f* positions, const float* widthFactors, int32_t count, bool loop, float depthOffsetFactor)
{
    if (count <= 0 || (loop && count < 2))
        return;
    LineBuilderPoints points;
    // Without scratch memory nothing is written and the cursor stays put, so a caller can tell by
    // comparing it.
    if (!points.Allocate(count, loop, kMemTempAlloc))
        return;
    points.count = count;
    points.loop = loop;
    points.alignment = parameters.alignment;
    points.cornerCount = std::max(parameters.numCornerVertices, 0);
    points.capCount = std::max(parameters.numCapVertices, 0);
    const float multiplier = parameters.widthMultiplier;
    const float total = PreparePoints(points, toWorking, positions, multiplier);

    const int32_t last = points.pointCount - 1;
    const int32_t joints = loop ? count : std::max(count - 2, 0);
    const float segments = float(joints + 1);
    const int32_t mode = parameters.textureMode;
    // Modes 2 and 3 space u evenly by point index, 0 and 1 by distance; 1 and 3 multiply it back
    // up. With segments of 1 and 3 units the middle point has t = 0.25, and mode 1 turns that into
    // u = 1.
    const bool perSegment = mode == 2 || mode == 3;
    const float textureScale = perSegment ? segments : total;
    const bool scaled = mode == 1 || mode == 3;
    // A loop skips its two neighbour slots and ends on the repeated first position, which closes
    // the strip.
    const int32_t first = loop ? 1 : 0, end = loop ? count : count - 1;
    const int32_t positionCount = loop ? count - 1 : count;

    // A cache of our own: the parameters may be read by several jobs at once.
    AnimationCurve::Cache widthCache;
    float running = 0.0f;
    for (int32_t i = 0; i <= last && i < first; ++i)
        running += points.distances[i];
    for (int32_t i = first; i <= end; ++i)
    {
        running += points.distances[i];
        const float t = perSegment ? float(i) / segments : running / total;
        const float t01 = Clamp01(t);
        const float u = scaled ? t * textureScale : t;
        // The closing slot maps back to the first position's factor: for count 5, slot 5 gives (5
        // - 1) % 4 = 0.
        const int32_t source = loop ? (i - 1) % positionCount : i;
        const float factor = widthFactors != nullptr ? widthFactors[source] : 1.0f;
        const float width = parameters.widthCurve.Evaluate(t01, &widthCache) * multiplier * factor;
        const float half = width * 0.5f;
        Vector4f& p = points.positions[i];
        // Moved after the sides and miters were derived, so the offset changes the depth of the
        // vertices but not the shape of the joints.
        p.z += width * depthOffsetFactor;

        const BuildContext out{cursor, toOutput, parameters.generateLightingData, EvaluateGradientColor32(parameters.colorGradient, t01), u};
        // For a loop this holds for the whole range, so loops do not reach the cap code below.
        if (i > 0 && i < last)
        {
            if (points.cornerCount > 0)
                EmitCorners(out, points, i, p, width, half);
            else
            {
                // Joint k belongs to slot k + 1. The miter points away from the side direction,
                // hence +half is the v = 1 edge here, while the end pairs use -half.
                const Vector2f& miter = points.miters[i - 1];
                const Vector2f& direction = points.sides[std::min(i + 1, last)];
                out.Vertex(Offset(p, half, miter), p.z, 1.0f, direction);
                out.Vertex(Offset(p, -half, miter), p.z, 0.0f, direction);
            }
            continue;
        }
        const Vector2f side = points.sides[std::min(i + 1, last)];
        // The start cap precedes the first pair and the end cap follows the last one, as a strip
        // connects vertices in the order they are written.
        if (points.capCount > 0 && i == 0)
            EmitCap(out, points, p, side, half, false);
        out.Vertex(Offset(p, -half, side), p.z, 1.0f, side);
        out.Vertex(Offset(p, half, side), p.z, 0.0f, side);
        if (points.capCount > 0 && i == last)
            EmitCap(out, points, p, side, half, true);
    }
    points.Free(kMemTempAlloc);
}

void WriteLineVertex(uint8_t*& cursor, const Matrix4x4f& toOutput, const Vector3f& position, ColorRGBA32 color, float u, float v)
{
    LineVertex vertex;
    vertex.position = toOutput.MultiplyPoint3x4(position);
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
    // Copied as bytes, so the cursor needs no particular alignment.
    std::memcpy(cursor, &vertex, sizeof(vertex));
    cursor += sizeof(vertex);
}

void WriteLineVertexLit(uint8_t*& cursor, const Matrix4x4f& toOutput, const Vector3f& position, ColorRGBA32 color, float u, const Vector2f& direction,
                        float v)
{
    LineVertexLit vertex;
    vertex.position = toOutput.MultiplyPoint3x4(position);
    vertex.normal = toOutput.GetAxisZ();
    // Turns the side a quarter back into the direction of travel: side (0, 1) gives (1, 0, 0)
    // before toOutput is applied. Neither this nor the normal is normalized, so a scale in
    // toOutput carries over.
    const Vector3f tangent = toOutput.MultiplyVector3x3(Vector3f(direction.y, -direction.x, 0.0f));
    vertex.tangent = Vector4f(tangent.x, tangent.y, tangent.z, 1.0f);
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
    std::memcpy(cursor, &vertex, sizeof(vertex));
    cursor += sizeof(vertex);
}

ColorRGBA32 EvaluateGradientColor32(const Gradient& gradient, float t)
{
    // The packed evaluation works on four times at once, so t fills all four and the first result
    // is returned.
    const float times[4] = {t, t, t, t};
    ColorRGBA32 colors[4];
    gradient.Evaluate4Packed(times, colors);
    return colors[0];
}
