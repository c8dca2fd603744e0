#pragma once
// ConstraintJobRecord: one constraint as the solver job evaluates it, built on the main thread
// from the component and read on workers without touching it: transforms resolved to
// hierarchy slots, settings copied in with the kind's defaults. A record owns its four arrays
// (label 75). The builders take the group's scratch record and refill every field their kind
// reads; CopyConstraintJobRecord appends a deep copy to the group's list.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ConstraintComponent;

enum ConstraintJobKind : int32_t
{
    kConstraintPosition = 1,
    kConstraintRotation = 2,
    kConstraintScale = 3,
    kConstraintParent = 4,
    kConstraintAim = 6 // aim and look-at; no builder gives 5
};

struct ConstraintJobRecord
{
    ConstraintJobRecord();

    int32_t kind;
    Vector3f restTranslation;
    Vector3f restRotation; // Euler degrees, rotation order 4
    Vector3f restScale;
    Vector3f translationOffset;
    Vector3f rotationOffset; // Euler degrees
    Vector3f scaleOffset;
    float weight;
    uint32_t translationAxes, rotationAxes, scaleAxes; // bit 1 x, 2 y, 4 z
    orvane::float4 aimVector, upVector, worldUpVector; // w 0
    TransformAccess worldUpObject; // null hierarchy: none
    int32_t worldUpType;
    dynamic_array<TransformAccess> sources; // the live sources only
    dynamic_array<float> sourceWeights;
    dynamic_array<Vector3f> sourceTranslationOffsets;
    dynamic_array<Vector3f> sourceRotationOffsets; // Euler degrees
    TransformAccess target;
};

// Appends a copy of record, its arrays copied under their label.
void CopyConstraintJobRecord(dynamic_array<ConstraintJobRecord>& records, const ConstraintJobRecord& record);

// Each fills record from the constraint and returns it. The constraint must be of the kind.
ConstraintJobRecord& BuildPositionConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint);
ConstraintJobRecord& BuildRotationConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint);
ConstraintJobRecord& BuildScaleConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint);
ConstraintJobRecord& BuildParentConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint);
ConstraintJobRecord& BuildAimConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint);
ConstraintJobRecord& BuildLookAtConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint);
