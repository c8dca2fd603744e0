// The merge of a triangulation into convex polygons: neighbouring polygons are joined across a
// shared edge while the join stays convex and small enough, repeated until no join is left.
#include "Runtime/2D/Outline/PolygonTessellation.h"

#include "Runtime/Allocator/STLAllocator.h"

#include <unordered_map>

namespace
{
    // Vertex indices in counter-clockwise order; the last one connects back to the first.
    typedef dynamic_array<uint32_t> Polygon;

    // The key keeps direction: edge 1 to 2 gives 0x100000002 and edge 2 to 1 gives 0x200000001.
    // Two neighbours that both run counter-clockwise cross their shared edge in opposite
    // directions, so each has its own entry.
    uint64_t EdgeKey(uint32_t from, uint32_t to) { return (uint64_t(from) << 32) | to; }

    // Counter-clockwise with no reflex corner (collinear corners are allowed).
    bool IsConvex(const dynamic_array<Vector2f>& vertices, const Polygon& polygon)
    {
        const size_t n = polygon.size();
        for (size_t i = 0; i < n; ++i)
        {
            const Vector2f& a = vertices[polygon[i]];
            const Vector2f& b = vertices[polygon[(i + 1) % n]];
            const Vector2f& c = vertices[polygon[(i + 2) % n]];
            // Widening to double before subtracting keeps the sign reliable for nearly collinear
            // corners. For (0,0), (1,0), (1,1) it is 1 * 1 - 0 * 0 = 1, a left turn.
            const double cross = (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
            if (cross < 0.0)
                return false;
        }
        return true;
    }

    // p's edge at index i (a -> b) is q's edge at index j (b -> a): p from b round to a, then q
    // between a and b.
    void Join(const Polygon& p, size_t i, const Polygon& q, size_t j, Polygon& out)
    {
        // The caller reuses one scratch array, so the previous attempt must go first.
        out.clear();
        const size_t n = p.size(), m = q.size();
        for (size_t k = 0; k < n; ++k)
            out.push_back(p[(i + 1 + k) % n]);
        // Starts at 2 because q's first two corners from j are b and a, already copied from p.
        // With p = 0 1 2, i = 1 and q = 2 1 3, j = 0, the result is 2 0 1 3.
        for (size_t k = 2; k < m; ++k)
            out.push_back(q[(j + k) % m]);
    }

    // Greedy merge over polygons addressed by position. A map from directed edge to polygon finds
    // the neighbour, and absorbed polygons are flagged dead instead of erased, so positions stored
    // in the map stay valid.
    class Merger
    {
    public:
        Merger(const dynamic_array<Vector2f>& vertices, size_t maxVertices) : m_Vertices(vertices), m_Max(maxVertices) {}

        void Run(const dynamic_array<uint32_t>& corners, dynamic_array<Polygon>& out)
        {
            // Corners left over after the last full triple are ignored: 7 corners give two
            // triangles. Adding to t, not subtracting from the size, also keeps an empty list from
            // wrapping round.
            for (size_t t = 0; t + 2 < corners.size(); t += 3)
            {
                Polygon triangle(kMemTempAlloc);
                triangle.push_back(corners[t]);
                triangle.push_back(corners[t + 1]);
                triangle.push_back(corners[t + 2]);
                m_Polygons.push_back(triangle);
                m_Alive.push_back(true);
            }
            for (size_t p = 0; p < m_Polygons.size(); ++p)
                Index(p);
            // Each join removes a polygon, so this ends.
            bool joined = true;
            // A polygon that found no partner may get one after a later polygon has changed, so
            // passes repeat until one makes no join.
            while (joined)
            {
                joined = false;
                for (size_t p = 0; p < m_Polygons.size(); ++p)
                    while (m_Alive[p] && JoinOnce(p))
                        joined = true;
            }
            for (size_t p = 0; p < m_Polygons.size(); ++p)
                if (m_Alive[p])
                {
                    // The result is appended to out and copied into geometry memory; the working
                    // polygons use the temporary allocator.
                    out.push_back(Polygon(kMemGeometry));
                    out.back().assign(m_Polygons[p]);
                }
        }

    private:
        // Assigning overwrites earlier owners. After a join this is what hands the absorbed
        // polygon's outer edges to p.
        void Index(size_t p)
        {
            const Polygon& polygon = m_Polygons[p];
            for (size_t i = 0; i < polygon.size(); ++i)
                m_Edges[EdgeKey(polygon[i], polygon[(i + 1) % polygon.size()])] = p;
        }

        bool JoinOnce(size_t p)
        {
            const Polygon& polygon = m_Polygons[p];
            const size_t n = polygon.size();
            for (size_t i = 0; i < n; ++i)
            {
                const auto found = m_Edges.find(EdgeKey(polygon[(i + 1) % n], polygon[i]));
                // Skips border edges, an edge whose other side is p itself, and neighbours already
                // absorbed.
                if (found == m_Edges.end() || found->second == p || !m_Alive[found->second])
                    continue;
                const size_t q = found->second;
                const Polygon& other = m_Polygons[q];
                // The two shared corners count once: a quad and a triangle give 4 + 3 - 2 = 5. A
                // limit below 4 therefore leaves all triangles as they are.
                if (n + other.size() - 2 > m_Max)
                    continue;
                size_t j = 0;
                // Looks for the shared edge in the neighbour itself, since the map tells which
                // polygon but not where in it.
                while (j < other.size() && !(other[j] == polygon[(i + 1) % n] && other[(j + 1) % other.size()] == polygon[i]))
                    ++j;
                if (j == other.size())
                    continue;
                // Built in scratch, so a join that turns out not convex leaves both polygons
                // untouched.
                Join(polygon, i, other, j, m_Scratch);
                if (!IsConvex(m_Vertices, m_Scratch))
                    continue;
                // The shared edge is now inside the polygon. Both directions must be erased before
                // the assign below, because polygon refers to the array that it overwrites.
                m_Edges.erase(EdgeKey(polygon[i], polygon[(i + 1) % n]));
                m_Edges.erase(EdgeKey(polygon[(i + 1) % n], polygon[i]));
                m_Alive[q] = false;
                m_Polygons[p].assign(m_Scratch);
                Index(p);
                // Returns at once because n and i describe the polygon before the join; the caller
                // starts again on the larger one.
                return true;
            }
            return false;
        }

        typedef std::unordered_map<uint64_t, size_t, std::hash<uint64_t>, std::equal_to<uint64_t>, stl_allocator<std::pair<const uint64_t, size_t>, kMemTempAllocId>> EdgeMap;

        // Held by reference, so the vertices must outlive the merger; here it lives for a single
        // call.
        const dynamic_array<Vector2f>& m_Vertices;
        size_t m_Max;
        dynamic_array<Polygon> m_Polygons { kMemTempAlloc };
        // Runs parallel to m_Polygons, one flag per position.
        dynamic_array<bool> m_Alive { kMemTempAlloc };
        EdgeMap m_Edges;
        Polygon m_Scratch { kMemTempAlloc };
    };
}

void MergeIntoConvexPolygons(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint32_t>& corners, size_t maxVertices,
    dynamic_array<dynamic_array<uint32_t>>& out)
{
    Merger(vertices, maxVertices).Run(corners, out);
}
