/*
 * Gives a constraint record neutral starting values and appends finished records to an array.
 */
#include "Modules/Animation/Constraints/ConstraintJobRecord.h"

#include "Runtime/Allocator/MemoryLabels.h"

// Scales start at one, the factor that changes nothing, and translations and rotations at zero.
// Weight and axis masks start at 0, so they must be filled in.
ConstraintJobRecord::ConstraintJobRecord()
    : kind(0), restTranslation(Vector3f::zero), restRotation(Vector3f::zero), restScale(Vector3f::one), translationOffset(Vector3f::zero),
      rotationOffset(Vector3f::zero), scaleOffset(Vector3f::one), weight(0.0f), translationAxes(0), rotationAxes(0), scaleAxes(0),
      worldUpObject{ nullptr, 0 }, worldUpType(0), sources(kMemDynamicArray), sourceWeights(kMemDynamicArray),
      sourceTranslationOffsets(kMemDynamicArray), sourceRotationOffsets(kMemDynamicArray), target{ nullptr, 0 }
{
}

void CopyConstraintJobRecord(dynamic_array<ConstraintJobRecord>& records, const ConstraintJobRecord& record)
{
    records.push_back(record);
}
