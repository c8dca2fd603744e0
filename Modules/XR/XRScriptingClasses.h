#pragma once
// The XR module's script classes and methods, from "TrelmEngine.XRModule.dll", looked up once
// per script-runtime start; the slot order is the contract the native XR subsystem kinds name
// their managed counterparts by (kXRSubsystemKindSlots). The invokers call the subsystems' and
// the subsystem manager's script methods; none takes an exception slot from its callers in this
// build (an exception is logged). Instance invokers call the managed object of a native
// subsystem, which the caller takes from the subsystem's handle (ScriptingGCHandle::GetTarget).
// A placeholder method (the script API not built yet) is not called. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class ScriptingClassTable;

namespace XRScriptingClassSlot
{
enum : size_t
{
    kIntegratedSubsystem,
    kIntegratedSubsystem_1,
    kIntegratedSubsystemDescriptor,
    kIntegratedSubsystemDescriptor_1,
    kInternal_SubsystemDescriptors_Internal_AddDescriptor,
    kInternal_SubsystemDescriptors_Internal_ClearManagedDescriptors,
    kInternal_SubsystemDescriptors_Internal_InitializeManagedDescriptor,
    kInternal_SubsystemInstances_Internal_ClearManagedInstances,
    kInternal_SubsystemInstances_Internal_InitializeManagedInstance,
    kInternal_SubsystemInstances_Internal_RemoveInstanceByPtr,
    kSubsystemManager_Internal_ReloadSubsystemsCompleted,
    kSubsystemManager_Internal_ReloadSubsystemsStarted,
    kBoundedPlane,
    kMeshChangeState,
    kMeshGenerationResult,
    kMeshGenerationStatus,
    kMeshInfo,
    kMeshVertexAttributes,
    kPlaneAlignment,
    kReferencePoint,
    kTrackableId,
    kTrackableType,
    kTrackingState,
    kXRCameraSubsystem,
    kXRCameraSubsystem_InvokeFrameReceivedEvent,
    kXRCameraSubsystemDescriptor,
    kXRDepthSubsystem,
    kXRDepthSubsystem_InvokePointCloudUpdatedEvent,
    kXRDepthSubsystemDescriptor,
    kXRDisplaySubsystem,
    kXRDisplaySubsystem_InvokeDisplayFocusChanged,
    kXRDisplaySubsystemDescriptor,
    kXRExampleSubsystem,
    kXRExampleSubsystemDescriptor,
    kXRInputSubsystem,
    kXRInputSubsystemDescriptor,
    kXRMeshSubsystem,
    kXRMeshSubsystem_InvokeMeshReadyDelegate,
    kXRMeshSubsystemDescriptor,
    kXRPlaneSubsystem,
    kXRPlaneSubsystem_InvokePlaneAddedEvent,
    kXRPlaneSubsystem_InvokePlaneRemovedEvent,
    kXRPlaneSubsystem_InvokePlaneUpdatedEvent,
    kXRPlaneSubsystemDescriptor,
    kXRRaycastHit,
    kXRRaycastSubsystem,
    kXRRaycastSubsystemDescriptor,
    kXRReferencePointSubsystem,
    kXRReferencePointSubsystem_InvokeReferencePointUpdatedEvent,
    kXRReferencePointSubsystemDescriptor,
    kXRSessionSubsystem,
    kXRSessionSubsystem_InvokeTrackingStateChangedEvent,
    kXRSessionSubsystemDescriptor,
    kBone,
    kEyes,
    kHand,
    kInputDevice,
    kInputDevices,
    kInputFeatureUsage,
    kInputTracking,
    kInputTracking_InvokeTrackingEvent,
    kXRNodeState,
    kCount
};
}

// The slots holding the managed classes of each native XR subsystem kind and its descriptor kind.
struct XRSubsystemKindSlots
{
    const char* kind; // the native kind, "XRCameraSubsystem"
    size_t instanceSlot;
    size_t descriptorSlot;
};
constexpr size_t kXRSubsystemKindCount = 10;
extern const XRSubsystemKindSlots kXRSubsystemKindSlots[kXRSubsystemKindCount];

ScriptingClassTable& GetXRScriptingClasses();
void InitXRScriptingClasses();
void CleanupXRScriptingClasses();

// The subsystem manager's calls (static methods).
void Invoke_Internal_SubsystemDescriptors_Internal_ClearManagedDescriptors(ScriptingExceptionPtr* exception);
void Invoke_Internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor(void* nativeDescriptor, ScriptingObjectPtr managedDescriptor,
                                                                               ScriptingExceptionPtr* exception);
void Invoke_Internal_SubsystemInstances_Internal_ClearManagedInstances(ScriptingExceptionPtr* exception);
void Invoke_Internal_SubsystemInstances_Internal_InitializeManagedInstance(void* nativeInstance, ScriptingObjectPtr managedInstance,
                                                                           ScriptingExceptionPtr* exception);
void Invoke_Internal_SubsystemInstances_Internal_RemoveInstanceByPtr(void* nativeInstance, ScriptingExceptionPtr* exception);
void Invoke_SubsystemManager_Internal_ReloadSubsystemsCompleted(ScriptingExceptionPtr* exception);
void Invoke_SubsystemManager_Internal_ReloadSubsystemsStarted(ScriptingExceptionPtr* exception);

// The subsystems' events (instance methods of their managed objects; the records stay in the
// caller's memory and are passed by address).
void Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(ScriptingObjectPtr subsystem, ScriptingExceptionPtr* exception);
void Invoke_XRDepthSubsystem_InvokePointCloudUpdatedEvent(ScriptingObjectPtr subsystem, ScriptingExceptionPtr* exception);
void Invoke_XRPlaneSubsystem_InvokePlaneAddedEvent(ScriptingObjectPtr subsystem, void* plane, ScriptingExceptionPtr* exception);
void Invoke_XRPlaneSubsystem_InvokePlaneRemovedEvent(ScriptingObjectPtr subsystem, void* plane, ScriptingExceptionPtr* exception);
void Invoke_XRPlaneSubsystem_InvokePlaneUpdatedEvent(ScriptingObjectPtr subsystem, void* plane, ScriptingExceptionPtr* exception);
// referencePoint: a 128-bit trackable id, the 32-bit tracking state, then the pose (position,
// then rotation x, y, z, w); previousPose: a pose.
void Invoke_XRReferencePointSubsystem_InvokeReferencePointUpdatedEvent(ScriptingObjectPtr subsystem, void* referencePoint,
                                                                       int32_t previousTrackingState, void* previousPose,
                                                                       ScriptingExceptionPtr* exception);
void Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(ScriptingObjectPtr subsystem, int32_t trackingState, ScriptingExceptionPtr* exception);

// The display subsystem's direct call of its slot: the display's focus flag changed (logged).
void InvokeXRDisplayFocusChanged(bool focused);

// The input tracking's delivery to "TrelmEngine.XR.InputTracking": the class and its method
// "InvokeTrackingEvent" are in the table (a placeholder method counts as missing), and one
// event (type and node as enumeration values; an exception is logged).
bool HasInputTrackingClass();
bool HasInputTrackingEventMethod();
void Invoke_InputTracking_InvokeTrackingEvent(int32_t type, int32_t node, uint64_t uniqueId, bool tracked);
