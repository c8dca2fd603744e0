#pragma once
// The in-place pose operations of the mixers: weighted accumulation into a cleared pose and its
// completion toward the identity rotation, resets outside a layer's mask, override and additive
// layer blends under a mask, and the left-right mirror. Straight-line code over fixed arrays: no
// allocation. Rotations are combined in the hemisphere of the one they join (a zero dot product
// keeps the sign).

namespace orvane
{
struct HumanPose;
struct HumanPoseMask;

// Root and goal transforms at position 0, the zero quaternion and scale 1; fingers, muscles and
// translations 0. Look-at, goal weights and hints and the hands' grab transforms stay.
void HumanPoseClearForAccumulation(HumanPose& pose);
// Values, positions and rotations += w x input (scales, look-at and weights not).
void HumanPoseAccumulate(HumanPose& pose, const HumanPose& input, float w);
// Root and goal rotations normalize(q + (0, 0, 0, clamp(1 - totalWeight, 0, 1))).
void HumanPoseFinishAccumulation(HumanPose& pose, float totalWeight);
void HumanPoseResetOutsideMask(HumanPose& pose, const HumanPoseMask& mask);
// Nothing unless w > 0; from w >= 1 the masked parts are copied.
void HumanPoseBlend(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float w);
// Nothing unless w > 0.
void HumanPoseAdditiveBlend(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float w);
// Left and right swapped, the body's side-to-side muscles and translations negated, goals and the
// root reflected in the x = 0 plane; weights, hints, look-at and grab transforms kept.
void HumanPoseMirror(HumanPose& pose);
} // namespace orvane
