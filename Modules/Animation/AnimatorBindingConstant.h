#pragma once
// An animator's binding set resolved against the scene under its root: which transform channel or
// component property each binding writes, the value array the evaluation fills with the scene's
// current values as defaults, the per-node value indices of the avatar's skeleton pose, and the
// writes of evaluated values back into transforms (exactly change-marked) and properties (each
// changed component told once per run of its bindings). Trailing transform bindings that hold
// their defaults may be trimmed. Bound targets are watched: a destroyed one is dropped from the
// record and skipped by the next write. Main thread.
//
//   Life ........ CreateAnimatorBindingConstant (hierarchy mode),
//                 CreateOptimizedAnimatorBindingConstant, DestroyAnimatorBindingConstant
//   Writes ...... WriteFloatBindings, WriteDiscreteBindings, WriteObjectBindings,
//                 WriteTransformBindings, WriteRootTransform

#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RuntimeBaseAllocator;
class Transform;
struct AvatarTransformBindings;
struct TransformPathEntry;

namespace orvane
{
struct AnimationSetBindings;
struct AvatarConstant;
struct TQSIndex;
struct ValueArray;
struct ValueArrayConstant;
}

struct BindingValueArrays
{
    // The binding set's first entries, up to the retained transform bindings.
    orvane::ValueArrayConstant* constant = nullptr;
    orvane::ValueArray* defaults = nullptr;       // the scene's values when bound
    orvane::TQSIndex* nodeIndices = nullptr;      // per skeleton node (null without a skeleton)
    uint32_t nodeCount = 0;
    const orvane::AnimationSetBindings* setBindings = nullptr;
};

struct AnimatorBindingConstant
{
    // Transform bindings use bindType (the channel: 1 position, 2 rotation, 3 scale, 4 Euler) and
    // targetObject (the transform, or null).
    uint32_t transformBindingCount = 0;
    BoundCurve* transformBindings = nullptr;
    uint32_t floatBindingCount = 0;
    BoundCurve* floatBindings = nullptr;
    uint32_t discreteBindingCount = 0; // values held as integers, written as floats
    BoundCurve* discreteBindings = nullptr;
    uint32_t objectBindingCount = 0;   // object references and integers
    BoundCurve* objectBindings = nullptr;
    BindingValueArrays valueArrays;
    bool trailingConstantsTrimmed = false;
    // Within its channel's values, the binding that targets the animator's own transform; -1.
    int32_t rootPositionOrdinal = -1;
    int32_t rootRotationOrdinal = -1;
    int32_t rootScaleOrdinal = -1;
    // Optimized mode: per exposed transform, 1 when its node or an ancestor has a scale binding.
    uint32_t exposedCount = 0;
    uint8_t* exposedScale = nullptr;
};

// avatar may be null (no skeleton). trim drops the trailing transform bindings that hold their
// defaults. Null when an allocation fails.
AnimatorBindingConstant* CreateAnimatorBindingConstant(const orvane::AnimationSetBindings& set, Transform& root, const orvane::AvatarConstant* avatar,
                                                       bool trim, RuntimeBaseAllocator& allocator);
// Transform channels feed the avatar's skeleton pose through the node indices; exposed: the
// bindings of CreateExposedTransformBindings.
AnimatorBindingConstant* CreateOptimizedAnimatorBindingConstant(const orvane::AnimationSetBindings& set, Transform& root,
                                                                const orvane::AvatarConstant* avatar, const AvatarTransformBindings& exposed,
                                                                bool trim, RuntimeBaseAllocator& allocator);
// Null accepted.
void DestroyAnimatorBindingConstant(AnimatorBindingConstant* constant, RuntimeBaseAllocator& allocator);

// The transform bindings from the set's first constant one on, read from the scene (hierarchy
// mode: matches[i] indexes entries, Euler angles in degrees of order ZXY) or from the avatar's
// default pose (optimized mode: radians of order XYZ); the index after the last binding that is
// off its default by more than 0.00001, at least the first constant one.
uint32_t FindLastNonDefaultTransformBinding(const orvane::AnimationSetBindings& set, const dynamic_array<TransformPathEntry>& entries,
                                            const int32_t* matches, const orvane::AvatarConstant* avatar, bool optimized);

void WriteFloatBindings(const AnimatorBindingConstant& constant, const orvane::ValueArray& values);
void WriteDiscreteBindings(const AnimatorBindingConstant& constant, const orvane::ValueArray& values);
void WriteObjectBindings(const AnimatorBindingConstant& constant, const orvane::ValueArray& values);
// skip: the transform root motion moves (its bindings are left out), or null.
void WriteTransformBindings(const AnimatorBindingConstant& constant, const orvane::ValueArray& values, const Transform* skip, uint64_t extraBits);
// As WriteTransformBindings without queueing the hierarchy for the transform-change dispatch: for
// a job that alone writes the hierarchy; the main thread queues it afterwards.
void StoreTransformBindings(const AnimatorBindingConstant& constant, const orvane::ValueArray& values, const Transform* skip, uint64_t extraBits);
// The root's position and rotation (unless skipPositionAndRotation), then its scale; whether any
// changed.
bool WriteRootTransform(const AnimatorBindingConstant& constant, const orvane::ValueArray& values, TransformAccess root, bool skipPositionAndRotation,
                        uint64_t extraBits);
