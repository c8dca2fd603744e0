#pragma once
// An animator's transforms matched to its avatar: every transform under its root with its path
// hash (the root's is 0) and skeleton node or name position; the hierarchy-mode binding of the
// skeleton's hips chain and human bones to scene transforms with the default pose read from them,
// or the optimized mode's exposed children; and the skeleton pose written into the bound
// transforms. Bound transforms are watched: one that is destroyed is dropped from the record.
// Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RuntimeBaseAllocator;
class Transform;

namespace orvane
{
struct AvatarConstant;
struct SkeletonPose;
}

struct TransformPathEntry
{
    uint32_t pathHash;
    Transform* transform;
    // The skeleton node of the path hash, or its position in the avatar's name ids; -1 for none.
    int32_t index;
};

// Appends transform (its hash the inverted parent state: the root passes the initial state) and,
// depth first, everything below it. useSkeleton: index is the skeleton node (-1 without a
// skeleton), else the first position of the hash in the name ids.
void CollectTransformPathHashes(Transform& transform, uint32_t parentState, dynamic_array<TransformPathEntry>& entries,
                                const orvane::AvatarConstant* avatar, bool useSkeleton);

struct ExposedTransform
{
    Transform* transform;
    int32_t nameIndex;
    int32_t skeletonNode;
};

struct AvatarTransformBindings
{
    uint32_t nodeCount = 0;
    Transform** nodeTransforms = nullptr; // per skeleton node, null when unbound (hierarchy mode)
    int32_t rootGameObjectID = 0;
    uint32_t exposedCount = 0;
    ExposedTransform* exposed = nullptr; // optimized mode
    orvane::SkeletonPose* defaultPose = nullptr; // from the scene, hierarchy mode
};

// The hips, their ancestors and every human bone bound to the transform at their path; an avatar
// without a human binds nothing. Null when an allocation fails.
AvatarTransformBindings* CreateAvatarTransformBindings(Transform& root, const orvane::AvatarConstant* avatar, RuntimeBaseAllocator& allocator);
// The root's direct children whose name the avatar's name ids hold.
AvatarTransformBindings* CreateExposedTransformBindings(Transform& root, const orvane::AvatarConstant* avatar, RuntimeBaseAllocator& allocator);
// Null accepted.
void DestroyAvatarTransformBindings(AvatarTransformBindings* bindings, RuntimeBaseAllocator& allocator);

// Each bound transform from firstNode on takes the pose's position and normalised rotation. The
// hierarchies are not queued for the transform-change dispatch (a job may write them): the caller
// queues them.
void WriteSkeletonPoseToTransforms(const AvatarTransformBindings& bindings, const orvane::SkeletonPose& pose, uint32_t firstNode, uint64_t extraBits);
