// Triangulation of an outline set (TessellateContours, over GLU), with its output welded into a
// vertex list for 16-bit indices.
#include "Runtime/2D/Outline/OutlineSet.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/2D/Outline/PolygonTessellation.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Vector2.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#define TRELM_LOG_SOURCE "Runtime/Graphics/SpriteOutline/OutlineTessellation"

namespace
{
    const size_t kMaxIndexedVertices = 65536;
    const float kWeldDistance = 9.9999997e-06f;

    // Finds the first (lowest-index) vertex within the weld distance on both axes, as a linear
    // search from the start would, through a grid of cells at least that wide.
    class VertexWelder
    {
    public:
        explicit VertexWelder(dynamic_array<Vector2f>& vertices) : m_Vertices(vertices), m_Next(kMemGeometry), m_Unhashed(kMemGeometry) {}

        // The index of the matching vertex, or of p appended; -1 when a new vertex would not
        // fit 16-bit indices.
        int64_t Weld(const Vector2f& p)
        {
            int64_t cx, cy;
            const bool hashed = Cell(p, cx, cy);
            int64_t found = -1;
            if (hashed)
            {
                for (int64_t x = cx - 1; x <= cx + 1; ++x)
                    for (int64_t y = cy - 1; y <= cy + 1; ++y)
                    {
                        const auto head = m_Heads.find(Key(x, y));
                        for (int32_t i = head == m_Heads.end() ? -1 : head->second; i >= 0; i = m_Next[i])
                            Consider(p, i, found);
                    }
            }
            else
            {
                for (int32_t i : m_Unhashed)
                    Consider(p, i, found);
            }
            if (found >= 0)
                return found;
            if (m_Vertices.size() >= kMaxIndexedVertices)
                return -1;
            const int32_t index = int32_t(m_Vertices.size());
            m_Vertices.push_back(p);
            m_Next.push_back(-1);
            if (hashed)
            {
                auto inserted = m_Heads.emplace(Key(cx, cy), index);
                if (!inserted.second)
                {
                    m_Next[index] = inserted.first->second;
                    inserted.first->second = index;
                }
            }
            else
            {
                m_Unhashed.push_back(index);
            }
            return index;
        }

    private:
        void Consider(const Vector2f& p, int32_t i, int64_t& found) const
        {
            const Vector2f& v = m_Vertices[i];
            if (std::fabs(v.x - p.x) <= kWeldDistance && std::fabs(v.y - p.y) <= kWeldDistance && (found < 0 || i < found))
                found = i;
        }

        // Cells 1/65536 wide (more than the weld distance). Far or non-finite points go to a
        // list searched in full: beyond 1e12 floats are 65,536 apart, so they only match
        // each other exactly.
        static bool Cell(const Vector2f& p, int64_t& cx, int64_t& cy)
        {
            if (!(std::fabs(p.x) < 1e12f && std::fabs(p.y) < 1e12f))
                return false;
            cx = int64_t(std::floor(double(p.x) * 65536.0));
            cy = int64_t(std::floor(double(p.y) * 65536.0));
            return true;
        }

        // Cells that share a key only add candidates; every candidate is compared in full.
        static uint64_t Key(int64_t x, int64_t y) { return uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(y); }

        typedef std::unordered_map<uint64_t, int32_t, std::hash<uint64_t>, std::equal_to<uint64_t>, stl_allocator<std::pair<const uint64_t, int32_t>, kMemGeometryId>> Heads;

        dynamic_array<Vector2f>& m_Vertices;
        dynamic_array<int32_t> m_Next;      // the next vertex of the same cell key, -1 at the end
        dynamic_array<int32_t> m_Unhashed;
        Heads m_Heads;                      // the newest vertex of each cell key
    };

    // The contours without their redundant points, one after the other.
    void GatherContours(const dynamic_array<OutlineContour>& contours, dynamic_array<Vector2f>& points, dynamic_array<size_t>& sizes)
    {
        dynamic_array<OutlineVertex> cleaned(kMemGeometry);
        for (const OutlineContour& contour : contours)
        {
            cleaned.assign(contour.m_Points);
            OutlineContour::RemoveRedundantPoints(cleaned);
            sizes.push_back(cleaned.size());
            for (const OutlineVertex& v : cleaned)
                points.push_back(Vector2f(v.x, v.y));
        }
    }
}

bool OutlineSet::Tessellate(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices, bool snap) const
{
    if (m_Contours.empty())
        return true;
    vertices.clear_dealloc();
    indices.clear_dealloc();

    dynamic_array<Vector2f> points(kMemGeometry);
    dynamic_array<size_t> sizes(kMemGeometry);
    GatherContours(m_Contours, points, sizes);
    TessellatedContours output;
    // A failed tessellation gives no triangles, not an error.
    if (!TessellateContours(points, sizes, TessellationWinding::kNonZero, false, output))
        return true;

    VertexWelder welder(vertices);
    indices.reserve(output.corners.size(), true);
    for (uint32_t corner : output.corners)
    {
        const int64_t index = welder.Weld(output.vertices[corner]);
        if (index < 0)
        {
            TRELM_ERROR(
                "Outline tessellation needs more than %zu vertices, more than 16-bit indices address; no triangles were produced", kMaxIndexedVertices);
            vertices.clear_dealloc();
            indices.clear_dealloc();
            return false;
        }
        indices.push_back(uint16_t(index));
    }
    if (snap)
    {
        for (Vector2f& v : vertices)
            v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
    }
    return true;
}
