#pragma once
// Muscle space: the 25 human bones with their parents and masses, a limited node's local rotation
// as three muscle values (angles in its limit axes scaled so each limit maps to +-1) and back, the
// set-up of a node's axes from a reference pose, re-aiming a rotation's main axis, and subtree
// masses. Branch-light code over one node; nothing allocates.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstdint>

namespace orvane
{
struct Skeleton;
struct SkeletonPose;

// -1 for the hips.
int32_t GetHumanBoneParent(int32_t bone);
float GetHumanBoneMass(int32_t bone);
// output[b] for the bone and every bone below it; the bone's value returned.
float ComputeSubtreeMass(int32_t bone, float* output);

// One node's axes set-up, as the caller's table holds it.
struct AxesSetup
{
    float4 m_Seed;
    float3 m_MainAxisHint;
    float3 m_LimitMinDegrees;
    float3 m_LimitMaxDegrees;
    float3 m_Sign;
    int32_t m_Type = 0;
    // 0 toward the child, 1/2/3 +x/+y/+z, -1/-2 -x/-y, anything else -z.
    int32_t m_AxisCode = 0;
};

// Per component: an angle to a muscle by the lower (negative side) and upper limit, and back.
float4 LimitProject(const float4& angles, const float4& lower, const float4& upper);
float4 LimitUnproject(const float4& muscles, const float4& lower, const float4& upper);

// The node's three muscles in x, y, z; a node without axes gives its rotation over its w.
float4 BoneRotationToMuscles(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);
// The node's local rotation from its three muscles.
void MusclesToBoneRotation(const Skeleton& skeleton, SkeletonPose& local, const float4& muscles, int32_t node);
// The node's axes from the global reference pose: limits in radians, signs by side, the frame
// toward child (or along the coded axis; the identity when neither gives one), post and pre
// rotations. The new pre-rotation, or lengthFactor when the node has no axes.
float4 SetupBoneAxes(Skeleton& skeleton, const SkeletonPose& global, const AxesSetup& setup, int32_t node, int32_t child, bool isLeft,
                     const float4& lengthFactor);
// current turned so its main axis points where previous's did; unchanged without axes.
float4 KeepBoneMainAxis(const Skeleton& skeleton, const float4& previous, const float4& current, int32_t node);
} // namespace orvane
