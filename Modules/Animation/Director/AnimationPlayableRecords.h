#pragma once
// The records an animator's update passes hand down an animation playable tree: the binding
// context (what the animator bound: value constants, defaults, avatar, root transform slots), the
// input record (what one evaluation asks for) and the stream a pass writes (a node state with two
// output flag bytes). The clip event windows a tree collects are ClipEventWindow entries (their
// clip info carries the weight). All are owned by the caller of a pass and valid only during it.

#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/ValueArray.h"

#include <cstdint>

class AnimationStreamHandles;
class Animator;
namespace orvane
{
struct AnimationNodeState;
struct AnimationSet;
struct AnimationSetBindings;
struct AvatarConstant;
}

// The animator's evaluation constant: shared by every playable that writes into it, made again
// for each binding generation (1 while nothing is bound).
struct AnimationPlayableBindingContext
{
    uint32_t generation = 1;
    const orvane::ValueArrayConstant* valueConstant = nullptr;
    const orvane::ValueArray* defaultValues = nullptr;
    const orvane::AvatarConstant* avatar = nullptr;
    // The animator's clips with their slot maps into the values.
    const orvane::AnimationSet* animationSet = nullptr;
    // The root transform's position, rotation and scale slots in the values.
    orvane::TQSIndex rootIndex;
    bool hasRootTransformValues = false; // all three slots exist
    bool isHuman = false;
    // Node states made for this context hold one human pose, not two.
    bool singleHumanPose = false;
    bool hasRootMotionCurves = false;
    // The bindings behind the values: float entry k of valueConstant is float binding k.
    const orvane::AnimationSetBindings* setBindings = nullptr;
    Animator* animator = nullptr;
    AnimationStreamHandles* streamHandles = nullptr;
};

struct AnimationPlayableInput
{
    bool valuesPresent = false;
    bool leaveOutDefaults = false;
    // Replaces the context's defaults when set.
    const orvane::ValueArray* defaultValues = nullptr;
    bool motionRequested = false;
    // Clips write their difference to their additive reference.
    bool additive = false;
    // The human body parts a layer may write.
    orvane::HumanPoseMask bodyMask = orvane::HumanPoseFullMask();
    // What the layers below produced, for a layer's inputs.
    const orvane::ValueArray* underlyingValues = nullptr;
    bool humanPoseRequested = false;
    // The target-matching request's goal; -1 asks for none.
    int32_t targetIndex = -1;
};

struct AnimationPlayableStream
{
    orvane::AnimationNodeState& node;
    // Raised by human pose passes: [0] IK on the feet, [1] the IK pass; ORed into the caller's.
    uint8_t outputFlags[2] = { 0, 0 };
};
