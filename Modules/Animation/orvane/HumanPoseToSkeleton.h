#pragma once
// A frame's human pose turned into a local pose of the avatar's human skeleton: the root and goals
// placed in avatar space at the human's scale, every bone's rotation from its muscles over the
// reference pose, the translation offsets, and the hips placed relative to the body's centre of
// mass and orientation so the root carries the body frame. Allocates nothing.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

namespace orvane
{
struct Human;
struct SkeletonPose;

// Fills work (the body pose, its root and goals in avatar space) and local; global serves as
// scratch, and its globals are not those of local afterwards. A limb pose, when given, supplies
// the goal transforms, muscles, fingers and translation offsets; the root and hips come from the
// body pose.
void HumanPoseToSkeleton(const Human& human, const HumanPose& body, const HumanPose* limb, const xform& avatarX, HumanPose& work,
                         SkeletonPose& local, SkeletonPose& global);
// Each mapped translation bone's local position: the reference one moved by its offset (times the
// human scale) in the axes frame of its nearest mapped ancestor bone.
void ApplyTranslationDoFs(const Human& human, const HumanPose& pose, const SkeletonPose& reference, SkeletonPose& local, SkeletonPose& scratch);
} // namespace orvane
