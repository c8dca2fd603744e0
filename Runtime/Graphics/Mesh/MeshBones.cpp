// Bone bounds: per bind pose, the bounds in bone space of the vertices that bone moves (with
// their blend-shape extremes), refreshed before a mesh is written.

#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>
#include <limits>

// Rebuilds the per-bone boxes by taking a vertex's lowest and highest position over its blend
// shapes, moving both through the bind pose of the bones that influence it, and widening those
// bones' boxes. Influences come from the variable-count table when it is filled, otherwise from
// the blend weight and index channels. The result counts as current while it has as many entries
// as there are bind poses, so a rebuild happens only when the two counts differ.
#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/Mesh"

namespace MeshBonesDetail
{
    MinMaxAABB EmptyBounds()
    {
        // An inverted box: the first Widen replaces both corners, and a bone that no vertex moves
        // keeps its min above its max.
        const float inf = std::numeric_limits<float>::infinity();
        return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    }

    void Widen(MinMaxAABB& bounds, const Vector3f& p)
    {
        bounds.m_Min = Vector3f(std::min(bounds.m_Min.x, p.x), std::min(bounds.m_Min.y, p.y), std::min(bounds.m_Min.z, p.z));
        bounds.m_Max = Vector3f(std::max(bounds.m_Max.x, p.x), std::max(bounds.m_Max.y, p.y), std::max(bounds.m_Max.z, p.z));
    }
}

void Mesh::CalculateBonesAABB()
{
    using namespace MeshBonesDetail;
    const dynamic_array<Matrix4x4f>& poses = m_SharedData->bindPoses;
    if (m_BonesAABB.size() == poses.size())
        return;
    const int maxBone = GetMaxBoneIndex();
    if (maxBone < 0 || size_t(maxBone) >= poses.size())
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Bone index is not within the number of bones.");
        m_BonesAABB.clear_dealloc();
        return;
    }
    const uint32_t n = GetVertexCount();
    const int bones = GetBonesPerVertex();
    dynamic_array<Vector3f> low(n, Vector3f::zero, kMemTempAlloc), high(n, Vector3f::zero, kMemTempAlloc);
    ExtractVertices(low.data());
    std::memcpy(high.data(), low.data(), size_t(n) * sizeof(Vector3f));
    dynamic_array<Vector3f> base(kMemTempAlloc);
    base = low;
    for (const BlendShapeVertex& shape : m_Shapes.vertices)
        if (shape.index < n)
        {
            // Deltas start from the untouched base, so shapes widen the range and do not add up:
            // base x 1 with deltas +2 and -3 gives low -2 and high 3.
            const Vector3f moved = base[shape.index] + shape.vertex;
            MinMaxAABB extremes(low[shape.index], high[shape.index]);
            Widen(extremes, moved);
            low[shape.index] = extremes.m_Min;
            high[shape.index] = extremes.m_Max;
        }
    m_BonesAABB.resize_initialized(poses.size(), EmptyBounds());
    const dynamic_array<uint32_t>& variable = m_SharedData->variableBoneCountWeights;
    if (!variable.empty())
    {
        // Influences: a 16-bit weight over a 16-bit bone (sound for n vertices since the load).
        for (uint32_t v = 0; v < n; ++v)
            for (uint32_t i = variable[v]; i < variable[v + 1]; ++i)
            {
                // The array opens with n + 1 offsets into itself, and the influences follow. An
                // entry of 0x80000005 is weight 0x8000 over bone 5.
                const uint32_t bone = variable[i] & 0xFFFFu;
                if ((variable[i] >> 16) == 0 || bone >= poses.size())
                    continue;
                Widen(m_BonesAABB[bone], poses[bone].MultiplyPoint3x4(low[v]));
                Widen(m_BonesAABB[bone], poses[bone].MultiplyPoint3x4(high[v]));
            }
        return;
    }
    const uint32_t slots = uint32_t(std::min(bones, 4));
    dynamic_array<float> weights(size_t(n) * 4, 0.0f, kMemTempAlloc);
    if (HasChannel(kShaderChannelBlendWeights))
        ExtractChannelAsFloats(kShaderChannelBlendWeights, weights.data(), 4);
    const MeshChannelAccess indices = GetChannelBegin(kShaderChannelBlendIndices);
    const ChannelInfo& indexInfo = GetVertexData().GetChannel(kShaderChannelBlendIndices);
    const uint32_t indexSize = GetVertexFormatSize(indexInfo.format);
    for (uint32_t v = 0; v < n && indices.data != nullptr; ++v)
        for (uint32_t k = 0; k < slots && k < indexInfo.GetDimension(); ++k)
        {
            // With a single slot the weight is not consulted: the weight channel may be absent,
            // which leaves the array at zero.
            if (slots > 1 && weights[v * 4 + k] <= 0.0f)
                continue;
            uint32_t bone = 0;
            // Copying only the index's own bytes into a zeroed value widens 1- and 2-byte indices
            // without a sign on a little-endian platform.
            std::memcpy(&bone, indices.data + size_t(v) * indices.stride + k * indexSize, std::min<uint32_t>(indexSize, 4));
            if (bone >= poses.size())
                continue;
            Widen(m_BonesAABB[bone], poses[bone].MultiplyPoint3x4(low[v]));
            Widen(m_BonesAABB[bone], poses[bone].MultiplyPoint3x4(high[v]));
        }
}
