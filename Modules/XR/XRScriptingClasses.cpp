/*
 * Binds the XR module's native code to its managed classes and script methods. A constant list
 * names the classes and methods, a static table resolves them, and the slot enumeration indexes
 * both. Each invoker takes the same path: it fetches its method by slot, does nothing if the
 * method is missing or a placeholder, and otherwise packs its arguments in order and runs the
 * call. The table is reached through GetXRScriptingClasses, which calls Get on it before handing
 * it out.
 */
#include "Modules/XR/XRScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodInvoker.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

using namespace XRScriptingClassSlot;

// Pairs a native kind's name with the slots of its managed instance and descriptor classes. The
// native name need not equal the managed one: "xr::MeshSubsystem" maps to the slot of the managed
// class XRMeshSubsystem. The array's size is fixed by kXRSubsystemKindCount, so a row left out
// would still compile and leave a null name at the end; change the count and the rows together.
const XRSubsystemKindSlots kXRSubsystemKindSlots[kXRSubsystemKindCount] = {
    { "XRCameraSubsystem", kXRCameraSubsystem, kXRCameraSubsystemDescriptor },
    { "XRDepthSubsystem", kXRDepthSubsystem, kXRDepthSubsystemDescriptor },
    { "XRDisplaySubsystem", kXRDisplaySubsystem, kXRDisplaySubsystemDescriptor },
    { "XRExampleSubsystem", kXRExampleSubsystem, kXRExampleSubsystemDescriptor },
    { "XRInputSubsystem", kXRInputSubsystem, kXRInputSubsystemDescriptor },
    { "xr::MeshSubsystem", kXRMeshSubsystem, kXRMeshSubsystemDescriptor },
    { "XRPlaneSubsystem", kXRPlaneSubsystem, kXRPlaneSubsystemDescriptor },
    { "XRRaycastSubsystem", kXRRaycastSubsystem, kXRRaycastSubsystemDescriptor },
    { "XRReferencePointSubsystem", kXRReferencePointSubsystem, kXRReferencePointSubsystemDescriptor },
    { "XRSessionSubsystem", kXRSessionSubsystem, kXRSessionSubsystemDescriptor },
};

namespace
{
    const char* const kExperimental = "TrelmEngine.Experimental";
    const char* const kExperimentalXR = "TrelmEngine.Experimental.XR";
    const char* const kXR = "TrelmEngine.XR";
    typedef ScriptingClassTableEntry E;
    // Row order must match the XRScriptingClassSlot enumeration, because a slot is simply a row's
    // index: row 4, for instance, is Internal_AddDescriptor and so is slot 4. Class rows carry a
    // null method name, while method rows repeat the class that owns the method. The suffix "`1"
    // is the .NET notation for a generic type with one type parameter. A new class or method needs
    // a row here and an enumerator at the same position there.
    const E kEntries[] = {
        { E::kClass, false, kExperimental, "IntegratedSubsystem", nullptr },
        { E::kClass, false, kExperimental, "IntegratedSubsystem`1", nullptr },
        { E::kClass, false, kExperimental, "IntegratedSubsystemDescriptor", nullptr },
        { E::kClass, false, kExperimental, "IntegratedSubsystemDescriptor`1", nullptr },
        { E::kMethod, true, kExperimental, "Internal_SubsystemDescriptors", "Internal_AddDescriptor" },
        { E::kMethod, true, kExperimental, "Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors" },
        { E::kMethod, true, kExperimental, "Internal_SubsystemDescriptors", "Internal_InitializeManagedDescriptor" },
        { E::kMethod, true, kExperimental, "Internal_SubsystemInstances", "Internal_ClearManagedInstances" },
        { E::kMethod, true, kExperimental, "Internal_SubsystemInstances", "Internal_InitializeManagedInstance" },
        { E::kMethod, true, kExperimental, "Internal_SubsystemInstances", "Internal_RemoveInstanceByPtr" },
        { E::kMethod, true, kExperimental, "SubsystemManager", "Internal_ReloadSubsystemsCompleted" },
        { E::kMethod, true, kExperimental, "SubsystemManager", "Internal_ReloadSubsystemsStarted" },
        { E::kClass, false, kExperimentalXR, "BoundedPlane", nullptr },
        { E::kClass, false, kExperimentalXR, "MeshChangeState", nullptr },
        { E::kClass, true, kExperimentalXR, "MeshGenerationResult", nullptr },
        { E::kClass, true, kExperimentalXR, "MeshGenerationStatus", nullptr },
        { E::kClass, false, kExperimentalXR, "MeshInfo", nullptr },
        { E::kClass, false, kExperimentalXR, "MeshVertexAttributes", nullptr },
        { E::kClass, false, kExperimentalXR, "PlaneAlignment", nullptr },
        { E::kClass, false, kExperimentalXR, "ReferencePoint", nullptr },
        { E::kClass, false, kExperimentalXR, "TrackableId", nullptr },
        { E::kClass, false, kExperimentalXR, "TrackableType", nullptr },
        { E::kClass, false, kExperimentalXR, "TrackingState", nullptr },
        { E::kClass, false, kExperimentalXR, "XRCameraSubsystem", nullptr },
        { E::kMethod, true, kExperimentalXR, "XRCameraSubsystem", "InvokeFrameReceivedEvent" },
        { E::kClass, false, kExperimentalXR, "XRCameraSubsystemDescriptor", nullptr },
        { E::kClass, false, kExperimentalXR, "XRDepthSubsystem", nullptr },
        { E::kMethod, true, kExperimentalXR, "XRDepthSubsystem", "InvokePointCloudUpdatedEvent" },
        { E::kClass, false, kExperimentalXR, "XRDepthSubsystemDescriptor", nullptr },
        { E::kClass, false, kExperimentalXR, "XRDisplaySubsystem", nullptr },
        { E::kMethod, true, kExperimentalXR, "XRDisplaySubsystem", "InvokeDisplayFocusChanged" },
        { E::kClass, false, kExperimentalXR, "XRDisplaySubsystemDescriptor", nullptr },
        { E::kClass, false, kExperimentalXR, "XRExampleSubsystem", nullptr },
        { E::kClass, false, kExperimentalXR, "XRExampleSubsystemDescriptor", nullptr },
        { E::kClass, false, kExperimentalXR, "XRInputSubsystem", nullptr },
        { E::kClass, false, kExperimentalXR, "XRInputSubsystemDescriptor", nullptr },
        { E::kClass, false, kExperimentalXR, "XRMeshSubsystem", nullptr },
        { E::kMethod, true, kExperimentalXR, "XRMeshSubsystem", "InvokeMeshReadyDelegate" },
        { E::kClass, false, kExperimentalXR, "XRMeshSubsystemDescriptor", nullptr },
        { E::kClass, false, kExperimentalXR, "XRPlaneSubsystem", nullptr },
        { E::kMethod, true, kExperimentalXR, "XRPlaneSubsystem", "InvokePlaneAddedEvent" },
        { E::kMethod, true, kExperimentalXR, "XRPlaneSubsystem", "InvokePlaneRemovedEvent" },
        { E::kMethod, true, kExperimentalXR, "XRPlaneSubsystem", "InvokePlaneUpdatedEvent" },
        { E::kClass, false, kExperimentalXR, "XRPlaneSubsystemDescriptor", nullptr },
        { E::kClass, false, kExperimentalXR, "XRRaycastHit", nullptr },
        { E::kClass, false, kExperimentalXR, "XRRaycastSubsystem", nullptr },
        { E::kClass, false, kExperimentalXR, "XRRaycastSubsystemDescriptor", nullptr },
        { E::kClass, false, kExperimentalXR, "XRReferencePointSubsystem", nullptr },
        { E::kMethod, true, kExperimentalXR, "XRReferencePointSubsystem", "InvokeReferencePointUpdatedEvent" },
        { E::kClass, false, kExperimentalXR, "XRReferencePointSubsystemDescriptor", nullptr },
        { E::kClass, false, kExperimentalXR, "XRSessionSubsystem", nullptr },
        { E::kMethod, true, kExperimentalXR, "XRSessionSubsystem", "InvokeTrackingStateChangedEvent" },
        { E::kClass, false, kExperimentalXR, "XRSessionSubsystemDescriptor", nullptr },
        { E::kClass, true, kXR, "Bone", nullptr },
        { E::kClass, true, kXR, "Eyes", nullptr },
        { E::kClass, true, kXR, "Hand", nullptr },
        { E::kClass, false, kXR, "InputDevice", nullptr },
        { E::kClass, false, kXR, "InputDevices", nullptr },
        { E::kClass, true, kXR, "InputFeatureUsage", nullptr },
        { E::kClass, true, kXR, "InputTracking", nullptr },
        { E::kMethod, true, kXR, "InputTracking", "InvokeTrackingEvent" },
        { E::kClass, false, kXR, "XRNodeState", nullptr },
    };
    // Catches a row added or removed on one side only. Two swapped rows still pass, and an invoker
    // would then call the wrong method, so the order has to be kept by hand.
    static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == kCount, "one entry per slot");

    // The table is given the two functions defined further down, and these call Build and Free on
    // this same object.
    ScriptingClassTable s_Table("TrelmEngine.XRModule.dll", "artifacts/iOS/codegenerator/XRScriptingClasses", kEntries, kCount,
                                &InitXRScriptingClasses, &CleanupXRScriptingClasses);

    // Null while the table is absent or the method is a placeholder.
    ScriptingMethodPtr CallableMethod(size_t slot)
    {
        // Going through the accessor instead of s_Table makes sure Get has run before the slot is
        // read.
        ScriptingMethodPtr method = GetXRScriptingClasses().GetMethod(slot);
        // Folding placeholders into null leaves callers one test to make. Without it, a method the
        // script API has not built yet would be invoked.
        return method != nullptr && !Scripting::IsPlaceholderMethod(method) ? method : nullptr;
    }

    // Calls a static script method that takes no arguments. If the method is not callable, nothing
    // happens and the exception slot is not written, so it keeps what the caller put there; the
    // other invokers behave the same way.
    void InvokeStatic(size_t slot, ScriptingExceptionPtr* exception)
    {
        if (ScriptingMethodPtr method = CallableMethod(slot))
        {
            ScriptingInvocation invocation(method);
            ScriptingMethodInvoker::Invoke(invocation, exception);
        }
    }

    // Calls an instance method on the managed object, with at most one struct argument. A null
    // record means that the method takes no argument, as for the camera and depth events. The
    // plane events do take one, so their record must not be null: the argument would be left out
    // of the call.
    void InvokeOnSubsystem(size_t slot, ScriptingObjectPtr subsystem, void* record, ScriptingExceptionPtr* exception)
    {
        if (ScriptingMethodPtr method = CallableMethod(slot))
        {
            ScriptingInvocation invocation(subsystem, method);
            if (record != nullptr)
                invocation.AddStruct(record);
            ScriptingMethodInvoker::Invoke(invocation, exception);
        }
    }

    // Shared by descriptors and instances, whose script methods both take a native address and the
    // managed object that stands for it. The order of the Add calls is the order of the arguments,
    // so the address goes first.
    void InvokeInitializeManaged(size_t slot, void* native, ScriptingObjectPtr managed, ScriptingExceptionPtr* exception)
    {
        if (ScriptingMethodPtr method = CallableMethod(slot))
        {
            ScriptingInvocation invocation(method);
            invocation.AddIntPtr(native);
            invocation.AddObject(managed);
            ScriptingMethodInvoker::Invoke(invocation, exception);
        }
    }
}

// Get is called for its effect and its result is dropped. Callers receive the table itself in
// either case, and a lookup may still give null, which they have to check.
ScriptingClassTable& GetXRScriptingClasses()
{
    s_Table.Get();
    return s_Table;
}

// Resolves the entries; handed to the table above as its start function.
void InitXRScriptingClasses()
{
    s_Table.Build();
}

// Counterpart of InitXRScriptingClasses. Pointers taken from the table earlier should not be kept
// past this call, which is why the invokers look their method up anew each time.
void CleanupXRScriptingClasses()
{
    s_Table.Free();
}

void Invoke_Internal_SubsystemDescriptors_Internal_ClearManagedDescriptors(ScriptingExceptionPtr* exception)
{
    InvokeStatic(kInternal_SubsystemDescriptors_Internal_ClearManagedDescriptors, exception);
}

// The descriptor crosses as a bare address, which keeps nothing alive on the native side.
void Invoke_Internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor(void* nativeDescriptor, ScriptingObjectPtr managedDescriptor,
                                                                               ScriptingExceptionPtr* exception)
{
    InvokeInitializeManaged(kInternal_SubsystemDescriptors_Internal_InitializeManagedDescriptor, nativeDescriptor, managedDescriptor, exception);
}

void Invoke_Internal_SubsystemInstances_Internal_ClearManagedInstances(ScriptingExceptionPtr* exception)
{
    InvokeStatic(kInternal_SubsystemInstances_Internal_ClearManagedInstances, exception);
}

// Same argument shape as for descriptors, but through the instance slot; mixing the two up would
// compile, since both pass a void pointer and an object.
void Invoke_Internal_SubsystemInstances_Internal_InitializeManagedInstance(void* nativeInstance, ScriptingObjectPtr managedInstance,
                                                                           ScriptingExceptionPtr* exception)
{
    InvokeInitializeManaged(kInternal_SubsystemInstances_Internal_InitializeManagedInstance, nativeInstance, managedInstance, exception);
}

// Written out because the shared helpers for static methods add either no argument or two. Only
// the address is passed, so it has to be the same value that was given when the managed instance
// was initialized.
void Invoke_Internal_SubsystemInstances_Internal_RemoveInstanceByPtr(void* nativeInstance, ScriptingExceptionPtr* exception)
{
    if (ScriptingMethodPtr method = CallableMethod(kInternal_SubsystemInstances_Internal_RemoveInstanceByPtr))
    {
        ScriptingInvocation invocation(method);
        invocation.AddIntPtr(nativeInstance);
        ScriptingMethodInvoker::Invoke(invocation, exception);
    }
}

// Nothing here checks that the matching "started" call came first; keeping the two in order is up
// to the caller.
void Invoke_SubsystemManager_Internal_ReloadSubsystemsCompleted(ScriptingExceptionPtr* exception)
{
    InvokeStatic(kSubsystemManager_Internal_ReloadSubsystemsCompleted, exception);
}

void Invoke_SubsystemManager_Internal_ReloadSubsystemsStarted(ScriptingExceptionPtr* exception)
{
    InvokeStatic(kSubsystemManager_Internal_ReloadSubsystemsStarted, exception);
}

void Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(ScriptingObjectPtr subsystem, ScriptingExceptionPtr* exception)
{
    // The null record makes this a call without arguments: the event tells that a frame arrived
    // and carries no data.
    InvokeOnSubsystem(kXRCameraSubsystem_InvokeFrameReceivedEvent, subsystem, nullptr, exception);
}

void Invoke_XRDepthSubsystem_InvokePointCloudUpdatedEvent(ScriptingObjectPtr subsystem, ScriptingExceptionPtr* exception)
{
    InvokeOnSubsystem(kXRDepthSubsystem_InvokePointCloudUpdatedEvent, subsystem, nullptr, exception);
}

// The record must be non-null and stay valid until the call returns. The three plane events differ
// only in their slot.
void Invoke_XRPlaneSubsystem_InvokePlaneAddedEvent(ScriptingObjectPtr subsystem, void* plane, ScriptingExceptionPtr* exception)
{
    InvokeOnSubsystem(kXRPlaneSubsystem_InvokePlaneAddedEvent, subsystem, plane, exception);
}

void Invoke_XRPlaneSubsystem_InvokePlaneRemovedEvent(ScriptingObjectPtr subsystem, void* plane, ScriptingExceptionPtr* exception)
{
    InvokeOnSubsystem(kXRPlaneSubsystem_InvokePlaneRemovedEvent, subsystem, plane, exception);
}

void Invoke_XRPlaneSubsystem_InvokePlaneUpdatedEvent(ScriptingObjectPtr subsystem, void* plane, ScriptingExceptionPtr* exception)
{
    InvokeOnSubsystem(kXRPlaneSubsystem_InvokePlaneUpdatedEvent, subsystem, plane, exception);
}

// Does not use InvokeOnSubsystem, which can add just one struct. The current tracking state
// travels inside the reference point, so only the previous state and pose are separate arguments.
// Both pointers are added without a null test.
void Invoke_XRReferencePointSubsystem_InvokeReferencePointUpdatedEvent(ScriptingObjectPtr subsystem, void* referencePoint,
                                                                       int32_t previousTrackingState, void* previousPose,
                                                                       ScriptingExceptionPtr* exception)
{
    if (ScriptingMethodPtr method = CallableMethod(kXRReferencePointSubsystem_InvokeReferencePointUpdatedEvent))
    {
        ScriptingInvocation invocation(subsystem, method);
        invocation.AddStruct(referencePoint);
        invocation.AddEnum(previousTrackingState);
        invocation.AddStruct(previousPose);
        ScriptingMethodInvoker::Invoke(invocation, exception);
    }
}

// The state is a bare enumeration value rather than a record, so it goes in through AddEnum and
// not through the struct helper.
void Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(ScriptingObjectPtr subsystem, int32_t trackingState, ScriptingExceptionPtr* exception)
{
    if (ScriptingMethodPtr method = CallableMethod(kXRSessionSubsystem_InvokeTrackingStateChangedEvent))
    {
        ScriptingInvocation invocation(subsystem, method);
        invocation.AddEnum(trackingState);
        ScriptingMethodInvoker::Invoke(invocation, exception);
    }
}

// Unlike the other subsystem events this one is static: the invocation has no managed object, so
// script code learns the new focus flag but not which display subsystem it belongs to.
void InvokeXRDisplayFocusChanged(bool focused)
{
    if (ScriptingMethodPtr method = CallableMethod(kXRDisplaySubsystem_InvokeDisplayFocusChanged))
    {
        ScriptingInvocation invocation(method);
        invocation.AddBoolean(focused);
        ScriptingMethodInvoker::Invoke(invocation, nullptr);
    }
}

// Asks for a class slot, so the placeholder test, which concerns methods, plays no part. The class
// can be present while its event method is not callable.
bool HasInputTrackingClass()
{
    return GetXRScriptingClasses().GetClass(kInputTracking) != nullptr;
}

// Uses the same test as the invoker below, so true means that an event sent now would reach the
// script method.
bool HasInputTrackingEventMethod()
{
    return CallableMethod(kInputTracking_InvokeTrackingEvent) != nullptr;
}

// An event is dropped without notice when the method is not callable; a caller that needs to know
// asks HasInputTrackingEventMethod first. The id is added as an unsigned 64-bit value, so its
// upper half is not lost.
void Invoke_InputTracking_InvokeTrackingEvent(int32_t type, int32_t node, uint64_t uniqueId, bool tracked)
{
    if (ScriptingMethodPtr method = CallableMethod(kInputTracking_InvokeTrackingEvent))
    {
        ScriptingInvocation invocation(method);
        invocation.AddEnum(type);
        invocation.AddEnum(node);
        invocation.AddUInt64(uniqueId);
        invocation.AddBoolean(tracked);
        ScriptingMethodInvoker::Invoke(invocation, nullptr);
    }
}
