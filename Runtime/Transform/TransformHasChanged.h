#pragma once
// The script-visible "has changed" flag of a transform: one change system of the dispatch
// ("gHasChangedDeprecatedSystem") that every transform is interested in and that is never
// dispatched. Translation, rotation and scale writes raise its bit like any other system's;
// only SetTransformHasChanged(false) clears it, and queueing ignores it.
//
// Main thread only.

#include <cstdint>

struct TransformAccess;
struct TypeRecord;

// Registers the system for kinds translation, rotation and scale, with interest following the
// (numbered) transform type and the types derived from it, and makes its bit the dispatch's
// has-changed mask. Called by the transform type's initialiser; false when no bit was free.
bool RegisterTransformHasChangedSystem(const TypeRecord& transformType);
// The type's clean-up; the mask becomes 0.
void UnregisterTransformHasChangedSystem();

bool GetTransformHasChanged(TransformAccess access);
// Sets (also into the hierarchy's m_ChangedAny) or clears the bit in the slot; never queues.
void SetTransformHasChanged(TransformAccess access, bool value);
