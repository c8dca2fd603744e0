// Simplification of traced outlines: the initial reduction to corners with the outward offset,
// and the two methods that bring a contour down to a target point count.
#include "Runtime/2D/Outline/OutlineContour.h"

#include "Runtime/2D/Outline/OutlineSegmentDistance.h"
#include "Runtime/Math/Vector2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    Vector2f VertexPosition(const OutlineVertex& v) { return Vector2f(v.x, v.y); }
    float Cross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }
    // Twice the signed area of the triangle.
    float DoubleArea(const Vector2f& a, const Vector2f& b, const Vector2f& d) { return Cross(b - a, d - a); }

    // The remainder takes the sign of the index in C++, so the second step lifts negatives into
    // range: Wrap(-2, 5) goes -2, 3, 3. The count must not be zero.
    int Wrap(int index, int count) { return ((index % count) + count) % count; }

    // Points made by clipping carry a position only; normals and costs are not computed for them.
    OutlineVertex AtPosition(float x, float y)
    {
        OutlineVertex v = {};
        v.x = x;
        v.y = y;
        return v;
    }

    // Turns d by a quarter turn, (1, 0) to (0, -1), which points out of a contour that runs
    // counter-clockwise with y up. A step of 1e-5 or shorter gives zero, so coincident neighbours
    // add nothing to a vertex normal.
    Vector2f Perpendicular(const Vector2f& d)
    {
        const float length = Magnitude(d);
        return length > 1e-5f ? Vector2f(d.y, -d.x) / length : Vector2f(0.0f, 0.0f);
    }

    // Units in the last place between two floats.
    int64_t UlpDistance(float a, float b)
    {
        int32_t ia, ib;
        std::memcpy(&ia, &a, 4);
        std::memcpy(&ib, &b, 4);
        // Sign-magnitude to a monotonic integer line.
        const int64_t la = ia < 0 ? int64_t(INT32_MIN) - ia : ia;
        // Negative zero has the bits of INT32_MIN and so lands on 0 like positive zero; the
        // smallest negative float lands on -1. The sums are 64-bit because two floats of opposite
        // sign can be further apart than an int32_t holds.
        const int64_t lb = ib < 0 ? int64_t(INT32_MIN) - ib : ib;
        return la > lb ? la - lb : lb - la;
    }

    // --- initial reduction -------------------------------------------------------------------

    // Eight directions of a unit step; -1 for a step between equal points.
    int DirectionCode(const OutlineVertex& from, const OutlineVertex& to)
    {
        // Indexed by the signs of the step alone, and ordered so that codes one apart modulo 8 are
        // 45 degrees apart. A step of (1, 0) has dx < 0 and dy = 0, giving index 1 and code 1; (1,
        // 1) gives index 2 and code 2; (0, 1) gives index 5 and code 3.
        static const int kCodes[9] = { 0, 1, 2, 7, -1, 3, 6, 5, 4 };
        const float dx = from.x - to.x, dy = from.y - to.y;
        return kCodes[(dx > 0 ? 7 : dx < 0 ? 1 : 4) - (dy > 0 ? 1 : dy < 0 ? -1 : 0)];
    }

    // Appends the indices (mod n) that keep the stretch from..to within half a pixel of the
    // chord; to may run past n for the closing stretch.
    void Subdivide(const dynamic_array<OutlineVertex>& points, int from, int to, dynamic_array<int>& out)
    {
        const int n = int(points.size());
        while (true)
        {
            if (to == from || to == from + 1)
            {
                // Only the end of a stretch is appended, never its start, so stretches processed
                // one after the other do not repeat the corner they share.
                out.push_back(to % n);
                return;
            }
            const OutlineVertex& a = points[from % n];
            const OutlineVertex& b = points[to % n];
            const float dy = a.y - b.y, dx = b.x - a.x;
            const float offset = dy * a.x + dx * a.y;
            int best = from;
            float bestMeasure = 0.0f;
            for (int i = from + 1; i <= to; ++i)
            {
                const OutlineVertex& p = points[i % n];
                // This is the distance from the chord times the chord's length, which saves a
                // square root per point.
                const float measure = std::fabs(dy * p.x + dx * p.y - offset);
                if (measure > bestMeasure)
                {
                    bestMeasure = measure;
                    best = i;
                }
            }
            // Dividing the measure by the longer axis extent gives the deviation along the other
            // axis, and that is what may reach half a pixel. For the chord (0,0)-(4,2) the limit
            // is 2: point (1,1) measures 2 and is dropped, point (2,2) measures 4 and splits the
            // stretch.
            if (bestMeasure <= std::max(std::fabs(dy), std::fabs(dx)) * 0.5f)
            {
                out.push_back(to % n);
                return;
            }
            Subdivide(points, from, best, out);
            // The first part was handled by the recursion, so its corners are already in the
            // output; the loop goes on with the second part, which keeps the indices in contour
            // order.
            from = best;
        }
    }

    // --- top-down splitting ------------------------------------------------------------------

    struct Span
    {
        // The indices follow the contour and may wrap, so end can be smaller than start. The
        // length counts steps, not distance: with 8 points, 6 to 1 has length 3.
        int start, end, length, farthest;  // farthest -1: none
    };

    Span MakeSpan(const dynamic_array<OutlineVertex>& points, int start, int end)
    {
        const int n = int(points.size());
        Span span = { start, end, 0, -1 };
        if (start == end)
            return span;
        const Vector2f a = VertexPosition(points[start]), b = VertexPosition(points[end]);
        float farthestDistance = -1.0f;
        for (int i = start; i != end; i = (i + 1) % n)
        {
            ++span.length;
            if (i == start)
                continue;
            const float d = DistanceToSegment(VertexPosition(points[i]), a, b);
            // Starting from -1 and accepting equality means that a span with an inner point gets a
            // split point even when all of them lie on the chord. Among equals the last one wins.
            if (d >= farthestDistance)
            {
                farthestDistance = d;
                span.farthest = i;
            }
        }
        return span;
    }

    // With this order the standard heap functions keep the span with the most steps on top, so
    // splitting spreads the points evenly along the contour instead of chasing the largest
    // deviation.
    bool ShorterSpan(const Span& a, const Span& b) { return a.length < b.length; }

    int FarthestFrom(const dynamic_array<OutlineVertex>& points, int from)
    {
        const Vector2f origin = VertexPosition(points[from]);
        int best = 0;
        float bestDistance = -1.0f;
        for (int i = 0; i < int(points.size()); ++i)
        {
            const float d = SqrMagnitude(VertexPosition(points[i]) - origin);
            // Ties go to the highest index, so a contour whose points all coincide yields its last
            // point.
            if (d >= bestDistance)
            {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }

    // --- clipping to the bounds --------------------------------------------------------------

    // Keeps the side of one boundary line (inclusive); the intersection goes through the edge's
    // slope from its inside end point.
    template<typename Inside, typename Intersect>
    void ClipAgainst(dynamic_array<OutlineVertex>& points, Inside inside, Intersect intersect)
    {
        // An earlier boundary may have removed everything, and back() below needs an element.
        if (points.empty())
            return;
        dynamic_array<OutlineVertex> out(points.get_memory_label());
        // Each vertex adds at most two points: the crossing on its incoming edge, and itself.
        out.reserve(points.size() * 2);
        // Starting from the last point makes the closing edge the first one tested. The pointer
        // stays valid because the results go to a separate array.
        const OutlineVertex* previous = &points.back();
        for (const OutlineVertex& current : points)
        {
            if (inside(current))
            {
                if (!inside(*previous))
                    out.push_back(intersect(current, *previous));
                out.push_back(current);
            }
            else if (inside(*previous))
            {
                out.push_back(intersect(*previous, current));
            }
            previous = &current;
        }
        points.swap(out);
    }

    double Slope(const OutlineVertex& a, const OutlineVertex& b)
    {
        return (double(b.y) - double(a.y)) / (double(b.x) - double(a.x));
    }

    // Called only for edges with one end on each side of the vertical line, so the x values differ
    // and the slope is finite. From (2,1) to (-2,3) at x = 0 the slope is -0.5 and y becomes 2.
    OutlineVertex OnVertical(const OutlineVertex& first, const OutlineVertex& other, float x)
    {
        const double s = Slope(first, other);
        return AtPosition(x, float(double(first.y) - double(first.x) * s + s * double(x)));
    }

    OutlineVertex OnHorizontal(const OutlineVertex& first, const OutlineVertex& other, float y)
    {
        const double s = Slope(first, other);
        // A vertical edge has an infinite slope, and every point on it shares the same x. A zero
        // slope cannot occur, since the ends lie on different sides of the horizontal line.
        if (!std::isfinite(s))
            return AtPosition(first.x, y);
        return AtPosition(float((double(y) - (double(first.y) - double(first.x) * s)) / s), y);
    }
}

void OutlineContour::ComputeNormal(int index)
{
    const int n = int(m_Points.size());
    if (n < 3)
        return;
    OutlineVertex& c = m_Points[Wrap(index, n)];
    const Vector2f p = VertexPosition(m_Points[Wrap(index - 1, n)]);
    const Vector2f nx = VertexPosition(m_Points[Wrap(index + 1, n)]);
    // Both edge perpendiculars have unit length, so the edges weigh the same whatever their
    // lengths. For (0,0), (4,0), (4,4) the sum is (1,-1). On a spike that doubles back they cancel
    // and the normal is zero.
    const Vector2f sum = Perpendicular(VertexPosition(c) - p) + Perpendicular(nx - VertexPosition(c));
    const float length = Magnitude(sum);
    const Vector2f normal = length > 1e-5f ? sum / length : Vector2f(0.0f, 0.0f);
    c.normalX = normal.x;
    c.normalY = normal.y;
}

void OutlineContour::ComputeConvexity(int index)
{
    const int n = int(m_Points.size());
    if (n < 3)
        return;
    OutlineVertex& c = m_Points[Wrap(index, n)];
    const OutlineVertex& p = m_Points[Wrap(index - 1, n)];
    const OutlineVertex& nx = m_Points[Wrap(index + 1, n)];
    // Positive when the vertex lies on the opposite side of the chord between its neighbours from
    // where the normals point, so that removing it fills a notch. The corner (4,0) between (0,0)
    // and (4,4) gives -16, hence -1: removing it would cut into the shape.
    const float k = (nx.x - p.x) * (c.y - p.y) - (nx.y - p.y) * (c.x - p.x);
    if (k > 0.0f)
        c.convexity = 1;
    else if (k < 0.0f)
        c.convexity = -1;
    else
        c.convexity = (p.y - nx.y == 0.0f ? nx.x - p.x < 0.0f : p.y - nx.y < 0.0f) ? 1 : -1;
}

void OutlineContour::InitialReduce(float offsetDistance)
{
    const int n = int(m_Points.size());
    if (n < 3)
        return;

    // Keys cut the contour into runs that are roughly straight; Subdivide then looks for corners
    // within each run. Point 0 is always a key and so survives the reduction.
    dynamic_array<int> keys(kMemGeometry);
    keys.push_back(0);
    int runDirection = -1;
    uint32_t seen = 0;  // bit per direction code
    for (int i = 0; i < n; ++i)
    {
        const int code = DirectionCode(m_Points[i], m_Points[(i + 1) % n]);
        if (code < 0)
            continue;
        seen |= 1u << code;
        if (runDirection < 0)
        {
            runDirection = code;
            continue;
        }
        const bool neighbour = code == runDirection || code == (runDirection + 1) % 8 || code == (runDirection + 7) % 8;
        // A run may mix its first direction with one next to it, as a rasterised slanted line
        // does. It ends at a turn of more than 45 degrees or at a third direction: codes 1, 2, 1
        // go on, while 1, 3 or 1, 2, 0 end the run.
        if (neighbour && __builtin_popcount(seen) < 3)
            continue;
        keys.push_back(i);
        seen = 0;
        runDirection = -1;
    }

    dynamic_array<int> kept(kMemGeometry);
    for (size_t j = 0; j + 1 < keys.size(); ++j)
        Subdivide(m_Points, keys[j], keys[j + 1], kept);
    // The end is n, the first point reached again after a full turn. It is appended as index 0, so
    // the reduced contour ends with the original first point.
    Subdivide(m_Points, keys.back(), keys[0] + n, kept);

    dynamic_array<OutlineVertex> reduced(m_Points.get_memory_label());
    reduced.reserve(kept.size(), true);
    for (int index : kept)
        reduced.push_back(m_Points[index]);
    m_Points.swap(reduced);

    // All normals are computed before any point moves, because each one reads the positions of
    // both neighbours.
    for (int i = 0; i < int(m_Points.size()); ++i)
        ComputeNormal(i);
    for (OutlineVertex& v : m_Points)
    {
        // The offset is the distance the vertex travels along its normal, not the distance between
        // old and new edges: with offset 1 a right-angled corner moves about 0.71 on each axis.
        v.x += v.normalX * offsetDistance;
        v.y += v.normalY * offsetDistance;
    }
}

void OutlineContour::Simplify(int method, float detail)
{
    // Each call starts again from the reference points, so calling it repeatedly with different
    // details does not accumulate losses.
    m_Points.assign(m_ReferencePoints);
    const int n = int(m_Points.size());
    if (n < 5)
        return;
    // The detail is the share of points to drop: 0.25 on 40 points gives a target of 30. A
    // negative detail sets the target to the full count.
    const float factor = detail < 0.0f ? 1.0f : 1.0f - std::min(detail, 1.0f);
    const int target = int(factor * float(n));
    if (method == 1)
    {
        SimplifyByRemoval(std::max(target, 5));
        // Removal slides neighbours along their normals and can push them past the bounds.
        // Splitting only picks reference points, so it moves nothing. Clipping can add points
        // beyond the target.
        if (m_Type == kOuter)
            ClipToBounds();
    }
    else
    {
        SimplifyBySplitting(std::max(target, 4));
    }
}

void OutlineContour::SimplifyByRemoval(int target)
{
    m_WorkList.clear();
    for (int i = 0; i < int(m_Points.size()); ++i)
        m_WorkList.push_back(i);
    while (true)
    {
        // Normals and convexity are refreshed for the whole list before any cost, because a cost
        // reads the normals of both neighbours.
        for (int index : m_WorkList)
        {
            ComputeNormal(index);
            ComputeConvexity(index);
        }
        for (int index : m_WorkList)
            ComputeCost(Wrap(index, int(m_Points.size())));
        // RemoveCheapestVertex refills the list with the vertices around the one it removes, so
        // later rounds recompute only those.
        m_WorkList.clear();
        const int countBefore = int(m_Points.size());
        // The target is compared with the count before the removal: at target 5, a round that
        // starts with 5 points may still remove one, leaving 4.
        if (!RemoveCheapestVertex() || target >= countBefore)
            return;
    }
}

void OutlineContour::SimplifyBySplitting(int target)
{
    const dynamic_array<OutlineVertex>& points = m_ReferencePoints;
    const int n = int(points.size());
    dynamic_array<uint8_t> keep(kMemGeometry);
    keep.resize_initialized(size_t(n), 0);
    const int c = FarthestFrom(points, 0);
    // The two far-apart points anchor the split and are always kept. If all points coincide, c and
    // d are the same index, neither span can be split and a single point remains.
    const int d = FarthestFrom(points, c);
    keep[c] = 1;
    keep[d] = 1;

    dynamic_array<Span> heap(kMemGeometry);
    const auto push = [&](const Span& span)
    {
        if (span.farthest < 0)
            return;
        heap.push_back(span);
        std::push_heap(heap.begin(), heap.end(), &ShorterSpan);
    };
    push(MakeSpan(points, c, d));
    push(MakeSpan(points, d, c));
    // Two points are kept already and each step adds one, so a target of 10 takes 8 splits.
    for (int step = 0; step < target - 2 && !heap.empty(); ++step)
    {
        std::pop_heap(heap.begin(), heap.end(), &ShorterSpan);
        const Span longest = heap.back();
        heap.pop_back();
        keep[longest.farthest] = 1;
        if (step + 1 == target - 2)
            break;
        push(MakeSpan(points, longest.start, longest.farthest));
        push(MakeSpan(points, longest.farthest, longest.end));
    }

    dynamic_array<OutlineVertex> result(m_Points.get_memory_label());
    for (int i = 0; i < n; ++i)
    {
        // Splits happen out of order; walking the flags restores the contour order.
        if (keep[i])
            result.push_back(points[i]);
    }
    m_Points.swap(result);
}

void OutlineContour::ComputeCost(int i)
{
    const int n = int(m_Points.size());
    OutlineVertex& vertex = m_Points[i];
    const OutlineVertex& prev = m_Points[Wrap(i - 1, n)];
    const OutlineVertex& next = m_Points[Wrap(i + 1, n)];
    const Vector2f P = VertexPosition(prev), C = VertexPosition(vertex), N = VertexPosition(next);
    vertex.moveDistance = 0.0f;

    if (vertex.convexity == 1)
    {
        // Twice the area the removal adds outside the shape.
        const float k = (N.x - P.x) * (C.y - P.y) - (P.y - N.y) * (P.x - C.x);
        // P(0,0), C(2,1), N(4,0) gives 4, twice the triangle's area of 2. A negative cost marks a
        // vertex that must not be removed.
        vertex.cost = k >= 0.0f ? k : -1.0f;
        return;
    }

    // Every early return below leaves the vertex marked as not removable. Fewer than five points
    // would make the vertices two steps away on either side coincide.
    vertex.cost = -1.0f;
    if (n < 5)
        return;
    const Vector2f nP(prev.normalX, prev.normalY), nN(next.normalX, next.normalY);
    const float alignment = Dot(nP, nN);
    // Opposite, perpendicular or parallel neighbour normals cannot carry the chord.
    if (alignment < 0.0f || UlpDistance(alignment, 0.0f) < 11 || UlpDistance(alignment, 1.0f) < 11)
        return;

    // Slide P and N along their normals by v until the chord P'N' passes through C.
    const Vector2f delta = N - P, c = C - P, dn = nN - nP;
    const float H = Cross(nN, nP);
    const float I = Cross(dn, c) - Cross(delta, nP);
    const float J = -Cross(delta, c);
    float v;
    // Without a quadratic term the equation is linear, and dividing by H would blow up.
    if (std::fabs(H) < 1e-5f)
    {
        if (std::fabs(I) <= 1e-5f)
            return;
        v = J / I <= -1.0f ? -1.0f : J / I;
    }
    else
    {
        const float disc = I * I - 4.0f * H * J;
        if (disc < 0.0f)
            return;
        const float root = std::sqrt(disc);
        const float r1 = (I + root) * (0.5f / H), r2 = (I - root) * (0.5f / H);
        // The smallest positive root moves the neighbours least. With at most one positive root
        // the larger is taken, and the test below rejects it if it is negative.
        v = r1 > 0.0f && r2 > 0.0f ? std::min(r1, r2) : std::max(r1, r2);
    }
    // Written as a negation so that NaN is rejected too.
    if (!(v >= 0.0f))
        return;
    const Vector2f P2 = P + nP * v, N2 = N + nN * v;
    const Vector2f PP = VertexPosition(m_Points[Wrap(i - 2, n)]), NN = VertexPosition(m_Points[Wrap(i + 2, n)]);
    // The four signed triangles are the area gained beside the chord and along the two outer
    // edges, which tilt as P and N move. A negative sum leaves the vertex unremovable.
    vertex.cost = DoubleArea(C, N2, N) + DoubleArea(P2, C, P) + DoubleArea(PP, P2, P) + DoubleArea(N2, NN, N);
    vertex.moveDistance = v;
}

bool OutlineContour::RemoveCheapestVertex()
{
    const int n = int(m_Points.size());
    if (n < 5)
        return false;
    // Each failed attempt marks one candidate as unremovable, so n attempts cover every vertex.
    for (int attempt = 0; attempt < n; ++attempt)
    {
        int best = -1;
        float bestCost = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const OutlineVertex& v = m_Points[i];
            if (v.cost >= 0.0f && (best < 0 || v.cost + v.accumulatedCost < bestCost))
            {
                best = i;
                bestCost = v.cost + v.accumulatedCost;
            }
        }
        if (best < 0)
            return false;

        OutlineVertex& vertex = m_Points[best];
        OutlineVertex& prev = m_Points[Wrap(best - 1, n)];
        OutlineVertex& next = m_Points[Wrap(best + 1, n)];
        if (vertex.convexity == -1)
        {
            const OutlineVertex& pp = m_Points[Wrap(best - 2, n)];
            const OutlineVertex& nn = m_Points[Wrap(best + 2, n)];
            const float p2x = prev.x + prev.normalX * vertex.moveDistance, p2y = prev.y + prev.normalY * vertex.moveDistance;
            const float n2x = next.x + next.normalX * vertex.moveDistance, n2y = next.y + next.normalY * vertex.moveDistance;
            // The move replaces three edges, and all of them are tested against the contour before
            // anything is changed.
            if (SegmentCrossesContour(pp.x, pp.y, p2x, p2y) || SegmentCrossesContour(p2x, p2y, n2x, n2y) || SegmentCrossesContour(n2x, n2y, nn.x, nn.y))
            {
                vertex.cost = -1.0f;
                continue;
            }
            prev.x = p2x;
            prev.y = p2y;
            next.x = n2x;
            next.y = n2y;
            for (int offset : { -2, -1, 1, 2 })
                m_WorkList.push_back(Wrap(best + offset, n));
        }
        else
        {
            if (SegmentCrossesContour(prev.x, prev.y, next.x, next.y))
            {
                vertex.cost = -1.0f;
                continue;
            }
            m_WorkList.push_back(Wrap(best - 1, n));
            m_WorkList.push_back(Wrap(best + 1, n));
        }
        // The neighbours inherit the cost, so repeated removals in one place grow dearer and the
        // loss spreads along the contour. This must precede the erase, which shifts the elements
        // the references point to.
        prev.accumulatedCost += vertex.cost;
        next.accumulatedCost += vertex.cost;
        m_Points.erase(m_Points.begin() + best);
        for (int32_t& index : m_WorkList)
        {
            // With 8 points and vertex 3 removed, 1, 2, 4, 5 become 1, 2, 3, 4.
            if (index > best)
                --index;
        }
        return true;
    }
    return false;
}

bool OutlineContour::SegmentCrossesContour(double ax, double ay, double bx, double by) const
{
    const int n = int(m_Points.size());
    for (int j = 1; j <= n; ++j)
    {
        const OutlineVertex& e0 = m_Points[j - 1];
        const OutlineVertex& e1 = m_Points[j % n];
        const double x0 = e0.x, y0 = e0.y, x1 = e1.x, y1 = e1.y;
        // Edges that share an exact end point with the segment touch it there by construction and
        // do not count as crossings.
        if ((ax == x0 && ay == y0) || (ax == x1 && ay == y1) || (bx == x0 && by == y0) || (bx == x1 && by == y1))
            continue;
        const double m = (y1 - y0) * (bx - ax) - (x1 - x0) * (by - ay);
        // Parallel edges are skipped, including ones that overlap the segment.
        if (std::fabs(m) < 9.999999747378752e-06)
            continue;
        const double s = ((x1 - x0) * (ay - y0) - (y1 - y0) * (ax - x0)) / m;
        const double u = ((bx - ax) * (ay - y0) - (by - ay) * (ax - x0)) / m;
        // s runs along the tested segment and u along the contour edge; touching at an end counts.
        // Segment (0,0)-(2,2) against edge (0,2)-(2,0) has m = -8 and s = u = 0.5.
        if (s >= 0.0 && s <= 1.0 && u >= 0.0 && u <= 1.0)
            return true;
    }
    return false;
}

void OutlineContour::ClipToBounds()
{
    const float minX = m_MinX, maxX = m_MaxX, minY = m_MinY, maxY = m_MaxY;
    // The four passes run in sequence, each on the result of the one before, so a contour entirely
    // outside the bounds ends up empty.
    ClipAgainst(m_Points, [=](const OutlineVertex& v) { return v.x >= minX; }, [=](const OutlineVertex& a, const OutlineVertex& b) { return OnVertical(a, b, minX); });
    ClipAgainst(m_Points, [=](const OutlineVertex& v) { return v.x <= maxX; }, [=](const OutlineVertex& a, const OutlineVertex& b) { return OnVertical(a, b, maxX); });
    ClipAgainst(m_Points, [=](const OutlineVertex& v) { return v.y >= minY; }, [=](const OutlineVertex& a, const OutlineVertex& b) { return OnHorizontal(a, b, minY); });
    ClipAgainst(m_Points, [=](const OutlineVertex& v) { return v.y <= maxY; }, [=](const OutlineVertex& a, const OutlineVertex& b) { return OnHorizontal(a, b, maxY); });
}
