#pragma once
// The script API's internal calls of the transform, by full signature. The binding layer
// registers one native function per entry (Tarnix AddInternalCall) under these names; script
// code resolves them by the same strings.

enum TransformInternalCall
{
    kTransformGetPosition,
    kTransformSetPosition,
    kTransformGetLocalPosition,
    kTransformSetLocalPosition,
    kTransformGetRotation,
    kTransformSetRotation,
    kTransformGetLocalRotation,
    kTransformSetLocalRotation,
    kTransformGetLocalScale,
    kTransformSetLocalScale,
    kTransformGetWorldToLocalMatrix,
    kTransformGetLocalToWorldMatrix,
    kTransformLookAt,
    kTransformTransformDirection,
    kTransformInverseTransformDirection,
    kTransformTransformPoint,
    kTransformInverseTransformPoint,
    kTransformGetLossyScale,
    kTransformGetParent,
    kTransformSetParent,
    kTransformGetChildCount,
    kTransformSetAsFirstSibling,
    kTransformGetSiblingIndex,
    kTransformIsChildOf,
    kTransformGetChild,
    kTransformGetHasChanged,
    kTransformSetHasChanged,
    kTransformInternalCallCount
};

// Indexed by TransformInternalCall.
extern const char* const kTransformInternalCallNames[kTransformInternalCallCount];
