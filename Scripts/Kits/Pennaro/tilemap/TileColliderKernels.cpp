/*
 * Turns the sides or walls gathered from many tiles into outlines and faces without inner seams.
 * The steps depend on each other in order: the weld rewrites indices so that touching tiles name
 * the same points, the pair drop compares only those indices, and the chaining follows an edge's
 * end index to the next edge's start. Unwelded input therefore keeps its shared sides, since equal
 * positions under different indices do not match. Nothing is kept between calls; the weld changes
 * the caller's index list in place.
 */
#include "Scripts/Kits/Pennaro/tilemap/TileColliderKernels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Pennaro
{
namespace TileCollider
{
namespace
{
// The limit itself counts as equal, because only a strictly larger difference decides. A NaN
// difference also fails the test and gives 0.
int32_t CompareAxis(float a, float b)
{
    const float d = a - b;
    if (std::fabs(d) > kWeldTolerance)
        return d > 0.0f ? 1 : -1;
    return 0;
}

// A stable merge sort of 0 .. count - 1 by `before`. The weld comparison is not transitive
// (points within the tolerance chain along an axis), which the standard sorts do not allow; a
// merge sort only ever compares and moves within its runs, whatever the comparison answers.
template<class Before>
std::vector<int32_t> SortedOrder(size_t count, Before before)
{
    std::vector<int32_t> order(count), scratch(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<int32_t>(i);
    // Runs double in length each pass; for 5 items the widths are 1, 2 and 4. A count of 0 or 1
    // skips the loop and returns the identity order.
    for (size_t width = 1; width < count; width *= 2)
    {
        for (size_t lo = 0; lo < count; lo += 2 * width)
        {
            // Both bounds are clamped, so a last run without a partner has mid equal to hi and is
            // copied unchanged.
            const size_t mid = std::min(lo + width, count), hi = std::min(lo + 2 * width, count);
            size_t a = lo, b = mid, out = lo;
            // The right item goes first only when it is strictly before the left one. Ties keep
            // input order, which decides which copy survives in Weld and DropPairs.
            while (a < mid && b < hi)
                scratch[out++] = before(order[b], order[a]) ? order[b++] : order[a++];
            while (a < mid)
                scratch[out++] = order[a++];
            while (b < hi)
                scratch[out++] = order[b++];
        }
        order.swap(scratch);
    }
    return order;
}

// Sorts the points, then sweeps them once, keeping a point only when it differs from the last kept
// one.
template<class Point>
std::vector<Point> Weld(const std::vector<Point>& points, std::vector<int32_t>& indices)
{
    const std::vector<int32_t> order =
        SortedOrder(points.size(), [&](int32_t a, int32_t b) { return CompareVertices(points[size_t(a)], points[size_t(b)]) < 0; });
    std::vector<Point> kept;
    std::vector<int32_t> remap(points.size(), 0);
    for (int32_t index : order)
    {
        // The comparison is with the retained point, not the previous one, so a chain cannot
        // collapse without limit: x values 0, 0.008, 0.016 on one y keep 0 and 0.016.
        if (kept.empty() || CompareVertices(points[size_t(index)], kept.back()) != 0)
            kept.push_back(points[size_t(index)]);
        remap[size_t(index)] = static_cast<int32_t>(kept.size()) - 1;
    }
    // An index outside the point list is left as it is.
    for (int32_t& index : indices)
        if (index >= 0 && size_t(index) < remap.size())
            index = remap[size_t(index)];
    return kept;
}

// Groups of N indices ordered by their sorted keys; a group whose key equals the next one's is
// dropped with it.
template<size_t N>
std::vector<int32_t> DropPairs(const std::vector<int32_t>& indices)
{
    // A trailing incomplete group is ignored.
    const size_t count = indices.size() / N;
    std::vector<std::array<int32_t, N>> keys(count);
    for (size_t g = 0; g < count; ++g)
    {
        for (size_t k = 0; k < N; ++k)
            keys[g][k] = indices[g * N + k];
        // Sorting inside the key makes direction and winding irrelevant to the match: (7, 3) and
        // (3, 7) both become (3, 7).
        std::sort(keys[g].begin(), keys[g].end());
    }
    const std::vector<int32_t> order = SortedOrder(count, [&](int32_t a, int32_t b) { return keys[size_t(a)] < keys[size_t(b)]; });
    std::vector<int32_t> kept;
    for (size_t i = 0; i < count; ++i)
    {
        // Equal keys are adjacent after the sort and go two at a time, so an odd number of copies
        // leaves the last one gathered.
        if (i + 1 < count && keys[size_t(order[i])] == keys[size_t(order[i + 1])])
        {
            ++i;
            continue;
        }
        // The original indices are copied, not the sorted key, to preserve the group's direction.
        const size_t g = size_t(order[i]);
        kept.insert(kept.end(), indices.begin() + std::ptrdiff_t(g * N), indices.begin() + std::ptrdiff_t(g * N + N));
    }
    return kept;
}
} // namespace

int32_t CompareVertices(TE::Vector2 a, TE::Vector2 b)
{
    if (const int32_t x = CompareAxis(a.x, b.x))
        return x;
    return CompareAxis(a.y, b.y);
}

int32_t CompareVertices(TE::Vector3 a, TE::Vector3 b)
{
    if (const int32_t x = CompareAxis(a.x, b.x))
        return x;
    if (const int32_t y = CompareAxis(a.y, b.y))
        return y;
    return CompareAxis(a.z, b.z);
}

std::vector<TE::Vector2> WeldVertices(const std::vector<TE::Vector2>& points, std::vector<int32_t>& indices)
{
    return Weld(points, indices);
}

std::vector<TE::Vector3> WeldVertices(const std::vector<TE::Vector3>& points, std::vector<int32_t>& indices)
{
    return Weld(points, indices);
}

std::vector<int32_t> DropSharedEdges(const std::vector<int32_t>& edges)
{
    return DropPairs<2>(edges);
}

std::vector<int32_t> DropSharedFaces(const std::vector<int32_t>& triangles)
{
    return DropPairs<3>(triangles);
}

std::vector<std::vector<TE::Vector2>> ChainEdges(const std::vector<TE::Vector2>& points, const std::vector<int32_t>& edges)
{
    const size_t edgeCount = edges.size() / 2;
    // An index without a point reads as the origin instead of reading outside the list.
    auto pointAt = [&](int32_t index) {
        return index >= 0 && size_t(index) < points.size() ? points[size_t(index)] : TE::Vector2{0.0f, 0.0f};
    };
    // The edges leaving each point, lowest position first: once a path has begun at the lowest
    // untaken edge, every lower edge is taken, so the lowest untaken edge leaving a point is the
    // one a scan from that edge onward would find first.
    std::vector<std::vector<int32_t>> leaving(points.size());
    for (size_t e = 0; e < edgeCount; ++e)
        if (const int32_t start = edges[2 * e]; start >= 0 && size_t(start) < points.size())
            leaving[size_t(start)].push_back(static_cast<int32_t>(e));
    // Taken edges are never released, so each cursor only moves forward and no edge list is
    // scanned again from its start.
    std::vector<size_t> cursor(points.size(), 0);
    std::vector<bool> taken(edgeCount, false);
    auto nextLeaving = [&](int32_t point) -> int32_t {
        if (point < 0 || size_t(point) >= points.size())
            return -1;
        std::vector<int32_t>& out = leaving[size_t(point)];
        size_t& at = cursor[size_t(point)];
        while (at < out.size() && taken[size_t(out[at])])
            ++at;
        return at < out.size() ? out[at] : -1;
    };

    std::vector<std::vector<TE::Vector2>> paths;
    for (size_t first = 0; first < edgeCount; ++first)
    {
        if (taken[first])
            continue;
        taken[first] = true;
        std::vector<int32_t> path{edges[2 * first], edges[2 * first + 1]};
        int32_t end = path.back();
        TE::Vector2 direction = (pointAt(end) - pointAt(path.front())).GetNormalized();
        // Each step takes one edge, so the walk ends even on a closed loop. It stops when no
        // untaken edge leaves the end point, not on reaching the first point.
        for (int32_t next = nextLeaving(end); next >= 0; next = nextLeaving(end))
        {
            const int32_t to = edges[2 * size_t(next) + 1];
            const TE::Vector2 turned = (pointAt(to) - pointAt(end)).GetNormalized();
            // The old end is removed before the new one is added, so (0,0), (1,0), (2,0) becomes
            // (0,0), (2,0). The path always holds two points or more here, so its first point
            // stays. The joint where a closed path meets its start is not tested.
            if (TE::Vector2::Dot(turned, direction) > 0.999f)
                path.pop_back();
            path.push_back(to);
            taken[size_t(next)] = true;
            end = to;
            direction = turned;
        }
        std::vector<TE::Vector2>& made = paths.emplace_back();
        made.reserve(path.size());
        for (int32_t index : path)
            made.push_back(pointAt(index));
    }
    return paths;
}
} // namespace TileCollider
} // namespace Pennaro
