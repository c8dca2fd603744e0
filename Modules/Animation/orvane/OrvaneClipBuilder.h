#pragma once
// Sorts a clip's curves into the three stores of its muscle constant (streamed keys, dense frames,
// constants) by size and shape, records one binding per kept curve in the constant's curve order,
// turns object-reference curves into integer step curves over the clip's object list, and builds
// the constant with the curve of every humanoid binding. Main thread, while a clip's runtime data
// is built.
//
// Curve order of the built clip: the streamed curves, then the dense, then the constants; inside
// each: positions, rotations, Euler rotations, scales, floats, object references, each curve taking
// its component count of consecutive indices. The clip offers its curves in that order of kinds.

#include "Modules/Animation/AnimationClipBindingConstant.h"
#include "Modules/Animation/AnimationClipCurves.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
struct ClipMuscleConstant;

enum ClipCurveForm : int32_t
{
    kClipCurveSkip = -1,
    kClipCurveStreamed = 0,
    kClipCurveDense = 1,
    kClipCurveConstant = 2
};

// Skip without keys or with a non-finite range; constant when every key holds the first value
// (a rotation also its negation) with flat slopes; streamed when asked for high quality, when a
// slope is not finite, when frames would outweigh keys or when keys are closer than a frame;
// dense otherwise.
ClipCurveForm ChooseCurveForm(const AnimationCurve& curve, float sampleRate, bool highQuality);
ClipCurveForm ChooseCurveForm(const AnimationCurveVec3& curve, float sampleRate, bool highQuality);
ClipCurveForm ChooseCurveForm(const AnimationCurveQuat& curve, float sampleRate, bool highQuality);

struct OrvaneClipCurveGroup
{
    dynamic_array<const AnimationCurveVec3*> m_Positions{ kMemTempAlloc };
    dynamic_array<const AnimationCurveVec3*> m_Eulers{ kMemTempAlloc };
    dynamic_array<const AnimationCurveQuat*> m_Rotations{ kMemTempAlloc };
    dynamic_array<const AnimationCurveVec3*> m_Scales{ kMemTempAlloc };
    dynamic_array<const AnimationCurve*> m_Floats{ kMemTempAlloc };
    dynamic_array<const dynamic_array<PPtrKeyframe>*> m_ObjectReferences{ kMemTempAlloc };
    uint32_t m_CurveCount = 0;
    uint32_t m_KeyTotal = 0;
    dynamic_array<GenericBinding> m_Bindings{ kMemTempAlloc };
};

// The curves are held by pointer: they must outlive the build.
struct OrvaneClipBuilder
{
    int32_t m_IndexArray[kHumanoidBindingCount];
    OrvaneClipCurveGroup m_Groups[3]; // streamed, dense, constant
    uint32_t m_TotalBindingCount = 0;
    uint32_t m_TotalCurveCount = 0;
    uint8_t m_HasEvents = 0;
    float m_StartTime = INFINITY;
    float m_StopTime = -INFINITY;
    float m_SampleRate = 30.0f;

    OrvaneClipBuilder();

    void AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality);
    void AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path, bool highQuality);
    void AddEulerCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality);
    void AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality);
    // A binding on the transform is refused with a warning (transform channels have their own
    // curves).
    void AddGenericCurve(const AnimationCurve& curve, const GenericBinding& binding, bool highQuality);
    // Always streamed; without keys or on the transform dropped.
    void AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding);

    // Counts, key totals and the humanoid binding table; true when a constant is needed (curves
    // or events).
    bool Prepare();
    // The constant and its stores from allocator, the bindings and object list into
    // bindingConstant; null when an allocation fails.
    ClipMuscleConstant* BuildClipMuscleConstant(AnimationClipBindingConstant& bindingConstant, RuntimeBaseAllocator& allocator);
};
} // namespace orvane
