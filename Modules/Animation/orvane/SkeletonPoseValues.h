#pragma once
// Transforms between a skeleton pose and the positions, rotations and scales of a value array:
// each node's channels through its binding indices (-1: the channel has no value), a chain of nodes
// through a map from node to binding index.

#include <cstdint>

namespace orvane
{
struct Skeleton;
struct SkeletonPose;
struct TQSIndex;
struct ValueArray;

// Nodes from node up to stop (stop and beyond excluded; the root included when stop is not on the
// way): each channel from its value, or from the default pose's element map[n] when its index is
// -1.
void SkeletonPoseFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values, const TQSIndex* bindings,
                            const int32_t* map, SkeletonPose& pose, int32_t node, int32_t stop);
// The same chain back into the values, skipping channels of index -1.
void SkeletonPoseChainToValues(const Skeleton& skeleton, const SkeletonPose& pose, const TQSIndex* bindings, const int32_t* map, ValueArray& values,
                               int32_t node, int32_t stop);
// Every node i through bindings[i].
void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const TQSIndex* bindings, ValueArray& values);

} // namespace orvane
