/*
 * Moves node transforms between a skeleton pose and the position, rotation and scale arrays of a
 * value set. A binding per node tells which slot each channel uses, and a channel may have none.
 * The chain versions go from a node up to a stop node and translate node indices through a map,
 * while the whole-pose version uses node indices directly.
 */
#include "Modules/Animation/orvane/SkeletonPoseValues.h"

#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/XformMath.h"

namespace orvane
{
namespace
{
constexpr uint32_t kNoValue = ~0u;

// From node up to stop, stop excluded; each node's channels are independent of the others'.
template<class Visit>
void ForChainBelowStop(const Skeleton& skeleton, int32_t node, int32_t stop, Visit visit)
{
    // Also ends after the root, so a stop of -1 covers the whole chain. When node equals stop
    // nothing is visited.
    for (int32_t n = node; n != -1 && n != stop; n = skeleton.m_Node[size_t(n)].m_ParentId)
        visit(n);
}

// Each channel is chosen separately, so a node with only a bound rotation takes its position and
// scale from the fallback.
void NodeFromValues(const ValueArray& values, const TQSIndex& binding, const xform& fallback, xform& x)
{
    x.t = binding.m_TIndex != kNoValue ? ToFloat3(values.m_PositionValues[binding.m_TIndex]) : fallback.t;
    x.q = binding.m_QIndex != kNoValue ? values.m_QuaternionValues[binding.m_QIndex] : fallback.q;
    x.s = binding.m_SIndex != kNoValue ? ToFloat3(values.m_ScaleValues[binding.m_SIndex]) : fallback.s;
}

// Channels without a slot are skipped, leaving the value arrays untouched for them.
void NodeToValues(const xform& x, const TQSIndex& binding, ValueArray& values)
{
    if (binding.m_TIndex != kNoValue)
        values.m_PositionValues[binding.m_TIndex] = ToFloat4(x.t);
    if (binding.m_QIndex != kNoValue)
        values.m_QuaternionValues[binding.m_QIndex] = x.q;
    if (binding.m_SIndex != kNoValue)
        values.m_ScaleValues[binding.m_SIndex] = ToFloat4(x.s);
}
} // namespace

void SkeletonPoseFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values, const TQSIndex* bindings,
                            const int32_t* map, SkeletonPose& pose, int32_t node, int32_t stop)
{
    ForChainBelowStop(skeleton, node, stop, [&](int32_t n) {
        // Bindings and default pose share the mapped index k, while the written pose uses the
        // skeleton's own index n. The map entry is used unchecked, so every visited node needs a
        // valid one.
        const int32_t k = map[n];
        NodeFromValues(values, bindings[k], defaultPose.m_X[size_t(k)], pose.m_X[size_t(n)]);
    });
}

void SkeletonPoseChainToValues(const Skeleton& skeleton, const SkeletonPose& pose, const TQSIndex* bindings, const int32_t* map, ValueArray& values,
                               int32_t node, int32_t stop)
{
    ForChainBelowStop(skeleton, node, stop, [&](int32_t n) { NodeToValues(pose.m_X[size_t(n)], bindings[map[n]], values); });
}

void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const TQSIndex* bindings, ValueArray& values)
{
    // Binding i belongs to node i here, so bindings must hold at least one entry per skeleton
    // node.
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        NodeToValues(pose.m_X[i], bindings[i], values);
}
} // namespace orvane
