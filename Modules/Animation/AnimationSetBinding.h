#pragma once
// The animation set binding: the union of a clip list's bindings as one set of value slots that
// every clip writes into, each clip's map from slot to its own curve, and the lists of float,
// integer, object-reference and transform bindings an animator resolves against its hierarchy,
// with the values of transform channels that never vary. Built once per clip list on the main
// thread; everything returned comes from the allocator passed in.
//
//   Records ..... AnimationSetClip, AnimationSet, AnimationSetBindings
//   Life ........ CreateAnimationSetBindings(+FromPPtrs) / DestroyAnimationSetBindings,
//                 CreateAnimationSet / DestroyAnimationSet
//   Queries ..... IsTransformBinding, GetTransformBindingComponentCount

#include <cstdint>

class AnimationClip;
class RuntimeBaseAllocator;
struct GenericBinding;

namespace orvane
{
struct ValueArrayConstant;

// One clip's slot maps: per slot of a kind, the clip's curve feeding it (-1: not animated).
struct AnimationSetClip
{
    AnimationClip* m_Clip = nullptr;
    int32_t m_CurveCount = 0; // curves to evaluate
    int16_t* m_PositionMap = nullptr;
    int16_t* m_QuaternionMap = nullptr;
    int16_t* m_EulerMap = nullptr;
    int16_t* m_RotationOrders = nullptr; // per quaternion slot, 0-5
    int16_t* m_ScaleMap = nullptr;
    int16_t* m_FloatMap = nullptr;
    int16_t* m_IntMap = nullptr;                // integer slots, object-reference slots after them
    int16_t* m_ObjectReferenceFlags = nullptr; // per integer slot: 1 when fed by an object-reference curve
    // The clip's objects of its object-reference curves: a sample k reads entry k.
    const void* m_ObjectReferenceMapping = nullptr;
    uint32_t m_ObjectReferenceMappingCount = 0;
};

struct AnimationSet
{
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_Clips = nullptr;
    ValueArrayConstant* m_Constant = nullptr; // every slot
    int32_t m_GravityWeightIndex = -1;        // the float slot of "GravityWeight"
    int32_t m_IntegerFour = -1;               // 4 once built; the animator copies it
    uint8_t m_HasRootMotion = 0;              // a clip animates motion or root curves
};

// A transform channel: the path hash and the attribute (1 position, 2 rotation, 3 scale, 4 Euler).
struct TransformBinding
{
    uint32_t m_Path;
    uint32_t m_Attribute;
};

struct AnimationSetBindings
{
    uint32_t m_FloatBindingCount = 0;
    GenericBinding* m_FloatBindings = nullptr;
    uint32_t m_IntBindingCount = 0;
    GenericBinding* m_IntBindings = nullptr;
    uint32_t m_ObjectReferenceBindingCount = 0;
    GenericBinding* m_ObjectReferenceBindings = nullptr;
    uint32_t m_VaryingTransformCount = 0; // the leading transform bindings that vary
    uint32_t m_TransformBindingCount = 0;
    TransformBinding* m_TransformBindings = nullptr;
    uint32_t m_ConstantValueCount = 0;
    float* m_ConstantValues = nullptr; // each non-varying transform binding's 3 or 4 values, in order
    AnimationSet* m_AnimationSet = nullptr;
};

// clips may hold nulls. A clip without runtime data, one whose bindings need curves it does not
// have, or one of more curves than a slot map can name (32,767) gets an entry without maps and
// adds no binding (the last two with a warning naming it).
AnimationSetBindings* CreateAnimationSetBindings(AnimationClip* const* clips, uint32_t count, RuntimeBaseAllocator& allocator);
// clips by instance ID (0 or one that does not resolve: a null clip).
AnimationSetBindings* CreateAnimationSetBindingsFromPPtrs(const int32_t* clipInstanceIDs, uint32_t count, RuntimeBaseAllocator& allocator);
// Null does nothing.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, RuntimeBaseAllocator& allocator);

// count zeroed clip entries; the gravity weight index and the integer after it -1.
AnimationSet* CreateAnimationSet(uint32_t count, RuntimeBaseAllocator& allocator);
// Null does nothing.
void DestroyAnimationSet(AnimationSet* set, RuntimeBaseAllocator& allocator);

bool IsTransformBinding(const GenericBinding& binding);
// 3 for position, scale and Euler, 4 for rotation, 1 for anything else.
int32_t GetTransformBindingComponentCount(uint32_t attribute);
} // namespace orvane
