#include "Runtime/2D/Utility/SpriteUtility.h"

#include <cstring>
#include <map>
#include <utility>

namespace SpriteUtility
{
    namespace
    {
        struct MeshEdge
        {
            uint16_t start, end;
            uint32_t uses;
        };

        Vector2f ReadPosition(const uint8_t* positions, uint32_t stride, uint16_t index)
        {
            Vector2f p;
            memcpy(&p.x, positions + size_t(index) * stride, sizeof(float));
            memcpy(&p.y, positions + size_t(index) * stride + sizeof(float), sizeof(float));
            return p;
        }
    }

    void GenerateOutlineFromMesh(const uint16_t* indices, uint32_t indexCount, const uint8_t* positions, uint32_t positionStride, uint32_t vertexCount, dynamic_array<Vector2f>& outline)
    {
        // Ordered by the unordered pair, so the result does not depend on a hash.
        std::map<uint32_t, MeshEdge> edges;
        for (uint32_t t = 0; t + 3 <= indexCount; t += 3)
        {
            const uint16_t corners[3] = { indices[t], indices[t + 1], indices[t + 2] };
            if (corners[0] >= vertexCount || corners[1] >= vertexCount || corners[2] >= vertexCount)
                continue;
            for (int e = 0; e < 3; ++e)
            {
                const uint16_t a = corners[e], b = corners[(e + 1) % 3];
                const uint32_t key = a < b ? (uint32_t(a) << 16) | b : (uint32_t(b) << 16) | a;
                auto inserted = edges.emplace(key, MeshEdge{ a, b, 0 });
                ++inserted.first->second.uses;
            }
        }

        dynamic_array<MeshEdge> boundary(kMemTempAlloc);
        for (const auto& entry : edges)
            if (entry.second.uses == 1)
                boundary.push_back(entry.second);
        for (size_t i = 1; i < boundary.size(); ++i)
        {
            for (size_t j = i; j < boundary.size(); ++j)
            {
                if (boundary[j].start == boundary[i - 1].end)
                {
                    std::swap(boundary[i], boundary[j]);
                    break;
                }
            }
        }

        outline.clear();
        outline.reserve(boundary.size());
        for (const MeshEdge& edge : boundary)
            outline.push_back(ReadPosition(positions, positionStride, edge.start));
    }
}
