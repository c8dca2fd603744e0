#pragma once
// The human IK pass over a local skeleton pose: the spine, neck, head and eyes turned toward a
// look-at target inside a cone, each limb stretched and bent so its end bone reaches its goal and
// turned toward its hint, then each end bone turned to its goal rotation with its excess twist
// moved onto the middle bone. Each step updates only the globals of the chain it changes; nothing
// allocates.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstdint>

namespace orvane
{
struct Human;
struct Skeleton;
struct SkeletonPose;

// The whole pass; global holds local's globals on entry, scratch is any pose of the skeleton.
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global, SkeletonPose& scratch);

// The turn about the bone's position that brings the look point (eye along -lookAxis in the eye
// axes frame, at the target's distance) onto target, its vector part scaled by weight.x.
float4 LookAtRotation(const xform& bone, const float4& eye, const float4& eyeAxes, const float4& lookAxis, const float4& target, const float4& weight);
// The middle and end offsets lengthened by up to 1 + stretch.x once the target lies beyond
// 1 - stretch.x of the limb's length.
void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& target, const float4& stretch, SkeletonPose& local,
                 SkeletonPose& global);
// The middle joint bent so the end reaches the goal's position, then the top bone aimed at it,
// each blended by weight. A limb without a bend plane (straight) is only aimed.
void SolveTwoBoneIK(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const xform& goal, SkeletonPose& local, SkeletonPose& global,
                    float weight);
// The limb turned about its top-to-end axis so its middle joint faces hint; nothing for a limb
// bent less than threshold of its length, ramping up to full weight at twice that.
void ApplyLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& hint, SkeletonPose& local, SkeletonPose& global,
                   float weight, float threshold);
// Goal 0-3's end bone set to the global rotation target, its twist then moved to the middle bone.
void ApplyGoalRotation(const Human& human, const float4& target, int32_t goal, SkeletonPose& local, SkeletonPose& global, SkeletonPose& scratch);
// The end bone's twist (beyond threshold degrees) taken by the middle bone, which keeps its main
// axis, while the end bone keeps its orientation; passes times. Bones are human bone indices.
void MoveEndTwistToMiddle(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int32_t middleBone, int32_t endBone, int32_t passes,
                          float threshold);
} // namespace orvane
