// The UV distribution of a mesh: how much object-space area one unit of UV area covers, which
// texture streaming turns into texel density.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>

namespace
{
    // The cache keeps one valid bit per channel in a uint8_t, so 8 channels fill it exactly and a
    // ninth would need a wider mask.
    constexpr int kUVChannelCount = 8;
    constexpr double kSmallestUVArea = 1e-12;
}

// Returns the plain average of object-space area over UV area across the usable triangles, each
// with equal weight whatever its size. A triangle with legs 2 and 2 has area 2; with UV legs 1 and
// 1 its UV area is 0.5, so it adds 4. The result is cached per channel even though the method is
// const.
float Mesh::GetUVDistributionMetric(int uvChannel) const
{
    if (uvChannel < 0 || uvChannel >= kUVChannelCount)
        return 1.0f;
    const uint8_t bit = uint8_t(1u << uvChannel);
    if ((m_UVDistributionValid & bit) != 0)
        return m_UVDistributionMetrics[uvChannel];
    float metric = 1.0f;
    const int channel = kShaderChannelTexCoord0 + uvChannel;
    const uint32_t vertexCount = GetVertexCount();
    if (HasChannel(channel) && HasChannel(kShaderChannelVertex) && vertexCount != 0)
    {
        dynamic_array<Vector3f> positions(vertexCount, kMemTempAlloc);
        dynamic_array<float> uvs(size_t(vertexCount) * 2, kMemTempAlloc);
        ExtractVertices(positions.data());
        ExtractChannelAsFloats(channel, uvs.data(), 2);
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        GetAllTriangles(triangles);
        double sum = 0.0;
        size_t counted = 0;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t a = uint32_t(triangles[t]), b = uint32_t(triangles[t + 1]), c = uint32_t(triangles[t + 2]);
            // The casts above turn a negative index into a huge unsigned one, so these comparisons
            // reject both ends of the range.
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
                continue;
            const double u1 = uvs[b * 2] - uvs[a * 2], v1 = uvs[b * 2 + 1] - uvs[a * 2 + 1];
            const double u2 = uvs[c * 2] - uvs[a * 2], v2 = uvs[c * 2 + 1] - uvs[a * 2 + 1];
            const double uvArea = 0.5 * std::fabs(u1 * v2 - u2 * v1);
            // Written as a negation so that a NaN area, which fails every comparison, is skipped
            // as well.
            if (!(uvArea >= kSmallestUVArea))
                continue;
            const Vector3f e1 = positions[b] - positions[a];
            const Vector3f e2 = positions[c] - positions[a];
            const double cx = double(e1.y) * e2.z - double(e1.z) * e2.y;
            const double cy = double(e1.z) * e2.x - double(e1.x) * e2.z;
            const double cz = double(e1.x) * e2.y - double(e1.y) * e2.x;
            const double area = 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
            if (!std::isfinite(area / uvArea))
                continue;
            sum += area / uvArea;
            ++counted;
        }
        if (counted != 0)
            metric = float(sum / double(counted));
    }
    // The 1.0 fallback is cached too, and holds until the valid bit is cleared, as AwakeFromLoad
    // does.
    m_UVDistributionMetrics[uvChannel] = metric;
    m_UVDistributionValid |= bit;
    return metric;
}
